#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <sys/types.h>

// The program's own file handling, for every layer that touches files outside
// iODBC: an owned descriptor, whole reads and writes, files replaced in one
// step, and folders of its own that no link or other user can turn
// elsewhere. It sits in the access layer because the installer's writer
// child replaces files too.
namespace FileIO {

// Owns a file descriptor; closes it on every way out.
class TOwnedFd
{
public:
    TOwnedFd() = default;
    explicit TOwnedFd(int Fd) : FFd(Fd) { }
    ~TOwnedFd() { Reset(); }
    TOwnedFd(TOwnedFd &&Other) noexcept : FFd(Other.FFd) { Other.FFd = -1; }
    TOwnedFd &operator=(TOwnedFd &&Other) noexcept;
    TOwnedFd(const TOwnedFd &) = delete;
    TOwnedFd &operator=(const TOwnedFd &) = delete;

    bool IsValid() const { return FFd >= 0; }
    int Get() const { return FFd; }
    // Closes now; false when close reported an error (a write that did not land).
    bool Close();
    void Reset(int Fd = -1);
    // Gives the descriptor away: the caller closes it.
    int Release();

private:
    int FFd = -1;
};

// The system's text for an errno value.
QString ErrorText(int Error);

bool WriteAll(int Fd, const QByteArray &Bytes);
bool ReadAll(int Fd, QByteArray &Bytes);
// Reads at most Limit bytes; false on a read error.
bool ReadAtMost(int Fd, qint64 Limit, QByteArray &Bytes);

// The whole file at Path (a link followed); nullopt when it is missing,
// cannot be read or is no plain file (a FIFO would block, a device never end).
std::optional<QByteArray> ReadFile(const QString &Path);

// Opens Path (a link followed) for reading only when it is a plain file,
// without ever waiting on a FIFO or device; Error says why not, naming it.
TOwnedFd OpenPlainFile(const QString &Path, QString &Error);
// The whole plain file at Path, refused (Error) when it is no plain file or
// holds more than MaxBytes.
bool ReadPlainFile(const QString &Path, qint64 MaxBytes, QByteArray &Bytes, QString &Error);

// Who a file or folder the program makes belongs to. Run as root with the
// HOME of a user, what it makes inside that home goes to the home's owner;
// otherwise it stays with the process.
struct TOwner
{
    uid_t Uid;
    gid_t Gid;
};
std::optional<TOwner> HomeOwnerFor(const QString &Path);
// Run as root with a user's HOME: Path and the folders above it up to that
// home, where this process (root) owns them, go to the home's owner. For
// what another library made there for the program (Qt's settings file).
// Nothing is followed through a link; nothing outside the home is touched.
void GiveToHomeOwner(const QString &Path);

// A new file beside Target, made with O_EXCL under a name nobody can guess
// (readable by its owner only until Mode is set), removed again unless
// moved over Target.
class TNewFileBeside
{
public:
    TNewFileBeside() = default;
    ~TNewFileBeside();
    TNewFileBeside(const TNewFileBeside &) = delete;
    TNewFileBeside &operator=(const TNewFileBeside &) = delete;

    // Suffix ends the new name (iODBC wants ".dsn" on a file data source).
    bool Create(const QString &Target, mode_t Mode, QString &Error, const QString &Suffix = QString());
    const QString &Path() const { return FPath; }
    int Fd() const { return FFd.Get(); }
    // Content written, flushed to the disk and closed.
    bool WriteAndClose(const QByteArray &Content, QString &Error);
    // Closes without writing (someone else writes it by name).
    void CloseUnwritten() { FFd.Reset(); }
    bool GiveTo(const TOwner &Owner, QString &Error);
    // rename() over Target: a link at Target is replaced, never followed.
    bool MoveOver(QString &Error);

private:
    QString FTarget;
    QString FPath;
    TOwnedFd FFd;
};

// Mode as the user's umask leaves it (a new file of the program's own gets
// no more than the user allows new files).
mode_t NewFileMode(mode_t Mode);

// Content at Path through a new file moved over it, so the file is never
// half written and a link at Path is replaced rather than followed. The new
// file has Mode from the moment it exists, and Owner when given.
bool ReplaceAtomically(const QString &Path, const QByteArray &Content, mode_t Mode, QString &Error,
                       const std::optional<TOwner> &Owner = std::nullopt);

// A folder of the program's own: Base (links in it followed, as the user set
// it; missing parts made), then each of Names below it opened without
// following a link and made (0700) when missing. Run as root inside a user's
// home, what is made there goes to the home's owner. Every one of Names must
// be a real folder of this user (or of that home's owner) and the last one
// closed to group and others. Nothing's mode is changed but that of a folder
// made here. Problem says what is wrong otherwise.
struct TPrivateFolder
{
    TOwnedFd Fd;
    QString Path;
};
bool OpenPrivateFolder(const QString &Base, const QStringList &Names, TPrivateFolder &Folder, QString &Problem);

}   // namespace FileIO
