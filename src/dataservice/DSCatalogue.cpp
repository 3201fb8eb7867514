#include "dataservice/DSClasses.h"
#include "dataservice/DSRules.h"
#include "dataservice/DSText.h"

#include <algorithm>

namespace {

const QString DriverIniFile = QStringLiteral("odbcinst.ini");
const QString DataSourceIniFile = QStringLiteral("odbc.ini");
const QString MissingVersion = QStringLiteral("##.##");
const QString DescriptionKey = QStringLiteral("Description");

// iODBC lists the section that registers the drivers as if it were a driver.
bool IsDriverListSection(const QString &Name)
{
    return DSText::SameTextAscii(Name, QStringLiteral("ODBC Drivers"))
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
    for (const QString &Segment : KeyList.split(QChar(u'\0'))) {
        const QString Key = DSText::TrimBlanksAndControls(Segment);
        if (!Key.isEmpty())
            (IsContinuationKey(Key) ? ContinuationKeys : Keys).append(Key);
    }
}

} // namespace

void TDataService::LoadDrivers()
{
    Drivers.clear();
    RequireSound(TCataloguePart::Drivers);
    TODBCClient &Client = ODBCClient();
    QString Name;
    bool Delivered = Client.SQLDrivers(SQL_FETCH_FIRST, Name);
    while (Delivered) {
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
        Delivered = Client.SQLDrivers(SQL_FETCH_NEXT, Name);
    }
}

void TDataService::LoadDataSources(TODBCConfigLocation Location, TDataSourceList &List,
                                   TDataSourceLoad Load)
{
    List.clear();
    RequireSound(CataloguePartOf(Location));
    TODBCClient &Client = ODBCClient();
    const uint16_t First = Location == clSystem ? SQL_FETCH_FIRST_SYSTEM : SQL_FETCH_FIRST_USER;
    QString Name;
    QString DriverName;
    bool Delivered = Client.SQLDataSources(First, Name, DriverName);
    while (Delivered) {
        TDataSourceName &DataSource = *List.emplace_back(std::make_unique<TDataSourceName>());
        DataSource.Name = Name;
        DataSource.DriverName = DriverName;
        DataSource.Location = Location;
        if (Load == TDataSourceLoad::Description)
            LoadDataSourceDescription(DataSource);
        else
            LoadDataSourceParams(DataSource);
        Delivered = Client.SQLDataSources(SQL_FETCH_NEXT, Name, DriverName);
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

void TDataService::LoadDataSourceParams(TDataSourceName &DataSource)
{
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
        if (DSText::SameTextAscii(Key, DescriptionKey))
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
