#include "dataservice/DSClasses.h"
#include "dataservice/DSRules.h"
#include "dataservice/DSText.h"

#include <QFileInfo>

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

bool SafeToWriteKeyByKey(const TDataSourceName &DataSource)
{
    if (HoldsLineBreakOrNul(DataSource.Name) || HoldsLineBreakOrNul(DataSource.DriverName)
        || HoldsLineBreakOrNul(DataSource.Description))
        return false;
    return std::none_of(DataSource.Params.cbegin(), DataSource.Params.cend(), HoldsLineBreakOrNul);
}

} // namespace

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

bool TDataService::SaveQuorinDataSource(const TDataSourceName &DataSource, uint16_t Request,
                                        uintptr_t ParentWindow)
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
    RequireSound(CataloguePartOf(DataSource.Location));
    if (!SQLSetConfigMode(DataSource.Location))
        return false;
    TODBCInst &Inst = ODBCInst();
    if (!Inst.CreateDSN(DataSource.Name, DataSource.DriverName))
        return false;
    // Each write selects the configuration again: the installer falls back
    // to "both" after every call.
    for (const QString &Entry : DataSource.Params) {
        const QString Key = ParamKeyword(Entry);
        const QString Value = ParamValue(Entry);
        if (!SQLSetConfigMode(DataSource.Location))
            return false;
        if (!Inst.SetDNSString(DataSource.Name, Key, Value))
            return false;
    }
    if (!DataSource.Description.isEmpty()) {
        if (!SQLSetConfigMode(DataSource.Location))
            return false;
        return Inst.SetDNSString(DataSource.Name, QStringLiteral("Description"),
                                 DataSource.Description);
    }
    return true;
}

bool TDataService::SaveDataSource(const TDataSourceName &DataSource, uint16_t Request,
                                  uintptr_t ParentWindow)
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
    if (!SQLSetConfigMode(Request))
        return false;
    return ODBCInst().RemoveDSN(Name);
}
