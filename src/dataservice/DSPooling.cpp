/*
 * Reads and saves connection-pooling settings: the global pooling switch, the retry wait, and each
 * driver's CPTimeout and probe statement in the user's and the system's odbcinst.ini. Each value
 * carries the file it was read from, or the file it would be written to, and a save writes it back
 * to that same file. Saving checks every value first and collects only the changed keys. It then
 * begins a guarded change of each file involved, user file first, and checks under those locks
 * that the files still hold what the page showed. Only then does it write or remove the keys
 * through the installer, read each one back and confirm the changes.
 */
#include "dataservice/DSPooling.h"

#include "configfiles/ConfigFiles.h"
#include "dataservice/DSRules.h"

#include <QCoreApplication>
#include <algorithm>

namespace {

// The installer's configuration mode chooses which odbcinst.ini the next read or write uses.
uint32_t ModeOf(TODBCConfigLocation Location)
{
    return Location == clSystem ? ODBC_SYSTEM_DSN : ODBC_USER_DSN;
}

QString ReadKey(TProfileReader &Inst, TODBCConfigLocation Location, const QString &Section, const QString &Key)
{
    // The mode is state shared by every later call on Inst, so it is set again before each read
    // instead of being trusted from an earlier call.
    Inst.SQLSetConfigMode(ModeOf(Location));
    return Inst.GetParamValue(Section, Key, DriverIniFile);
}

bool HasSection(TProfileReader &Inst, TODBCConfigLocation Location, const QString &Section)
{
    Inst.SQLSetConfigMode(ModeOf(Location));
    // A section is found only when it lists at least one key; an empty section counts as absent.
    return !Inst.GetParamList(Section, DriverIniFile).isEmpty();
}

bool SystemFileWritable()
{
    return ConfigurationFile(TConfigFileRole::SystemDrivers).Writable;
}

// Where iODBC reads Key: the user's file when it holds the key, else the
// system's. A key in neither goes to Home (the file that holds the section)
// when this user may write it, else to the user's file, which iODBC reads first.
TPoolingValue ReadValue(TProfileReader &Inst, const QString &Section, const QString &Key, TODBCConfigLocation Home)
{
    // An installer that reads both files as one answers as its driver
    // manager reads; it writes only the system file.
    if (!DriverManagerInUse().KeepsDriverFilesApart)
        return {ReadKey(Inst, clSystem, Section, Key), clSystem};
    // A value in the user's file wins even when the system's file holds a different one.
    if (QString Value = ReadKey(Inst, clUser, Section, Key); !Value.isEmpty())
        return {Value, clUser};
    if (QString Value = ReadKey(Inst, clSystem, Section, Key); !Value.isEmpty())
        return {Value, clSystem};
    // For example, a driver whose section is in the system file, which this user may not write,
    // gets clUser: the new key is saved where iODBC will still read it first.
    return {QString(), Home == clSystem && SystemFileWritable() ? clSystem : clUser};
}

// One key to change. Value holds the new text and the file it goes to, and an empty text means the
// key is removed. Before is the text as loaded, which StillAsShown compares against.
struct TPendingWrite
{
    QString Section;
    QString Key;
    TPoolingValue Value;
    QString Before;
};

void AddIfChanged(std::vector<TPendingWrite> &Writes, const QString &Section, const QString &Key,
                  const TPoolingValue &Before, const TPoolingValue &After)
{
    // Only the texts are compared; the same text at another location is not written.
    if (Before.Value != After.Value)
        Writes.push_back({Section, Key, After, Before.Value});
}

// The files Writes go to, each begun as a change, the user's first: two runs
// that need both take them in one order.
bool BeginChanges(TDataService &Service, const std::vector<TPendingWrite> &Writes, std::vector<TFileChange> &Changes,
                  QString &Error)
{
    // At most two changes are begun. The fixed order, user file then system file, keeps two saves
    // from each waiting on the lock the other holds. The loop stops at the first file that cannot
    // be begun.
    for (const TODBCConfigLocation Location : {clUser, clSystem}) {
        const bool Needed = std::any_of(Writes.begin(), Writes.end(), [Location](const TPendingWrite &Write) {
            return Write.Value.Location == Location;
        });
        if (!Needed)
            continue;
        Changes.push_back(Service.BeginFileChange(DriverFilePath(Location), Error));
        if (!Changes.back())
            return false;
    }
    return true;
}

// Under the locks: what the page showed is still what iODBC finds, so a
// change made meanwhile by another program is not written over.
bool StillAsShown(TProfileReader &Inst, const std::vector<TPendingWrite> &Writes, QString &Error)
{
    for (const TPendingWrite &Write : Writes) {
        // The write's own location is passed as Home, which only decides where an absent key would
        // go; the comparison is on the text. A key that was empty when loaded and is still absent
        // matches.
        if (ReadValue(Inst, Write.Section, Write.Key, Write.Value.Location).Value == Write.Before)
            continue;
        Error = QCoreApplication::translate("DSPooling", "%1 of [%2] was changed by another program since the page "
                                                         "was read; nothing was saved. Read the page again.")
                    .arg(Write.Key, Write.Section);
        return false;
    }
    return true;
}

bool CheckProbe(const QString &Probe, const QString &DriverName, QString &Error)
{
    if (ContainsControlCharacter(Probe)) {
        Error = QCoreApplication::translate(
                    "DSPooling", "The probe statement of \"%1\" contains a line break or other control character; "
                                 "odbcinst.ini keeps one line per key.")
                    .arg(DriverName);
        return false;
    }
    // This also clears Error when FindMisreadValue finds nothing, so Error is empty exactly when
    // true is returned.
    Error = FindMisreadValue(QCoreApplication::translate("DSPooling", "The probe statement of \"%1\"").arg(DriverName),
                             Probe, TValueLayout::OneLine);
    return Error.isEmpty();
}

}   // namespace

TPoolingSettings LoadPoolingSettings(TDataService &Service)
{
    // Drivers are loaded first so that Service.Drivers lists the sections to read.
    Service.LoadDrivers();
    TProfileReader &Inst = Service.ListReads();
    const TDriverManager &Manager = DriverManagerInUse();
    TPoolingSettings Settings;
    if (Manager.HasPoolingSwitch)
        Settings.Pooling = ReadValue(Inst, PoolingSwitchSection, PoolingSwitchKey, clSystem);
    if (Manager.HasPoolingProbe)
        Settings.RetryWait =
            ReadValue(Inst, PoolingSection, RetryWaitKey, HasSection(Inst, clUser, PoolingSection) ? clUser : clSystem);
    for (const auto &Driver : Service.Drivers) {
        // A driver whose section is in the user's file keeps its new keys there; otherwise the
        // system file is their home.
        const TODBCConfigLocation Home = HasSection(Inst, clUser, Driver->Name) ? clUser : clSystem;
        Settings.Drivers.push_back({Driver->Name, ReadValue(Inst, Driver->Name, CPTimeoutKey, Home),
                                    Manager.HasPoolingProbe ? ReadValue(Inst, Driver->Name, CPProbeKey, Home)
                                                            : TPoolingValue{QString(), Home}});
    }
    return Settings;
}

TPoolingTexts PoolingTexts()
{
    const TDriverManager &Manager = DriverManagerInUse();
    // Without a pooling switch, the third text, describing the switch, is empty.
    if (!Manager.HasPoolingSwitch)
        return {QCoreApplication::translate(
                    "DSPooling", "iODBC pools connections for programs that ask for pooling, for the drivers with a "
                                 "time-out."),
                QCoreApplication::translate(
                    "DSPooling", "CPTimeout: seconds an unused connection of this driver stays in the pool of a "
                                 "program that asked for pooling. Empty or 0: the driver's connections are not "
                                 "pooled."),
                QString()};
    return {QCoreApplication::translate(
                "DSPooling", "%1 pools the connections of every program while pooling is on, each driver's for its "
                             "time-out.")
                .arg(Manager.DisplayName()),
            QCoreApplication::translate(
                "DSPooling", "CPTimeout: seconds an unused connection of this driver stays in the pool. Empty or 0: "
                             "only until the program's next connection."),
            QCoreApplication::translate(
                "DSPooling", "Pooling = Yes in [ODBC] of odbcinst.ini: %1 keeps every program's closed connections "
                             "for reuse.")
                .arg(Manager.DisplayName())};
}

bool IsPoolingOn(const QString &Value)
{
    // "yes" and "on" in any case, or exactly "1", mean on; any other text, including an empty one,
    // means off.
    return Value.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0
        || Value.compare(QLatin1String("on"), Qt::CaseInsensitive) == 0 || Value == QLatin1String("1");
}

QString PoolingOnValue()
{
    return QStringLiteral("Yes");
}

bool CheckPoolingSeconds(const QString &Value, const QString &What, QString &Error)
{
    if (Value.isEmpty())
        return true;
    bool IsNumber = false;
    const qlonglong Seconds = Value.toLongLong(&IsNumber);
    // toLongLong alone would accept a sign or surrounding blanks. The all-digits check rejects
    // "+5" and " 5", which the number check alone lets through.
    const bool Digits = std::all_of(Value.begin(), Value.end(), [](QChar C) { return C >= u'0' && C <= u'9'; });
    // For example, "30" passes, while "-1" and any value above MaxPoolingSeconds fail.
    if (IsNumber && Digits && Seconds >= 0 && Seconds <= MaxPoolingSeconds)
        return true;
    Error = QCoreApplication::translate("DSPooling",
                                        "%1: \"%2\" is not a number of seconds. Enter a whole number from 0 to %3, "
                                        "or leave it empty.")
                .arg(What, Value)
                .arg(MaxPoolingSeconds);
    return false;
}

static bool SavePoolingSettingsSteps(TDataService &Service, const TPoolingSettings &Before,
                                     const TPoolingSettings &After, QString &Error)
{
    // The retry wait is checked even when it did not change, just as each driver's values are
    // checked below.
    if (!CheckPoolingSeconds(After.RetryWait.Value, QCoreApplication::translate("DSPooling", "Retry wait"), Error))
        return false;
    std::vector<TPendingWrite> Writes;
    AddIfChanged(Writes, PoolingSwitchSection, PoolingSwitchKey, Before.Pooling, After.Pooling);
    AddIfChanged(Writes, PoolingSection, RetryWaitKey, Before.RetryWait, After.RetryWait);
    for (const TDriverPooling &Driver : After.Drivers) {
        // Each driver's values are checked inside the loop, before any file is begun, so one bad
        // value leaves every file untouched.
        if (!CheckPoolingSeconds(Driver.Timeout.Value,
                                 QCoreApplication::translate("DSPooling", "Time-out of \"%1\"").arg(Driver.DriverName),
                                 Error)
            || !CheckProbe(Driver.Probe.Value, Driver.DriverName, Error))
            return false;
        const auto Old = std::find_if(Before.Drivers.begin(), Before.Drivers.end(),
                                      [&](const TDriverPooling &D) { return D.DriverName == Driver.DriverName; });
        // A driver missing from Before is compared with empty values at After's own locations, so
        // its non-empty values are written as new keys.
        const TDriverPooling Empty{
            Driver.DriverName, {QString(), Driver.Timeout.Location}, {QString(), Driver.Probe.Location}};
        const TDriverPooling &Previous = Old != Before.Drivers.end() ? *Old : Empty;
        AddIfChanged(Writes, Driver.DriverName, CPTimeoutKey, Previous.Timeout, Driver.Timeout);
        AddIfChanged(Writes, Driver.DriverName, CPProbeKey, Previous.Probe, Driver.Probe);
    }
    TODBCInst &Inst = Service.ODBCInst();
    std::vector<TFileChange> Changes;
    // Locks are taken before the freshness check, so no other program can change a file between
    // the check and the writes.
    if (!BeginChanges(Service, Writes, Changes, Error) || !StillAsShown(Inst, Writes, Error))
        return false;
    for (const TPendingWrite &Write : Writes) {
        const TODBCConfigLocation Location = Write.Value.Location;
        const QString File = DriverFilePath(Location);
        const bool Written = Service.WriteGuarded(File, [&] {
            // The mode is set inside the guarded write because each write may go to a different
            // file than the one before it.
            return Inst.SQLSetConfigMode(ModeOf(Location))
                && (Write.Value.Value.isEmpty()
                        ? Inst.RemoveInstallerString(Write.Section, Write.Key)
                        : Inst.WriteInstallerString(Write.Section, Write.Key, Write.Value.Value));
        });
        if (!Written) {
            // The first write that fails ends the save; InstallerMessage adds what the installer
            // reported to the text.
            Error =
                Service.InstallerMessage(QCoreApplication::translate("DSPooling", "%1 of [%2] cannot be saved in %3.")
                                             .arg(Write.Key, Write.Section, File));
            return false;
        }
    }
    // Every key is read back from the file it was written to, which catches a write that the
    // installer reported as done but did not keep.
    for (const TPendingWrite &Write : Writes) {
        // iODBC trims a value's blanks as it reads it.
        if (ReadKey(Inst, Write.Value.Location, Write.Section, Write.Key).trimmed() != Write.Value.Value.trimmed()) {
            Error = QCoreApplication::translate("DSPooling", "%1 of [%2] does not read back as saved from %3.")
                        .arg(Write.Key, Write.Section, DriverFilePath(Write.Value.Location));
            return false;
        }
    }
    // all_of stops at the first change that cannot be confirmed, and that change's message is left
    // in Error.
    return std::all_of(Changes.begin(), Changes.end(),
                       [&Error](const TFileChange &Change) { return Change.Confirm(Error); });
}

TOutcome SavePoolingSettings(TDataService &Service, const TPoolingSettings &Before, const TPoolingSettings &After)
{
    QString Error;
    const bool Done = SavePoolingSettingsSteps(Service, Before, After, Error);
    // The two texts are folded into the outcome as an error message and an empty further message.
    return TOutcome::From(Done, Error, QString());
}
