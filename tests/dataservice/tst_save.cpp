/*
 * Checks that TDataService writes ODBC data sources into the temporary user or system ini file
 * that TTempODBCEnv sets up, and that what it writes reads back unchanged. Each test builds a
 * fresh environment, registers the SQLite driver, then calls SaveDataSourceToSysInfo or
 * DeleteDataSource. It then inspects the files through SectionLines and readFile, or loads the
 * records back through the service. Refusal tests install a message hook that collects the text
 * instead of showing a box, call CheckLastError to raise the message, and put the previous hook
 * back. They then require both the message text and a file left as it was.
 */
#include "IniSection.h"
#include "PerDriverManager.h"
#include "TempODBCEnv.h"
#include "dataservice/DSClasses.h"
#include "dataservice/DSRules.h"
#include "widgets/MessageDialog.h"

#include <QtTest>

using TestSupport::SectionLines;

namespace {

// Builds a data source record for the registered SQLite3 driver. The caller picks the name,
// location, parameter lines in key=value form and description, while the driver name is fixed so
// every test resolves to the same registered driver path.
TDataSourceName Record(const QString &Name, TODBCConfigLocation Location, const QStringList &Params,
                       const QString &Description)
{
    TDataSourceName DataSource;
    DataSource.Name = Name;
    DataSource.Location = Location;
    DataSource.DriverName = "SQLite3";
    DataSource.Params = Params;
    DataSource.Description = Description;
    return DataSource;
}

// Returns the first record in List with exactly this name, or nullptr when none matches; the
// pointer is owned by List and is valid only while List lives.
const TDataSourceName *Find(const TDataSourceList &List, const QString &Name)
{
    for (const auto &DataSource : List) {
        if (DataSource->Name == Name)
            return DataSource.get();
    }
    return nullptr;
}

}   // namespace

class TestSave : public QObject
{
    Q_OBJECT

private slots:
    // A key-by-key save lands in the location's own file, registered for its driver.
    void saveDataSourceToSysInfoWritesTheLocationsFile_data();
    void saveDataSourceToSysInfoWritesTheLocationsFile();
    // What is saved loads back as the same record: quoting, long values and description survive.
    void savedDataSourceLoadsBackUnchanged_data();
    void savedDataSourceLoadsBackUnchanged();
    // Configuring in the editor removes the old section first, so dropped keys are gone.
    void removeThenSaveReplacesTheWholeSection();
    // Removal touches only the configuration the request names.
    void deleteDataSourceRemovesFromTheRequestsFileOnly_data();
    void deleteDataSourceRemovesFromTheRequestsFileOnly();
    // A value is written only when iODBC reads it back as it was given: one
    // it would cut at a comment (" #", " ;"), lose a blank of where it splits
    // a long value, or one too long to write in reasonable time is refused
    // with a message naming the key, and nothing is written.
    void valueIsWrittenOnlyWhenItReadsBack_data();
    void valueIsWrittenOnlyWhenItReadsBack();
    // A name iODBC takes but cannot list back ("#hash" is a comment in
    // [ODBC Data Sources]) is refused the same way.
    void nameIsWrittenOnlyWhenItReadsBack_data();
    void nameIsWrittenOnlyWhenItReadsBack();
    // A file holding a header iODBC reads only in part ("[Old]Name]" is
    // [Old]) would lose the rest of that line on any write: nothing is
    // written to it, and the message names the line.
    void fileWithAHeaderTheDriverManagerCutsIsNotWritten();
};

void TestSave::saveDataSourceToSysInfoWritesTheLocationsFile_data()
{
    QTest::addColumn<int>("location");
    QTest::newRow("user") << int(clUser);
    QTest::newRow("system") << int(clSystem);
}

void TestSave::saveDataSourceToSysInfoWritesTheLocationsFile()
{
    QFETCH(int, location);
    TTempODBCEnv Env;
    Env.registerSQLiteDriver();
    TDataService Service;
    const TODBCConfigLocation Where = TODBCConfigLocation(location);
    QVERIFY(Service.SaveDataSourceToSysInfo(
        Record("Saved", Where, {"Database=/tmp/saved.db", "Timeout=100"}, "kept apart")));
    // Written is the file for the saved location and Untouched the other one, so the user row
    // checks userIni and expects systemIni empty, and the system row the reverse.
    const QString Written = Where == clUser ? Env.userIni() : Env.systemIni();
    const QString Untouched = Where == clUser ? Env.systemIni() : Env.userIni();
    // unixODBC needs no [ODBC Data Sources], and none is made for it.
    QCOMPARE(SectionLines(Written, "ODBC Data Sources"),
             DriverManagerInUse().NeedsDataSourceList ? QStringList{"Saved=SQLite3"} : QStringList());
    // The Driver line holds the registered library path, not the name "SQLite3" given in the
    // record, and comes first; the parameters follow in the given order and Description is written
    // last.
    QCOMPARE(SectionLines(Written, "Saved"),
             (QStringList{"Driver=" + TTempODBCEnv::sqliteDriverPath(), "Database=/tmp/saved.db", "Timeout=100",
                          "Description=kept apart"}));
    // The other location's file must have no content: the save writes only where the record's
    // Location points.
    QCOMPARE(TTempODBCEnv::readFile(Untouched), QByteArray());
}

void TestSave::savedDataSourceLoadsBackUnchanged_data()
{
    QTest::addColumn<QStringList>("params");
    QTest::addColumn<QString>("description");
    // "Empty=" checks that a key with an empty value is kept rather than dropped.
    QTest::newRow("plain") << QStringList{"Database=/tmp/a.db", "Empty="} << "plain one";
    QTest::newRow("quoted values") << QStringList{"Pwd=\"a;b\"", "Opt=\"x=y\""} << "\"with;semicolon\"";
    // 2000 x's plus "end" is more than one stored chunk, so the value must come back joined, and
    // "After=1" must keep its place after it.
    QTest::newRow("value longer than one stored chunk")
        << QStringList{"Long=" + QString(2000, 'x') + "end", "After=1"} << "";
    // Non-ASCII text in a value and in the description must survive the round trip as UTF-8.
    QTest::newRow("UTF-8 text") << QStringList{QString::fromUtf8("Stadt=K\xc3\xb6ln")}
                                << QString::fromUtf8("\xc3\xa9t\xc3\xa9");
}

void TestSave::savedDataSourceLoadsBackUnchanged()
{
    QFETCH(QStringList, params);
    QFETCH(QString, description);
    TTempODBCEnv Env;
    Env.registerSQLiteDriver();
    TDataService Service;
    QVERIFY(Service.SaveDataSourceToSysInfo(Record("Round", clUser, params, description)));
    Service.Release();
    TDataSourceList List;
    // LoadUserDataSources fills List from the user file; the check below expects the resolved
    // Driver line first, then the saved parameters in order, while the description comes back in
    // its own field rather than as a parameter.
    Service.LoadUserDataSources(List);
    const TDataSourceName *Loaded = Find(List, "Round");
    QVERIFY(Loaded);
    QCOMPARE(Loaded->DriverName, QStringLiteral("SQLite3"));
    QCOMPARE(Loaded->Description, description);
    QCOMPARE(Loaded->Params, QStringList{"Driver=" + TTempODBCEnv::sqliteDriverPath()} + params);
}

void TestSave::removeThenSaveReplacesTheWholeSection()
{
    TTempODBCEnv Env;
    Env.registerSQLiteDriver();
    // The section is written by hand with blanks around "=" and with OldKey and Description, which
    // the new record lacks, so the result shows whether any old line survives.
    TTempODBCEnv::writeFile(Env.userIni(), "[ODBC Data Sources]\nEdited = SQLite3\n\n"
                                           "[Edited]\nDriver = SQLite3\nOldKey = old\nDescription = old\n");
    TDataService Service;
    // ODBC_REMOVE_DSN drops the whole user section, so the save after it starts from no section at
    // all.
    QVERIFY(Service.DeleteDataSource("Edited", ODBC_REMOVE_DSN));
    QVERIFY(Service.SaveDataSourceToSysInfo(Record("Edited", clUser, {"NewKey=new"}, "")));
    // Only Driver and NewKey remain: OldKey went with the removed section, and the empty
    // description writes no Description line.
    QCOMPARE(SectionLines(Env.userIni(), "Edited"),
             (QStringList{"Driver=" + TTempODBCEnv::sqliteDriverPath(), "NewKey=new"}));
}

void TestSave::deleteDataSourceRemovesFromTheRequestsFileOnly_data()
{
    QTest::addColumn<int>("request");
    QTest::addColumn<bool>("userKept");
    QTest::addColumn<bool>("systemKept");
    // The request codes are the installer's removal requests, 3 for the user file and 6 for the
    // system file, as the row names say; the flags tell which file should still hold Twin.
    QTest::newRow("user removal") << 3 << false << true;
    QTest::newRow("system removal") << 6 << true << false;
}

void TestSave::deleteDataSourceRemovesFromTheRequestsFileOnly()
{
    QFETCH(int, request);
    QFETCH(bool, userKept);
    QFETCH(bool, systemKept);
    TTempODBCEnv Env;
    Env.registerSQLiteDriver();
    // Both files get the same content, so only the request can decide which Twin goes; Other sits
    // beside it to show that nothing else in either file is touched.
    const QByteArray Twin = "[ODBC Data Sources]\nTwin = SQLite3\nOther = SQLite3\n\n"
                            "[Twin]\nDriver = SQLite3\nK = v\n\n[Other]\nDriver = SQLite3\n";
    TTempODBCEnv::writeFile(Env.userIni(), Twin);
    TTempODBCEnv::writeFile(Env.systemIni(), Twin);
    TDataService Service;
    QVERIFY(Service.DeleteDataSource("Twin", uint16_t(request)));
    // A section that still has lines means Twin was kept in that file.
    QCOMPARE(!SectionLines(Env.userIni(), "Twin").isEmpty(), userKept);
    QCOMPARE(!SectionLines(Env.systemIni(), "Twin").isEmpty(), systemKept);
    QCOMPARE(SectionLines(Env.userIni(), "Other"), QStringList{"Driver=SQLite3"});
    QCOMPARE(SectionLines(Env.systemIni(), "Other"), QStringList{"Driver=SQLite3"});
}

void TestSave::valueIsWrittenOnlyWhenItReadsBack_data()
{
    QTest::addColumn<QString>("key");   // "Description" stands for the description
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("refusal");   // a part of the message; empty: written

    // The message must name the key in quotes and mention both comment signs, without quoting the
    // value.
    QTest::newRow("comment after a blank") << "PWD"
                                           << "abc #123"
                                           << "\"PWD\" holds \";\" or \"#\"";
    QTest::newRow("semicolon after a blank") << "PWD"
                                             << "abc ;123"
                                             << "\"PWD\" holds";
    QTest::newRow("comment sign first") << "Opt"
                                        << "#first"
                                        << "\"Opt\" holds";
    QTest::newRow("description") << "Description"
                                 << "Sales #1"
                                 << "The description holds";
    // With no blank before them, # and ; stay part of the value and it is written.
    QTest::newRow("no blank before") << "PWD"
                                     << "abc#1;2"
                                     << "";
    // Quotes around the whole value keep its comment signs and blanks, so both quoted rows are
    // written as given.
    QTest::newRow("in double quotes") << "Opt"
                                      << "\"a #1 ;2\""
                                      << "";
    QTest::newRow("in single quotes") << "Opt"
                                      << "'a ;b'"
                                      << "";
    // 900 x's put the blank first in the continuation key, and 899 x's make it the last character
    // of the first key; both are refused.
    QTest::newRow("blank opening a continuation key") << "Long" << QString(900, 'x') + " tail"
                                                      << "\"Long\" has a blank where iODBC splits";
    QTest::newRow("blank closing the first key") << "Long" << QString(899, 'x') + " tail"
                                                 << "\"Long\" has a blank where iODBC splits";
    // One byte over MaxValueBytes is refused with a message quoting the limit, while exactly
    // MaxValueBytes is written and must read back whole.
    QTest::newRow("longer than the limit") << "Long" << QString(MaxValueBytes + 1, 'x') << "65,536 bytes";
    QTest::newRow("as long as the limit") << "Long" << QString(MaxValueBytes, 'y') << "";
}

void TestSave::valueIsWrittenOnlyWhenItReadsBack()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QString, refusal);
    TTempODBCEnv Env;
    Env.registerSQLiteDriver();
    TDataService Service;
    TDataSourceName Typed = Record("Typed", clUser, {"Database=/tmp/t.db"}, "");
    // "Description" goes to the record's own field; any other key is appended as a parameter after
    // Database.
    if (key == "Description")
        Typed.Description = value;
    else
        Typed.AddParam(key, value);
    QStringList Shown;
    const TBoxReports Reports;
    // The hook collects each message text and answers Ok, so no box waits for input; Previous is
    // put back before any check can return early.
    const TMessageHook Previous = SetMessageHook([&Shown](const TMessageRequest &Request) {
        Shown << Request.Text;
        return QMessageBox::Ok;
    });
    const bool Saved = Service.SaveDataSourceToSysInfo(Typed);
    // CheckLastError(false) turns the refusal the service stored into the message the hook
    // captures, so it is needed only when the save failed.
    if (!Saved)
        Service.CheckLastError(false);
    SetMessageHook(Previous);
    Service.Release();
    if (!refusal.isEmpty()) {
        QVERIFY(!Saved);
        QCOMPARE(Shown.size(), 1);
        QVERIFY2(Shown.first().contains(refusal), qPrintable(Shown.first().left(300)));
        // A password is never repeated in a message.
        QVERIFY(!Shown.first().contains(value));
        // The refusal comes before anything is written, so the user file stays empty rather than
        // half-written.
        QCOMPARE(TTempODBCEnv::readFile(Env.userIni()), QByteArray());
        return;
    }
    QVERIFY(Saved);
    TDataSourceName Loaded;
    Loaded.Name = "Typed";
    Loaded.Location = clUser;
    // LoadDataSourceParams fills the record named by Name and Location from the file, which is why
    // only these two fields are set beforehand.
    Service.LoadDataSourceParams(Loaded);
    Service.Release();
    // The typed key was added last, so it is the last of the loaded parameters.
    if (key == "Description")
        QCOMPARE(Loaded.Description, value);
    else
        QCOMPARE(Loaded.Params.last(), key + '=' + value);
}

void TestSave::nameIsWrittenOnlyWhenItReadsBack_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("written");
    // A leading #, or a blank at either end, is refused; a # inside the name is written and must
    // be found again in the loaded list.
    QTest::newRow("comment sign first") << "#hash" << false;
    QTest::newRow("blank first") << " Lead" << false;
    QTest::newRow("blank last") << "Trail " << false;
    QTest::newRow("comment sign inside") << "Sales#2" << true;
}

void TestSave::nameIsWrittenOnlyWhenItReadsBack()
{
    QFETCH(QString, name);
    QFETCH(bool, written);
    TTempODBCEnv Env;
    Env.registerSQLiteDriver();
    TDataService Service;
    QStringList Shown;
    const TBoxReports Reports;
    const TMessageHook Previous = SetMessageHook([&Shown](const TMessageRequest &Request) {
        Shown << Request.Text;
        return QMessageBox::Ok;
    });
    const bool Saved = Service.SaveDataSourceToSysInfo(Record(name, clUser, {"Database=/tmp/n.db"}, ""));
    if (!Saved)
        Service.CheckLastError(false);
    SetMessageHook(Previous);
    QCOMPARE(Saved, written);
    if (!written) {
        QCOMPARE(Shown.size(), 1);
        // The refusal quotes the name, blanks included, between double quotes.
        QVERIFY2(Shown.first().contains(QStringLiteral("\"%1\"").arg(name)), qPrintable(Shown.first()));
        QCOMPARE(TTempODBCEnv::readFile(Env.userIni()), QByteArray());
        return;
    }
    TDataSourceList List;
    Service.LoadUserDataSources(List);
    Service.Release();
    QVERIFY(Find(List, name));
}

void TestSave::fileWithAHeaderTheDriverManagerCutsIsNotWritten()
{
    TTempODBCEnv Env;
    Env.registerSQLiteDriver();
    // "[Old]Name]" is the header the driver manager reads only in part; the file must still equal
    // Before byte for byte after the refused save.
    const QByteArray Before = "[ODBC Data Sources]\nOld = SQLite3\n\n[Old]Name]\nDriver = SQLite3\n";
    TTempODBCEnv::writeFile(Env.userIni(), Before);
    TDataService Service;
    QStringList Shown;
    const TBoxReports Reports;
    const TMessageHook Previous = SetMessageHook([&Shown](const TMessageRequest &Request) {
        Shown << Request.Text;
        return QMessageBox::Ok;
    });
    const bool Saved = Service.SaveDataSourceToSysInfo(Record("New", clUser, {"Database=/tmp/new.db"}, ""));
    if (!Saved)
        Service.CheckLastError(false);
    SetMessageHook(Previous);
    Service.Release();
    QVERIFY(!Saved);
    QCOMPARE(Shown.size(), 1);
    // The message quotes the whole header line as it stands in the file.
    QVERIFY2(Shown.first().contains("\"[Old]Name]\""), qPrintable(Shown.first()));
    QCOMPARE(TTempODBCEnv::readFile(Env.userIni()), Before);
}

QUORIN_TEST_MAIN_PER_DRIVER_MANAGER(TestSave)
#include "tst_save.moc"
