#include "OutcomeCheck.h"
#include "TempODBCEnv.h"
#include "TestSupport.h"
#include "dataservice/DSFileDSN.h"
#include "dataservice/DSRules.h"
#include "odbc/ODBCPlatform.h"

#include <QDir>
#include <QFile>
#include <QtTest>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

// File data sources over the real iODBC installer and driver manager, each
// test in its own ODBC world with its own file data source folder.

using TestSupport::FileMode;
using TestSupport::MakeSQLiteDatabase;

namespace {

// A private world whose user odbcinst.ini names <temp>/dsn as the folder;
// FILEDSNPATH is cleared, since it would win over the file.
class TFileDSNWorld
{
public:
    TFileDSNWorld() : FNoVariable("FILEDSNPATH", QByteArray())
    {
        Env.registerSQLiteDriver();
        Folder = Env.path() + "/dsn";
        QDir().mkpath(Folder);
        TTempODBCEnv::writeFile(Env.userInstIni(), "[ODBC]\nFileDSNPath = " + Folder.toUtf8() + "\n");
    }

    QString File(const QString &Name) const { return Folder + '/' + Name; }

    TTempODBCEnv Env;
    TestSupport::TScopedEnv FNoVariable;
    TDataService Service;
    QString Folder;
};

TDataSourceName Record(const QString &Name, const QStringList &Params, const QString &Description = QString())
{
    TDataSourceName DataSource;
    DataSource.Name = Name;
    DataSource.DriverName = "SQLite3";
    DataSource.Description = Description;
    DataSource.Params = Params;
    return DataSource;
}

QString Content(const QString &Path)
{
    return QString::fromUtf8(TTempODBCEnv::readFile(Path));
}

// The [ODBC] lines of a file as iODBC wrote them, blanks around "=" removed.
QStringList Lines(const QString &Path)
{
    QStringList Result;
    for (const QString &Raw : Content(Path).split('\n')) {
        const QString Line = Raw.trimmed();
        if (!Line.isEmpty() && !Line.startsWith('[') && !Line.startsWith(';') && !Line.startsWith('#'))
            Result << Line.section('=', 0, 0).trimmed() + '=' + Line.section('=', 1).trimmed();
    }
    return Result;
}

const TFileDataSource *Find(const TFileDataSourceList &List, const QString &Name)
{
    for (const auto &Source : List)
        if (Source->Name == Name)
            return Source.get();
    return nullptr;
}

}   // namespace

class TestFileDSN : public QObject
{
    Q_OBJECT

private slots:
    // iODBC's order: FILEDSNPATH, else FileDSNPath of the user's odbcinst.ini,
    // else the system's, else the built-in folder.
    void folderFollowsIODBCsOrder_data();
    void folderFollowsIODBCsOrder();

    // A changed folder is where iODBC itself then looks for a bare file name.
    void changedFolderIsReadBackByIODBC();

    // Every ".dsn" file is listed with its driver and description; files
    // that are no file data source are listed with their reason, others not
    // at all.
    void listsEveryDsnFileWithItsReason_data();
    void listsEveryDsnFileWithItsReason();

    // What no file data source is made of never reaches iODBC, which would
    // wait for ever on a FIFO, read a device without end, or loop for ever on
    // a NUL byte anywhere in a file: each is listed at once with its reason.
    void hostileFilesAreListedWithoutWaiting_data();
    void hostileFilesAreListedWithoutWaiting();
    // Run as root with a user's HOME: the folder made for file data sources
    // in that home, and a file data source saved there, are the user's.
    void rootMakesFileDataSourcesInAHomeForItsOwner();

    // Added, configured and removed through the installer; what iODBC then
    // connects to with FILEDSN= is what was saved.
    void addConfigureConnectRemove();

    // Saving without a change leaves the file byte for byte (iODBC rewrites
    // a whole file on any write, turning "#" comments into ";").
    void unchangedSaveWritesNothing();

    // Only changed keys are written, removed keys go, a new name renames.
    void configureWritesOnlyWhatChanged();

    // A file with a password is readable by its owner only, new or changed.
    void passwordFilesAreOwnerOnly_data();
    void passwordFilesAreOwnerOnly();

    // Names that cannot be a file (or a FILEDSN= value) are refused before
    // anything is written.
    void unusableNamesAreRefused_data();
    void unusableNamesAreRefused();

    // A missing folder is reported as missing and can be created; a path
    // under a plain file is not a folder.
    void folderProblemsAreNamed();
};

void TestFileDSN::folderFollowsIODBCsOrder_data()
{
    QTest::addColumn<QByteArray>("Variable");
    QTest::addColumn<QByteArray>("UserFile");
    QTest::addColumn<QByteArray>("SystemFile");
    QTest::addColumn<QString>("Expected");
    QTest::addColumn<bool>("Fixed");
    QTest::newRow("variable wins") << QByteArray("/from/variable") << QByteArray("/from/user")
                                   << QByteArray("/from/system") << "/from/variable" << true;
    QTest::newRow("user before system") << QByteArray() << QByteArray("/from/user") << QByteArray("/from/system")
                                        << "/from/user" << false;
    QTest::newRow("system") << QByteArray() << QByteArray() << QByteArray("/from/system") << "/from/system" << false;
    QTest::newRow("built-in") << QByteArray() << QByteArray() << QByteArray()
                              << ODBCPlatform::DefaultFileDSNFolder(TDriverManagerKind::IODBC) << false;
}

void TestFileDSN::folderFollowsIODBCsOrder()
{
    QFETCH(QByteArray, Variable);
    QFETCH(QByteArray, UserFile);
    QFETCH(QByteArray, SystemFile);
    QFETCH(QString, Expected);
    QFETCH(bool, Fixed);
    TTempODBCEnv Env;
    TestSupport::TScopedEnv Path("FILEDSNPATH", Variable);
    TTempODBCEnv::writeFile(Env.userInstIni(), UserFile.isEmpty() ? "" : "[ODBC]\nFileDSNPath = " + UserFile + "\n");
    TTempODBCEnv::writeFile(Env.systemInstIni(),
                            SystemFile.isEmpty() ? "" : "[ODBC]\nFileDSNPath = " + SystemFile + "\n");
    TDataService Service;
    const TFileDSNFolder Folder = GetFileDSNFolder(Service);
    QCOMPARE(Folder.Path, Expected);
    QCOMPARE(Folder.FixedByEnvironment, Fixed);
}

void TestFileDSN::changedFolderIsReadBackByIODBC()
{
    TFileDSNWorld World;
    const QString Other = World.Env.path() + "/other";
    QDir().mkpath(Other);
    TTempODBCEnv::writeFile(Other + "/Moved.dsn", "[ODBC]\nDRIVER = SQLite3\nDatabase = /x.db\n");
    QString Error;
    QVERIFY2(TestSupport::Done(SetFileDSNFolder(World.Service, Other), Error), qPrintable(Error));
    World.Service.Release();
    QCOMPARE(GetFileDSNFolder(World.Service).Path, Other);
    // iODBC's own lookup of a bare name now finds the file in the new folder.
    QCOMPARE(World.Service.ODBCInst().SQLReadFileDSN("Moved", FileDSNSection, "Database"),
             std::optional<QString>("/x.db"));
    QVERIFY(Content(World.Env.userInstIni()).contains("FileDSNPath = " + Other));
}

void TestFileDSN::listsEveryDsnFileWithItsReason_data()
{
    QTest::addColumn<QString>("FileName");
    QTest::addColumn<QByteArray>("Bytes");
    QTest::addColumn<QString>("Name");   // empty: not listed
    QTest::addColumn<QString>("Driver");
    QTest::addColumn<QString>("Problem");   // a part of the reason; empty: usable
    QTest::newRow("good") << "Sales.dsn" << QByteArray("[ODBC]\nDRIVER = SQLite3\nDESCRIPTION = Sales figures\n")
                          << "Sales"
                          << "SQLite3" << QString();
    QTest::newRow("upper-case suffix") << "Old.DSN" << QByteArray("[ODBC]\ndriver = SQLite3\n") << "Old.DSN"
                                       << "SQLite3" << QString();
    QTest::newRow("no [ODBC] section") << "Other.dsn" << QByteArray("[Other]\nDRIVER = SQLite3\n") << "Other"
                                       << QString() << "no [ODBC] section";
    QTest::newRow("empty") << "Empty.dsn" << QByteArray() << "Empty" << QString() << "no [ODBC] section";
    QTest::newRow("binary") << "Image.dsn" << QByteArray("[ODBC]\nDRIVER=x\n\0\x89PNG\r\n", 18) << "Image" << QString()
                            << "not a text file";
    QTest::newRow("not a .dsn file") << "notes.txt" << QByteArray("[ODBC]\nDRIVER = SQLite3\n") << QString()
                                     << QString() << QString();
}

void TestFileDSN::listsEveryDsnFileWithItsReason()
{
    QFETCH(QString, FileName);
    QFETCH(QByteArray, Bytes);
    QFETCH(QString, Name);
    QFETCH(QString, Driver);
    QFETCH(QString, Problem);
    TFileDSNWorld World;
    TTempODBCEnv::writeFile(World.File(FileName), Bytes);
    TFileDataSourceList List;
    LoadFileDataSources(World.Service, World.Folder, List);
    if (Name.isEmpty()) {
        QVERIFY(List.empty());
        return;
    }
    QCOMPARE(List.size(), size_t(1));
    QCOMPARE(List[0]->Name, Name);
    QCOMPARE(List[0]->FileName, World.File(FileName));
    QCOMPARE(List[0]->DriverName, Driver);
    if (Problem.isEmpty())
        QVERIFY2(List[0]->Problem.isEmpty(), qPrintable(List[0]->Problem));
    else
        QVERIFY2(List[0]->Problem.contains(Problem), qPrintable(List[0]->Problem));
    // A file that is none cannot be opened for editing either.
    TDataSourceName Loaded;
    QString Error;
    QCOMPARE(TestSupport::Done(LoadFileDataSourceParams(World.Service, World.File(FileName), Loaded), Error),
             Problem.isEmpty());
}

void TestFileDSN::hostileFilesAreListedWithoutWaiting_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("problem");
    QTest::newRow("FIFO") << "fifo"
                          << "FIFO";
    QTest::newRow("link to a device") << "device"
                                      << "device";
    QTest::newRow("NUL byte after the first 64 KB") << "late NUL"
                                                    << "not a text file";
    QTest::newRow("larger than any file data source") << "huge"
                                                      << "larger than";
}

void TestFileDSN::hostileFilesAreListedWithoutWaiting()
{
    QFETCH(QString, kind);
    QFETCH(QString, problem);
    TFileDSNWorld World;
    const QString Path = World.File("x.dsn");
    if (kind == "fifo" || kind == "device") {
        QVERIFY(TestSupport::MakeSpecialFile(Path, kind));
    } else {
        const QByteArray Head = "[ODBC]\nDRIVER = SQLite3\n";
        const qsizetype Size = kind == "huge" ? 2 * 1024 * 1024 : 70 * 1024;
        QByteArray Bytes = Head + QByteArray(Size, ';');
        if (kind == "late NUL")
            Bytes += QByteArray("\0\n", 2);
        TTempODBCEnv::writeFile(Path, Bytes);
    }
    const TestSupport::THangGuard Guard(20);
    TFileDataSourceList List;
    LoadFileDataSources(World.Service, World.Folder, List);
    QCOMPARE(List.size(), size_t(1));
    QCOMPARE(List[0]->Name, QStringLiteral("x"));
    QVERIFY2(List[0]->Problem.contains(problem), qPrintable(List[0]->Problem));
    TDataSourceName Loaded;
    QString Error;
    QVERIFY(!TestSupport::Done(LoadFileDataSourceParams(World.Service, Path, Loaded), Error));
    QVERIFY2(Error.contains(problem), qPrintable(Error));
}

void TestFileDSN::addConfigureConnectRemove()
{
    TFileDSNWorld World;
    // A dangling link shows up with its reason beside the real one.
    QVERIFY(QFile::link(World.Env.path() + "/gone.dsn", World.File("Broken.dsn")));
    const QString Database = MakeSQLiteDatabase(World.Env.path());
    const TDataSourceName New = Record("Staff", {"Database=" + Database, "Timeout=2000"}, "People");
    QString Error;
    QVERIFY2(TestSupport::Done(SaveFileDataSource(World.Service, World.Folder, nullptr, New), Error),
             qPrintable(Error));
    QCOMPARE(Lines(World.File("Staff.dsn")),
             QStringList({"DRIVER=SQLite3", "DESCRIPTION=People", "Database=" + Database, "Timeout=2000"}));
    // The file and the link, no temporary file left beside them.
    QCOMPARE(QDir(World.Folder).entryList(QDir::Hidden | QDir::Files | QDir::System).size(), 2);

    TFileDataSourceList List;
    LoadFileDataSources(World.Service, World.Folder, List);
    QCOMPARE(List.size(), size_t(2));
    QVERIFY(Find(List, "Broken") && Find(List, "Broken")->Problem.contains("cannot be read"));
    const TFileDataSource *Staff = Find(List, "Staff");
    QVERIFY(Staff);
    QCOMPARE(Staff->DriverName, "SQLite3");
    QCOMPARE(Staff->Description, "People");

    TDataSourceName Loaded;
    QVERIFY2(TestSupport::Done(LoadFileDataSourceParams(World.Service, Staff->FileName, Loaded), Error),
             qPrintable(Error));
    QCOMPARE(Loaded.Name, "Staff");
    QCOMPARE(Loaded.Params, New.Params);
    TDataSourceName Changed;
    Changed.Assign(Loaded);
    Changed.Params = QStringList({"Database=" + Database});
    QVERIFY2(TestSupport::Done(SaveFileDataSource(World.Service, World.Folder, &Loaded, Changed), Error),
             qPrintable(Error));
    QCOMPARE(Lines(World.File("Staff.dsn")),
             QStringList({"DRIVER=SQLite3", "DESCRIPTION=People", "Database=" + Database}));

    // The driver manager connects through the saved file alone.
    TODBCClient &Client = World.Service.ODBCClient();
    Client.InitEnvironment();
    SQLHANDLE Connection = SQL_NULL_HANDLE;
    QCOMPARE(Client.SQLAllocHandle(SQL_HANDLE_DBC, Client.EnvironmentHandle(), &Connection), SQL_SUCCESS);
    const SQLRETURN Connected = Client.SQLDriverConnect(Connection, 0, "FILEDSN=" + World.File("Staff.dsn") + ";");
    QString Message;
    if (IsODBCError(Connected))
        Client.GetErrorMessage(SQL_HANDLE_DBC, Connection, Message);
    QVERIFY2(!IsODBCError(Connected), qPrintable(Message));
    Client.SQLDisconnect(Connection);
    Client.SQLFreeHandle(SQL_HANDLE_DBC, Connection);
    World.Service.Release();

    QVERIFY2(TestSupport::Done(DeleteFileDataSource(Staff->FileName), Error), qPrintable(Error));
    LoadFileDataSources(World.Service, World.Folder, List);
    QCOMPARE(List.size(), size_t(1));
    QVERIFY(!TestSupport::Done(DeleteFileDataSource(World.File("Staff.dsn")), Error));
    QVERIFY(Error.contains("Staff.dsn"));
}

void TestFileDSN::unchangedSaveWritesNothing()
{
    TFileDSNWorld World;
    const QByteArray Original = "# kept as written\n[ODBC]\nDRIVER=SQLite3\nDatabase=/a;b.db\nPWD=x\n";
    TTempODBCEnv::writeFile(World.File("Kept.dsn"), Original);
    TDataSourceName Loaded;
    QString Error;
    QVERIFY(TestSupport::Done(LoadFileDataSourceParams(World.Service, World.File("Kept.dsn"), Loaded), Error));
    TDataSourceName Same;
    Same.Assign(Loaded);
    QVERIFY2(TestSupport::Done(SaveFileDataSource(World.Service, World.Folder, &Loaded, Same), Error),
             qPrintable(Error));
    QCOMPARE(TTempODBCEnv::readFile(World.File("Kept.dsn")), Original);
}

void TestFileDSN::configureWritesOnlyWhatChanged()
{
    TFileDSNWorld World;
    TTempODBCEnv::writeFile(World.File("Old.dsn"),
                            "[ODBC]\nDRIVER=SQLite3\nDESCRIPTION=Before\nDatabase=/a.db\nGone=1\n");
    TDataSourceName Loaded;
    QString Error;
    QVERIFY(TestSupport::Done(LoadFileDataSourceParams(World.Service, World.File("Old.dsn"), Loaded), Error));
    TDataSourceName Changed;
    Changed.Assign(Loaded);
    Changed.Name = "New";
    Changed.Description = QString();
    Changed.Params = QStringList({"Database=/a.db", "Added=2"});
    QVERIFY2(TestSupport::Done(SaveFileDataSource(World.Service, World.Folder, &Loaded, Changed), Error),
             qPrintable(Error));
    QVERIFY(!QFile::exists(World.File("Old.dsn")));
    QCOMPARE(Lines(World.File("New.dsn")), QStringList({"DRIVER=SQLite3", "Database=/a.db", "Added=2"}));
}

void TestFileDSN::passwordFilesAreOwnerOnly_data()
{
    QTest::addColumn<QString>("Keyword");
    QTest::addColumn<bool>("OwnerOnly");
    QTest::newRow("PWD") << "PWD" << true;
    QTest::newRow("password, lower case") << "password" << true;
    QTest::newRow("no password") << "UID" << false;
}

void TestFileDSN::passwordFilesAreOwnerOnly()
{
    QFETCH(QString, Keyword);
    QFETCH(bool, OwnerOnly);
    TFileDSNWorld World;
    const mode_t Mask = ::umask(022);
    QString Error;
    // A new file, made with the key.
    QVERIFY(TestSupport::Done(
        SaveFileDataSource(World.Service, World.Folder, nullptr, Record("New", {Keyword + "=secret"})), Error));
    QCOMPARE(FileMode(World.File("New.dsn")), OwnerOnly ? mode_t(0600) : mode_t(0644));
    // A world-readable file that gets the key on configuring.
    TTempODBCEnv::writeFile(World.File("Open.dsn"), "[ODBC]\nDRIVER=SQLite3\n");
    QFile::setPermissions(World.File("Open.dsn"), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                      | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    TDataSourceName Loaded;
    QVERIFY(TestSupport::Done(LoadFileDataSourceParams(World.Service, World.File("Open.dsn"), Loaded), Error));
    TDataSourceName Changed;
    Changed.Assign(Loaded);
    Changed.AddParam(Keyword, "secret");
    QVERIFY(TestSupport::Done(SaveFileDataSource(World.Service, World.Folder, &Loaded, Changed), Error));
    ::umask(Mask);
    QCOMPARE(FileMode(World.File("Open.dsn")), OwnerOnly ? mode_t(0600) : mode_t(0644));
    QVERIFY(Content(World.File("Open.dsn")).contains("secret"));
}

void TestFileDSN::unusableNamesAreRefused_data()
{
    QTest::addColumn<QString>("Name");
    QTest::addColumn<QString>("Reason");
    QTest::newRow("slash") << "a/b"
                           << "\"/\"";
    QTest::newRow("dot") << "."
                         << "folder";
    QTest::newRow("dot dot") << ".."
                             << "folder";
    QTest::newRow("NUL") << QString("a") + QChar(0) + "b"
                         << "control character";
    QTest::newRow("line break") << "a\nDRIVER=x"
                                << "control character";
    QTest::newRow("semicolon") << "a;b"
                               << "FILEDSN";
    QTest::newRow("blank") << "  "
                           << "needs a name";
    QTest::newRow("too long") << QString(300, 'x') << "too long";
}

void TestFileDSN::unusableNamesAreRefused()
{
    QFETCH(QString, Name);
    QFETCH(QString, Reason);
    QVERIFY(FindUnusableFileDSNName(Name).contains(Reason));
    TFileDSNWorld World;
    QString Error;
    QVERIFY(!TestSupport::Done(SaveFileDataSource(World.Service, World.Folder, nullptr, Record(Name, {})), Error));
    QVERIFY2(Error.contains(Reason), qPrintable(Error));
    QCOMPARE(QDir(World.Folder).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList());
    QCOMPARE(QDir(World.Env.path()).entryList({"*.dsn"}, QDir::Files), QStringList());
}

void TestFileDSN::folderProblemsAreNamed()
{
    TTempODBCEnv Env;
    bool Missing = false;
    const QString Folder = Env.path() + "/a/b";
    QVERIFY(FindFileDSNFolderProblem(Folder, Missing).contains(Folder));
    QVERIFY(Missing);
    QString Error;
    QVERIFY2(TestSupport::Done(CreateFileDSNFolder(Folder), Error), qPrintable(Error));
    QCOMPARE(FindFileDSNFolderProblem(Folder, Missing), QString());
    QVERIFY(!Missing);

    TTempODBCEnv::writeFile(Env.path() + "/plain", "x");
    QVERIFY(FindFileDSNFolderProblem(Env.path() + "/plain", Missing).contains("not a folder"));
    QVERIFY(!TestSupport::Done(CreateFileDSNFolder(Env.path() + "/plain/sub"), Error));
    QVERIFY(Error.contains("plain/sub"));
}

void TestFileDSN::rootMakesFileDataSourcesInAHomeForItsOwner()
{
    if (::geteuid() != 0)
        QSKIP("needs root");
    const passwd *Nobody = ::getpwnam("nobody");
    QVERIFY(Nobody);
    TFileDSNWorld World;
    QCOMPARE(::chown(QFile::encodeName(World.Env.home()).constData(), Nobody->pw_uid, Nobody->pw_gid), 0);
    const QString Folder = World.Env.home() + "/odbc/dsn";
    QString Error;
    QVERIFY2(TestSupport::Done(CreateFileDSNFolder(Folder), Error), qPrintable(Error));
    QVERIFY2(TestSupport::Done(SaveFileDataSource(World.Service, Folder, nullptr,
                                                  Record("Mine", {"Database=/srv/mine.db", "PWD=s3cret"})),
                               Error),
             qPrintable(Error));
    World.Service.Release();
    for (const QString &Made : {World.Env.home() + "/odbc", Folder, FileDSNPath(Folder, "Mine")}) {
        struct stat Info
        {
        };
        QCOMPARE(::lstat(QFile::encodeName(Made).constData(), &Info), 0);
        QVERIFY2(Info.st_uid == Nobody->pw_uid && Info.st_gid == Nobody->pw_gid, qPrintable(Made));
    }
    QCOMPARE(TestSupport::FileMode(FileDSNPath(Folder, "Mine")), 0600u);
}

QTEST_GUILESS_MAIN(TestFileDSN)
#include "tst_filedsn.moc"
