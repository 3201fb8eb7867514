/*
 * Finds the four ODBC configuration files the driver manager reads and checks each one. A check
 * stats the file, reads it once without blocking, and looks for NUL bytes and then for an
 * over-long line, in that order. The result is a TFileCondition, which holds the parsed image when
 * the file is sound. Damage is described in the user's language for the window and in plain
 * English for the command line. TConfigurationCheck keeps one cached condition per path, keyed on
 * a stat stamp, so unchanged files are not read again.
 */
#include "configfiles/ConfigFileCheck.h"

#include "odbc/FileIO.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <QCoreApplication>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace {

// Listed in the order ConfigurationFiles returns its files: user and system data sources, then
// user and system drivers.
constexpr TConfigFileRole AllRoles[] = {TConfigFileRole::UserDataSources, TConfigFileRole::SystemDataSources,
                                        TConfigFileRole::UserDrivers, TConfigFileRole::SystemDrivers};

// Non-blocking: a file swapped for a pipe after the type check must not
// stop the program.
FileIO::TOwnedFd OpenReadOnly(const QString &Path)
{
    return FileIO::TOwnedFd(::open(QFile::encodeName(Path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
}

// Whether something is at Path as far as iODBC can tell: a name that cannot
// even be looked at (a folder on the way that is closed) still stops iODBC.
bool SomethingAt(const QString &Path)
{
    struct stat Info
    {
    };
    if (::stat(QFile::encodeName(Path).constData(), &Info) == 0)
        return true;
    // A stat failure other than a missing name, such as EACCES on a closed folder on the way,
    // still counts as something being there.
    return errno != ENOENT && errno != ENOTDIR;
}

bool MayAccess(const QString &Path, int Mode)
{
    return ::access(QFile::encodeName(Path).constData(), Mode) == 0;
}

QString Thousands(qint64 Number)
{
    // A fixed English locale keeps the digit grouping the same whatever the user's locale, for
    // example 1234 as "1,234".
    return QLocale(QLocale::English).toString(Number);
}

// The whole file, read as it is now (it may have grown since its size was
// taken); false with the reason set when reading fails.
bool ReadWhole(const FileIO::TOwnedFd &File, qint64 SizeHint, QByteArray &Text, TFileCondition &Condition)
{
    constexpr qint64 Step = 65536;
    // One byte over the size hint lets an unchanged file reach end of file without growing the
    // buffer. For a 100-byte file the buffer holds 101, the first read fills 100, and the second
    // read returns 0 into the spare byte.
    Text.resize(std::max<qint64>(SizeHint, 0) + 1);
    qint64 Filled = 0;
    for (;;) {
        // The buffer is full, so the file grew after its size was taken; it grows in 64 KiB steps
        // until a read returns 0.
        if (Filled == Text.size())
            Text.resize(Text.size() + Step);
        const ssize_t Count = ::read(File.Get(), Text.data() + Filled, size_t(Text.size() - Filled));
        if (Count < 0) {
            // A read interrupted by a signal is retried and is not reported as damage.
            if (errno == EINTR)
                continue;
            Condition.Damage = TFileDamage::Unreadable;
            Condition.Reason = FileIO::ErrorText(errno);
            return false;
        }
        if (Count == 0)
            break;
        Filled += Count;
    }
    // Cuts the spare and step bytes that no read filled.
    Text.truncate(Filled);
    return true;
}

void ScanForNulBytes(const QByteArray &Text, TFileCondition &Condition)
{
    const char *Data = Text.constData();
    const qint64 Size = Text.size();
    // Each memchr search starts one byte after the last NUL found. For "a\0b\0" the first offset
    // is 1 and the count is 2.
    for (const char *Nul = static_cast<const char *>(std::memchr(Data, '\0', size_t(Size))); Nul != nullptr;
         Nul = static_cast<const char *>(std::memchr(Nul + 1, '\0', size_t(Size - (Nul + 1 - Data))))) {
        if (Condition.FirstNulOffset < 0)
            Condition.FirstNulOffset = Nul - Data;
        ++Condition.NulCount;
    }
    // Size is set for every file read whole. DescribeDamage compares it with NulCount to tell a
    // file made only of NULs.
    Condition.Size = Size;
    if (Condition.NulCount > 0)
        Condition.Damage = TFileDamage::NulBytes;
}

// The first line longer than LongestLine bytes (0: any length is fine),
// its line end not counted.
void FindLongLine(const QByteArray &Text, int LongestLine, TFileCondition &Condition)
{
    if (LongestLine <= 0)
        return;
    qint64 Line = 1;
    // The condition is <= so that text after the last newline, or the empty tail after a final
    // newline, is checked as a line of its own.
    for (qsizetype Start = 0; Start <= Text.size(); ++Line) {
        qsizetype End = Text.indexOf('\n', Start);
        if (End < 0)
            End = Text.size();
        qsizetype Length = End - Start;
        if (Length > 0 && Text[End - 1] == '\r')
            --Length;
        if (Length > LongestLine) {
            Condition.LongLineNumber = Line;
            Condition.LongLineBytes = Length;
            Condition.Damage = TFileDamage::LongLine;
            return;
        }
        Start = End + 1;
    }
}

QString WhatTheFileHolds(TConfigFileRole Role)
{
    switch (Role) {
    case TConfigFileRole::UserDataSources:
        return QCoreApplication::translate("ConfigFileCheck", "your data sources");
    case TConfigFileRole::SystemDataSources:
        return QCoreApplication::translate("ConfigFileCheck", "the system data sources");
    default:
        return QCoreApplication::translate("ConfigFileCheck", "the drivers");
    }
}

// The change time moves with every write and with a change of mode or owner,
// so a file made unreadable is read again too.
#if defined(__APPLE__)
#define QUORIN_STAT_TIME(Info, Which) (Info).st_##Which##timespec
#else
// Which is m or c, naming the modification or the change time of the platform's stat structure.
#define QUORIN_STAT_TIME(Info, Which) (Info).st_##Which##tim
#endif

}   // namespace

// The stamp that CheckCached compares between checks. Each member is widened to qint64, so stamps
// compare the same on every platform.
TConfigurationCheck::TStamp TConfigurationCheck::StampOf(const struct stat &Info)
{
    return TStamp{static_cast<qint64>(Info.st_dev),
                  static_cast<qint64>(Info.st_ino),
                  static_cast<qint64>(Info.st_size),
                  static_cast<qint64>(QUORIN_STAT_TIME(Info, m).tv_sec),
                  static_cast<qint64>(QUORIN_STAT_TIME(Info, m).tv_nsec),
                  static_cast<qint64>(QUORIN_STAT_TIME(Info, c).tv_sec),
                  static_cast<qint64>(QUORIN_STAT_TIME(Info, c).tv_nsec)};
}

TConfigurationFile ConfigurationFile(TConfigFileRole Role, const TDriverManager &Manager)
{
    const QStringList Candidates = Manager.ConfigFileCandidates(Role);
    TConfigurationFile File;
    File.Role = Role;
    // The first candidate with something at it wins, even when it cannot be read. That file's
    // Readable flag then shows the problem.
    for (const QString &Candidate : Candidates) {
        if (SomethingAt(Candidate)) {
            File.Path = Candidate;
            File.Exists = true;
            break;
        }
    }
    // When nothing exists, the first candidate is reported. With no candidates at all, Path stays
    // empty.
    if (!File.Exists && !Candidates.isEmpty())
        File.Path = Candidates.first();
    File.Readable = File.Exists && MayAccess(File.Path, R_OK);
    // A missing file is writable when its folder is, since writing it means creating it there.
    File.Writable = File.Exists ? MayAccess(File.Path, W_OK) : MayAccess(QFileInfo(File.Path).absolutePath(), W_OK);
    return File;
}

std::vector<TConfigurationFile> ConfigurationFiles(const TDriverManager &Manager)
{
    std::vector<TConfigurationFile> Files;
    for (const TConfigFileRole Role : AllRoles)
        Files.push_back(ConfigurationFile(Role, Manager));
    return Files;
}

QString ConfigFileRoleName(TConfigFileRole Role)
{
    switch (Role) {
    case TConfigFileRole::UserDataSources:
        return QStringLiteral("user odbc.ini");
    case TConfigFileRole::SystemDataSources:
        return QStringLiteral("system odbc.ini");
    case TConfigFileRole::UserDrivers:
        return QStringLiteral("user odbcinst.ini");
    case TConfigFileRole::SystemDrivers:
        return QStringLiteral("system odbcinst.ini");
    }
    return QString();
}

TFileCondition CheckConfigFile(const TConfigurationFile &File, const TDriverManager &Manager)
{
    TFileCondition Condition;
    Condition.File = File;
    // A missing file is sound: the condition keeps Damage None and no image.
    if (!File.Exists)
        return Condition;
    struct stat Info
    {
    };
    if (::stat(QFile::encodeName(File.Path).constData(), &Info) != 0) {
        Condition.Damage = TFileDamage::Unreadable;
        Condition.Reason = FileIO::ErrorText(errno);
        return Condition;
    }
    // Never opened: reading a pipe or a device could wait for ever.
    if (!S_ISREG(Info.st_mode)) {
        Condition.Damage = TFileDamage::NotAFile;
        Condition.Reason = S_ISDIR(Info.st_mode) ? QCoreApplication::translate("ConfigFileCheck", "a folder")
                                                 : QCoreApplication::translate("ConfigFileCheck", "not a regular file");
        return Condition;
    }
    // O_NONBLOCK covers a file swapped for a pipe between the stat and this open.
    const FileIO::TOwnedFd Opened = OpenReadOnly(File.Path);
    if (!Opened.IsValid()) {
        Condition.Damage = TFileDamage::Unreadable;
        Condition.Reason = FileIO::ErrorText(errno);
        return Condition;
    }
    QByteArray Text;
    // The stat size is only a hint; ReadWhole keeps reading past it to the end of file.
    if (!ReadWhole(Opened, Info.st_size, Text, Condition))
        return Condition;
    ScanForNulBytes(Text, Condition);
    // NUL bytes are reported before an over-long line. A LongestLine of 0 in the driver manager
    // disables the line check.
    if (!Condition.IsDamaged())
        FindLongLine(Text, Manager.LongestLine, Condition);
    if (!Condition.IsDamaged())
        Condition.Image = std::make_shared<const IODBCIni::TFileImage>(Text);
    return Condition;
}

QString DisplayPath(const QString &Path)
{
    const QString Home = qEnvironmentVariable("HOME");
    // The trailing slash keeps a sibling folder from matching. With HOME=/home/u,
    // /home/u/.odbc.ini shows as ~/.odbc.ini, while /home/us/x stays as it is.
    if (!Home.isEmpty() && Path.startsWith(Home + QLatin1Char('/')))
        return QStringLiteral("~") + Path.mid(Home.size());
    return Path;
}

QString DescribeDamage(const TFileCondition &Condition)
{
    const QString Name = DisplayPath(Condition.File.Path);
    const TDriverManager &Manager = DriverManagerInUse();
    switch (Condition.Damage) {
    case TFileDamage::None:
        return QString();
    case TFileDamage::NulBytes: {
        // NulCount equal to Size means every byte is NUL, which gets the crash-or-power-cut
        // wording.
        const QString Where = Condition.NulCount == Condition.Size
                                ? QCoreApplication::translate(
                                      "ConfigFileCheck", "holds nothing but NUL bytes (%1 bytes), as a crash or power "
                                                         "cut during a rewrite leaves a file")
                                      .arg(Thousands(Condition.Size))
                                : QCoreApplication::translate("ConfigFileCheck", "holds NUL bytes at offset %1")
                                      .arg(Thousands(Condition.FirstNulOffset));
        // The driver manager's flag picks between the hang wording and the wording about lines cut
        // at a NUL.
        if (Manager.HangsOnNulBytes)
            return QCoreApplication::translate("ConfigFileCheck", "%1 %2; iODBC cannot read it, and every ODBC program "
                                                                  "that starts now will hang.")
                .arg(Name, Where);
        return QCoreApplication::translate("ConfigFileCheck", "%1 %2; %3 reads each line only up to its first NUL "
                                                              "byte, and its next write of the file drops the rest.")
            .arg(Name, Where, Manager.DisplayName());
    }
    case TFileDamage::NotAFile:
        return QCoreApplication::translate("ConfigFileCheck",
                                           "%1 is %2, not a file; %4 reads nothing from it, so %3 do not show.")
            .arg(Name, Condition.Reason, WhatTheFileHolds(Condition.File.Role), Manager.DisplayName());
    case TFileDamage::Unreadable:
        return QCoreApplication::translate("ConfigFileCheck",
                                           "%1 cannot be read (%2); %4 passes over it without a word, so %3 "
                                           "do not show.")
            .arg(Name, Condition.Reason, WhatTheFileHolds(Condition.File.Role), Manager.DisplayName());
    case TFileDamage::LongLine:
        return QCoreApplication::translate("ConfigFileCheck",
                                           "Line %2 of %1 is %3 bytes long; %4 reads at most %5 bytes "
                                           "of a line and takes the rest for a key of its own, and "
                                           "its next write of the file would cut the line for good.")
            .arg(Name, Thousands(Condition.LongLineNumber), Thousands(Condition.LongLineBytes), Manager.DisplayName(),
                 Thousands(Manager.LongestLine));
    }
    return QString();
}

QString DescribeCondition(const TFileCondition &Condition)
{
    switch (Condition.Damage) {
    case TFileDamage::None:
        // Untranslated, for the command-line check. A missing file is reported as OK.
        return Condition.File.Exists ? QStringLiteral("OK") : QStringLiteral("OK (missing; read as empty)");
    case TFileDamage::NulBytes:
        return QStringLiteral("DAMAGED: %1 NUL byte(s), the first at offset %2")
            .arg(Thousands(Condition.NulCount), Thousands(Condition.FirstNulOffset));
    case TFileDamage::NotAFile:
        return QStringLiteral("DAMAGED: %1, not a file").arg(Condition.Reason);
    case TFileDamage::LongLine:
        return QStringLiteral("DAMAGED: line %1 is %2 bytes long, more than %3 reads whole")
            .arg(Thousands(Condition.LongLineNumber), Thousands(Condition.LongLineBytes),
                 DriverManagerInUse().DisplayName());
    case TFileDamage::Unreadable:
        return QStringLiteral("DAMAGED: cannot be read (%1)").arg(Condition.Reason);
    }
    return QString();
}

bool DamageAffects(TConfigFileRole Role, TCataloguePart Part)
{
    // A data-source file affects only its own part, while a driver file affects every part.
    switch (Role) {
    case TConfigFileRole::UserDataSources:
        return Part == TCataloguePart::UserDataSources;
    case TConfigFileRole::SystemDataSources:
        return Part == TCataloguePart::SystemDataSources;
    case TConfigFileRole::UserDrivers:
    case TConfigFileRole::SystemDrivers:
        return true;
    }
    return true;
}

TFileCondition TConfigurationCheck::CheckCached(const TConfigurationFile &File)
{
    struct stat Info
    {
    };
    // A missing file, or one that cannot be stat'ed, is never cached. Its stale entry is dropped
    // and it is checked afresh every time.
    if (!File.Exists || ::stat(QFile::encodeName(File.Path).constData(), &Info) != 0) {
        FCache.erase(File.Path);
        return CheckConfigFile(File);
    }
    const TStamp Stamp = StampOf(Info);
    const auto Found = FCache.find(File.Path);
    // A cached condition is reused only when the stamp matches and the entry was recorded as
    // settled.
    if (Found != FCache.end() && Found->second.Stamp == Stamp && Found->second.Settled) {
        TFileCondition Condition = Found->second.Condition;
        // The cached condition gets the freshly resolved file, whose Readable and Writable flags
        // may have changed without a new stamp.
        Condition.File = File;
        return Condition;
    }
    timespec Now{};
    ::clock_gettime(CLOCK_REALTIME, &Now);
    // Both times must be more than RecentSeconds in the past. With the clock at 1000 and a
    // modification at 998, the difference 2 is not above 2, so the file is read again at the next
    // check.
    const bool Settled =
        Now.tv_sec - Stamp.ModifiedSeconds > RecentSeconds && Now.tv_sec - Stamp.ChangedSeconds > RecentSeconds;
    TFileCondition Condition = CheckConfigFile(File);
    FCache[File.Path] = TCached{Stamp, Condition, Settled};
    return Condition;
}

std::vector<TFileCondition> TConfigurationCheck::Check()
{
    std::vector<TFileCondition> Conditions;
    // The files are resolved anew on each check, so a candidate that appears since the last check
    // replaces the one used before.
    for (const TConfigurationFile &File : ConfigurationFiles())
        Conditions.push_back(CheckCached(File));
    return Conditions;
}

std::vector<TFileCondition> TConfigurationCheck::DamagedFor(TCataloguePart Part)
{
    // Check reads the files first, so the answer reflects the files as they are now.
    return DamagedAmong(Check(), Part);
}

std::vector<TFileCondition> TConfigurationCheck::DamagedAmong(const std::vector<TFileCondition> &Conditions,
                                                              TCataloguePart Part)
{
    std::vector<TFileCondition> Damaged;
    for (const TFileCondition &Condition : Conditions)
        if (Condition.IsDamaged() && DamageAffects(Condition.File.Role, Part))
            Damaged.push_back(Condition);
    return Damaged;
}
