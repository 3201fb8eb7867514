/*
 * Holds the fixed rules of the two driver managers and the process-wide choice between them. Of,
 * Other and FromId map a kind or an id to one of the two constants. DriverManagerInUse reads the
 * atomic choice that UseDriverManager sets. DefaultDriverManager picks a manager by testing with
 * dlopen whether its libraries open.
 */
#include "odbc/DriverManager.h"

#include <QFile>
#include <QFileInfo>
#include <dlfcn.h>

#include <atomic>

namespace {

// Compares with letter case ignored, reading B as Latin-1; ids, section names and reserved words
// all go through it.
bool SameAscii(const QString &A, const char *B)
{
    return A.compare(QLatin1String(B), Qt::CaseInsensitive) == 0;
}

// Designated initialisers must follow TDriverManager's member order, so a new member goes into
// both constants at its declared place.
const TDriverManager IODBC{
    .Kind = TDriverManagerKind::IODBC,
    .Id = "iodbc",
    .Name = "iODBC",
    .WideCharSize = 4,
    .FileDSNFolderVariable = "FILEDSNPATH",
    .NeedsDriverRegistration = true,
    .EnumeratesAllDrivers = true,
    .KeepsDriverFilesApart = true,
    .NeedsDataSourceList = true,
    .RemovesDataSourceListEntry = true,
    .WritesLibraryPath = true,
    .TraceIniFile = "odbc.ini",
    .TraceOrder = TSettingsOrder::UserKeyFirst,
    .DefaultTraceFile = "/tmp/odbc.log",
    .TraceOnValue = "1",
    .ExpandsTraceFileEscapes = true,
    .HasPoolingSwitch = false,
    .HasPoolingProbe = true,
    .PoolingOrder = TSettingsOrder::UserKeyFirst,
    .HangsOnNulBytes = true,
    .HasWriterHeapFault = true,
    .LongestLine = 0,
    .CachesReads = false,
    .ListRoom = 0,
    .ConvertsBytewise = false,
    .RefusesTwoByteDrivers = true,
    .UsedBy = QT_TRANSLATE_NOOP("DSConnection", "programs built for iODBC use this"),
};

// A key name can be as long as a line (999 bytes) and is followed by a NUL.
const TDriverManager UnixODBC{
    .Kind = TDriverManagerKind::UnixODBC,
    .Id = "unixodbc",
    .Name = "unixODBC",
    .WideCharSize = 2,
    .FileDSNFolderVariable = nullptr,
    .NeedsDriverRegistration = false,
    .EnumeratesAllDrivers = false,
    .KeepsDriverFilesApart = false,
    .NeedsDataSourceList = false,
    .RemovesDataSourceListEntry = false,
    .WritesLibraryPath = false,
    .TraceIniFile = "odbcinst.ini",
    .TraceOrder = TSettingsOrder::SystemSectionFirst,
    .DefaultTraceFile = "/tmp/sql.log",
    .TraceOnValue = "Yes",
    .ExpandsTraceFileEscapes = false,
    .HasPoolingSwitch = true,
    .HasPoolingProbe = false,
    .PoolingOrder = TSettingsOrder::SystemSectionFirst,
    .HangsOnNulBytes = false,
    .HasWriterHeapFault = false,
    .LongestLine = 999,
    .CachesReads = true,
    .ListRoom = 1000,
    .ConvertsBytewise = true,
    .RefusesTwoByteDrivers = false,
    .UsedBy = QT_TRANSLATE_NOOP("DSConnection", "programs such as pyodbc use this"),
};

// Atomic so that the choice can be set and read from different threads without a lock; it starts
// at iODBC, the same kind DefaultDriverManager falls back to.
std::atomic<TDriverManagerKind> InUse{TDriverManagerKind::IODBC};

// Tries Folder + Name, joined without a separator, then Name alone, which dlopen looks for in the
// loader's own search path.
bool CanOpen(const QString &Folder, const QString &Name)
{
    for (const QString &Candidate : {Folder + Name, Name}) {
        // An empty Folder and Name give an empty candidate, which names no library.
        if (Candidate.isEmpty())
            continue;
        // RTLD_NOLOAD first: a library the process holds already is there.
        if (void *Held = dlopen(QFile::encodeName(Candidate).constData(), RTLD_LAZY | RTLD_LOCAL | RTLD_NOLOAD)) {
            // Only whether it opens matters; each successful dlopen is matched by a dlclose so the
            // reference count stays even.
            dlclose(Held);
            return true;
        }
        // Otherwise the library is really loaded into this process, running its initialisers, then
        // closed again.
        if (void *Opened = dlopen(QFile::encodeName(Candidate).constData(), RTLD_LAZY | RTLD_LOCAL)) {
            dlclose(Opened);
            return true;
        }
    }
    return false;
}

}   // namespace

bool TDriverManager::IsInstalled() const
{
    // A library counts when it opens from its own path or from the fallback folder. The installer
    // library has no path, so it is tried by bare name and then in the fallback folder.
    const auto Opens = [this](const QString &Path, const QString &Name) {
        return CanOpen(Path, Name) || CanOpen(LibraryFallbackFolder(), Name);
    };
    return Opens(DriverManagerLibraryPath(), DriverManagerLibrary()) && Opens(QString(), InstallerLibrary());
}

const char *TDriverManager::FileVariable(TConfigFileRole Role) const
{
    // unixODBC's system files share one variable (a folder).
    return Kind == TDriverManagerKind::IODBC ? ODBCPlatform::IODBCFileVariable(Role) : nullptr;
}

// Empty names are never drivers. unixODBC takes every section but [ODBC]; iODBC keeps five
// reserved names out in any case, e.g. [odbc drivers] is no driver but [MyDriver] is.
bool TDriverManager::IsDriverSection(const QString &Section) const
{
    if (Section.isEmpty())
        return false;
    if (Kind == TDriverManagerKind::UnixODBC)
        return !SameAscii(Section, "ODBC");
    for (const char *Reserved : {"ODBC Drivers", "ODBC Driver", "ODBC", "ODBC Connection Pooling", "Default"})
        if (SameAscii(Section, Reserved))
            return false;
    return true;
}

QStringList TDriverManager::BareLibraryFolders() const
{
    // iODBC hands a bare name to the loader unsearched; unixODBC looks in the system library
    // folders first, then its driver folder.
    if (Kind == TDriverManagerKind::IODBC)
        return {};
    return ODBCPlatform::SystemLibraryFolders() << ODBCPlatform::UnixODBCDriverFolder();
}

QString TDriverManager::ResolveLibrary(const QString &FileName) const
{
    // An empty name or one with a slash comes back untouched. A bare name becomes the first
    // Folder/FileName that is a file. A name found nowhere comes back bare, so the loader can
    // still look; under iODBC every name comes back bare.
    if (FileName.isEmpty() || FileName.contains(QLatin1Char('/')))
        return FileName;
    for (const QString &Folder : BareLibraryFolders()) {
        const QString Candidate = Folder + QLatin1Char('/') + FileName;
        if (QFileInfo(Candidate).isFile())
            return Candidate;
    }
    return FileName;
}

bool TDriverManager::IsSettingsSection(const QString &Section) const
{
    // [ODBC] holds iODBC's tracing in odbc.ini; unixODBC would list it.
    return SameAscii(Section, "ODBC Data Sources") || SameAscii(Section, "ODBC");
}

const TDriverManager &TDriverManager::Of(TDriverManagerKind Kind)
{
    // Any kind but IODBC maps to the unixODBC rules.
    return Kind == TDriverManagerKind::IODBC ? IODBC : UnixODBC;
}

std::optional<TDriverManagerKind> TDriverManager::FromId(const QString &Id)
{
    // "IODBC" gives IODBC; a word matching neither Id gives nullopt, and the caller decides.
    for (const TDriverManager *Manager : {&IODBC, &UnixODBC})
        if (SameAscii(Id, Manager->Id))
            return Manager->Kind;
    return std::nullopt;
}

const TDriverManager &TDriverManager::Other(TDriverManagerKind Kind)
{
    // With two kinds only, this swaps them.
    return Of(Kind == TDriverManagerKind::IODBC ? TDriverManagerKind::UnixODBC : TDriverManagerKind::IODBC);
}

const TDriverManager &DriverManagerInUse()
{
    // The reference is to one of the two constants, so it stays valid after a later
    // UseDriverManager.
    return TDriverManager::Of(InUse.load());
}

void UseDriverManager(TDriverManagerKind Kind)
{
    InUse.store(Kind);
}

TDriverManagerKind DefaultDriverManager()
{
    // iODBC wins when it is installed and also when neither is; only a machine with unixODBC alone
    // defaults to unixODBC.
    if (IODBC.IsInstalled() || !UnixODBC.IsInstalled())
        return TDriverManagerKind::IODBC;
    return TDriverManagerKind::UnixODBC;
}
