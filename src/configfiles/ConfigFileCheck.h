#pragma once

#include "odbc/DriverManager.h"
#include "odbc/IODBCIniModel.h"

#include <QString>
#include <map>
#include <memory>
#include <vector>

struct stat;

// One of the files iODBC reads its configuration from, as iODBC resolves it
// at this moment.
struct TConfigurationFile
{
    TConfigFileRole Role = TConfigFileRole::UserDataSources;
    QString Path;
    bool Exists = false;
    bool Readable = false;
    bool Writable = false;   // the file, or for a missing one its folder
};

// The four files in role order: user and system data sources, user and
// system drivers. For each role the first candidate that exists, as iODBC
// takes the first it may read; when none exists, the first candidate, which is
// where iODBC creates the file on its first write.
// Resolved as Manager resolves them (the driver manager in use unless said).
std::vector<TConfigurationFile> ConfigurationFiles(const TDriverManager &Manager = DriverManagerInUse());
TConfigurationFile ConfigurationFile(TConfigFileRole Role, const TDriverManager &Manager = DriverManagerInUse());

// "user odbc.ini", "system odbcinst.ini", ...
QString ConfigFileRoleName(TConfigFileRole Role);

// What keeps the driver manager from reading a file safely. iODBC's parser
// never gets past a NUL byte, so one is enough to make every iODBC call that
// reads the file loop for ever; unixODBC drops the rest of the line. A line
// longer than unixODBC reads whole is cut, and cut for good by its next
// write (only where the driver manager in use has that limit).
enum class TFileDamage : uint8_t { None, NulBytes, NotAFile, Unreadable, LongLine };

struct TFileCondition
{
    TConfigurationFile File;
    TFileDamage Damage = TFileDamage::None;
    qint64 Size = 0;
    qint64 FirstNulOffset = -1;
    qint64 NulCount = 0;
    qint64 LongLineNumber = 0;   // the first line too long (from 1), LongLine only
    qint64 LongLineBytes = 0;
    QString Reason;   // the system's word for an unreadable file
    // The file as iODBC's installer reads it, parsed from the same read as the
    // check; none for a file that is missing or damaged (iODBC is handed an
    // empty one instead).
    std::shared_ptr<const IODBCIni::TFileImage> Image;

    bool IsDamaged() const { return Damage != TFileDamage::None; }
};

// Reads Path once and says whether the driver manager in use may be given
// it. A missing file is sound: it is read as empty. A sound file comes with
// its image (as iODBC's installer reads it).
TFileCondition CheckConfigFile(const TConfigurationFile &File, const TDriverManager &Manager = DriverManagerInUse());

// "~/.odbc.ini holds NUL bytes at offset 1,234; iODBC cannot read it, and
// every ODBC program that starts now will hang."
QString DescribeDamage(const TFileCondition &Condition);
// One line of the command-line check: what is wrong, or "OK".
QString DescribeCondition(const TFileCondition &Condition);
// Path with the home folder shown as "~".
QString DisplayPath(const QString &Path);

// Which part of the catalogue an action reads or writes.
enum class TCataloguePart : uint8_t { Drivers, UserDataSources, SystemDataSources };

// Whether a damaged file of Role keeps Part from being read. The drivers are
// read for every page (the chooser, the setup library), so both driver files
// count everywhere.
bool DamageAffects(TConfigFileRole Role, TCataloguePart Part);

// Checks the four files, reading a file again only when it changed since the
// last check (device, inode, size, and modification and change time to the
// nanosecond). File systems keep those times in steps of milliseconds to
// seconds, so two writes in one step look alike: a file read within
// RecentSeconds of its last change is read again at the next check.
class TConfigurationCheck
{
public:
    std::vector<TFileCondition> Check();
    // The damaged files among the ones Part depends on.
    std::vector<TFileCondition> DamagedFor(TCataloguePart Part);
    // The same from conditions already checked.
    static std::vector<TFileCondition> DamagedAmong(const std::vector<TFileCondition> &Conditions, TCataloguePart Part);

private:
    struct TStamp
    {
        qint64 Device = 0, Inode = 0, Size = 0;
        qint64 ModifiedSeconds = 0, ModifiedNanoseconds = 0, ChangedSeconds = 0, ChangedNanoseconds = 0;
        bool operator==(const TStamp &) const = default;
    };
    struct TCached
    {
        TStamp Stamp;
        TFileCondition Condition;
        bool Settled = false;   // read long enough after its last change
    };
    static constexpr int RecentSeconds = 2;
    static TStamp StampOf(const struct stat &Info);
    TFileCondition CheckCached(const TConfigurationFile &File);

    std::map<QString, TCached> FCache;
};
