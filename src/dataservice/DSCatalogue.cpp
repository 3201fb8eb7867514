#include "dataservice/DSClasses.h"
#include "dataservice/DSDrivers.h"
#include "dataservice/DSRules.h"
#include "dataservice/DSText.h"
#include "isolation/LibraryCheck.h"

#include <QFileInfo>

#include <algorithm>

namespace {

const QString MissingVersion = QStringLiteral("##.##");

// iODBC lists the section that registers the drivers as if it were a driver.
bool IsDriverListSection(const QString &Name)
{
    return DSText::SameTextAscii(Name, DriverListSection) || DSText::SameTextAscii(Name, QStringLiteral("ODBC Driver"));
}

// Continuation segments of long values are joined to their base key when the
// base key is read, so they are never keys of their own.
bool IsContinuationKey(QStringView Key)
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

uint32_t ConfigModeOf(TODBCConfigLocation Location)
{
    return Location == clSystem ? ODBC_SYSTEM_DSN : ODBC_USER_DSN;
}

}   // namespace

void TDataService::LoadDrivers()
{
    if (FDriversReadInScope)
        return;
    Drivers.clear();
    const TSingleCheck SingleCheck(*this);
    RequireSound(TCataloguePart::Drivers);
    const auto Add = [this](const QString &Name, TProfileReader &Reads) {
        if (IsDriverListSection(Name))
            return;
        // In the list before its keys are read: a read that raises ends
        // the load with the driver already listed.
        TODBCDriver &Driver = *Drivers.emplace_back(std::make_unique<TODBCDriver>());
        Driver.Name = Name;
        Driver.FileName = Reads.GetParamValue(Name, QStringLiteral("Driver"), DriverIniFile);
        Driver.SetupFileName = Reads.GetParamValue(Name, QStringLiteral("Setup"), DriverIniFile);
        Driver.Version = Reads.GetParamValue(Name, QStringLiteral("DriverODBCVer"), DriverIniFile);
        if (Driver.Version.isEmpty())
            Driver.Version = MissingVersion;
    };
    if (DriversReadFromFiles()) {
        TConfigReader &Reader = FileReader();
        for (const QString &Name : Reader.Drivers())
            Add(Name, Reader);
    } else if (!DriverManagerInUse().EnumeratesAllDrivers) {
        // What its enumeration would list, every section, in one read.
        for (const QString &Name : DSText::SplitNameList(ODBCInst().GetSectionList(DriverIniFile)))
            if (!IsReservedDriverSection(Name))
                Add(Name, ODBCInst());
    } else {
        TODBCClient &Client = ODBCClient();
        QString Name;
        bool Delivered = Client.SQLDrivers(SQL_FETCH_FIRST, Name);
        while (Delivered) {
            Add(Name, ODBCInst());
            Delivered = Client.SQLDrivers(SQL_FETCH_NEXT, Name);
        }
    }
    FDriversReadInScope = FDriversReadOnceDepth > 0;
}

std::vector<std::pair<QString, QString>> TDataService::DriverLibraries()
{
    std::vector<std::pair<QString, QString>> Libraries;
    if (!ChosenIODBCReadFromFiles() || FDriversReadInScope) {
        LoadDrivers();
        for (const auto &Driver : Drivers)
            Libraries.emplace_back(Driver->Name, Driver->FileName);
        return Libraries;
    }
    const TSingleCheck SingleCheck(*this);
    RequireSound(TCataloguePart::Drivers);
    TConfigReader &Reader = FileReader();
    for (const QString &Name : Reader.Drivers())
        if (!IsDriverListSection(Name))
            Libraries.emplace_back(Name, Reader.GetParamValue(Name, QStringLiteral("Driver"), DriverIniFile));
    return Libraries;
}

void TDataService::LoadDataSources(TODBCConfigLocation Location, TDataSourceList &List, TDataSourceLoad Load)
{
    const TSingleCheck SingleCheck(*this);
    LoadDataSourceNames(Location, List);
    TProfileReader &Reads = ListReads();
    for (const auto &DataSource : List) {
        ReadMissingDriverName(Reads, *DataSource);
        if (Load == TDataSourceLoad::Description)
            LoadDataSourceDescription(Reads, *DataSource);
        else
            ReadDataSourceParams(Reads, *DataSource, TDescriptionPlace::Apart);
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
    TProfileReader &Reads = ListReads();
    if (Reads.SQLSetConfigMode(ConfigModeOf(Location))) {
        // unixODBC lists every section but its settings, with or without
        // [ODBC Data Sources].
        const QString Names = Manager.NeedsDataSourceList ? Reads.GetParamList(DataSourceListSection, DataSourceIniFile)
                                                          : Reads.GetSectionList(DataSourceIniFile);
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
    TProfileReader &Reads = ListReads();
    ReadMissingDriverName(Reads, DataSource);
    LoadDataSourceDescription(Reads, DataSource);
}

// The value of a name's key in [ODBC Data Sources] is its driver's name.
// Where that list is not needed and not there, the data source's own Driver
// key: a driver's name, or a library path, shown as the driver that names
// that library.
void TDataService::ReadMissingDriverName(TProfileReader &Reads, TDataSourceName &DataSource)
{
    if (DataSource.DriverName.isEmpty() && Reads.SQLSetConfigMode(ConfigModeOf(DataSource.Location)))
        // A driver name has no continuation keys: one read of the file.
        DataSource.DriverName =
            Reads.GetParamValue(DataSourceListSection, DataSource.Name, DataSourceIniFile, QStringList());
    if (!DataSource.DriverName.isEmpty() || DriverManagerInUse().NeedsDataSourceList
        || !Reads.SQLSetConfigMode(ConfigModeOf(DataSource.Location)))
        return;
    const QString Driver =
        Reads.GetParamValue(DataSource.Name, QStringLiteral("Driver"), DataSourceIniFile, QStringList());
    DataSource.DriverName = Driver;
    if (!Driver.contains(QLatin1Char('/')))
        return;
    const QString Library = QFileInfo(Driver).canonicalFilePath();
    if (!FDriverLibraries) {
        // Read once until the release: every driver's library as it is found.
        FDriverLibraries.emplace();
        for (const QString &Name : DSText::SplitNameList(Reads.GetSectionList(DriverIniFile)))
            if (!IsReservedDriverSection(Name))
                FDriverLibraries->emplace_back(
                    QFileInfo(FindDriverLibrary(Reads.GetParamValue(Name, QStringLiteral("Driver"), DriverIniFile)))
                        .canonicalFilePath(),
                    Name);
    }
    for (const auto &[Found, Name] : *FDriverLibraries)
        if (!Library.isEmpty() && Found == Library) {
            DataSource.DriverName = Name;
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
    ReadDataSourceParams(ODBCInst(), DataSource, Place);
}

void TDataService::ReadDataSourceParams(TProfileReader &Reads, TDataSourceName &DataSource, TDescriptionPlace Place)
{
    const uint32_t Mode = ConfigModeOf(DataSource.Location);
    if (!Reads.SQLSetConfigMode(Mode))
        return;
    QStringList Keys;
    QStringList ContinuationKeys;
    SplitKeyList(Reads.GetParamList(DataSource.Name, DataSourceIniFile), Keys, ContinuationKeys);
    for (const QString &Key : Keys) {
        // The installer falls back to "both" after every call, so each read
        // selects the configuration again.
        if (!Reads.SQLSetConfigMode(Mode))
            return;
        // The key list shows which values go on in continuation keys; the
        // others cost one read. Values stay as the file holds them: a save
        // writes them back as they are.
        const QString Value = Reads.GetParamValue(DataSource.Name, Key, DataSourceIniFile, ContinuationKeys);
        if (Place == TDescriptionPlace::Apart && DSText::SameTextAscii(Key, DescriptionKey))
            DataSource.Description = Value;
        else
            DataSource.AddParam(Key, Value);
    }
}

void TDataService::LoadDataSourceDescription(TProfileReader &Reads, TDataSourceName &DataSource)
{
    const uint32_t Mode = ConfigModeOf(DataSource.Location);
    if (!Reads.SQLSetConfigMode(Mode))
        return;
    // The program's reader answers a plain section from one look at its
    // keys, the list never turned into text.
    if (&Reads == &FFileReader) {
        if (const TConfigReader::TDescription Read = FFileReader.ReadDescription(DataSource.Name); Read.Answered) {
            if (Read.Value)
                DataSource.Description = *Read.Value;
            return;
        }
        if (!Reads.SQLSetConfigMode(Mode))
            return;
    }
    // The key list tells whether the description goes on in continuation
    // keys, which another program may have written after a first chunk of
    // any length; the description then costs one read more, and no other
    // key is read. Only the first "Description" and the continuation keys
    // are taken out of the list: a page asks this of every row.
    const QString KeyList = Reads.GetParamList(DataSource.Name, DataSourceIniFile);
    QStringView Description;
    QStringList ContinuationKeys;
    const QStringView Keys(KeyList);
    for (qsizetype Start = 0; Start < Keys.size();) {
        qsizetype End = Keys.indexOf(QChar(u'\0'), Start);
        if (End < 0)
            End = Keys.size();
        const QStringView Key = DSText::TrimBlanksAndControls(Keys.sliced(Start, End - Start));
        Start = End + 1;
        if (Key.isEmpty())
            continue;
        if (IsContinuationKey(Key))
            ContinuationKeys.append(Key.toString());
        else if (Description.isNull() && DSText::SameTextAscii(Key, DescriptionKey))
            Description = Key;
    }
    if (Description.isNull())
        return;
    if (!Reads.SQLSetConfigMode(Mode))
        return;
    // Read in place: KeyList outlives the read.
    DataSource.Description =
        Reads.GetParamValue(DataSource.Name, QString::fromRawData(Description.data(), Description.size()),
                            DataSourceIniFile, ContinuationKeys);
}

bool TDataService::SQLSetConfigMode(TODBCConfigLocation Location)
{
    return ODBCInst().SQLSetConfigMode(ConfigModeOf(Location));
}

bool TDataService::SQLSetConfigMode(uint16_t Request)
{
    const bool System = Request == ODBC_ADD_SYS_DSN || Request == ODBC_CONFIG_SYS_DSN || Request == ODBC_REMOVE_SYS_DSN;
    return ODBCInst().SQLSetConfigMode(System ? ODBC_SYSTEM_DSN : ODBC_USER_DSN);
}
