#include "dataservice/DSClasses.h"

#include "dataservice/DSText.h"
#include "odbc/Exception.h"
#include "odbc/ODBCPlatform.h"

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

TDataService::TDataService()
{
    ODBCPlatform::KeepFreedMemory();
}

TDataService::~TDataService()
{
    Drivers.clear();
    // A destructor must not throw; freeing the environment can only fail if
    // the driver manager vanished underneath, and the clients are destroyed
    // by Release whatever happens.
    try {
        Release();
    } catch (...) { }
}

TODBCClient &TDataService::DriverManager()
{
    GuardConfiguration();
    if (!FODBCClient) {
        FODBCClient = std::make_unique<TODBCClient>();
        if (!FTestDriverManagerName.isEmpty())
            FODBCClient->SetLibraryName(FTestDriverManagerName);
    }
    return *FODBCClient;
}

TODBCClient &TDataService::ODBCClient()
{
    TODBCClient &Client = DriverManager();
    // Does nothing once the environment is set; after a failed set-up within
    // the same action it tries again instead of handing out a client without
    // an environment.
    Client.InitEnvironment();
    return Client;
}

TODBCInst &TDataService::ODBCInst()
{
    GuardConfiguration();
    if (!FODBCInst) {
        FODBCInst = std::make_unique<TODBCInst>();
        if (!FTestInstallerName.isEmpty())
            FODBCInst->SetLibraryName(FTestInstallerName);
        FODBCInst->SetWriterProgram(InstallerWriterProgram());
    }
    return *FODBCInst;
}

bool TDataService::ListsReadFromFiles()
{
    // The installer of the driver manager chosen is known by its choice;
    // only a library named otherwise is opened to know whose it is. A
    // missing one shows at the first action that opens it.
    if (!FInstallerIsIODBC)
        FInstallerIsIODBC = FTestInstallerName.isEmpty() ? DriverManagerInUse().Kind == TDriverManagerKind::IODBC
                                                         : ODBCInst().IsIODBC();
    return FFileReaderEnabled && *FInstallerIsIODBC;
}

bool TDataService::DriversReadFromFiles()
{
    // The driver list is the driver manager's: both libraries are opened, the
    // driver manager first, so that a missing one is the error reported.
    if (!FDriverManagerIsIODBC)
        FDriverManagerIsIODBC = DriverManager().IsIODBC();
    FInstallerIsIODBC = ODBCInst().IsIODBC();
    return ListsReadFromFiles() && *FDriverManagerIsIODBC;
}

bool TDataService::ChosenIODBCReadFromFiles() const
{
    return FFileReaderEnabled && FTestDriverManagerName.isEmpty() && FTestInstallerName.isEmpty()
        && DriverManagerInUse().Kind == TDriverManagerKind::IODBC;
}

TConfigReader &TDataService::FileReader()
{
    GuardConfiguration();
    FFileReader.SetFiles(FGuardedConditions);
    return FFileReader;
}

TProfileReader &TDataService::ListReads()
{
    if (!ListsReadFromFiles())
        return ODBCInst();
    return FileReader();
}

void TDataService::Release()
{
    // Taken out first so that both clients, and with them both libraries,
    // go away even if freeing the environment raises.
    const std::unique_ptr<TODBCClient> Client = std::move(FODBCClient);
    const std::unique_ptr<TODBCInst> Inst = std::move(FODBCInst);
    // The masks go with the release, so a call after it checks again.
    FCheckedInSingleCheck = false;
    FInstallerIsIODBC.reset();
    FDriverManagerIsIODBC.reset();
    FDriverLibraries.reset();
    FWriteProblem.clear();
    FNoBackupAgreedFor.clear();
    // Put back after the clients are gone, even when freeing raises.
    struct TRestore
    {
        TDamagedFileMask &Mask;
        ~TRestore() { Mask.Restore(); }
    } Restore{FMask};
    if (Client)
        Client->FreeEnvironment();
}

std::vector<TFileCondition> TDataService::DamagedFiles(TCataloguePart Part)
{
    if (FCheckedInSingleCheck)
        return TConfigurationCheck::DamagedAmong(FGuardedConditions, Part);
    // The check must see the user's own variables, not this service's masks.
    FMask.Restore();
    return FConfigurationCheck.DamagedFor(Part);
}

void TDataService::GuardConfiguration()
{
    if (FCheckedInSingleCheck)
        return;
    FMask.Restore();
    FGuardedConditions = FConfigurationCheck.Check();
    FCheckedInSingleCheck = FSingleCheckDepth > 0;
    // Only a driver manager that hangs on a damaged file needs it out of
    // sight; the others are kept off it by RequireSound alone.
    FMask.Apply(FGuardedConditions, DriverManagerInUse());
}

void TDataService::RequireSound(TCataloguePart Part)
{
    GuardConfiguration();
    const std::vector<TFileCondition> Damaged = TConfigurationCheck::DamagedAmong(FGuardedConditions, Part);
    if (!Damaged.empty())
        throw Exception(DescribeDamage(Damaged.front()));
}

TDataService::TDriversReadOnce::TDriversReadOnce(TDataService &Service) : FService(Service)
{
    ++FService.FDriversReadOnceDepth;
}

TDataService::TDriversReadOnce::~TDriversReadOnce()
{
    if (--FService.FDriversReadOnceDepth == 0)
        FService.FDriversReadInScope = false;
}

TDataService::TSingleCheck::TSingleCheck(TDataService &Service) : FService(Service)
{
    ++FService.FSingleCheckDepth;
}

TDataService::TSingleCheck::~TSingleCheck()
{
    if (--FService.FSingleCheckDepth == 0)
        FService.FCheckedInSingleCheck = false;
}

void TDataService::SetLibraryNamesForTesting(const QString &DriverManager, const QString &Installer)
{
    FTestDriverManagerName = DriverManager;
    FTestInstallerName = Installer;
}

QString ParamKeyword(const QString &Entry)
{
    const qsizetype Pos = Entry.indexOf(QLatin1Char('='));
    return Pos < 0 ? Entry : Entry.left(Pos);
}

QString ParamValue(const QString &Entry)
{
    const qsizetype Pos = Entry.indexOf(QLatin1Char('='));
    return Pos < 0 ? QString() : Entry.mid(Pos + 1);
}

QString TDriverSection::Value(const QString &Key) const
{
    for (const QString &Entry : Params)
        if (DSText::SameTextAscii(ParamKeyword(Entry), Key))
            return ParamValue(Entry);
    return QString();
}

void TDriverSection::SetValue(const QString &Key, const QString &Value)
{
    for (QString &Entry : Params)
        if (DSText::SameTextAscii(ParamKeyword(Entry), Key)) {
            Entry = ParamKeyword(Entry) + QLatin1Char('=') + Value;
            return;
        }
    Params << Key + QLatin1Char('=') + Value;
}
