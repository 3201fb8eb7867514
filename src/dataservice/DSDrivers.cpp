/*
 * Reads, checks and writes the driver sections of the user and system odbcinst.ini for the driver
 * manager in use. Every reading path goes through DriverSectionNames. It either asks the installer
 * in user or system mode or, when the manager's installer treats both files as one, reads the
 * "[name]" headers straight from the file. Registering takes two steps: PlanRegistration gathers
 * every check into a TDriverRegistration, and RegisterDriver acts on that plan's Step under a file
 * change. All writes pass through WriteDriverKey, and adding, changing, registering and removing
 * end with the change's Confirm, which fails when another program changed the file meanwhile.
 */
#include "dataservice/DSDrivers.h"
#include "isolation/LibraryCheck.h"

#include "configfiles/ConfigFileCheck.h"
#include "configfiles/ConfigFiles.h"
#include "dataservice/DSDriverCheck.h"
#include "dataservice/DSRules.h"
#include "dataservice/DSText.h"
#include "dataservice/Report.h"
#include "odbc/FileIO.h"
#include "odbc/IODBCIniModel.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace {

// The value each name gets under the driver list section when registering or adding.
const QString InstalledValue = QStringLiteral("Installed");
const QString DriverKey = QStringLiteral("Driver");
const QString SetupKey = QStringLiteral("Setup");

// Names are matched with SameDataSourceName rather than QString equality, so every lookup of a
// section or listed name in this file follows that function's rule.
bool ContainsName(const QStringList &Names, const QString &Name)
{
    return std::any_of(Names.cbegin(), Names.cend(),
                       [&](const QString &Listed) { return SameDataSourceName(Listed, Name); });
}

// The section names of the file at Path as a driver manager reads them:
// "[name]" lines; none when it cannot be read.
QStringList SectionsOfFile(const QString &Path)
{
    QFile File(Path);
    QStringList Names;
    if (!File.open(QIODevice::ReadOnly))
        return Names;
    // Only '\n' splits lines; a trailing '\r' goes with trimmed(). A header is cut at its first
    // ']' and needs at least one character inside: "[A]B]" gives "A", "[]" gives nothing, and a
    // line not starting with '[' is ignored.
    for (const QByteArray &Line : File.readAll().split('\n')) {
        const QByteArray Trimmed = Line.trimmed();
        const qsizetype End = Trimmed.indexOf(']');
        if (Trimmed.startsWith('[') && End > 1)
            Names << QString::fromUtf8(Trimmed.mid(1, End - 1));
    }
    return Names;
}

// Stored as the write problem when a write to the user file is refused because the installer
// cannot keep the two files apart.
QString UserDriverFileUnwritableText(const TDriverManager &Manager)
{
    return QCoreApplication::translate("DSDrivers", "%1's installer writes only the system odbcinst.ini; drivers in "
                                                    "your own odbcinst.ini (%2) cannot be changed through it.")
        .arg(Manager.DisplayName(), DisplayPath(DriverFilePath(clUser)));
}

QString LocationWord(TODBCConfigLocation Location)
{
    return Location == clSystem ? QCoreApplication::translate("DSDrivers", "system")
                                : QCoreApplication::translate("DSDrivers", "user");
}

}   // namespace

// A missing library or an unusable name outranks a fault, so forcing turns those into Refuse,
// never Register. A fault alone is Skip unless forced. Example: Problem and NameProblem empty,
// Fault set, Force true gives Register.
TRegistrationStep TDriverRegistration::Step(bool Force) const
{
    if (!Problem.isEmpty() || !NameProblem.isEmpty())
        return Force ? TRegistrationStep::Refuse : TRegistrationStep::Skip;
    if (!Fault.isEmpty() && !Force)
        return TRegistrationStep::Skip;
    return TRegistrationStep::Register;
}

QString TDriverRegistration::Describe(bool Force) const
{
    QString Text = QCoreApplication::translate("DSDrivers", "%1: Driver = %2").arg(Name, DriverPath);
    if (!SetupPath.isEmpty())
        Text += QCoreApplication::translate("DSDrivers", ", Setup = %1").arg(SetupPath);
    // The fault is shown only when the plan is forced; an unforced description never mentions it.
    // Notes keep the order setup, check, forced, e.g. "N: Driver = /p (forced although: F)".
    const QString ForcedNote = Force && !Fault.isEmpty()
                                 ? QCoreApplication::translate("DSDrivers", "forced although: %1").arg(Fault)
                                 : QString();
    QStringList Notes;
    for (const QString &Note : {SetupNote, CheckNote, ForcedNote})
        if (!Note.isEmpty())
            Notes << Note;
    if (!Notes.isEmpty())
        Text += QStringLiteral(" (%1)").arg(Notes.join(QStringLiteral("; ")));
    return Text;
}

QString DriverFileName(TODBCConfigLocation Location)
{
    // Any location other than clSystem reads as the user file.
    return LocationWord(Location) + QStringLiteral(" odbcinst.ini");
}

// ---------------------------------------------------------------------------
// Reading

bool TDataService::HasDriverList(TODBCConfigLocation Location)
{
    // Reads the file on disk rather than asking the installer, so the answer is the same whichever
    // manager is in use; an unreadable file counts as having no list.
    return ContainsName(SectionsOfFile(DriverFilePath(Location)), DriverListSection);
}

QStringList TDataService::DriverSectionNames(TProfileReader &Reads, TODBCConfigLocation Location)
{
    QStringList Names;
    // Without a per-user odbcinst.ini iODBC answers the user mode from the
    // system file; its sections are the system's, not the user's.
    if (Location == clUser && !ConfigurationFile(TConfigFileRole::UserDrivers).Exists)
        return Names;
    // An installer that reads both files as one cannot say which holds a
    // section: the file itself is asked.
    if (!DriverManagerInUse().KeepsDriverFilesApart) {
        for (const QString &Name : SectionsOfFile(DriverFilePath(Location)))
            if (!IsReservedDriverSection(Name))
                Names << Name;
        return Names;
    }
    // Sections are taken from the file the mode picks; if the mode cannot be set, the list stays
    // empty rather than coming from the wrong file.
    if (!Reads.SQLSetConfigMode(Location == clSystem ? ODBC_SYSTEM_DSN : ODBC_USER_DSN))
        return Names;
    // Reserved sections are dropped on both paths, so callers only ever see driver sections.
    for (const QString &Name : DSText::SplitNameList(Reads.GetSectionList(DriverIniFile)))
        if (!IsReservedDriverSection(Name))
            Names << Name;
    return Names;
}

std::optional<TODBCConfigLocation> TDataService::DriverLocation(const QString &Name)
{
    RequireSound(TCataloguePart::Drivers);
    // The user file is asked before the system one, so a name present in both is reported as the
    // user's.
    for (const TODBCConfigLocation Location : {clUser, clSystem})
        if (ContainsName(DriverSectionNames(ODBCInst(), Location), Name))
            return Location;
    return std::nullopt;
}

bool TDataService::LoadDriverSection(const QString &Name, TODBCConfigLocation Location, TDriverSection &Section)
{
    RequireSound(TCataloguePart::Drivers);
    return ReadDriverSection(ODBCInst(), Name, Location, Section);
}

bool TDataService::ReadDriverSection(TProfileReader &Reads, const QString &Name, TODBCConfigLocation Location,
                                     TDriverSection &Section)
{
    // Section is reset first, so on a false return it holds only Name and Location, never keys
    // from an earlier read.
    Section = TDriverSection();
    Section.Name = Name;
    Section.Location = Location;
    const uint32_t Mode = Location == clSystem ? ODBC_SYSTEM_DSN : ODBC_USER_DSN;
    // The name must be among the listed sections before any key is read, so a reserved section, or
    // a user section while the user file does not exist, reads as absent.
    if (!ContainsName(DriverSectionNames(Reads, Location), Name) || !Reads.SQLSetConfigMode(Mode))
        return false;
    const QStringList Keys = DSText::SplitNameList(Reads.GetParamList(Name, DriverIniFile));
    for (const QString &Key : Keys) {
        // The installer falls back to "both" after every call.
        if (!Reads.SQLSetConfigMode(Mode))
            return false;
        // Params keeps the installer's key order, one "key=value" entry per key.
        Section.Params << Key + QLatin1Char('=') + Reads.GetParamValue(Name, Key, DriverIniFile, Keys);
    }
    return true;
}

void TDataService::LoadUnregisteredDrivers(TDriverList &List)
{
    // The list is cleared first, so every early return leaves it empty.
    List.clear();
    RequireSound(TCataloguePart::Drivers);
    // A driver manager that lists every section has none unregistered.
    if (!DriverManagerInUse().NeedsDriverRegistration)
        return;
    QStringList Listed;
    // The registered names come either from the files through FileReader or from the client's
    // SQLDrivers enumeration, and the sections are then read through the same source.
    const bool FromFiles = DriversReadFromFiles();
    if (FromFiles) {
        Listed = FileReader().Drivers();
    } else {
        TODBCClient &Client = ODBCClient();
        QString Name;
        // Enumeration starts with SQL_FETCH_FIRST and stops at the first call that delivers
        // nothing.
        for (bool Delivered = Client.SQLDrivers(SQL_FETCH_FIRST, Name); Delivered;
             Delivered = Client.SQLDrivers(SQL_FETCH_NEXT, Name))
            Listed << Name;
    }
    // The cast gives both branches of the conditional the common TProfileReader type.
    TProfileReader &Reads = FromFiles ? static_cast<TProfileReader &>(FileReader()) : ODBCInst();
    for (const TODBCConfigLocation Location : {clUser, clSystem}) {
        for (const QString &Section : DriverSectionNames(Reads, Location)) {
            if (ContainsName(Listed, Section))
                continue;
            TDriverSection Keys;
            // A section that cannot be read is skipped just as one without a Driver key is.
            if (!ReadDriverSection(Reads, Section, Location, Keys) || Keys.Value(DriverKey).isEmpty())
                continue;   // no Driver key: some other program's section
            auto &Driver = *List.emplace_back(std::make_unique<TODBCDriver>());
            Driver.Name = Section;
            Driver.FileName = Keys.Value(DriverKey);
            Driver.SetupFileName = Keys.Value(SetupKey);
            Driver.Version = Keys.Value(QStringLiteral("DriverODBCVer"));
            if (Driver.Version.isEmpty())
                Driver.Version = QStringLiteral("##.##");
            Driver.Registered = false;
            Driver.Location = Location;
            // A name in both files is listed once, from the file iODBC reads first.
            Listed << Section;
        }
    }
}

QString TDataService::RegistrationSideEffect()
{
    const TDriverManager &InUse = DriverManagerInUse();
    const TDriverManager &Other = TDriverManager::Other(InUse.Kind);
    // Text comes back only when the manager in use needs registration, and the other one neither
    // needs it nor is missing; every other combination gives an empty string.
    if (!InUse.NeedsDriverRegistration || Other.NeedsDriverRegistration || !Other.IsInstalled())
        return QString();
    return QCoreApplication::translate("DSDrivers", "%1 reads the same odbcinst.ini: its programs (pyodbc, isql, "
                                                    "LibreOffice) list the [ODBC Drivers] section that %2 needs as "
                                                    "a driver named \"ODBC Drivers\", which does not work.")
        .arg(Other.DisplayName(), InUse.DisplayName());
}

QString TDataService::DriverListNotice()
{
    const QString SideEffect = RegistrationSideEffect();
    // The notice is shown only once a driver list exists in either file, since only then can the
    // other manager's programs see it.
    if (SideEffect.isEmpty() || !(HasDriverList(clSystem) || HasDriverList(clUser)))
        return QString();
    return SideEffect;
}

QStringList TDataService::DataSourcesUsingDriver(const QString &Name)
{
    QStringList Users;
    for (const TODBCConfigLocation Location : {clUser, clSystem}) {
        TDataSourceList List;
        // Both locations are loaded in full on each call. A data source counts when its DriverName
        // matches, and it is listed as "name (user)" or "name (system)".
        LoadDataSources(Location, List, TDataSourceLoad::Description);
        for (const auto &DataSource : List)
            if (SameDataSourceName(DataSource->DriverName, Name))
                Users << QStringLiteral("%1 (%2)").arg(DataSource->Name, LocationWord(Location));
    }
    return Users;
}

// ---------------------------------------------------------------------------
// Registering

TDriverRegistration TDataService::PlanRegistration(const QString &Name, TODBCConfigLocation Location)
{
    // Checks run in a fixed order: section, name, header, Driver key, library, Setup, library
    // check. The first failure returns at once with Problem or NameProblem set and the later
    // fields left empty.
    TDriverRegistration Plan;
    Plan.Name = Name;
    Plan.Location = Location;
    TDriverSection Section;
    if (!LoadDriverSection(Name, Location, Section)) {
        Plan.Problem =
            QCoreApplication::translate("DSDrivers", "the %1 has no section [%2]").arg(DriverFileName(Location), Name);
        return Plan;
    }
    // A name iODBC cannot hold as a key of [ODBC Drivers] would be written
    // as a broken line; a header iODBC reads only in part ("[A]B]" is [A])
    // would be cut down to that part when it writes the file.
    if (const QString Problem = FindUnusableDriverName(Name); !Problem.isEmpty()) {
        Plan.NameProblem = Problem;
        return Plan;
    }
    const QString File = DriverFilePath(Location);
    // A file that cannot be read skips this header check instead of failing the plan.
    if (const std::optional<QByteArray> Text = FileIO::ReadFile(File);
        Text && IODBCIni::HeaderDropsText(*Text, Name.toUtf8())) {
        Plan.NameProblem =
            QCoreApplication::translate("DSDrivers", "the header of [%1] in %2 holds more after its \"]\", "
                                                     "which iODBC drops when it writes the file; the section "
                                                     "would lose the rest of its name. Correct the header by hand.")
                .arg(Name, File);
        return Plan;
    }
    // The values are kept as the file holds them so that RegisterDriver can leave keys that
    // already hold the found path untouched.
    Plan.FileName = Section.Value(DriverKey);
    Plan.SetupFileName = Section.Value(SetupKey);
    if (Plan.FileName.isEmpty()) {
        Plan.Problem = QCoreApplication::translate("DSDrivers", "the section names no Driver library");
        return Plan;
    }
    Plan.DriverPath = FindDriverLibrary(Plan.FileName);
    if (Plan.DriverPath.isEmpty()) {
        // The message lists the driver folders only for a bare file name, the case in which those
        // folders were searched.
        Plan.Problem = IsBareFileName(Plan.FileName)
                         ? QCoreApplication::translate("DSDrivers", "library %1 not found in %2")
                               .arg(Plan.FileName, ODBCPlatform::DriverLibraryFolders().join(QStringLiteral(", ")))
                         : QCoreApplication::translate("DSDrivers", "library %1 not found").arg(Plan.FileName);
        return Plan;
    }
    // Setup is looked up only when it is a bare file name; otherwise SetupPath stays empty and
    // Setup is left as it is.
    if (IsBareFileName(Plan.SetupFileName)) {
        Plan.SetupPath = FindDriverLibrary(Plan.SetupFileName);
        if (Plan.SetupPath.isEmpty())
            Plan.SetupNote = QCoreApplication::translate("DSDrivers", "setup library %1 not found; Setup left as it is")
                                 .arg(Plan.SetupFileName);
    }
    TODBCDriver Driver;
    Driver.Name = Name;
    Driver.FileName = Plan.DriverPath;
    // The check runs on the found path, so it tests the file that will be written. A fault can
    // only be passed by forcing; a check that could not run adds just a note.
    const TDriverCheck Check = CheckDriverLibrary(Driver, ConnectionTestProgram());
    if (Check.IsFault())
        Plan.Fault = Check.Text;
    else if (Check.State == TDriverState::NotChecked)
        Plan.CheckNote =
            QCoreApplication::translate("DSDrivers", "not checked: %1").arg(Check.Details.join(QLatin1Char(' ')));
    return Plan;
}

bool TDataService::WriteDriverKey(TODBCConfigLocation Location, const QString &Section, const QString &Key,
                                  const QString *Value)
{
    // unixODBC's installer would write the key into the system file.
    const TDriverManager &Manager = DriverManagerInUse();
    if (Location == clUser && !Manager.KeepsDriverFilesApart) {
        // The reason is kept as the write problem for the caller's message; nothing is written.
        FWriteProblem = UserDriverFileUnwritableText(Manager);
        return false;
    }
    // The installer's mode picks the user or the system odbcinst.ini as it
    // does odbc.ini, and falls back to "both" after every call.
    return WriteGuarded(DriverFilePath(Location), [&] {
        TODBCInst &Inst = ODBCInst();
        return SQLSetConfigMode(Location)
            && (Value ? Inst.WriteInstallerString(Section, Key, *Value) : Inst.RemoveInstallerString(Section, Key));
    });
}

TRegistrationResult TDataService::RegisterDriver(const TDriverRegistration &Plan, bool Force)
{
    RequireSound(TCataloguePart::Drivers);
    TRegistrationResult Result;
    // Only Register goes on to write; Skip and Refuse return with Written false and a reason.
    Result.Step = Plan.Step(Force);
    if (Result.Step == TRegistrationStep::Skip) {
        Result.Reason = Plan.SkipReason();
        return Result;
    }
    if (Result.Step == TRegistrationStep::Refuse) {
        Result.Reason =
            Plan.NameProblem.isEmpty()
                ? QCoreApplication::translate("DSDrivers", "cannot be registered even when forced: %1, so there is no "
                                                           "library path to write")
                      .arg(Plan.Problem)
                : QCoreApplication::translate("DSDrivers", "cannot be registered even when forced: %1")
                      .arg(Plan.NameProblem);
        return Result;
    }
    // The caller reports: the backup policy says whether an unusable backup
    // folder is asked about (the window) or refuses (the command line).
    QString Error;
    const TFileChange Change = BeginFileChange(DriverFilePath(Plan.Location), Error);
    if (!Change) {
        Result.Reason = Error;
        return Result;
    }
    bool Written = true;
    // Keys are written only where they change: a Driver already holding the found path is not
    // rewritten, and Setup only when a different path was found. The list entry is written last,
    // so a failed key write leaves the name unregistered.
    if (Plan.DriverPath != Plan.FileName)
        Written = WriteDriverKey(Plan.Location, Plan.Name, DriverKey, &Plan.DriverPath);
    if (Written && !Plan.SetupPath.isEmpty() && Plan.SetupPath != Plan.SetupFileName)
        Written = WriteDriverKey(Plan.Location, Plan.Name, SetupKey, &Plan.SetupPath);
    if (Written)
        Written = WriteDriverKey(Plan.Location, DriverListSection, Plan.Name, &InstalledValue);
    if (!Written)
        Result.Reason = InstallerMessage(QCoreApplication::translate("DSDrivers", "The %1 could not be written.")
                                             .arg(DriverFileName(Plan.Location)))
                      + QLatin1Char(' ') + DescribeDriverWriteProblem(Plan.Location);
    else if (!Change.Confirm(Error))
        Result.Reason = Error;
    // Written is true only when neither the writes nor Confirm left a reason; trimming removes a
    // trailing space left when the problem description is empty.
    Result.Written = Written && Result.Reason.isEmpty();
    Result.Reason = Result.Reason.trimmed();
    return Result;
}

// ---------------------------------------------------------------------------
// Adding, changing, removing

bool TDataService::AddDriver(const TDriverSection &Section)
{
    RequireSound(TCataloguePart::Drivers);
    // Text checks come before the lock is taken, so an unwritable name or value touches no file
    // and takes no backup.
    if (const QString Problem = FindUnwritableDriverText(Section); !Problem.isEmpty()) {
        ReportError(Problem);
        return false;
    }
    const TFileChange Change = PrepareDriverWrite(Section.Location);
    if (!Change)
        return false;
    // The duplicate check runs after the lock is taken, so it sees the file as it is now rather
    // than an earlier read.
    if (ContainsName(DriverSectionNames(ODBCInst(), Section.Location), Section.Name)) {
        ReportError(QCoreApplication::translate("DSDrivers", "The %1 already has a driver named \"%2\".")
                        .arg(DriverFileName(Section.Location), Section.Name));
        return false;
    }
    // Keys are written one by one in Params order, and the first failure stops the add, leaving
    // the keys written before it in the file.
    for (const QString &Entry : Section.Params) {
        const QString Value = ParamValue(Entry);
        if (!WriteDriverKey(Section.Location, Section.Name, ParamKeyword(Entry), &Value))
            return CheckLastError(false, DescribeDriverWriteProblem(Section.Location)), false;
    }
    // unixODBC needs no [ODBC Drivers]; iODBC's list is kept only where it is.
    if ((DriverManagerInUse().NeedsDriverRegistration || HasDriverList(Section.Location))
        && !WriteDriverKey(Section.Location, DriverListSection, Section.Name, &InstalledValue))
        return CheckLastError(false, DescribeDriverWriteProblem(Section.Location)), false;
    // Confirm reports and returns false when another program changed the file during these writes.
    return Change.Confirm();
}

bool TDataService::UpdateDriver(const TDriverSection &Original, const TDriverSection &Edited)
{
    RequireSound(TCataloguePart::Drivers);
    if (const QString Problem = FindUnwritableDriverText(Edited); !Problem.isEmpty()) {
        ReportError(Problem);
        return false;
    }
    // Keys are compared ignoring ASCII case, so "Driver" edited to "DRIVER" is not a removal.
    const auto Keeps = [&](const QString &Key) {
        return std::any_of(Edited.Params.cbegin(), Edited.Params.cend(),
                           [&](const QString &Entry) { return DSText::SameTextAscii(ParamKeyword(Entry), Key); });
    };
    QStringList Removed;
    for (const QString &Entry : Original.Params)
        if (!Keeps(ParamKeyword(Entry)))
            Removed << ParamKeyword(Entry);
    // Entries are compared whole and exactly. Example: Original {"Driver=a","Setup=b"} and Edited
    // {"Driver=c"} give Removed {"Setup"} and Changed {"Driver=c"}.
    QStringList Changed;
    for (const QString &Entry : Edited.Params)
        if (!Original.Params.contains(Entry))
            Changed << Entry;
    // With nothing to change, the file is neither locked nor backed up.
    if (Removed.isEmpty() && Changed.isEmpty())
        return true;
    const TFileChange Change = PrepareDriverWrite(Edited.Location);
    if (!Change)
        return false;
    // Removals are written before the changed entries.
    for (const QString &Key : Removed)
        if (!WriteDriverKey(Edited.Location, Edited.Name, Key, nullptr))
            return CheckLastError(false, DescribeDriverWriteProblem(Edited.Location)), false;
    for (const QString &Entry : Changed) {
        const QString Value = ParamValue(Entry);
        if (!WriteDriverKey(Edited.Location, Edited.Name, ParamKeyword(Entry), &Value))
            return CheckLastError(false, DescribeDriverWriteProblem(Edited.Location)), false;
    }
    return Change.Confirm();
}

bool TDataService::RemoveDriver(const QString &Name, TODBCConfigLocation Location)
{
    RequireSound(TCataloguePart::Drivers);
    const TFileChange Change = PrepareDriverWrite(Location);
    if (!Change)
        return false;
    // Not SQLRemoveDriver: it only counts UsageCount down and keeps the
    // section while other installs are counted, and iODBC's version ignores
    // the user's choice of file.
    if (!WriteDriverKey(Location, Name, QString(), nullptr)
        || !WriteDriverKey(Location, DriverListSection, Name, nullptr))
        return CheckLastError(false, DescribeDriverWriteProblem(Location)), false;
    // The section list is read back after the writes, and a section still present fails the
    // removal instead of confirming it.
    if (ContainsName(DriverSectionNames(ODBCInst(), Location), Name)) {
        ReportError(QCoreApplication::translate("DSDrivers", "The driver \"%1\" is still in the %2 after removing it.")
                        .arg(Name, DriverFileName(Location))
                    + QStringLiteral("\n\n") + DescribeDriverWriteProblem(Location));
        return false;
    }
    return Change.Confirm();
}
