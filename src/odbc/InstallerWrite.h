#pragma once

#include "odbc/DriverManager.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

// One write of the installer library, as a value: it can be made in this
// process or handed to the writer child (quorin-odbc-installer-writer), where
// a crash of the installer takes only the child with it.
enum class TInstallerWriteKind : uint8_t {
    ProfileString,   // SQLWritePrivateProfileString(Section, Key, Value, FileName)
    DSNToIni,        // SQLWriteDSNToIni(Section, Value): Section the name, Value the driver
    RemoveDSN,       // SQLRemoveDSNFromIni(Section)
    FileDSN,         // SQLWriteFileDSN(FileName, Section, Key, Value)
};

struct TInstallerWriteRequest
{
    TInstallerWriteKind Kind = TInstallerWriteKind::ProfileString;
    // The configuration mode selected for the call; none: left as it is.
    std::optional<uint32_t> Mode;
    QByteArray FileName;
    QByteArray Section;
    std::optional<QByteArray> Key;     // none: the whole section
    std::optional<QByteArray> Value;   // none: remove
    // The variables that decide which files iODBC uses, as the caller has
    // them now (none: unset), so a writer started earlier uses the same files.
    std::vector<std::pair<QByteArray, std::optional<QByteArray>>> Environment;
};

struct TInstallerError
{
    uint32_t Code = 0;
    QString Message;
};

struct TInstallerWriteAnswer
{
    bool Succeeded = false;
    // The write went through a padded copy of the file, because made on the
    // file itself it would have met iODBC's writer fault.
    bool Padded = false;
    std::vector<TInstallerError> Errors;
};

// The variables Environment carries.
std::vector<std::pair<QByteArray, std::optional<QByteArray>>> InstallerEnvironment();
// Sets them in this process.
void ApplyInstallerEnvironment(const std::vector<std::pair<QByteArray, std::optional<QByteArray>>> &Environment);

// The role of the file a request of "odbc.ini" or "odbcinst.ini" writes.
TConfigFileRole WriteRole(const TInstallerWriteRequest &Request);

// The fewest padding lines (IODBCIni::PaddingLines) that keep Request off
// iODBC's writer fault on a file holding Text; 0 when it is not near it.
int PaddingFor(const TInstallerWriteRequest &Request, const QByteArray &Text);

// The file Manager will rewrite for Request, when it exists and can be read
// (resolved as Manager resolves "odbc.ini" and "odbcinst.ini" for a write,
// in this process's environment); empty when there is no such file, which
// then has nothing the fault could meet.
QString ExistingTargetFile(const TInstallerWriteRequest &Request, const TDriverManager &Manager);

// Frames of the pipe between the program and its writer child: a 32-bit
// length, then the fields. Decoding refuses anything malformed.
namespace InstallerWire {

QByteArray Encode(const TInstallerWriteRequest &Request);
QByteArray Encode(const TInstallerWriteAnswer &Answer);
std::optional<TInstallerWriteRequest> DecodeRequest(const QByteArray &Frame);
std::optional<TInstallerWriteAnswer> DecodeAnswer(const QByteArray &Frame);
// A whole frame at the start of Buffer is taken off it; none when it is not
// all there yet. Oversized frames are malformed: Malformed is set.
std::optional<QByteArray> TakeFrame(QByteArray &Buffer, bool &Malformed);

constexpr uint32_t LargestFrame = 16 * 1024 * 1024;

}   // namespace InstallerWire

// Replaces the content of Path (a link is followed to its file) with Content,
// keeping the file's mode and owner: a new file in the same folder renamed
// over it, or, where the folder cannot take one, the file rewritten in place.
// False with Error set when neither worked; the file is then as it was.
bool RewriteFileKeepingOwner(const QString &Path, const QByteArray &Content, QString &Error);
