/*
 * Carries one installer write as a plain value between the program and its writer child, plus the
 * helpers either side needs around it. Requests and answers are serialised with QDataStream, and
 * Framed prefixes each payload with its 32-bit length. TakeFrame cuts frames off a growing pipe
 * buffer, and the Decode functions rebuild the values, refusing frames that are short, have
 * trailing bytes, carry another wire version or give out-of-range counts. WriteRole, StepsOf and
 * ExistingTargetFile work out which file a request touches and how, and RewriteFileKeepingOwner
 * replaces a file's content while keeping its mode and, under root, its owner.
 */
#include "odbc/InstallerWrite.h"

#include "odbc/FileIO.h"
#include "odbc/IODBCIniModel.h"
#include "odbc/ODBCPlatform.h"

#include <QDataStream>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// ODBC_SYSTEM_DSN; every other mode writes the user's files first.
constexpr uint32_t SystemMode = 2;

// Leads every request and answer payload; DecodeRequest and DecodeAnswer reject a frame that
// starts with any other value.
constexpr quint8 WireVersion = 1;

// iODBC's and unixODBC's (ODBCSYSINI, ODBCSEARCH).
const char *const EnvironmentNames[] = {"ODBCINI", "SYSODBCINI",  "ODBCINSTINI", "SYSODBCINSTINI",
                                        "HOME",    "FILEDSNPATH", "ODBCSYSINI",  "ODBCSEARCH"};

QDataStream &operator<<(QDataStream &Out, const std::optional<QByteArray> &Value)
{
    // The presence flag comes before the bytes, and an empty array is still written when there is
    // no value, so the reader always finds both fields; this keeps an unset variable apart from
    // one set to an empty string.
    return Out << bool(Value) << (Value ? *Value : QByteArray());
}

QDataStream &operator>>(QDataStream &In, std::optional<QByteArray> &Value)
{
    bool Present = false;
    QByteArray Bytes;
    In >> Present >> Bytes;
    // The bytes are read even when Present is false, to consume the placeholder the writer above
    // always puts there.
    Value = Present ? std::optional<QByteArray>(Bytes) : std::nullopt;
    return In;
}

QByteArray Framed(const QByteArray &Payload)
{
    QByteArray Frame;
    QDataStream Out(&Frame, QIODevice::WriteOnly);
    // QDataStream writes the length big-endian, so a 10-byte payload becomes 00 00 00 0A followed
    // by those 10 bytes; TakeFrame reads the header back the same way.
    Out << quint32(Payload.size());
    return Frame + Payload;
}

using FileIO::TOwnedFd;
using FileIO::WriteAll;

bool ReplaceInPlace(const QByteArray &Path, const QByteArray &Content)
{
    // O_TRUNC empties the file at open, before WriteAll runs; the && chain stops at the first
    // failing step, and fsync comes before Close so success is reported only after the data was
    // flushed.
    TOwnedFd File(::open(Path.constData(), O_WRONLY | O_TRUNC | O_CLOEXEC));
    return File.Get() >= 0 && WriteAll(File.Get(), Content) && ::fsync(File.Get()) == 0 && File.Close();
}

}   // namespace

std::vector<std::pair<QByteArray, std::optional<QByteArray>>> InstallerEnvironment()
{
    std::vector<std::pair<QByteArray, std::optional<QByteArray>>> Environment;
    // One entry per name in EnvironmentNames, in that order, with nullopt for a variable that is
    // unset rather than empty.
    for (const char *Name : EnvironmentNames) {
        const char *Value = ::getenv(Name);
        Environment.emplace_back(Name, Value ? std::optional<QByteArray>(Value) : std::nullopt);
    }
    return Environment;
}

void ApplyInstallerEnvironment(const std::vector<std::pair<QByteArray, std::optional<QByteArray>>> &Environment)
{
    for (const auto &[Name, Value] : Environment) {
        // The overwrite flag 1 replaces any value already set; an absent Value removes the
        // variable, so this process matches a caller that never had it set.
        if (Value)
            ::setenv(Name.constData(), Value->constData(), 1);
        else
            ::unsetenv(Name.constData());
    }
}

TConfigFileRole WriteRole(const TInstallerWriteRequest &Request)
{
    // Only a ProfileString write names its file, and the match is case-insensitive, so
    // "/etc/ODBCINST.INI" counts as a drivers file; every other kind writes data sources.
    const bool Drivers =
        Request.Kind == TInstallerWriteKind::ProfileString && Request.FileName.toLower().contains("odbcinst.ini");
    // Mode 2 selects the system files; an unset Mode or any other number selects the user's.
    const bool System = Request.Mode == SystemMode;
    return Drivers ? (System ? TConfigFileRole::SystemDrivers : TConfigFileRole::UserDrivers)
                   : (System ? TConfigFileRole::SystemDataSources : TConfigFileRole::UserDataSources);
}

namespace {

using IODBCIni::TStep;

// The steps iODBC's call makes on the table, in its order.
std::vector<TStep> StepsOf(const TInstallerWriteRequest &Request)
{
    using enum TStep::TKind;
    const QByteArray DataSources = "ODBC Data Sources";
    // "Default" gets no entry in [ODBC Data Sources].
    const bool Listed = Request.Section != "Default";
    switch (Request.Kind) {
    case TInstallerWriteKind::ProfileString:
    case TInstallerWriteKind::FileDSN:
        // A missing Key removes the whole section; otherwise a present Value writes the key and an
        // absent one removes it.
        if (!Request.Key)
            return {{RemoveSection, Request.Section, {}}};
        return {{Request.Value ? WriteKey : RemoveKey, Request.Section, *Request.Key}};
    case TInstallerWriteKind::DSNToIni: {
        std::vector<TStep> Steps;
        // For Section "Sales" this yields three steps: list "Sales" in [ODBC Data Sources], drop
        // any old [Sales], then write its Driver key; for "Default" the listing step is left out.
        if (Listed)
            Steps.push_back({WriteKey, DataSources, Request.Section});
        Steps.push_back({RemoveSection, Request.Section, {}});
        Steps.push_back({WriteKey, Request.Section, "Driver"});
        return Steps;
    }
    case TInstallerWriteKind::RemoveDSN: {
        std::vector<TStep> Steps;
        if (Listed)
            Steps.push_back({RemoveKey, DataSources, Request.Section});
        Steps.push_back({RemoveSection, Request.Section, {}});
        return Steps;
    }
    }
    // Reached only when Kind holds a value outside the enumerators; it yields no steps.
    return {};
}

}   // namespace

int PaddingFor(const TInstallerWriteRequest &Request, const QByteArray &Text)
{
    return IODBCIni::PaddingFor(Text, StepsOf(Request));
}

QString ExistingTargetFile(const TInstallerWriteRequest &Request, const TDriverManager &Manager)
{
    if (Request.Kind == TInstallerWriteKind::FileDSN) {
        // Whole paths only; iODBC appends ".dsn" to a name without it.
        QString Path = QFile::decodeName(Request.FileName);
        // A bare name such as "sales" gives an empty result here, while "/tmp/sales" is extended
        // to "/tmp/sales.dsn" before the readability check.
        if (!Path.contains(QLatin1Char('/')))
            return QString();
        if (!Path.endsWith(QLatin1String(".dsn"), Qt::CaseInsensitive))
            Path += QLatin1String(".dsn");
        return QFileInfo(Path).isReadable() ? Path : QString();
    }
    const TConfigFileRole Role = WriteRole(Request);
    // For a write iODBC takes the file its variable names even when it
    // cannot read it (it creates it), and only otherwise the usual place.
    const QStringList Candidates = Manager.ConfigFileCandidates(Role);
    // Only the first candidate counts: when the variable names a file that cannot be read, the
    // result is empty rather than the usual place from the next candidate.
    const QString Chosen = Candidates.isEmpty() ? QString() : Candidates.first();
    return !Chosen.isEmpty() && QFileInfo(Chosen).isReadable() && QFileInfo(Chosen).isFile() ? Chosen : QString();
}

namespace InstallerWire {

QByteArray Encode(const TInstallerWriteRequest &Request)
{
    QByteArray Payload;
    QDataStream Out(&Payload, QIODevice::WriteOnly);
    // The mode goes as a presence flag plus a number (0 when absent); the field order here must
    // match the order DecodeRequest reads.
    Out << WireVersion << quint8(Request.Kind) << bool(Request.Mode) << quint32(Request.Mode.value_or(0))
        << Request.FileName << Request.Section << Request.Key << Request.Value << quint32(Request.Environment.size());
    for (const auto &[Name, Value] : Request.Environment)
        Out << Name << Value;
    return Framed(Payload);
}

QByteArray Encode(const TInstallerWriteAnswer &Answer)
{
    QByteArray Payload;
    QDataStream Out(&Payload, QIODevice::WriteOnly);
    Out << WireVersion << Answer.Succeeded << Answer.Padded << quint32(Answer.Errors.size());
    for (const TInstallerError &Error : Answer.Errors)
        Out << quint32(Error.Code) << Error.Message;
    return Framed(Payload);
}

std::optional<TInstallerWriteRequest> DecodeRequest(const QByteArray &Frame)
{
    QDataStream In(Frame);
    quint8 Version = 0;
    quint8 Kind = 0;
    bool HasMode = false;
    quint32 Mode = 0;
    quint32 Variables = 0;
    TInstallerWriteRequest Request;
    In >> Version >> Kind >> HasMode >> Mode >> Request.FileName >> Request.Section >> Request.Key >> Request.Value
        >> Variables;
    // A truncated frame leaves the stream in ReadPastEnd; a Kind above FileDSN, or more variables
    // than the eight in EnvironmentNames, is refused before the loop runs.
    if (In.status() != QDataStream::Ok || Version != WireVersion || Kind > quint8(TInstallerWriteKind::FileDSN)
        || Variables > std::size(EnvironmentNames))
        return std::nullopt;
    Request.Kind = TInstallerWriteKind(Kind);
    Request.Mode = HasMode ? std::optional<uint32_t>(Mode) : std::nullopt;
    for (quint32 Index = 0; Index < Variables; ++Index) {
        QByteArray Name;
        std::optional<QByteArray> Value;
        In >> Name >> Value;
        // Only the variables that choose the driver manager's files may be
        // set this way.
        if (std::none_of(std::begin(EnvironmentNames), std::end(EnvironmentNames),
                         [&Name](const char *Known) { return Name == Known; }))
            return std::nullopt;
        Request.Environment.emplace_back(Name, Value);
    }
    // Rejects frames cut short inside the variable list and frames with bytes left after the last
    // field.
    if (In.status() != QDataStream::Ok || !In.atEnd())
        return std::nullopt;
    return Request;
}

std::optional<TInstallerWriteAnswer> DecodeAnswer(const QByteArray &Frame)
{
    QDataStream In(Frame);
    quint8 Version = 0;
    quint32 Count = 0;
    TInstallerWriteAnswer Answer;
    In >> Version >> Answer.Succeeded >> Answer.Padded >> Count;
    if (In.status() != QDataStream::Ok || Version != WireVersion || Count > 64)
        return std::nullopt;
    for (quint32 Index = 0; Index < Count; ++Index) {
        quint32 Code = 0;
        QString Message;
        In >> Code >> Message;
        Answer.Errors.push_back({Code, Message});
    }
    if (In.status() != QDataStream::Ok || !In.atEnd())
        return std::nullopt;
    return Answer;
}

std::optional<QByteArray> TakeFrame(QByteArray &Buffer, bool &Malformed)
{
    Malformed = false;
    // Fewer than 4 bytes means the header is still incomplete, which is not malformed, only not
    // ready.
    if (Buffer.size() < 4)
        return std::nullopt;
    quint32 Length = 0;
    QDataStream(Buffer.left(4)) >> Length;
    // Checked before waiting for the body, so a bad header cannot make the reader buffer
    // gigabytes; with Length at most 16 MiB, 4 + Length cannot overflow.
    if (Length > LargestFrame) {
        Malformed = true;
        return std::nullopt;
    }
    if (Buffer.size() < qsizetype(4 + Length))
        return std::nullopt;
    QByteArray Frame = Buffer.mid(4, Length);
    // Only the complete frame is removed; any bytes of the next frame stay at the front of Buffer.
    Buffer.remove(0, 4 + Length);
    return Frame;
}

}   // namespace InstallerWire

bool RewriteFileKeepingOwner(const QString &Path, const QByteArray &Content, QString &Error)
{
    // canonicalFilePath is empty for a path that does not exist; Path is then used as given, and
    // stat below fails with its errno.
    const QString Resolved = QFileInfo(Path).canonicalFilePath();
    const QByteArray File = QFile::encodeName(Resolved.isEmpty() ? Path : Resolved);
    struct stat Status = {};
    if (::stat(File.constData(), &Status) != 0) {
        Error = FileIO::ErrorText(errno);
        return false;
    }
    // Run as root, the file stays with its owner; a folder that takes no new
    // file gets it written in place.
    const std::optional<FileIO::TOwner> Owner =
        ::geteuid() == 0 ? std::optional<FileIO::TOwner>(FileIO::TOwner{Status.st_uid, Status.st_gid}) : std::nullopt;
    QString ReplaceError;
    // The permission bits, including setuid, setgid and sticky, are carried over, and the uid and
    // gid only when running as root; when the atomic replacement fails, the file is rewritten in
    // place.
    if (FileIO::ReplaceAtomically(QFile::decodeName(File), Content, Status.st_mode & 07777, ReplaceError, Owner)
        || ReplaceInPlace(File, Content))
        return true;
    // Error comes from errno as the last failing call left it.
    Error = FileIO::ErrorText(errno);
    return false;
}
