/*
 * Keeps the program's backup copies and change journal for the ODBC configuration files, and tells
 * why a file cannot be written. Each state folder is opened through OpenStateFolder, and copies
 * and notes are then created relative to that open folder descriptor. BackUp reads a file and
 * skips the copy when the newest one already holds the same bytes. Otherwise it writes a new
 * numbered copy and trims that file's copies to MaxBackupsPerFile. TPendingChange writes a journal
 * note naming the file and its backup, and removes it when destroyed. RecoverFile, finding a note
 * left behind, keeps the file's current state as a backup and puts back the backed-up content.
 */
#include "configfiles/ConfigFiles.h"

#include "configfiles/ConfigFileCheck.h"
#include "configfiles/ConfigFileRepair.h"
#include "odbc/ODBCPlatform.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <algorithm>
#include <tuple>
#include <utility>

#include <QCoreApplication>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString StampFormat = QStringLiteral("yyyyMMdd-HHmmss-zzz");
// This is the length of StampFormat's output: 8 date digits, a dash, 6 time digits, a dash and 3
// millisecond digits make 19.
constexpr qsizetype StampLength = 19;
// After the stamp: "Z-" and a sequence number in a copy named in UTC. Older
// copies were named in local time, "<stamp>" or "<stamp>-<counter>".
constexpr qsizetype SequenceDigits = 6;

bool Writable(const QString &Path)
{
    // access checks with the real user and group ids, not the effective ones.
    return ::access(QFile::encodeName(Path).constData(), W_OK) == 0;
}

QString BackupPrefix(const QString &File)
{
    const QString Absolute = QFileInfo(File).absoluteFilePath();
    // Percent-encoding turns the slashes into %2F so the whole path fits in one file name, while
    // dots stay as they are: /etc/odbc.ini gives %2Fetc%2Fodbc.ini followed by the added dot.
    return QString::fromLatin1(QUrl::toPercentEncoding(Absolute)) + QLatin1Char('.');
}

// How a copy sorts: every copy named in UTC after every older one, and
// those by their sequence number, which keeps counting when the clock goes
// back (the end of daylight saving time, a corrected clock). The older ones
// by their stamp, then their counter.
struct TCopyOrder
{
    bool InUtc = false;
    qint64 Sequence = 0;
    QString Stamp;
    int Counter = 0;

    bool operator>(const TCopyOrder &Other) const
    {
        // std::tie compares in field order, so InUtc outranks everything and any UTC copy sorts
        // above any local-time copy. Stamp compares as text, which orders these fixed-width digit
        // stamps by time.
        return std::tie(InUtc, Sequence, Stamp, Counter)
             > std::tie(Other.InUtc, Other.Sequence, Other.Stamp, Other.Counter);
    }
};

// Rest is the name after the prefix. For "<stamp>Z-000042", Sequence is 42. For "<stamp>-3",
// Counter is 3 and InUtc stays false. With no counter or a non-number, the conversion gives 0.
TCopyOrder OrderOf(const QString &Rest)
{
    TCopyOrder Order;
    Order.Stamp = Rest.left(StampLength);
    if (Rest.mid(StampLength, 2) == QLatin1String("Z-")) {
        Order.InUtc = true;
        Order.Sequence = Rest.mid(StampLength + 2).toLongLong();
    } else {
        Order.Counter = Rest.mid(StampLength + 1).toInt();
    }
    return Order;
}

// The names in the open folder that start with Prefix, newest first.
QStringList CopiesIn(int Folder, const QString &Prefix)
{
    QStringList Names;
    // fdopendir takes over the duplicate, so closedir closes only the copy and Folder stays open
    // for the caller.
    DIR *Listing = ::fdopendir(::dup(Folder));
    if (!Listing)
        return Names;
    // The copy of the descriptor shares its position with the folder's own.
    ::rewinddir(Listing);
    while (const dirent *Entry = ::readdir(Listing)) {
        const QString Name = QFile::decodeName(Entry->d_name);
        if (Name.startsWith(Prefix))
            Names.append(Name);
    }
    ::closedir(Listing);
    // Comparing with > puts the newest first; each comparison parses both names again.
    std::sort(Names.begin(), Names.end(), [&Prefix](const QString &A, const QString &B) {
        return OrderOf(A.mid(Prefix.size())) > OrderOf(B.mid(Prefix.size()));
    });
    return Names;
}

qint64 NextSequence(const QStringList &Copies, const QString &Prefix)
{
    // Local-time copies have Sequence 0, so with no UTC copies numbering starts at 1; copies
    // numbered 41 and 42 give 43.
    qint64 Highest = 0;
    for (const QString &Name : Copies)
        Highest = std::max(Highest, OrderOf(Name.mid(Prefix.size())).Sequence);
    return Highest + 1;
}

QString CopyName(const QString &Prefix, qint64 Sequence)
{
    // The sequence is zero-padded to six digits (42 becomes 000042); a larger number is written in
    // full, not cut.
    return Prefix + QDateTime::currentDateTimeUtc().toString(StampFormat) + QStringLiteral("Z-")
         + QStringLiteral("%1").arg(Sequence, SequenceDigits, 10, QLatin1Char('0'));
}

bool HoldsBytes(int Folder, const QString &Name, const QByteArray &Bytes)
{
    // O_NONBLOCK keeps the open from waiting when the name is a FIFO. Any open or read failure
    // counts as not holding the bytes, which makes BackUp write a new copy.
    const FileIO::TOwnedFd Copy(
        ::openat(Folder, QFile::encodeName(Name).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
    QByteArray Held;
    return Copy.IsValid() && FileIO::ReadAll(Copy.Get(), Held) && Held == Bytes;
}

// Written with O_EXCL and mode 0600 from the start, so no other user can
// open the copy even for a moment, and no link at the name is followed. A
// copy of a file of the home's owner goes to that owner; a copy of any other
// file (the system's, made by root) stays root's.
// A name taken meanwhile (another run) moves on to the next number.
bool WritePrivateCopy(const FileIO::TPrivateFolder &Folder, const QString &Prefix, qint64 Sequence,
                      const QByteArray &Bytes, const QString &File, QString &Name)
{
    QByteArray Encoded;
    FileIO::TOwnedFd Copy;
    // Up to 1000 numbers are tried. Only EEXIST moves on to the next; any other open error stops
    // at once. If every number is taken, Copy stays invalid and false is returned.
    for (int Try = 0; Try < 1000; ++Try) {
        Name = CopyName(Prefix, Sequence + Try);
        Encoded = QFile::encodeName(Name);
        Copy.Reset(
            ::openat(Folder.Fd.Get(), Encoded.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (Copy.IsValid() || errno != EEXIST)
            break;
    }
    if (!Copy.IsValid())
        return false;
    bool Written = FileIO::WriteAll(Copy.Get(), Bytes) && ::fsync(Copy.Get()) == 0;
    struct stat Original
    {
    };
    const std::optional<FileIO::TOwner> HomeOwner = FileIO::HomeOwnerFor(Folder.Path);
    // stat follows File to the file itself; if it fails, ownership is not changed and the copy
    // still counts as written.
    if (Written && HomeOwner && ::stat(QFile::encodeName(File).constData(), &Original) == 0
        && Original.st_uid == HomeOwner->Uid)
        Written = ::fchown(Copy.Get(), HomeOwner->Uid, HomeOwner->Gid) == 0;
    Written = Copy.Close() && Written;
    if (!Written)
        ::unlinkat(Folder.Fd.Get(), Encoded.constData(), 0);
    return Written;
}

void DropOldBackups(int Folder, const QString &File)
{
    // This lists again after the new copy is written, newest first, and removes every copy past
    // the first MaxBackupsPerFile: with 20 kept and 21 present, only the oldest goes.
    const QStringList Copies = CopiesIn(Folder, BackupPrefix(File));
    for (qsizetype I = ConfigBackup::MaxBackupsPerFile; I < Copies.size(); ++I)
        ::unlinkat(Folder, QFile::encodeName(Copies.at(I)).constData(), 0);
}

}   // namespace

bool OpenStateFolder(const QString &Leaf, FileIO::TPrivateFolder &Folder, QString &Problem)
{
    // A backup folder A/B/C opens A, then B, then Leaf, giving A/B/Leaf, so Leaf always sits
    // beside the backup folder.
    const QFileInfo Backups(ODBCPlatform::BackupFolder());
    const QFileInfo Program(Backups.path());
    return FileIO::OpenPrivateFolder(Program.path(), {Program.fileName(), Leaf}, Folder, Problem);
}

QString DataSourceFilePath(TODBCConfigLocation Location)
{
    return ConfigurationFile(Location == clSystem ? TConfigFileRole::SystemDataSources
                                                  : TConfigFileRole::UserDataSources)
        .Path;
}

QString DriverFilePath(TODBCConfigLocation Location)
{
    return ConfigurationFile(Location == clSystem ? TConfigFileRole::SystemDrivers : TConfigFileRole::UserDrivers).Path;
}

namespace {

QString DescribeFileWriteProblem(const QString &File, const QString &SystemText)
{
    const QFileInfo Info(File);
    // For a missing file, the folder it would be created in is checked instead. SystemText is
    // appended as it is, so it carries its own leading space.
    const QString Target = Info.exists() ? File : Info.absolutePath();
    if (Writable(Target))
        return QString();
    QString Text =
        Info.exists()
            ? QCoreApplication::translate("DSFiles", "The file %1 cannot be written by this user.").arg(File)
            : QCoreApplication::translate("DSFiles", "The file %1 cannot be created: the folder is not writable "
                                                     "by this user.")
                  .arg(File);
    return Text + SystemText;
}

}   // namespace

QString DescribeWriteProblem(TODBCConfigLocation Location)
{
    return DescribeFileWriteProblem(DataSourceFilePath(Location),
                                    Location == clSystem ? QCoreApplication::translate(
                                        "DSFiles", " Changing system data sources needs administrator rights.")
                                                         : QString());
}

QString DescribeDriverWriteProblem(TODBCConfigLocation Location)
{
    return DescribeFileWriteProblem(DriverFilePath(Location),
                                    Location == clSystem ? QCoreApplication::translate(
                                        "DSFiles", " Changing system drivers needs administrator rights.")
                                                         : QString());
}

namespace ConfigBackup {

namespace {

const QString BackupsLeaf = QStringLiteral("backups");

}   // namespace

QString FolderProblem()
{
    FileIO::TPrivateFolder Folder;
    QString Problem;
    // The folder is opened only to learn the reason; since a missing folder is made, asking can
    // create it.
    OpenStateFolder(BackupsLeaf, Folder, Problem);
    return Problem;
}

QString FolderPath()
{
    return ODBCPlatform::BackupFolder();
}

bool BackUp(const QString &File, QString &Error, QString *CopyPath)
{
    QFile In(File);
    // A missing file needs no copy and counts as success, leaving CopyPath untouched.
    if (!In.exists())
        return true;
    if (!In.open(QIODevice::ReadOnly)) {
        Error = QCoreApplication::translate("DSFiles", "%1 cannot be read, so no backup of it can be made.").arg(File);
        return false;
    }
    const QByteArray Bytes = In.readAll();
    FileIO::TPrivateFolder Folder;
    QString Problem;
    if (!OpenStateFolder(BackupsLeaf, Folder, Problem)) {
        Error = QCoreApplication::translate("DSFiles", "No backup of %1 can be made: %2").arg(File, Problem);
        return false;
    }
    const QString Prefix = BackupPrefix(File);
    const QStringList Copies = CopiesIn(Folder.Fd.Get(), Prefix);
    // Only the newest copy is compared, so bytes equal to an older copy still get a new copy.
    if (!Copies.isEmpty() && HoldsBytes(Folder.Fd.Get(), Copies.first(), Bytes)) {
        if (CopyPath)
            *CopyPath = Folder.Path + QLatin1Char('/') + Copies.first();
        return true;
    }
    QString Name;
    if (!WritePrivateCopy(Folder, Prefix, NextSequence(Copies, Prefix), Bytes, File, Name)) {
        Error =
            QCoreApplication::translate("DSFiles", "No backup of %1 could be written to %2.").arg(File, Folder.Path);
        return false;
    }
    if (CopyPath)
        *CopyPath = Folder.Path + QLatin1Char('/') + Name;
    // Trimming runs only after a new copy was written.
    DropOldBackups(Folder.Fd.Get(), File);
    return true;
}

QStringList BackupsOf(const QString &File)
{
    FileIO::TPrivateFolder Folder;
    QString Problem;
    struct stat Info
    {
    };
    // lstat comes first so that a missing backup folder yields no copies instead of being made by
    // OpenStateFolder.
    if (::lstat(QFile::encodeName(ODBCPlatform::BackupFolder()).constData(), &Info) != 0
        || !OpenStateFolder(BackupsLeaf, Folder, Problem))
        return {};
    QStringList Paths;
    for (const QString &Name : CopiesIn(Folder.Fd.Get(), BackupPrefix(File)))
        Paths.append(Folder.Path + QLatin1Char('/') + Name);
    return Paths;
}

}   // namespace ConfigBackup

namespace ChangeJournal {

namespace {

const QString JournalLeaf = QStringLiteral("journal");
// This is the first line of every note; ReadNote refuses any file whose first line differs.
const QByteArray NoteHeader = "quorin-odbc-admin journal 1";

QString Tr(const char *Text)
{
    return QCoreApplication::translate("ChangeJournal", Text);
}

QString NoteName(const QString &File)
{
    // /etc/odbc.ini gives %2Fetc%2Fodbc.ini.pending; FilesWithNotes finds notes by that .pending
    // ending.
    return BackupPrefix(File) + QStringLiteral("pending");
}

struct TNote
{
    QString File;
    QString Before;   // a copy in the backup folder; empty: the file did not exist
};

// Whether a note or copy with owner Owner may speak for File: this process
// made it, or root made it for the home's owner and File is that owner's.
// Anything else in a folder of the user's (run as root with the user's HOME)
// could have been put there to have root write the user's choice.
bool Trusted(uid_t Owner, const QString &File, const QString &Folder)
{
    if (Owner == ::geteuid())
        return true;
    const std::optional<FileIO::TOwner> HomeOwner = FileIO::HomeOwnerFor(Folder);
    struct stat Info
    {
    };
    // stat follows links in File, so it is the owner of the file the link leads to that must
    // match.
    return HomeOwner && Owner == HomeOwner->Uid && ::stat(QFile::encodeName(File).constData(), &Info) == 0
        && Info.st_uid == HomeOwner->Uid;
}

std::optional<QByteArray> ReadTrusted(int Folder, const QString &FolderPath, const QString &Name, const QString &File)
{
    const FileIO::TOwnedFd Fd(
        ::openat(Folder, QFile::encodeName(Name).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
    struct stat Info
    {
    };
    QByteArray Content;
    // Only a regular file opened without following a link is read. The owner check uses fstat on
    // the open descriptor, so the file checked is the file read. An empty File skips the owner
    // check.
    if (!Fd.IsValid() || ::fstat(Fd.Get(), &Info) != 0 || !S_ISREG(Info.st_mode)
        || (!File.isEmpty() && !Trusted(Info.st_uid, File, FolderPath)) || !FileIO::ReadAll(Fd.Get(), Content))
        return std::nullopt;
    return Content;
}

std::optional<TNote> ReadNote(const FileIO::TPrivateFolder &Folder, const QString &Name, const QString &File)
{
    const std::optional<QByteArray> Content = ReadTrusted(Folder.Fd.Get(), Folder.Path, Name, File);
    if (!Content)
        return std::nullopt;
    // A note has three lines: the header, the file's absolute path and the backup copy's path
    // (empty when the file did not exist). The final newline adds an empty fourth element, which
    // is ignored.
    const QList<QByteArray> Lines = Content->split('\n');
    if (Lines.size() < 3 || Lines.at(0) != NoteHeader)
        return std::nullopt;
    return TNote{QFile::decodeName(Lines.at(1)), QFile::decodeName(Lines.at(2))};
}

// The journal folder when it exists: looking never makes it.
bool OpenJournal(FileIO::TPrivateFolder &Folder)
{
    struct stat Info
    {
    };
    const QString Path = QFileInfo(ODBCPlatform::BackupFolder()).path() + QLatin1Char('/') + JournalLeaf;
    QString Problem;
    // lstat comes first because OpenStateFolder would make a missing folder; a link at the path
    // counts as present here and is then refused by OpenStateFolder.
    return ::lstat(QFile::encodeName(Path).constData(), &Info) == 0 && OpenStateFolder(JournalLeaf, Folder, Problem);
}

// The copy a note names, only when it is one of this program's backups of
// File: right in the backup folder, named for File, trusted as above.
std::optional<QByteArray> ReadCopy(const QString &Copy, const QString &File)
{
    FileIO::TPrivateFolder Backups;
    QString Problem;
    const QFileInfo Info(Copy);
    // Info.path() must equal the opened folder's path exactly, so a copy in any other folder, or
    // named through another spelling of the path, is refused.
    if (!OpenStateFolder(QStringLiteral("backups"), Backups, Problem) || Info.path() != Backups.Path
        || !Info.fileName().startsWith(BackupPrefix(File)))
        return std::nullopt;
    return ReadTrusted(Backups.Fd.Get(), Backups.Path, Info.fileName(), File);
}

bool PutBack(const QString &File, const std::optional<QByteArray> &Before, bool Exists, QString &Error)
{
    // No Before means the file did not exist before the change, so it is removed; an already
    // missing file counts as success.
    if (!Before) {
        if (::unlink(QFile::encodeName(File).constData()) == 0 || errno == ENOENT)
            return true;
        Error = FileIO::ErrorText(errno);
        return false;
    }
    // An existing file keeps its mode and owner through ReplaceFileContent; a missing one is
    // created with mode 0600 and the owner HomeOwnerFor gives for File.
    if (Exists)
        return ReplaceFileContent(File, *Before, Error);
    return FileIO::ReplaceAtomically(File, *Before, 0600, Error, FileIO::HomeOwnerFor(File));
}

}   // namespace

TPendingChange::TPendingChange(const QString &File, const QString &Before)
{
    FileIO::TPrivateFolder Folder;
    QString Problem;
    // On any failure FNote stays empty, so the destructor removes nothing.
    if (!OpenStateFolder(JournalLeaf, Folder, Problem))
        return;
    const QString Note = Folder.Path + QLatin1Char('/') + NoteName(File);
    // The absolute path is stored so that RecoverFile can compare it with the file it is asked
    // about.
    const QByteArray Content = NoteHeader + '\n' + QFile::encodeName(QFileInfo(File).absoluteFilePath()) + '\n'
                             + QFile::encodeName(Before) + '\n';
    // As with the copies: the home's owner gets the note on a file of theirs.
    std::optional<FileIO::TOwner> Owner = FileIO::HomeOwnerFor(Note);
    struct stat Info
    {
    };
    // The owner is dropped when the file cannot be read by stat or belongs to someone else, so the
    // note stays with the process's own user.
    if (Owner && (::stat(QFile::encodeName(File).constData(), &Info) != 0 || Info.st_uid != Owner->Uid))
        Owner.reset();
    if (FileIO::ReplaceAtomically(Note, Content, 0600, Problem, Owner))
        FNote = Note;
}

TPendingChange::~TPendingChange()
{
    // Removing the note marks the change as ended; a run stopped before this leaves the note for
    // RecoverFile.
    if (!FNote.isEmpty())
        ::unlink(QFile::encodeName(FNote).constData());
}

QString RecoverFile(const QString &File, bool &Restored)
{
    Restored = false;
    FileIO::TPrivateFolder Journal;
    if (!OpenJournal(Journal))
        return QString();
    const QString Name = NoteName(File);
    const std::optional<TNote> Note = ReadNote(Journal, Name, File);
    const auto Drop = [&] { ::unlinkat(Journal.Fd.Get(), QFile::encodeName(Name).constData(), 0); };
    // An unreadable note, a refused note or one naming another path is left in place, and nothing
    // is done.
    if (!Note || Note->File != QFileInfo(File).absoluteFilePath())
        return QString();
    std::optional<QByteArray> Before;
    if (!Note->Before.isEmpty()) {
        Before = ReadCopy(Note->Before, File);
        // Without the old content there is nothing to restore, so the note is dropped and the file
        // is left as the change left it.
        if (!Before) {
            Drop();
            return Tr("A change of %1 that this program began was cut off before it ended, and the backup "
                      "copy taken before it (%2) cannot be read, so the file was left as the change left "
                      "it. Look at it.")
                .arg(File, Note->Before);
        }
    }
    const std::optional<QByteArray> Now = FileIO::ReadFile(File);
    const bool Exists = QFileInfo::exists(File);
    // Both content and existence must match: Before absent and the file absent means the change
    // never created it, and Before equal to Now means it never wrote.
    if (Now == Before && Exists == Before.has_value()) {
        Drop();   // nothing of the change had landed
        return QString();
    }
    QString Kept;
    QString Error;
    // The state the cut-off change left is backed up before it is overwritten. If that fails,
    // nothing is put back and the note stays for a later try.
    if (Exists && !ConfigBackup::BackUp(File, Error, &Kept))
        return Tr("A change of %1 that this program began was cut off before it ended. The file was not "
                  "put back as it was, since how the change left it cannot be kept first: %2")
            .arg(File, Error);
    // On failure the note also stays, so the next run tries again.
    if (!PutBack(File, Before, Exists, Error))
        return Tr("A change of %1 that this program began was cut off before it ended, and putting the "
                  "file back as it was failed: %2 The backup copy %3 holds it as it was.")
            .arg(File, Error, Note->Before);
    Drop();
    Restored = true;
    // Kept is empty only when the file did not exist, because BackUp runs only for an existing
    // file.
    const QString Left = Kept.isEmpty() ? Tr("it did not exist") : Tr("that is kept in %1").arg(Kept);
    return Tr("A change of %1 that this program began was cut off before it ended (the program was stopped "
              "while it wrote). The file was put back as it was before that change; as the change left "
              "it, %2.")
        .arg(File, Left);
}

QStringList FilesWithNotes()
{
    QStringList Files;
    FileIO::TPrivateFolder Journal;
    if (!OpenJournal(Journal))
        return Files;
    DIR *Listing = ::fdopendir(::dup(Journal.Fd.Get()));
    if (!Listing)
        return Files;
    ::rewinddir(Listing);
    while (const dirent *Entry = ::readdir(Listing)) {
        const QString Name = QFile::decodeName(Entry->d_name);
        if (!Name.endsWith(QLatin1String(".pending")))
            continue;
        // Trusted or not is decided when the file is recovered.
        if (const std::optional<TNote> Note = ReadNote(Journal, Name, QString()); Note && NoteName(Note->File) == Name)
            Files.append(Note->File);
    }
    ::closedir(Listing);
    return Files;
}

}   // namespace ChangeJournal
