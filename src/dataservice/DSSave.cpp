#include "dataservice/DSClasses.h"
#include "dataservice/DSRules.h"
#include "dataservice/DSText.h"

#include "configfiles/ConfigFiles.h"
#include "dataservice/Report.h"

#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QMap>

#include <sys/stat.h>

#include <QCoreApplication>
#include <algorithm>

namespace {

const QChar Nul(u'\0');

// The attribute list the installer's own SQLConfigDataSource receives: the
// driver to add for, or the data source to configure, and nothing else.
QString InstallerAttributeList(const TDataSourceName &DataSource, uint16_t Request)
{
    const QString Item = IsAddRequest(Request) ? QStringLiteral("DRIVER=") + DataSource.DriverName
                                               : QStringLiteral("DSN=") + DataSource.Name;
    return Item + Nul + Nul;
}

// iODBC writes text as it is: a line break in a name, key or value would
// end the line in odbc.ini and make the rest a key of its own (a new
// "Driver", say), and a NUL would cut the text short.
bool HoldsLineBreakOrNul(const QString &Text)
{
    return Text.contains(QLatin1Char('\n')) || Text.contains(QLatin1Char('\r')) || Text.contains(Nul);
}

QString FindMisreadContent(const TDataSourceName &DataSource)
{
    // What would not read back as written (a name iODBC takes for a
    // comment, a value it cuts or one too long); empty when all of it does.
    if (QString Problem = FindMisreadDataSourceName(DataSource.Name); !Problem.isEmpty())
        return Problem;
    return FindUnwritableText(DataSource);
}

bool SafeToWriteKeyByKey(const TDataSourceName &DataSource)
{
    if (HoldsLineBreakOrNul(DataSource.Name) || HoldsLineBreakOrNul(DataSource.DriverName)
        || HoldsLineBreakOrNul(DataSource.Description))
        return false;
    return std::none_of(DataSource.Params.cbegin(), DataSource.Params.cend(), HoldsLineBreakOrNul);
}

}   // namespace

QString TDataService::BuildAttributeList(const TDataSourceName &DataSource, uint16_t Request)
{
    QStringList Items;
    if (IsAddRequest(Request)) {
        Items.append(QStringLiteral("DRIVER=") + DataSource.DriverName);
    } else if (IsConfigRequest(Request)) {
        Items.append(QStringLiteral("DSN=") + DataSource.Name);
        Items.append(QStringLiteral("DRIVER=") + DataSource.DriverName);
        for (const QString &Entry : DataSource.Params) {
            if (DSText::EntryQualifies(Entry))
                Items.append(Entry);
        }
    } else {
        return QString();
    }
    if (!DataSource.Description.isEmpty())
        Items.append(QStringLiteral("Description=") + DataSource.Description);
    QString List;
    for (const QString &Item : Items)
        List += Item + Nul;
    return List + Nul;
}

QString TDataService::GetSetupFileName(const QString &DriverName) const
{
    for (const std::unique_ptr<TODBCDriver> &Driver : Drivers) {
        if (DSText::SameTextAscii(Driver->Name, DriverName))
            return Driver->SetupFileName;
    }
    return QString();
}

bool TDataService::SaveQuorinDataSource(const TDataSourceName &DataSource, uint16_t Request, uintptr_t ParentWindow)
{
    // The setup library reads and writes the files through the installer
    // itself, outside this service's guard.
    RequireSound(CataloguePartOf(DataSource.Location));
    const QString SetupFile = GetSetupFileName(DataSource.DriverName);
    // QFileInfo::exists follows symbolic links and answers false for "".
    if (!QFileInfo::exists(SetupFile))
        return false;
    if (!IsAddRequest(Request) && !IsConfigRequest(Request))
        return false;
    const QString Attributes = BuildAttributeList(DataSource, Request);
    // The installer's error records are to be the setup library's alone.
    // The lists are read from the files, without the installer calls that
    // cleared older records; selecting "both", the mode the installer falls
    // back to after every call anyway, clears them.
    ODBCInst().SQLSetConfigMode(ODBC_BOTH_DSN);
    // A setup library that cannot be loaded or lacks ConfigDSNW is not an
    // error to report: the caller falls back to the generic editor.
    try {
        TODBCSetup Setup;
        Setup.SetLibraryName(SetupFile);
        return Setup.ConfigDSN(ParentWindow, Request, DataSource.DriverName, Attributes);
    } catch (const Exception &) {
        return false;
    }
}

bool TDataService::SaveDataSourceToSysInfo(const TDataSourceName &DataSource)
{
    // Refused before anything is written, so no half-written section stays.
    if (!SafeToWriteKeyByKey(DataSource))
        return false;
    // Reported as CheckLastError and InstallerMessage report a refused write.
    FWriteProblem = FindMisreadContent(DataSource);
    if (!FWriteProblem.isEmpty())
        return false;
    RequireSound(CataloguePartOf(DataSource.Location));
    const QString File = DataSourceFilePath(DataSource.Location);
    TODBCInst &Inst = ODBCInst();
    if (!WriteGuarded(File, [&] {
            return SQLSetConfigMode(DataSource.Location) && Inst.CreateDSN(DataSource.Name, DataSource.DriverName);
        }))
        return false;
    for (const QString &Entry : DataSource.Params) {
        if (!WriteValue(DataSource, ParamKeyword(Entry), ParamValue(Entry)))
            return false;
    }
    if (!DataSource.Description.isEmpty())
        return WriteValue(DataSource, DescriptionKey, DataSource.Description);
    return true;
}

bool TDataService::SaveDataSource(const TDataSourceName &DataSource, uint16_t Request, uintptr_t ParentWindow)
{
    if (!IsAddRequest(Request) && !IsConfigRequest(Request))
        return false;
    RequireSound(CataloguePartOfRequest(Request));
    return ODBCInst().SQLConfigDataSource(ParentWindow, Request, DataSource.DriverName,
                                          InstallerAttributeList(DataSource, Request));
}

bool TDataService::DeleteDataSource(const QString &Name, uint16_t Request)
{
    if (Name.isEmpty())
        return false;
    RequireSound(CataloguePartOfRequest(Request));
    const TODBCConfigLocation Location =
        CataloguePartOfRequest(Request) == TCataloguePart::SystemDataSources ? clSystem : clUser;
    return WriteGuarded(DataSourceFilePath(Location),
                        [&] { return SQLSetConfigMode(Request) && ODBCInst().RemoveDSN(Name); });
}

namespace {

// The keys of a record with their values, found by name as the installer
// finds them (ASCII letter case ignored); the DRIVER entry is the section's
// own and never written from here.
struct TKeyValue
{
    QString Key;
    QString Value;
};

QList<TKeyValue> KeyValues(const TDataSourceName &DataSource)
{
    QList<TKeyValue> Result;
    for (const QString &Entry : DataSource.Params)
        Result.append({ParamKeyword(Entry), ParamValue(Entry)});
    return Result;
}

const TKeyValue *FindKey(const QList<TKeyValue> &Entries, const QString &Key)
{
    // The last one counts: it is the one a save of the whole record writes last.
    for (qsizetype I = Entries.size() - 1; I >= 0; --I)
        if (SameDataSourceName(Entries.at(I).Key, Key))
            return &Entries.at(I);
    return nullptr;
}

}   // namespace

// Each write selects the configuration again: the installer falls back to
// "both" after every call.
bool TDataService::WriteValue(const TDataSourceName &DataSource, const QString &Key, const QString &Value)
{
    return WriteGuarded(DataSourceFilePath(DataSource.Location), [&] {
        return SQLSetConfigMode(DataSource.Location) && ODBCInst().SetDNSString(DataSource.Name, Key, Value);
    });
}

bool TDataService::RemoveValue(const TDataSourceName &DataSource, const QString &Key)
{
    return WriteGuarded(DataSourceFilePath(DataSource.Location), [&] {
        return SQLSetConfigMode(DataSource.Location) && ODBCInst().RemoveDNSString(DataSource.Name, Key);
    });
}

bool TDataService::UpdateDataSource(const TDataSourceName &Original, const TDataSourceName &Edited)
{
    if (!SafeToWriteKeyByKey(Edited))
        return false;
    FWriteProblem = FindMisreadContent(Edited);
    if (!FWriteProblem.isEmpty())
        return false;
    const QList<TKeyValue> Before = KeyValues(Original);
    const QList<TKeyValue> After = KeyValues(Edited);
    for (const TKeyValue &Entry : After) {
        const TKeyValue *Old = FindKey(Before, Entry.Key);
        if (Old && Old->Value == Entry.Value)
            continue;
        if (FindKey(After, Entry.Key) != &Entry)
            continue;   // written once, with its last value
        if (!WriteValue(Edited, Entry.Key, Entry.Value))
            return false;
    }
    for (const TKeyValue &Entry : Before) {
        if (!FindKey(After, Entry.Key) && FindKey(Before, Entry.Key) == &Entry && !RemoveValue(Edited, Entry.Key))
            return false;
    }
    if (Edited.Description == Original.Description)
        return true;
    return Edited.Description.isEmpty() ? RemoveValue(Edited, DescriptionKey)
                                        : WriteValue(Edited, DescriptionKey, Edited.Description);
}

namespace {

// Keys in upper case (the installer ignores ASCII letter case), each with
// its last value.
QMap<QString, QString> KeysForReadBack(const TDataSourceName &DataSource)
{
    QMap<QString, QString> Keys;
    for (const QString &Entry : DataSource.Params)
        if (!IsDriverKeyword(ParamKeyword(Entry)))
            Keys.insert(DSText::AsciiUpper(ParamKeyword(Entry)), ParamValue(Entry).trimmed());
    if (!DataSource.Description.isEmpty())
        Keys.insert(DSText::AsciiUpper(DescriptionKey), DataSource.Description.trimmed());
    return Keys;
}

}   // namespace

bool TDataService::DataSourceReadsBackAs(const TDataSourceName &DataSource)
{
    if (!DataSourceExists(DataSource.Name, DataSource.Location))
        return false;
    TDataSourceName Written;
    Written.Name = DataSource.Name;
    Written.Location = DataSource.Location;
    LoadDataSourceParams(Written, TDescriptionPlace::AmongKeys);
    return KeysForReadBack(Written) == KeysForReadBack(DataSource);
}

bool TDataService::DataSourceExists(const QString &Name, TODBCConfigLocation Location)
{
    const QString &File = DataSourceIniFile;
    TODBCInst &Inst = ODBCInst();
    if (!SQLSetConfigMode(Location))
        return false;
    if (!Inst.GetParamList(Name, File).isEmpty())
        return true;
    if (!SQLSetConfigMode(Location))
        return false;
    const QStringList Listed = DSText::SplitNameList(Inst.GetParamList(DataSourceListSection, File));
    return std::any_of(Listed.cbegin(), Listed.cend(),
                       [&Name](const QString &Listed) { return SameDataSourceName(Listed, Name); });
}

void TDataService::ProtectPasswordFile(const TDataSourceName &DataSource)
{
    if (DataSource.Location != clUser || !HoldsPassword(DataSource))
        return;
    const QString File = DataSourceFilePath(clUser);
    const QByteArray Path = QFile::encodeName(File);
    struct stat Status = {};
    if (::stat(Path.constData(), &Status) != 0 || (Status.st_mode & 077) == 0)
        return;
    // chmod keeps the owner; only the bits for others go.
    if (::chmod(Path.constData(), Status.st_mode & 0700) != 0)
        return;
    Report({QCoreApplication::translate("DSSave", "Information"),
            QCoreApplication::translate("DSSave", "%1 now holds a password and could be read by other users of "
                                                  "this computer. It is now readable by you only.")
                .arg(File),
            TSeverity::Information, false});
}
