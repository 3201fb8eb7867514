/*
 * Checks that texts the data service shows or returns pass through Qt's translation, with the
 * translations given as a table instead of a built .qm file. Each test installs a table for the
 * "DSConnection" context for one scope, triggers an installer error or a connection test, and
 * compares the result with the table's entries. TScopedTranslator ties installing and removing the
 * translator to a scope, so a check made after the scope sees the English source text again.
 * ConnectionTestAnswer turns success and failure alike into one string, so data rows can list
 * either outcome.
 */
#include "DSTestSupport.h"
#include "TempODBCEnv.h"
#include "dataservice/DSClasses.h"

#include <QTranslator>
#include <QtTest>

#include <map>
#include <utility>

namespace {

using TTranslations = std::map<std::pair<QString, QString>, QString>;

// A translator made from a table, so no .qm file has to be built for the test.
class TTableTranslator : public QTranslator
{
public:
    explicit TTableTranslator(TTranslations Table) : FTable(std::move(Table)) { }

    bool isEmpty() const override { return FTable.empty(); }

    // Only context and source text form the key; disambiguation and plural count are ignored. An
    // empty QString tells Qt there is no translation, so it falls back to the source text.
    QString translate(const char *Context, const char *SourceText, const char * = nullptr, int = -1) const override
    {
        const auto Found = FTable.find({QString::fromUtf8(Context), QString::fromUtf8(SourceText)});
        return Found == FTable.end() ? QString() : Found->second;
    }

private:
    TTranslations FTable;
};

// Installs the translator for one test and takes it away again, whatever happens.
class TScopedTranslator
{
public:
    explicit TScopedTranslator(TTranslations Table) : FTranslator(std::move(Table))
    {
        // Qt keeps only a pointer to the translator. Holding it as a member keeps it alive until
        // the destructor removes it.
        QCoreApplication::installTranslator(&FTranslator);
    }
    ~TScopedTranslator() { QCoreApplication::removeTranslator(&FTranslator); }
    TScopedTranslator(const TScopedTranslator &) = delete;
    TScopedTranslator &operator=(const TScopedTranslator &) = delete;

private:
    TTableTranslator FTranslator;
};

// A data source that exists only in memory; only the driver name changes between callers.
TDataSourceName Record(const QString &Driver)
{
    TDataSourceName DataSource;
    DataSource.Name = "Unsaved";
    DataSource.DriverName = Driver;
    DataSource.Params = QStringList{"Database=x"};
    return DataSource;
}

// Success yields the service's success text and failure yields the exception's message, so both
// outcomes compare as plain strings.
QString ConnectionTestAnswer(TDataService &Service, const QString &Driver)
{
    try {
        TConnectionInfo Info;
        Service.TestConnection(Record(Driver), Info);
        return TDataService::ConnectionSuccessText(Info);
    } catch (const Exception &Error) {
        return Error.Message();
    }
}

}   // namespace

class TestTranslation : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before all tests, so every service created later uses the built connection-test
    // program.
    void initTestCase() { TDataService::SetConnectionTestProgramForTesting(CONNECTION_TEST_PROGRAM); }
    // The installer's fallback text and the box's caption come from the installed translation.
    void installerErrorIsShownTranslated();
    // Connection-test answers are translated, with the arguments in the translation's places.
    void connectionTestAnswerIsTranslated_data();
    void connectionTestAnswerIsTranslated();
};

void TestTranslation::installerErrorIsShownTranslated()
{
    DSTest::TScopedEnv Errors("QUORIN_FAKE_INST_ERRORS", QByteArray());
    TDataService Service;
    Service.SetLibraryNamesForTesting(QString(), FIXTURE_FAKE_INST_LIB);
    DSTest::TMessageRecorder Messages;
    {
        // The translator's scope ends before the second call, so the first box comes out in German
        // and the second in English.
        TScopedTranslator Translator({{{"DSConnection", "General error request failed"}, "Allgemeiner Fehler"},
                                      {{"DSConnection", "Error"}, "Fehler"}});
        QCOMPARE(Service.CheckLastError(false), false);
    }
    // Without the translation the English source text is back.
    QCOMPARE(Service.CheckLastError(false), false);
    // The recorder keeps the boxes in the order they were shown, which is why index 0 is the
    // translated one.
    QCOMPARE(Messages.Shown.size(), 2);
    QCOMPARE(Messages.Shown[0].Caption, QStringLiteral("Fehler"));
    QCOMPARE(Messages.Shown[0].Text, QStringLiteral("Allgemeiner Fehler"));
    QCOMPARE(Messages.Shown[1].Caption, QStringLiteral("Error"));
    QCOMPARE(Messages.Shown[1].Text, QStringLiteral("General error request failed"));
}

void TestTranslation::connectionTestAnswerIsTranslated_data()
{
    QTest::addColumn<QString>("library");
    QTest::addColumn<QString>("expected");
    // Only some lines have table entries. "Driver: " and "ODBC version of the driver: " stay
    // English, showing that untranslated pieces fall back to their source.
    QTest::newRow("connected") << FIXTURE_DRIVER_STDOUT_LIB
                               << "Verbindung hergestellt\n\nDatenbank: Fixture DBMS 01.02.0003\n"
                                  "Driver: fixturedriver.so 04.05.0006\nODBC version of the driver: 03.51";
    // The translation moves the placeholders. In the expected text, %1 holds 6 and %2 holds ",
    // SIGABRT".
    QTest::newRow("crashed") << FIXTURE_DRIVER_ABORT_LIB
                             << "Absturz (6, SIGABRT) des Treibers.\n"
                                "Driver library: " FIXTURE_DRIVER_ABORT_LIB;
}

void TestTranslation::connectionTestAnswerIsTranslated()
{
    QFETCH(QString, library);
    QFETCH(QString, expected);
    TTempODBCEnv Env;
    Env.registerDriver("Fixture", library);
    TDataService Service;
    TScopedTranslator Translator(
        {{{"DSConnection", "Connection successful"}, "Verbindung hergestellt"},
         {{"DSConnection", "Database: "}, "Datenbank: "},
         {{"DSConnection", "The driver crashed while connecting (signal %1%2)."}, "Absturz (%1%2) des Treibers."}});
    const QString Answer = ConnectionTestAnswer(Service, "Fixture");
    Service.Release();
    QCOMPARE(Answer, expected);
}

QTEST_GUILESS_MAIN(TestTranslation)
#include "tst_translation.moc"
