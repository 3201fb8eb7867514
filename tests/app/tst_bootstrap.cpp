/*
 * Checks the per-user ODBC file bootstrap both in this process as root and in a child process run
 * as nobody. Each data row lists a tree in a small text notation; Prepare builds it under the test
 * environment, then the bootstrap runs with HOME and TMPDIR pointed into it. Describe reads the
 * tree back in the same notation, UnchangedTimes checks that no prepared file was rewritten, and a
 * last loop checks the mode of each file the bootstrap made. Rows are written in the notation
 * Prepare parses and Describe prints, so both must keep the same format.
 */
#include "AsUser.h"
#include "TempODBCEnv.h"
#include "app/ODBCBootstrap.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

// The per-user ODBC file bootstrap in both branches: as root (these machines)
// in this process, and as the unprivileged user nobody in a real child
// process. Each case builds a small tree, runs the bootstrap with HOME (and
// TMPDIR) inside it and compares the whole tree afterwards, so anything
// created, followed or changed anywhere shows up.

namespace {

// Paired with LinuxFile in rows whose expected file is home/.odbc.ini, i.e. the file sits straight
// in the home folder.
const QString LinuxFolder;
const QString LinuxFile = QStringLiteral(".odbc.ini");
const QString MacFolder = QStringLiteral("Library/ODBC");
const QString MacFile = QStringLiteral("odbc.ini");
// Prepare stamps every prepared file with this time, and UnchangedTimes requires it afterwards, so
// any rewrite of a kept file shows up.
constexpr time_t OldTime = 978307200;   // 2001-01-01, for files made beforehand

// Sets TMPDIR for one scope and puts the earlier value back when the scope ends, so the in-process
// root branch does not leak its TMPDIR into later rows.
class TScopedTmpDir
{
public:
    explicit TScopedTmpDir(const QString &Path) : FOld(qgetenv("TMPDIR")) { qputenv("TMPDIR", Path.toLocal8Bit()); }
    ~TScopedTmpDir()
    {
        // An earlier value that was unset or empty is restored as unset.
        if (FOld.isEmpty())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", FOld);
    }
    // Copying is deleted so that only one object ever restores the variable.
    TScopedTmpDir(const TScopedTmpDir &) = delete;
    TScopedTmpDir &operator=(const TScopedTmpDir &) = delete;

private:
    QByteArray FOld;
};

// "d <path> <user:group>", "f <path> <user:group> <content>", "l <path> <target>"
bool Prepare(const QString &Root, const QString &Entry)
{
    // Splitting on single spaces makes the entry's first three words the kind, path and owner (or
    // link target); a file's content is the rest joined back, so it may hold spaces but not a
    // leading one.
    const QStringList Parts = Entry.split(' ');
    const QString Path = Root + '/' + Parts[1];
    // A link is made with its target exactly as written, usually relative to the link's own
    // folder, and it returns before any change of owner.
    if (Parts[0] == "l")
        return QFile::link(Parts[2], Path);
    const QStringList Owner = Parts[2].split(':');
    if (Parts[0] == "d") {
        // mkdir makes one level only, so a row must list each parent before its children; the
        // permission flags give rwx to the owner and r-x to group and others.
        if (!QDir().mkdir(Path) || !QFile::setPermissions(Path, QFileDevice::Permissions(0x7755)))
            return false;
    } else {
        TTempODBCEnv::writeFile(Path, Parts.mid(3).join(' ').toUtf8());
        // Both access and modification time are set, so UnchangedTimes can compare the
        // modification time later.
        const utimbuf Times{OldTime, OldTime};
        if (::utime(QFile::encodeName(Path).constData(), &Times) != 0)
            return false;
    }
    return ChangeOwner(Path, Owner[0], Owner[1]);
}

// The tree below Root in the Prepare notation, without the ODBC files of the
// test environment at its top and in its system folder.
QStringList Describe(const QString &Root)
{
    // Describe leaves out the top-level .ini files and the etc folder of the test environment, so
    // rows only list what the case itself built or expects.
    QStringList Entries;
    QDirIterator It(Root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (It.hasNext()) {
        const QString Path = It.next();
        const QString Relative = QDir(Root).relativeFilePath(Path);
        const QFileInfo Info = It.fileInfo();
        // Only a top-level path has no slash, so an .ini further down is still listed.
        if ((!Relative.contains('/') && Relative.endsWith(".ini")) || Relative == "etc" || Relative.startsWith("etc/"))
            continue;
        // Only the last component of the resolved target is kept, so a link prepared to
        // "../outside/target" is described as "target" and one to "../outside" as "outside".
        if (Info.isSymLink())
            Entries << "l " + Relative + ' ' + Info.symLinkTarget().section('/', -1);
        else if (Info.isDir())
            Entries << "d " + Relative + ' ' + OwnerOf(Path);
        else
            Entries << "f " + Relative + ' ' + OwnerOf(Path) + ' ' + QString::fromUtf8(TTempODBCEnv::readFile(Path));
    }
    // Sorting makes the order independent of the iterator; the test sorts its expected list the
    // same way.
    Entries.sort();
    // A file with no content would end in a space after its owner; trimming turns it into the "f
    // path owner" form the rows use.
    for (QString &Entry : Entries)
        Entry = Entry.trimmed();
    return Entries;
}

// Checks that every file the case prepared still has OldTime as its modification time; a removed
// file also fails, since lstat then fails.
bool UnchangedTimes(const QString &Root, const QStringList &Prepared)
{
    for (const QString &Entry : Prepared) {
        if (!Entry.startsWith("f "))
            continue;
        struct stat Info
        {
        };
        const QString Path = Root + '/' + Entry.section(' ', 1, 1);
        // lstat reads the entry itself, so a link is never followed to the file behind it.
        if (::lstat(QFile::encodeName(Path).constData(), &Info) != 0 || Info.st_mtime != OldTime)
            return false;
    }
    return true;
}

}   // namespace

class TestBootstrap : public QObject
{
    Q_OBJECT

private slots:
    // Folder and file are created when missing and never touched when
    // present. As root they go to the owner of the home folder, and nothing
    // planted in the home folder is followed.
    void bootstrapCreatesOnlyWhatIsMissing_data();
    void bootstrapCreatesOnlyWhatIsMissing();
};

// Every row gives the user to run as, the home folder relative to the tree (empty means HOME is
// empty), the folder and file handed to the bootstrap, the tree to build and the tree expected
// afterwards.
void TestBootstrap::bootstrapCreatesOnlyWhatIsMissing_data()
{
    QTest::addColumn<QString>("runAs");
    QTest::addColumn<QString>("home");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("prepare");
    QTest::addColumn<QStringList>("expected");

    // Most trees start from these two entries: a home and a temporary folder both owned by nobody.
    const QString Home = "d home nobody:nogroup";
    const QString Tmp = "d tmpdir nobody:nogroup";
    // The rows in this loop are added once for root and once for nobody, since both branches must
    // give the same tree for them.
    for (const QString User : {"root", "nobody"}) {
        // The lambda starts a row named after the user, writes the user into it and hands back a
        // pointer, so each row below goes on streaming its other columns through the dereferenced
        // pointer.
        const auto Row = [&User](const char *Name) { return &(QTest::newRow(qPrintable(User + ": " + Name)) << User); };
        *Row("file missing") << "home" << LinuxFolder << LinuxFile << QStringList{Home, Tmp}
                             << QStringList{Home, "f home/.odbc.ini nobody:nogroup", Tmp};
        *Row("file present, kept with contents and time")
            << "home" << LinuxFolder << LinuxFile << QStringList{Home, "f home/.odbc.ini root:root [Kept]", Tmp}
            << QStringList{Home, "f home/.odbc.ini root:root [Kept]", Tmp};
        *Row("file name is a planted link, not followed")
            << "home" << LinuxFolder << LinuxFile
            << QStringList{Home, "l home/.odbc.ini ../outside/target", "d outside root:root", Tmp}
            << QStringList{Home, "l home/.odbc.ini target", "d outside root:root", Tmp};
        *Row("home named root but owned by nobody")
            << "root" << LinuxFolder << LinuxFile << QStringList{"d root nobody:nogroup", Tmp}
            << QStringList{"d root nobody:nogroup", "f root/.odbc.ini nobody:nogroup", Tmp};
        *Row("folder missing: folder and file")
            << "home" << MacFolder << MacFile << QStringList{Home, "d home/Library nobody:nogroup", Tmp}
            << QStringList{Home, "d home/Library nobody:nogroup", "d home/Library/ODBC nobody:nogroup",
                           "f home/Library/ODBC/odbc.ini nobody:nogroup", Tmp};
        *Row("folder and file present, both kept")
            << "home" << MacFolder << MacFile
            << QStringList{Home, "d home/Library nobody:nogroup", "d home/Library/ODBC nobody:nogroup",
                           "f home/Library/ODBC/odbc.ini nobody:nogroup [DS]", Tmp}
            << QStringList{Home, "d home/Library nobody:nogroup", "d home/Library/ODBC nobody:nogroup",
                           "f home/Library/ODBC/odbc.ini nobody:nogroup [DS]", Tmp};
        *Row("parent folder missing: one level only, nothing made")
            << "home" << MacFolder << MacFile << QStringList{Home, Tmp} << QStringList{Home, Tmp};
        *Row("parent folder is a planted link, not followed")
            << "home" << MacFolder << MacFile
            << QStringList{Home, "l home/Library ../outside", "d outside root:root", Tmp}
            << QStringList{Home, "l home/Library outside", "d outside root:root", Tmp};
        *Row("parent folder of another owner, nothing made")
            << "home" << MacFolder << MacFile << QStringList{Home, "d home/Library root:root", Tmp}
            << QStringList{Home, "d home/Library root:root", Tmp};
    }

    // Where the branches differ.
    QTest::newRow("root: folder present, no file made without the folder")
        << "root"
        << "home" << MacFolder << MacFile
        << QStringList{Home, "d home/Library nobody:nogroup", "d home/Library/ODBC nobody:nogroup", Tmp}
        << QStringList{Home, "d home/Library nobody:nogroup", "d home/Library/ODBC nobody:nogroup", Tmp};
    // Unlike root in the row above, nobody writes the file into an existing folder of its own.
    QTest::newRow("nobody: folder present, file made")
        << "nobody"
        << "home" << MacFolder << MacFile
        << QStringList{Home, "d home/Library nobody:nogroup", "d home/Library/ODBC nobody:nogroup", Tmp}
        << QStringList{Home, "d home/Library nobody:nogroup", "d home/Library/ODBC nobody:nogroup",
                       "f home/Library/ODBC/odbc.ini nobody:nogroup", Tmp};
    // As root an empty HOME gives no place to write to, so the tree stays as it was.
    QTest::newRow("root: HOME empty, nothing made")
        << "root"
        << "" << LinuxFolder << LinuxFile << QStringList{Tmp} << QStringList{Tmp};
    // As nobody an empty HOME sends the file to TMPDIR instead, owned by nobody.
    QTest::newRow("nobody: HOME empty, file in the temporary folder")
        << "nobody"
        << "" << LinuxFolder << LinuxFile << QStringList{Tmp} << QStringList{Tmp, "f tmpdir/.odbc.ini nobody:nogroup"};
}

// Fails only on the tree, on changed times or on the mode of new files; it is skipped where users
// cannot be switched, since both building trees with owners and the nobody branch need that.
void TestBootstrap::bootstrapCreatesOnlyWhatIsMissing()
{
    QFETCH(QString, runAs);
    QFETCH(QString, home);
    QFETCH(QString, folder);
    QFETCH(QString, file);
    QFETCH(QStringList, prepare);
    QFETCH(QStringList, expected);
    if (!CanSwitchUser())
        QSKIP("needs root to build the tree with owners and to run a child as nobody");

    TTempODBCEnv Env;
    const QString Root = Env.path();
    // Each case builds its own tree, the home folder included.
    QVERIFY(QDir(Env.home()).removeRecursively());
    for (const QString &Entry : prepare)
        QVERIFY2(Prepare(Root, Entry), qPrintable(Entry));
    // An empty home column gives an empty HOME, not one pointing at the tree's root.
    const QString HomePath = home.isEmpty() ? QString() : Root + '/' + home;
    const QString TmpPath = Root + "/tmpdir";

    if (runAs == "root") {
        qputenv("HOME", HomePath.toLocal8Bit());
        // TMPDIR stays set only until the bootstrap returns; HOME is left as set for this process.
        TScopedTmpDir Tmp(TmpPath);
        EnsureUserODBCFile(folder, file);
    } else {
        QProcessEnvironment Changes;
        Changes.insert("HOME", HomePath);
        Changes.insert("TMPDIR", TmpPath);
        // The probe's bootstrap command gets the folder and file as arguments and the changed HOME
        // and TMPDIR as its environment.
        const TProbeRun Run = RunProbeAs("nobody", "nogroup", {"bootstrap", folder, file}, Changes);
        QVERIFY2(Run.ExitCode == 0, Run.Errors.constData());
    }

    // Describe returns a sorted list, so the expected one is sorted before the comparison.
    expected.sort();
    QCOMPARE(Describe(Root), expected);
    QVERIFY(UnchangedTimes(Root, prepare));
    // A file the bootstrap made will hold passwords: its owner alone reads it.
    for (const QString &Entry : expected) {
        // Only files in the expected tree that were not prepared, i.e. the ones the bootstrap
        // made, are checked.
        if (!Entry.startsWith(QLatin1String("f ")) || prepare.contains(Entry))
            continue;
        const QString Path = Root + '/' + Entry.section(' ', 1, 1);
        // Masking out the bits for the current user leaves the owner, group and other bits, which
        // must be read and write for the owner alone, i.e. mode 0600.
        QCOMPARE(QFile::permissions(Path) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
}

QTEST_GUILESS_MAIN(TestBootstrap)
#include "tst_bootstrap.moc"
