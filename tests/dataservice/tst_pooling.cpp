/*
 * Checks that connection pooling settings are loaded from and saved to the same odbcinst.ini files
 * iODBC reads, with each value tagged by its source file. It also checks that invalid values are
 * refused before either file changes, and that ConfigurationLocations reports each path an
 * environment variable redirects. Every test builds its own TTempODBCEnv, registers drivers and
 * writes the ini files directly. Results are compared against what the installer itself reads
 * back.
 */
#include "IniSection.h"
#include "OutcomeCheck.h"
#include "TempODBCEnv.h"
#include "TestSupport.h"
#include "configfiles/ConfigFiles.h"
#include "dataservice/DSConfigFiles.h"
#include "dataservice/DSPooling.h"

#include <QtTest>

// Connection pooling settings and the configuration overview over the real
// iODBC installer, each test in its own ODBC world.

using namespace TestSupport;

namespace {

// Reads Key as iODBC's driver manager does: both files, the user's first.
QString ReadAsIODBC(TDataService &Service, const QString &Section, const QString &Key)
{
    // This switches the service's installer into ODBC_BOTH_DSN mode and leaves it that way. Later
    // calls on the same service run in that mode unless they set their own.
    TODBCInst &Inst = Service.ODBCInst();
    Inst.SQLSetConfigMode(ODBC_BOTH_DSN);
    return Inst.GetParamValue(Section, Key, "odbcinst.ini");
}

// The pointer refers into Settings.Drivers, so it is valid only while that settings object lives
// unchanged. It is null when no driver of that name is listed.
const TDriverPooling *Find(const TPoolingSettings &Settings, const QString &Name)
{
    for (const TDriverPooling &Driver : Settings.Drivers)
        if (Driver.DriverName == Name)
            return &Driver;
    return nullptr;
}

}   // namespace

class TestPooling : public QObject
{
    Q_OBJECT

private slots:
    // Only the drivers iODBC lists, with the values and files iODBC reads.
    void settingsAreReadWhereIODBCReadsThem();
    // A save writes each changed key into the file it was read from, so that
    // iODBC reads back exactly what was saved; unchanged keys stay.
    void savedValuesAreReadBackByIODBC();
    // Numbers iODBC would misread are refused, and nothing is written.
    void invalidNumbersAreRefused_data();
    void invalidNumbersAreRefused();
    // The overview follows each environment variable iODBC follows.
    void locationsFollowTheEnvironment_data();
    void locationsFollowTheEnvironment();
};

// The system file gains an [Unlisted] section that was never registered, plus a Retry Wait of 30.
// The user file sets SQLite3's CPTimeout to 120. The expected result has exactly the two
// registered drivers. The user's 120 wins and is tagged clUser, Retry Wait is tagged clSystem, and
// the absent CPProbe reads as empty.
void TestPooling::settingsAreReadWhereIODBCReadsThem()
{
    TTempODBCEnv Env;
    Env.registerSQLiteDriver();
    Env.registerDriver("PostgreSQL ANSI", TTempODBCEnv::postgresDriverPath());
    // A section of a driver iODBC does not list is no row.
    TTempODBCEnv::writeFile(Env.systemInstIni(), TTempODBCEnv::readFile(Env.systemInstIni())
                                                     + "\n[Unlisted]\nDriver = /x.so\nCPTimeout = 5\n"
                                                       "[ODBC Connection Pooling]\nRetry Wait = 30\n");
    TTempODBCEnv::writeFile(Env.userInstIni(), "[SQLite3]\nCPTimeout = 120\n");
    TDataService Service;
    const TPoolingSettings Settings = LoadPoolingSettings(Service);
    QCOMPARE(Settings.Drivers.size(), size_t(2));
    QVERIFY(!Find(Settings, "Unlisted"));
    const TDriverPooling *Sqlite = Find(Settings, "SQLite3");
    QVERIFY(Sqlite);
    QCOMPARE(Sqlite->Timeout, (TPoolingValue{"120", clUser}));
    QCOMPARE(Sqlite->Timeout.Value, ReadAsIODBC(Service, "SQLite3", "CPTimeout"));
    QCOMPARE(Sqlite->Probe.Value, QString());
    QCOMPARE(Settings.RetryWait, (TPoolingValue{"30", clSystem}));
}

void TestPooling::savedValuesAreReadBackByIODBC()
{
    TTempODBCEnv Env;
    Env.registerSQLiteDriver();
    Env.registerDriver("PostgreSQL ANSI", TTempODBCEnv::postgresDriverPath());
    TTempODBCEnv::writeFile(Env.userInstIni(), "[SQLite3]\nCPTimeout = 120\nCPProbe = SELECT 1\n");
    const QByteArray SystemBefore = TTempODBCEnv::readFile(Env.systemInstIni());
    TDataService Service;
    const TPoolingSettings Before = LoadPoolingSettings(Service);

    // Edits a copy so that Before still describes the files as loaded. SavePoolingSettings
    // receives both versions, and per the slot comment it writes only the keys that differ.
    TPoolingSettings After = Before;
    After.RetryWait.Value = "15";
    for (TDriverPooling &Driver : After.Drivers) {
        if (Driver.DriverName == "SQLite3")
            Driver.Probe.Value.clear();   // removed
        else
            Driver.Timeout.Value = "60";   // added
    }
    QString Error;
    QVERIFY2(TestSupport::Done(SavePoolingSettings(Service, Before, After), Error), qPrintable(Error));
    Service.Release();

    // All four values are read back through iODBC's own lookup, not by parsing the files. The
    // removed CPProbe must read as empty, and the untouched CPTimeout must still be 120.
    QCOMPARE(ReadAsIODBC(Service, "ODBC Connection Pooling", "Retry Wait"), QString("15"));
    QCOMPARE(ReadAsIODBC(Service, "PostgreSQL ANSI", "CPTimeout"), QString("60"));
    QCOMPARE(ReadAsIODBC(Service, "SQLite3", "CPTimeout"), QString("120"));
    QCOMPARE(ReadAsIODBC(Service, "SQLite3", "CPProbe"), QString());
    // Root may write the system file, so keys new to both go there; the
    // user's keys stay in the user's file.
    QCOMPARE(ValueOf(ReadSection(Env.systemInstIni(), "PostgreSQL ANSI"), "CPTimeout"), QString("60"));
    QCOMPARE(ValueOf(ReadSection(Env.userInstIni(), "SQLite3"), "CPTimeout"), QString("120"));
    // A single backup of the system file must exist, and it must hold the bytes from before the
    // save.
    QCOMPARE(ConfigBackup::BackupsOf(Env.systemInstIni()).size(), 1);
    QCOMPARE(TTempODBCEnv::readFile(ConfigBackup::BackupsOf(Env.systemInstIni()).first()), SystemBefore);
    Service.Release();

    const TPoolingSettings Read = LoadPoolingSettings(Service);
    QCOMPARE(Read.RetryWait.Value, QString("15"));
    QCOMPARE(Find(Read, "PostgreSQL ANSI")->Timeout.Value, QString("60"));

    // Saving what was read writes nothing.
    const QByteArray UserNow = TTempODBCEnv::readFile(Env.userInstIni());
    // Both files are snapshotted after the real save. Saving Read against itself must leave them
    // byte for byte the same.
    const QByteArray SystemNow = TTempODBCEnv::readFile(Env.systemInstIni());
    QVERIFY(TestSupport::Done(SavePoolingSettings(Service, Read, Read), Error));
    QCOMPARE(TTempODBCEnv::readFile(Env.userInstIni()), UserNow);
    QCOMPARE(TTempODBCEnv::readFile(Env.systemInstIni()), SystemNow);
}

// Each row spoils one field and names a fragment of the expected error message. Empty columns stay
// empty in After, just as in Before.
void TestPooling::invalidNumbersAreRefused_data()
{
    QTest::addColumn<QString>("retryWait");
    QTest::addColumn<QString>("timeout");
    QTest::addColumn<QString>("probe");
    QTest::addColumn<QString>("message");
    QTest::newRow("word") << "ten"
                          << ""
                          << ""
                          << "Retry wait: \"ten\" is not a number of seconds";
    QTest::newRow("unit") << ""
                          << "5s"
                          << ""
                          << "Time-out of \"SQLite3\": \"5s\"";
    QTest::newRow("negative") << ""
                              << "-1"
                              << ""
                              << "\"-1\" is not a number";
    QTest::newRow("too large") << "99999999999"
                               << ""
                               << ""
                               << "from 0 to 31536000";
    QTest::newRow("probe over two lines") << ""
                                          << ""
                                          << "SELECT 1\nDriver=/evil.so"
                                          << "line break";
}

void TestPooling::invalidNumbersAreRefused()
{
    QFETCH(QString, retryWait);
    QFETCH(QString, timeout);
    QFETCH(QString, probe);
    QFETCH(QString, message);
    TTempODBCEnv Env;
    Env.registerSQLiteDriver();
    const QByteArray SystemBefore = TTempODBCEnv::readFile(Env.systemInstIni());
    TDataService Service;
    const TPoolingSettings Before = LoadPoolingSettings(Service);
    TPoolingSettings After = Before;
    After.RetryWait.Value = retryWait;
    // Only SQLite3 is registered in this world, so the first driver is the one named in the
    // "Time-out of" message.
    After.Drivers.front().Timeout.Value = timeout;
    After.Drivers.front().Probe.Value = probe;
    QString Error;
    QVERIFY(!TestSupport::Done(SavePoolingSettings(Service, Before, After), Error));
    QVERIFY2(Error.contains(message), qPrintable(Error));
    QCOMPARE(TTempODBCEnv::readFile(Env.systemInstIni()), SystemBefore);
    // The user file may not exist at all; either that or empty contents counts as nothing written.
    QVERIFY(!QFile::exists(Env.userInstIni()) || TTempODBCEnv::readFile(Env.userInstIni()).isEmpty());
}

// The row column is an index into the five entries ConfigurationLocations returns, in the order
// ODBCINI, SYSODBCINI, ODBCINSTINI, SYSODBCINSTINI, FILEDSNPATH.
void TestPooling::locationsFollowTheEnvironment_data()
{
    QTest::addColumn<QByteArray>("variable");
    QTest::addColumn<int>("row");
    QTest::newRow("ODBCINI") << QByteArray("ODBCINI") << 0;
    QTest::newRow("SYSODBCINI") << QByteArray("SYSODBCINI") << 1;
    QTest::newRow("ODBCINSTINI") << QByteArray("ODBCINSTINI") << 2;
    QTest::newRow("SYSODBCINSTINI") << QByteArray("SYSODBCINSTINI") << 3;
    QTest::newRow("FILEDSNPATH") << QByteArray("FILEDSNPATH") << 4;
}

void TestPooling::locationsFollowTheEnvironment()
{
    QFETCH(QByteArray, variable);
    QFETCH(int, row);
    TTempODBCEnv Env;
    const QString Elsewhere = Env.path() + "/elsewhere/" + QString::fromLatin1(variable).toLower();
    QDir().mkpath(QFileInfo(Elsewhere).absolutePath());
    // The file is named after the variable in lower case, for example
    // <temp>/elsewhere/odbcinstini. For FILEDSNPATH the variable points at the containing folder
    // instead, because that entry is a folder.
    TTempODBCEnv::writeFile(Elsewhere, row == 4 ? QByteArray() : QByteArray("[ODBC]\n"));
    const QString Target = row == 4 ? QFileInfo(Elsewhere).absolutePath() : Elsewhere;
    TestSupport::TScopedEnv Pointed(variable.constData(), QFile::encodeName(Target));
    TDataService Service;
    const std::vector<TConfigLocationEntry> Entries = ConfigurationLocations(Service);
    QCOMPARE(Entries.size(), size_t(5));
    QCOMPARE(Entries[size_t(row)].Path, Target);
    QCOMPARE(Entries[size_t(row)].Variable, QString::fromLatin1(variable));
    QVERIFY(Entries[size_t(row)].Exists);
    QVERIFY(Entries[size_t(row)].Readable);
    QVERIFY(Entries[size_t(row)].Writable);
    // Index 4 is checked as a folder in every row, not only when it is the row under test.
    QCOMPARE(Entries[4].IsFolder, true);
    // The other rows stay in the test's world.
    for (size_t Index = 0; Index < Entries.size(); ++Index)
        if (int(Index) != row)
            QVERIFY2(Entries[Index].Path.startsWith(Env.path()), qPrintable(Entries[Index].Path));
    // The version must consist of exactly three dot-separated numbers.
    QVERIFY(QRegularExpression("^\\d+\\.\\d+\\.\\d+$").match(DriverManagerVersion(Service)).hasMatch());
}

QTEST_GUILESS_MAIN(TestPooling)
#include "tst_pooling.moc"
