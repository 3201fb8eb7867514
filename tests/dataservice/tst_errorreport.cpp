/*
 * Checks how TDataService::CheckLastError turns installer error records into a return value and at
 * most one message box. Each case points the service at a fake installer library whose records
 * come from the QUORIN_FAKE_INST_ERRORS variable, or at a real iODBC world from TTempODBCEnv. A
 * TMessageRecorder captures every box shown. A library that cannot be loaded is expected to throw
 * instead.
 */
#include "DSTestSupport.h"
#include "TempODBCEnv.h"
#include "dataservice/DSClasses.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

// Builds one record per index, each as "code:text" and joined with "|". For example, Records(3)
// gives "21:record 1|22:record 2|23:record 3". With the default Code of 20, Records(10) uses codes
// 21 to 30, which stay apart from the single codes used by the hand-written rows.
QByteArray Records(int Count, int Code = 20)
{
    QByteArrayList List;
    for (int I = 1; I <= Count; ++I)
        List.append(QByteArray::number(Code + I) + ":record " + QByteArray::number(I));
    return List.join('|');
}

// Only the name and driver vary between callers; every record gets the same single Database
// parameter.
TDataSourceName Record(const QString &Name, const QString &Driver)
{
    TDataSourceName DataSource;
    DataSource.Name = Name;
    DataSource.DriverName = Driver;
    DataSource.Params = QStringList{"Database=/tmp/x.db"};
    return DataSource;
}

}   // namespace

class TestErrorReport : public QObject
{
    Q_OBJECT

private slots:
    // The last error record present (at most the eighth) decides; its code says whether to show it.
    void checkLastErrorReportsTheLastRecordByItsCode_data();
    void checkLastErrorReportsTheLastRecordByItsCode();
    // The installer keeps at most eight records, so no more are asked for.
    void checkLastErrorAsksForNoMoreThanEightRecords();
    // A failure of the real installer is shown with its own text.
    void checkLastErrorShowsTheRealInstallersError_data();
    void checkLastErrorShowsTheRealInstallersError();
    // An installer that cannot be loaded is not an error record: its exception reaches the caller.
    void checkLastErrorPassesOnAMissingInstaller();
};

// The "result" column is what CheckLastError returns, and an empty "shown" means no box at all. In
// these rows, quiet hides only codes 1 and 13, and only when that record is the last. Code 16
// returns true without a box even when not quiet. No record at all returns false, but outside
// quiet mode it still shows the generic text.
void TestErrorReport::checkLastErrorReportsTheLastRecordByItsCode_data()
{
    QTest::addColumn<QByteArray>("records");
    QTest::addColumn<bool>("quiet");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("shown");   // empty: no box
    QTest::newRow("three records: the third") << Records(3) << false << true << "record 3";
    QTest::newRow("ten records: the eighth") << Records(10) << false << true << "record 8";
    QTest::newRow("ten records, quiet: still the eighth") << Records(10) << true << true << "record 8";
    QTest::newRow("empty text, code 11") << QByteArray("11:") << false << true << "General error request failed";
    QTest::newRow("cancelled") << QByteArray("16:Setup canceled") << false << true << "";
    QTest::newRow("cancelled, quiet") << QByteArray("16:Setup canceled") << true << true << "";
    QTest::newRow("cancel after an earlier error") << QByteArray("9:bad|16:Setup canceled") << false << true << "";
    QTest::newRow("load failure, quiet: passed over") << QByteArray("13:cannot load") << true << false << "";
    QTest::newRow("load failure shown") << QByteArray("13:cannot load") << false << true << "cannot load";
    QTest::newRow("general error, quiet: passed over") << QByteArray("1:general") << true << false << "";
    QTest::newRow("general error shown") << QByteArray("1:general") << false << true << "general";
    QTest::newRow("general error before a real one")
        << QByteArray("1:general|9:Invalid DSN") << true << true << "Invalid DSN";
    QTest::newRow("no record, quiet: nothing") << QByteArray() << true << false << "";
    QTest::newRow("no record: a failure never passes in silence")
        << QByteArray() << false << false << "General error request failed";
}

void TestErrorReport::checkLastErrorReportsTheLastRecordByItsCode()
{
    QFETCH(QByteArray, records);
    QFETCH(bool, quiet);
    QFETCH(bool, result);
    QFETCH(QString, shown);
    // The variable is restored when the scope ends, so each data row sees only its own records.
    DSTest::TScopedEnv Errors("QUORIN_FAKE_INST_ERRORS", records);
    TDataService Service;
    Service.SetLibraryNamesForTesting(QString(), FIXTURE_FAKE_INST_LIB);
    // The recorder is created before CheckLastError runs, so any box raised by the call is
    // captured rather than displayed.
    DSTest::TMessageRecorder Messages;
    QCOMPARE(Service.CheckLastError(quiet), result);
    if (shown.isEmpty()) {
        QCOMPARE(Messages.Shown.size(), 0);
        return;
    }
    QCOMPARE(Messages.Shown.size(), 1);
    QCOMPARE(Messages.Shown[0].Caption, QStringLiteral("Error"));
    QCOMPARE(Messages.Shown[0].Text, shown);
    QCOMPARE(Messages.Shown[0].Icon, QMessageBox::Critical);
    QCOMPARE(Messages.Shown[0].Buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
}

// The fake library appends one line per call to the file named by QUORIN_FAKE_RECORD. Ten records
// are offered, but the expected lines stop at index 8.
void TestErrorReport::checkLastErrorAsksForNoMoreThanEightRecords()
{
    QTemporaryDir Dir;
    const QString RecordFile = Dir.filePath("calls.txt");
    DSTest::TScopedEnv Recording("QUORIN_FAKE_RECORD", RecordFile.toUtf8());
    DSTest::TScopedEnv Errors("QUORIN_FAKE_INST_ERRORS", Records(10));
    TDataService Service;
    Service.SetLibraryNamesForTesting(QString(), FIXTURE_FAKE_INST_LIB);
    DSTest::TMessageRecorder Messages;
    Service.CheckLastError(false);
    QStringList Expected;
    for (int I = 1; I <= 8; ++I)
        Expected.append(QStringLiteral("SQLInstallerError %1").arg(I));
    QCOMPARE(DSTest::ReadLines(RecordFile), Expected);
}

void TestErrorReport::checkLastErrorShowsTheRealInstallersError_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<bool>("quiet");
    QTest::addColumn<QString>("shown");
    QTest::newRow("removal of an invalid name") << "remove" << false << "Invalid DSN";
    QTest::newRow("save under an invalid name") << "save-name" << false << "Invalid DSN";
    QTest::newRow("save for an unknown driver") << "save-driver" << false << "Invalid driver or translator name";
    QTest::newRow("quiet shows it too: not a passable code") << "save-name" << true << "Invalid DSN";
}

// The operation must fail (Done false), and CheckLastError must then report it as true even in
// quiet mode. The final check expects the user's odbc.ini to be empty, so the failed operation
// left nothing behind.
void TestErrorReport::checkLastErrorShowsTheRealInstallersError()
{
    QFETCH(QString, operation);
    QFETCH(bool, quiet);
    QFETCH(QString, shown);
    TTempODBCEnv Env;
    Env.registerSQLiteDriver();
    TDataService Service;
    DSTest::TMessageRecorder Messages;
    bool Done = false;
    if (operation == "remove")
        Done = Service.DeleteDataSource("bad[name", ODBC_REMOVE_DSN);
    else if (operation == "save-name")
        Done = Service.SaveDataSourceToSysInfo(Record("bad=name", "SQLite3"));
    else
        Done = Service.SaveDataSourceToSysInfo(Record("Fine", "NoSuchDriver"));
    QVERIFY(!Done);
    QVERIFY(Service.CheckLastError(quiet));
    // Release is called before the recorded box and the ini file are checked.
    Service.Release();
    QCOMPARE(Messages.Shown.size(), 1);
    QCOMPARE(Messages.Shown[0].Text, shown);
    QCOMPARE(TTempODBCEnv::readFile(Env.userIni()), QByteArray());
}

// The path names no existing library, so CheckLastError must throw before any record is read or
// any box is shown.
void TestErrorReport::checkLastErrorPassesOnAMissingInstaller()
{
    TDataService Service;
    Service.SetLibraryNamesForTesting(QString(), "/nonexistent/libiodbcinst.so.2");
    DSTest::TMessageRecorder Messages;
    QVERIFY_THROWS_EXCEPTION(Exception, Service.CheckLastError(false));
    QCOMPARE(Messages.Shown.size(), 0);
}

QTEST_GUILESS_MAIN(TestErrorReport)
#include "tst_errorreport.moc"
