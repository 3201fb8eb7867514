#include "configfiles/ConfigFileCheck.h"
#include "configfiles/ConfigFileRepair.h"
#include "dataservice/DSClasses.h"
#include "odbc/Exception.h"
#include "odbc/ODBCPlatform.h"

#include "TempODBCEnv.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <QUrl>

#include <utime.h>

using TestSupport::TScopedEnv;

namespace {

QByteArray Sample()
{
    return "[ODBC Data Sources]\nFirst = SQLite3\nSecond = SQLite3\n\n"
           "[First]\nDriver = SQLite3\nDatabase = /tmp/first.db\n\n"
           "[Second]\nDriver = SQLite3\nDescription = the second\nDatabase = /tmp/second.db\n";
}

void SetModified(const QString &Path, qint64 Seconds)
{
    utimbuf Times{Seconds, Seconds};
    QVERIFY(::utime(QFile::encodeName(Path).constData(), &Times) == 0);
}

}   // namespace

class TestConfigFiles : public QObject
{
    Q_OBJECT

private slots:
    // The file checked must be the one iODBC reads: its variable's file when
    // that exists, else the usual place below HOME; a missing file is named
    // where iODBC would create it.
    void filesResolveAsIODBCResolvesThem_data();
    void filesResolveAsIODBCResolvesThem();

    // Each kind of damage is found and named, with the offset of the first
    // NUL byte; a sound or missing file passes.
    void checkFindsDamage_data();
    void checkFindsDamage();

    // A file that changes after a clean check is read again, even when its
    // size stays the same.
    void changedFileIsCheckedAgain();

    // Repair takes out only the NUL bytes, keeps a copy of the damaged file
    // and its permissions, and iODBC then lists every data source with its keys.
    void repairKeepsEverySectionAndACopy();

    // Backups of the file are listed newest first; other files' backups are
    // not, and a backup that is damaged itself says so.
    void backupsAreListedNewestFirst();

    // The service tells a page which of its files are damaged: the user file
    // only concerns the user page, a driver file every page.
    void damageConcernsTheRightPages_data();
    void damageConcernsTheRightPages();

    // A run of reads under one check answers from the check made at its
    // first call: a damaged file stays masked and refused for the whole run,
    // and the end of the run or a release brings a fresh check.
    void runOfReadsIsCheckedOnce_data();
    void runOfReadsIsCheckedOnce();
};

void TestConfigFiles::filesResolveAsIODBCResolvesThem_data()
{
    QTest::addColumn<QString>("unsetVariable");
    QTest::addColumn<bool>("removeNamedFile");
    QTest::addColumn<bool>("makeHomeFile");
    QTest::addColumn<QString>("expected");   // relative to the test folder
    QTest::addColumn<bool>("exists");

    QTest::newRow("variable names an existing file") << "" << false << true << "user-odbc.ini" << true;
    QTest::newRow("variable unset: the home file") << "ODBCINI" << false << true << "home/.odbc.ini" << true;
    QTest::newRow("variable's file missing: the home file") << "" << true << true << "home/.odbc.ini" << true;
    QTest::newRow("neither exists: where iODBC creates it") << "" << true << false << "user-odbc.ini" << false;
    QTest::newRow("unset and no home file") << "ODBCINI" << false << false << "home/.odbc.ini" << false;
}

void TestConfigFiles::filesResolveAsIODBCResolvesThem()
{
    QFETCH(QString, unsetVariable);
    QFETCH(bool, removeNamedFile);
    QFETCH(bool, makeHomeFile);
    QFETCH(QString, expected);
    QFETCH(bool, exists);
    TTempODBCEnv Env;
    if (removeNamedFile)
        QVERIFY(QFile::remove(Env.userIni()));
    if (makeHomeFile)
        TTempODBCEnv::writeFile(Env.home() + "/.odbc.ini", Sample());
    TScopedEnv Unset(unsetVariable.isEmpty() ? "QUORIN_UNUSED" : qPrintable(unsetVariable), QByteArray());

    const std::vector<TConfigurationFile> Files = ConfigurationFiles();
    QCOMPARE(Files.size(), std::size_t(4));
    QCOMPARE(Files[0].Role, TConfigFileRole::UserDataSources);
    QCOMPARE(Files[0].Path, Env.path() + '/' + expected);
    QCOMPARE(Files[0].Exists, exists);
    QCOMPARE(Files[0].Readable, exists);
    QVERIFY(Files[0].Writable);
    QCOMPARE(Files[1].Path, Env.systemIni());
    QCOMPARE(Files[2].Path, Env.userInstIni());
    QCOMPARE(Files[3].Path, Env.systemInstIni());
}

void TestConfigFiles::checkFindsDamage_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("damage");
    QTest::addColumn<qint64>("firstNul");
    QTest::addColumn<QString>("description");

    QTest::newRow("sound") << "sound" << int(TFileDamage::None) << qint64(-1) << "OK";
    QTest::newRow("missing") << "missing" << int(TFileDamage::None) << qint64(-1) << "OK (missing; read as empty)";
    QTest::newRow("one NUL byte deep inside")
        << "nul" << int(TFileDamage::NulBytes) << qint64(1234) << "DAMAGED: 1 NUL byte(s), the first at offset 1,234";
    QTest::newRow("nothing but NUL bytes")
        << "zeros" << int(TFileDamage::NulBytes) << qint64(0) << "DAMAGED: 70,000 NUL byte(s), the first at offset 0";
    QTest::newRow("a folder in its place")
        << "folder" << int(TFileDamage::NotAFile) << qint64(-1) << "DAMAGED: a folder, not a file";
    QTest::newRow("a pipe in its place") << "fifo" << int(TFileDamage::NotAFile) << qint64(-1)
                                         << "DAMAGED: not a regular file, not a file";
}

void TestConfigFiles::checkFindsDamage()
{
    QFETCH(QString, kind);
    QFETCH(int, damage);
    QFETCH(qint64, firstNul);
    QFETCH(QString, description);
    TTempODBCEnv Env;
    TScopedEnv NoHomeFile("ODBCINI", Env.userIni().toUtf8());
    const QString Path = Env.userIni();
    QFile::remove(Path);
    if (kind == "sound")
        TTempODBCEnv::writeFile(Path, Sample());
    else if (kind == "nul")
        TTempODBCEnv::writeFile(Path, QByteArray(1234, 'x') + '\0' + Sample());
    else if (kind == "zeros")
        TTempODBCEnv::writeFile(Path, QByteArray(70000, '\0'));
    else if (kind == "folder")
        QVERIFY(QDir().mkdir(Path));
    else if (kind == "fifo")
        QVERIFY(TestSupport::MakeSpecialFile(Path, "fifo"));

    const TFileCondition Condition = CheckConfigFile(ConfigurationFile(TConfigFileRole::UserDataSources));
    QCOMPARE(Condition.File.Path, Path);
    QCOMPARE(int(Condition.Damage), damage);
    QCOMPARE(Condition.FirstNulOffset, firstNul);
    QCOMPARE(DescribeCondition(Condition), description);
    if (Condition.IsDamaged())
        QVERIFY2(DescribeDamage(Condition).startsWith(Path + ' '), qPrintable(DescribeDamage(Condition)));
    else
        QVERIFY(DescribeDamage(Condition).isEmpty());
}

void TestConfigFiles::changedFileIsCheckedAgain()
{
    TTempODBCEnv Env;
    TTempODBCEnv::writeFile(Env.systemIni(), Sample());
    SetModified(Env.systemIni(), 1700000000);
    TConfigurationCheck Check;
    QVERIFY(Check.DamagedFor(TCataloguePart::SystemDataSources).empty());

    QByteArray Damaged = Sample();
    Damaged[10] = '\0';
    TTempODBCEnv::writeFile(Env.systemIni(), Damaged);
    // Same size and the same modification time: only the change time moved.
    SetModified(Env.systemIni(), 1700000000);
    const std::vector<TFileCondition> Found = Check.DamagedFor(TCataloguePart::SystemDataSources);
    QCOMPARE(Found.size(), std::size_t(1));
    QCOMPARE(Found.front().FirstNulOffset, qint64(10));
}

void TestConfigFiles::repairKeepsEverySectionAndACopy()
{
    TTempODBCEnv Env;
    Env.registerSQLiteDriver();
    TScopedEnv State("XDG_STATE_HOME", (Env.path() + "/state").toUtf8());
    QByteArray Damaged = Sample();
    Damaged.insert(Damaged.indexOf("[Second]"), QByteArray(3, '\0'));
    Damaged.insert(5, '\0');
    TTempODBCEnv::writeFile(Env.userIni(), Damaged);
    QVERIFY(QFile::setPermissions(Env.userIni(), QFileDevice::ReadOwner | QFileDevice::WriteOwner));

    QByteArray Read;
    QByteArray Repaired;
    QString Error;
    QVERIFY(ReadRepaired(Env.userIni(), Read, Repaired, Error));
    QCOMPARE(Read, Damaged);
    QCOMPARE(Repaired, Sample());
    QString CopyPath;
    QVERIFY2(ReplaceDamagedFile(Env.userIni(), Read, Repaired, CopyPath, Error), qPrintable(Error));
    QCOMPARE(TTempODBCEnv::readFile(Env.userIni()), Sample());
    QCOMPARE(TTempODBCEnv::readFile(CopyPath), Damaged);
    QVERIFY(CopyPath.startsWith(Env.path() + "/state/quorin-odbc-admin/damaged/user-odbc.ini."));
    // User, group and others as before: read and write for the owner only.
    QCOMPARE(QFile::permissions(Env.userIni()) & 0x0FFF, QFileDevice::ReadUser | QFileDevice::WriteUser);

    TDataService Service;
    TDataSourceList List;
    Service.LoadDataSources(clUser, List);
    Service.Release();
    QCOMPARE(List.size(), std::size_t(2));
    QCOMPARE(List[0]->Name, QStringLiteral("First"));
    QCOMPARE(List[0]->Params, QStringList({"Driver=SQLite3", "Database=/tmp/first.db"}));
    QCOMPARE(List[1]->Description, QStringLiteral("the second"));
}

void TestConfigFiles::backupsAreListedNewestFirst()
{
    TTempODBCEnv Env;
    TScopedEnv State("XDG_STATE_HOME", (Env.path() + "/state").toUtf8());
    const QString Folder = ODBCPlatform::BackupFolder();
    QCOMPARE(Folder, Env.path() + "/state/quorin-odbc-admin/backups");
    QVERIFY(QDir().mkpath(Folder));
    QVERIFY(QFile::setPermissions(Folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    // Named after the whole path of their file, so the two odbc.ini files
    // (and a file of the same name elsewhere) never mix.
    const auto Name = [](const QString &File, const char *Stamp) {
        return QString::fromLatin1(QUrl::toPercentEncoding(File)) + '.' + Stamp;
    };
    const struct
    {
        QString Name;
        qint64 Time;
        QByteArray Content;
    } Files[] = {
        {Name(Env.userIni(), "20240101-000000-000"), 1704067200, Sample()},
        {Name(Env.userIni(), "20240301-000000-000"), 1709251200, QByteArray("x\0y", 3)},
        {Name(Env.userIni(), "20240301-000000-000-1"), 1706745600, Sample()},
        {Name(Env.systemIni(), "20240401-000000-000"), 1711929600, Sample()},
        {QFileInfo(Env.userIni()).fileName() + ".20240501-000000-000", 1711929600, Sample()},
    };
    for (const auto &File : Files) {
        TTempODBCEnv::writeFile(Folder + '/' + File.Name, File.Content);
        SetModified(Folder + '/' + File.Name, File.Time);
    }

    const std::vector<TConfigBackup> Backups = FindBackups(Env.userIni());
    QCOMPARE(Backups.size(), std::size_t(3));
    QCOMPARE(Backups[0].Path, Folder + '/' + Files[2].Name);
    QVERIFY(!Backups[0].Damaged);
    QCOMPARE(Backups[1].Path, Folder + '/' + Files[1].Name);
    QVERIFY(Backups[1].Damaged);
    QCOMPARE(Backups[2].Path, Folder + '/' + Files[0].Name);
    QCOMPARE(Backups[2].Modified.toSecsSinceEpoch(), qint64(1704067200));
}

void TestConfigFiles::damageConcernsTheRightPages_data()
{
    QTest::addColumn<int>("role");
    QTest::addColumn<bool>("drivers");
    QTest::addColumn<bool>("user");
    QTest::addColumn<bool>("system");

    QTest::newRow("user odbc.ini") << int(TConfigFileRole::UserDataSources) << false << true << false;
    QTest::newRow("system odbc.ini") << int(TConfigFileRole::SystemDataSources) << false << false << true;
    QTest::newRow("user odbcinst.ini") << int(TConfigFileRole::UserDrivers) << true << true << true;
    QTest::newRow("system odbcinst.ini") << int(TConfigFileRole::SystemDrivers) << true << true << true;
}

void TestConfigFiles::damageConcernsTheRightPages()
{
    QFETCH(int, role);
    QFETCH(bool, drivers);
    QFETCH(bool, user);
    QFETCH(bool, system);
    TTempODBCEnv Env;
    const QString Paths[] = {Env.userIni(), Env.systemIni(), Env.userInstIni(), Env.systemInstIni()};
    TTempODBCEnv::writeFile(Paths[role], QByteArray("[A]\n\0", 5));

    TDataService Service;
    QCOMPARE(Service.DamagedFiles(TCataloguePart::Drivers).size(), std::size_t(drivers));
    QCOMPARE(Service.DamagedFiles(TCataloguePart::UserDataSources).size(), std::size_t(user));
    QCOMPARE(Service.DamagedFiles(TCataloguePart::SystemDataSources).size(), std::size_t(system));
    QCOMPARE(Service.DamagedFiles(user ? TCataloguePart::UserDataSources : TCataloguePart::SystemDataSources)
                 .front()
                 .File.Path,
             Paths[role]);
}

void TestConfigFiles::runOfReadsIsCheckedOnce_data()
{
    QTest::addColumn<bool>("releaseInsideRun");
    QTest::newRow("run ends") << false;
    QTest::newRow("release inside the run") << true;
}

void TestConfigFiles::runOfReadsIsCheckedOnce()
{
    QFETCH(bool, releaseInsideRun);
    TTempODBCEnv Env;
    TTempODBCEnv::writeFile(Env.userIni(), Sample());
    TTempODBCEnv::writeFile(Env.systemIni(), Sample());
    QByteArray Damaged = Sample();
    Damaged[10] = '\0';
    TDataService Service;
    TDataSourceList List;
    {
        const TDataService::TSingleCheck SingleCheck(Service);
        Service.LoadDataSources(clUser, List);
        QCOMPARE(List.size(), std::size_t(2));
        TTempODBCEnv::writeFile(Env.userIni(), Damaged);
        QVERIFY(Service.DamagedFiles(TCataloguePart::UserDataSources).empty());
        if (releaseInsideRun) {
            Service.Release();
            QCOMPARE(Service.DamagedFiles(TCataloguePart::UserDataSources).size(), std::size_t(1));
            QVERIFY_THROWS_EXCEPTION(Exception, Service.LoadDataSources(clUser, List));
        }
    }
    Service.Release();
    QCOMPARE(Service.DamagedFiles(TCataloguePart::UserDataSources).size(), std::size_t(1));

    const TDataService::TSingleCheck SingleCheck(Service);
    QVERIFY_THROWS_EXCEPTION(Exception, Service.LoadDataSources(clUser, List));
    // The user file stays masked for the rest of the run: the system file is
    // read, and the user file is refused again rather than read.
    Service.LoadDataSources(clSystem, List);
    QCOMPARE(List.size(), std::size_t(2));
    TDataSourceName First;
    First.Name = QStringLiteral("First");
    First.Location = clUser;
    QVERIFY_THROWS_EXCEPTION(Exception, Service.LoadDataSourceSummary(First));
    QVERIFY(First.DriverName.isEmpty());
    Service.Release();
}

QTEST_GUILESS_MAIN(TestConfigFiles)

#include "tst_configfiles.moc"
