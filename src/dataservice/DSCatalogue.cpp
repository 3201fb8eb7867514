#include "dataservice/DSClasses.h"
#include "dataservice/DSDrivers.h"
#include "dataservice/DSRules.h"
#include "dataservice/DSText.h"

#include <QFileInfo>

#include <algorithm>

namespace {

const QString MissingVersion = QStringLiteral("##.##");

// iODBC lists the section that registers the drivers as if it were a driver.
bool IsDriverListSection(const QString &Name)
{
    return DSText::SameTextAscii(Name, DriverListSection)
        || DSText::SameTextAscii(Name, QStringLiteral("ODBC Driver"));
}

// Continuation segments of long values are joined to their base key when the
// base key is read, so they are never keys of their own.
bool IsContinuationKey(const QString &Key)
{
    return Key.endsWith(QLatin1Char('#'));
}

// The section's key names from the installer's NUL-separated key list:
// continuation keys apart, since they are read with their base key.
void SplitKeyList(const QString &KeyList, QStringList &Keys, QStringList &ContinuationKeys)
{
    for (const QString &Key : DSText::SplitNameList(KeyList))
        (IsContinuationKey(Key) ? ContinuationKeys : Keys).append(Key);
}

} // namespace

void TDataService::LoadDrivers()
{
    if (FDriversReadInScope)
        return;
    Drivers.clear();
    const TSingleCheck SingleCheck(*this);
    RequireSound(TCataloguePart::Drivers);
    QStringList Names;
    if (DriverManagerInUse().EnumeratesAllDrivers) {
        TODBCClient &Client = ODBCClient();
        QString Name;
        for (bool Delivered = Client.SQLDrivers(SQL_FETCH_FIRST, Name); Delivered;
             Delivered = Client.SQLDrivers(SQL_FETCH_NEXT, Name))
            Names << Name;
    } else {
        // What its enumeration would list, every section, in one read.
        for (const QString &Name : DSText::SplitNameList(ODBCInst().GetSectionList(DriverIniFile)))
            if (!IsReservedDriverSection(Name))
                Names << Name;
    }
    for (const QString &Name : Names) {
        if (!IsDriverListSection(Name)) {
            // In the list before its keys are read: a read that raises ends
            // the load with the driver already listed.
            TODBCDriver &Driver = *Drivers.emplace_back(std::make_unique<TODBCDriver>());
            Driver.Name = Name;
            TODBCInst &Inst = ODBCInst();
            Driver.FileName = Inst.GetParamValue(Name, QStringLiteral("Driver"), DriverIniFile);
            Driver.SetupFileName = Inst.GetParamValue(Name, QStringLiteral("Setup"), DriverIniFile);
            Driver.Version = Inst.GetParamValue(Name, QStringLiteral("DriverODBCVer"), DriverIniFile);
            if (Driver.Version.isEmpty())
                Driver.Version = MissingVersion;
        }
    }
    FDriversReadInScope = FDriversReadOnceDepth > 0;
}

void TDataService::LoadDataSources(TODBCConfigLocation Location, TDataSourceList &List,
                                   TDataSourceLoad Load)
{
    const TSingleCheck SingleCheck(*this);
    LoadDataSourceNames(Location, List);
    for (const auto &DataSource : List) {
        if (Load == TDataSourceLoad::Description) {
            LoadDataSourceSummary(*DataSource);
        } else {
            ReadMissingDriverName(*DataSource);
            LoadDataSourceParams(*DataSource);
        }
    }
}

void TDataService::LoadDataSourceNames(TODBCConfigLocation Location, TDataSourceList &List)
{
    List.clear();
    RequireSound(CataloguePartOf(Location));
    const auto Append = [&](const QString &Name, const QString &DriverName) {
        TDataSourceName &DataSource = *List.emplace_back(std::make_unique<TDataSourceName>());
        DataSource.Name = Name;
        DataSource.DriverName = DriverName;
        DataSource.Location = Location;
    };
    // The key list of [ODBC Data Sources] holds every name in one read of
    // the file. iODBC's enumeration reads the file again for every name,
    // walks a name list of 4,096 bytes (it stops after some 500 names) and
    // cuts long names; it is asked only when the key list cannot be read.
    // The driver names, the keys' values, come with each row's summary.
    const TDriverManager &Manager = DriverManagerInUse();
    if (SQLSetConfigMode(Location)) {
        // unixODBC lists every section but its settings, with or without
        // [ODBC Data Sources].
        const QString Names = Manager.NeedsDataSourceList
                                  ? ODBCInst().GetParamList(DataSourceListSection, DataSourceIniFile)
                                  : ODBCInst().GetSectionList(DataSourceIniFile);
        for (const QString &Name : DSText::SplitNameList(Names))
            if (Manager.NeedsDataSourceList ? !IsContinuationKey(Name) : !Manager.IsSettingsSection(Name))
                Append(Name, QString());
        return;
    }
    TODBCClient &Client = ODBCClient();
    const uint16_t First = Location == clSystem ? SQL_FETCH_FIRST_SYSTEM : SQL_FETCH_FIRST_USER;
    QString Name;
    QString DriverName;
    bool Delivered = Client.SQLDataSources(First, Name, DriverName);
    while (Delivered) {
        Append(Name, DriverName);
        Delivered = Client.SQLDataSources(SQL_FETCH_NEXT, Name, DriverName);
    }
}

void TDataService::LoadDataSourceSummary(TDataSourceName &DataSource)
{
    RequireSound(CataloguePartOf(DataSource.Location));
    ReadMissingDriverName(DataSource);
    LoadDataSourceDescription(DataSource);
}

// The value of a name's key in [ODBC Data Sources] is its driver's name.
// Where that list is not needed and not there, the data source's own Driver
// key: a driver's name, or a library path, shown as the driver that names
// that library.
void TDataService::ReadMissingDriverName(TDataSourceName &DataSource)
{
    if (DataSource.DriverName.isEmpty() && SQLSetConfigMode(DataSource.Location))
        // A driver name has no continuation keys: one read of the file.
        DataSource.DriverName = ODBCInst().GetParamValue(DataSourceListSection, DataSource.Name,
                                                         DataSourceIniFile, QStringList());
    if (!DataSource.DriverName.isEmpty() || DriverManagerInUse().NeedsDataSourceList
        || !SQLSetConfigMode(DataSource.Location))
        return;
    const QString Driver = ODBCInst().GetParamValue(DataSource.Name, QStringLiteral("Driver"), DataSourceIniFile,
                                                    QStringList());
    DataSource.DriverName = Driver;
    if (!Driver.contains(QLatin1Char('/')))
        return;
    const QString Library = QFileInfo(Driver).canonicalFilePath();
    for (const auto &Known : Drivers)
        if (!Library.isEmpty() && QFileInfo(FindDriverLibrary(Known->FileName)).canonicalFilePath() == Library) {
            DataSource.DriverName = Known->Name;
            return;
        }
}

void TDataService::LoadUserDataSources(TDataSourceList &List)
{
    LoadDataSources(clUser, List);
}

void TDataService::LoadSystemDataSources(TDataSourceList &List)
{
    LoadDataSources(clSystem, List);
}

void TDataService::LoadDataSourceParams(TDataSourceName &DataSource, TDescriptionPlace Place)
{
    const TSingleCheck SingleCheck(*this);
    RequireSound(CataloguePartOf(DataSource.Location));
    if (!SQLSetConfigMode(DataSource.Location))
        return;
    TODBCInst &Inst = ODBCInst();
    QStringList Keys;
    QStringList ContinuationKeys;
    SplitKeyList(Inst.GetParamList(DataSource.Name, DataSourceIniFile), Keys, ContinuationKeys);
    for (const QString &Key : Keys) {
        // The installer falls back to "both" after every call, so each read
        // selects the configuration again.
        if (!SQLSetConfigMode(DataSource.Location))
            return;
        // The key list shows which values go on in continuation keys; the
        // others cost one read. Values stay as the file holds them: a save
        // writes them back as they are.
        const QString Value =
            Inst.GetParamValue(DataSource.Name, Key, DataSourceIniFile, ContinuationKeys);
        if (Place == TDescriptionPlace::Apart && DSText::SameTextAscii(Key, DescriptionKey))
            DataSource.Description = Value;
        else
            DataSource.AddParam(Key, Value);
    }
}

void TDataService::LoadDataSourceDescription(TDataSourceName &DataSource)
{
    if (!SQLSetConfigMode(DataSource.Location))
        return;
    TODBCInst &Inst = ODBCInst();
    // The key list tells whether the description goes on in continuation
    // keys, which another program may have written after a first chunk of
    // any length; the description then costs one read more, and no other
    // key is read.
    QStringList Keys;
    QStringList ContinuationKeys;
    SplitKeyList(Inst.GetParamList(DataSource.Name, DataSourceIniFile), Keys, ContinuationKeys);
    const auto Description = std::find_if(Keys.cbegin(), Keys.cend(), [](const QString &Key) {
        return DSText::SameTextAscii(Key, DescriptionKey);
    });
    if (Description == Keys.cend())
        return;
    if (!SQLSetConfigMode(DataSource.Location))
        return;
    DataSource.Description =
        Inst.GetParamValue(DataSource.Name, *Description, DataSourceIniFile, ContinuationKeys);
}

bool TDataService::SQLSetConfigMode(TODBCConfigLocation Location)
{
    return ODBCInst().SQLSetConfigMode(Location == clSystem ? ODBC_SYSTEM_DSN : ODBC_USER_DSN);
}

bool TDataService::SQLSetConfigMode(uint16_t Request)
{
    const bool System = Request == ODBC_ADD_SYS_DSN || Request == ODBC_CONFIG_SYS_DSN
                     || Request == ODBC_REMOVE_SYS_DSN;
    return ODBCInst().SQLSetConfigMode(System ? ODBC_SYSTEM_DSN : ODBC_USER_DSN);
}
