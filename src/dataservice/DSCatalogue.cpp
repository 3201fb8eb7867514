#include "dataservice/DSClasses.h"
#include "dataservice/DSRules.h"
#include "dataservice/DSText.h"

#include "connstr/ConnectionStringBuilder.h"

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

// Values are kept in the form a connection string takes them.
QString ConnectionStringValue(const QString &Value)
{
    return Value.isEmpty() ? Value : TConnectionStringBuilder::Quote(Value);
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
    const QStringList Segments =
        Inst.GetParamList(DataSource.Name, DataSourceIniFile).split(QChar(u'\0'));
    QStringList Keys;
    QStringList ContinuationKeys;
    for (const QString &Segment : Segments) {
        const QString Key = DSText::TrimBlanksAndControls(Segment);
        if (!Key.isEmpty())
            (IsContinuationKey(Key) ? ContinuationKeys : Keys).append(Key);
    }
    for (const QString &Key : Keys) {
        // The installer falls back to "both" after every call, so each read
        // selects the configuration again.
        if (!SQLSetConfigMode(DataSource.Location))
            return;
        // The key list shows which values go on in continuation keys; the
        // others cost one read.
        const QString Value =
            ConnectionStringValue(Inst.GetParamValue(DataSource.Name, Key, DataSourceIniFile,
                                                     ContinuationKeys));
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
    // The installer finds "DESCRIPTION" or any other letter case under this
    // name. The long-value layout goes on in a continuation key only after a
    // full first chunk, which a description rarely fills, so the key alone is
    // read first; the key list that would tell for sure costs a read of its
    // own. (A chunk cut inside a UTF-8 character only counts longer here.)
    QString Value = Inst.GetParamValue(DataSource.Name, DescriptionKey, DataSourceIniFile,
                                       QStringList());
    if (Value.toUtf8().size() >= TODBCInst::LongValueChunkSize) {
        if (!SQLSetConfigMode(DataSource.Location))
            return;
        Value = Inst.GetParamValue(DataSource.Name, DescriptionKey, DataSourceIniFile);
    }
    DataSource.Description = ConnectionStringValue(Value);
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
