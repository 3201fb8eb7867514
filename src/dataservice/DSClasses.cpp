#include "dataservice/DSClasses.h"

TDataService *DataService = nullptr;

void TDataSourceName::Assign(const TDataSourceName &Source)
{
    Name = Source.Name;
    Location = Source.Location;
    Description = Source.Description;
    DriverName = Source.DriverName;
    Params = Source.Params;
}

void TDataSourceName::AddParam(const QString &Name, const QString &Value)
{
    Params.append(Name + QLatin1Char('=') + Value);
}

TDataService::TDataService() = default;

TDataService::~TDataService()
{
    Drivers.clear();
    // A destructor must not throw; freeing the environment can only fail if
    // the driver manager vanished underneath, and the clients are destroyed
    // by Release whatever happens.
    try {
        Release();
    } catch (...) {
    }
}

TODBCClient &TDataService::ODBCClient()
{
    if (!FODBCClient) {
        FODBCClient = std::make_unique<TODBCClient>();
        if (!FTestDriverManagerName.isEmpty())
            FODBCClient->SetLibraryName(FTestDriverManagerName);
    }
    // Does nothing once the environment is set; after a failed set-up within
    // the same action it tries again instead of handing out a client without
    // an environment.
    FODBCClient->InitEnvironment();
    return *FODBCClient;
}

TODBCInst &TDataService::ODBCInst()
{
    if (!FODBCInst) {
        FODBCInst = std::make_unique<TODBCInst>();
        if (!FTestInstallerName.isEmpty())
            FODBCInst->SetLibraryName(FTestInstallerName);
    }
    return *FODBCInst;
}

void TDataService::Release()
{
    // Taken out first so that both clients, and with them both libraries,
    // go away even if freeing the environment raises.
    const std::unique_ptr<TODBCClient> Client = std::move(FODBCClient);
    const std::unique_ptr<TODBCInst> Inst = std::move(FODBCInst);
    if (Client)
        Client->FreeEnvironment();
}

void TDataService::SetLibraryNamesForTesting(const QString &DriverManager, const QString &Installer)
{
    FTestDriverManagerName = DriverManager;
    FTestInstallerName = Installer;
}
