#include "configfiles/ConfigFiles.h"
#include "dataservice/DSClasses.h"
#include "dataservice/DSDriverCheck.h"
#include "dataservice/DSRules.h"
#include "dataservice/DSText.h"
#include "isolation/IsolatedChild.h"

#include "connstr/ConnectionStringBuilder.h"
#include "dataservice/Report.h"

#include "InstallLayout.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>

namespace {

// SQLInstallerError keeps no more than this many records.
constexpr uint16_t MaxInstallerErrors = 8;

QString GeneralErrorText()
{
    return QCoreApplication::translate("DSConnection", "General error request failed");
}

void ShowInstallerError(const QString &Text)
{
    Report({QCoreApplication::translate("DSConnection", "Error"), Text, TSeverity::Error, false});
}

}   // namespace

QString TDataService::InstallerMessage(const QString &Fallback)
{
    if (const QString Problem = TakeWriteProblem(); !Problem.isEmpty())
        return Problem;
    uint32_t Code = 0;
    QString Message;
    if (ODBCInst().GetInstallerError(1, Code, Message) && !Message.isEmpty())
        return Message;
    return Fallback;
}

bool TDataService::CheckLastError(bool Quiet)
{
    return CheckLastError(Quiet, QString());
}

bool TDataService::CheckLastWriteError(TODBCConfigLocation Location)
{
    return CheckLastError(false, DescribeWriteProblem(Location));
}

bool TDataService::CheckLastError(bool Quiet, const QString &Hint)
{
    // A write this service refused never reached the installer.
    if (const QString Problem = TakeWriteProblem(); !Problem.isEmpty()) {
        if (!Quiet)
            ShowInstallerError(Problem);
        return true;
    }
    TODBCInst &Inst = ODBCInst();
    uint32_t Code = 0;
    QString Message;
    const bool Present = Inst.GetInstallerError(1, Code, Message);
    if (Present) {
        // The last record present decides: it is the nearest to the failure.
        for (uint16_t Index = 2; Index <= MaxInstallerErrors; ++Index) {
            uint32_t NextCode = Code;
            QString NextMessage;
            if (!Inst.GetInstallerError(Index, NextCode, NextMessage))
                break;
            Code = NextCode;
            Message = NextMessage;
        }
    }
    if (Message.isEmpty())
        Message = GeneralErrorText();
    if (!Hint.isEmpty())
        Message += QStringLiteral("\n\n") + Hint;
    // Called only after a failure: without an installer record a quiet caller
    // moves on to its own editor, any other must not let the failure pass
    // in silence.
    if (!Present) {
        if (!Quiet)
            ShowInstallerError(Message);
        return false;
    }
    const bool Passable = Code == ODBC_ERROR_GENERAL_ERR || Code == ODBC_ERROR_LOAD_LIB_FAILED;
    if (Passable && Quiet)
        return false;
    if (Code != ODBC_ERROR_USER_CANCELED)
        ShowInstallerError(Message);
    return true;
}

QString TDataService::BuildConnectionString(const TDataSourceName &DataSource)
{
    // Records hold values as the file holds them; only here, where ";" and
    // "=" separate the entries, are values quoted.
    const auto Item = [](const QString &Key, const QString &Value) {
        return QLatin1Char(';') + Key + QLatin1Char('=')
             + (Value.isEmpty() ? Value : TConnectionStringBuilder::Quote(Value));
    };
    QString Result = QStringLiteral("DRIVER=") + DataSource.DriverName;
    for (const QString &Entry : DataSource.Params) {
        if (DSText::EntryQualifies(Entry))
            Result += Item(ParamKeyword(Entry), ParamValue(Entry));
    }
    if (!DataSource.Description.isEmpty())
        Result += Item(QStringLiteral("Description"), DataSource.Description);
    return Result + QLatin1Char(';');
}

namespace {

const QString ConnectionTestProgramName = QStringLiteral("quorin-odbc-connection-test");
QString ConnectionTestProgramOverride;
const QString InstallerWriterProgramName = QStringLiteral("quorin-odbc-installer-writer");
// Set: the writer a test chose (empty: writes in the test's own process).
std::optional<QString> InstallerWriterProgramOverride;

// The check of the library odbcinst.ini names for DriverName; not checked
// when it names none (iODBC then says so itself) or cannot be read.
TDriverCheck CheckLibraryOf(TODBCInst &Inst, const QString &DriverName, const TDriverManager &Manager)
{
    TODBCDriver Driver;
    Driver.Name = DriverName;
    try {
        Driver.FileName = Inst.GetParamValue(DriverName, QStringLiteral("Driver"), DriverIniFile);
    } catch (const Exception &) {
        // The connection test reports what is wrong with the installer.
    }
    if (Driver.FileName.isEmpty())
        return {};
    return CheckDriverLibrary(Driver, TDataService::ConnectionTestProgram(), 10, {}, Manager);
}

}   // namespace

QString TDataService::ConnectionTestProgram()
{
    if (!ConnectionTestProgramOverride.isEmpty())
        return ConnectionTestProgramOverride;
    return ConnectionTestProgramFor(QCoreApplication::applicationDirPath());
}

QString TDataService::ConnectionTestProgramFor(const QString &ProgramFolder)
{
    // Fixed places relative to the program, so that no search path decides
    // which program receives a password.
    const QDir Folder(ProgramFolder);
    const QString Installed = QDir::cleanPath(
        Folder.filePath(QStringLiteral(QUORIN_HELPER_FOLDER_FROM_PROGRAM "/") + ConnectionTestProgramName));
    const QString InBuildTree = Folder.filePath(ConnectionTestProgramName);
    // Where neither is, the installed place is the one an error should name.
    return QFileInfo::exists(InBuildTree) && !QFileInfo::exists(Installed) ? InBuildTree : Installed;
}

void TDataService::SetConnectionTestProgramForTesting(const QString &Path)
{
    ConnectionTestProgramOverride = Path;
}

QString TDataService::InstallerWriterProgram()
{
    if (InstallerWriterProgramOverride)
        return *InstallerWriterProgramOverride;
    const QString Program = QFileInfo(ConnectionTestProgram()).dir().filePath(InstallerWriterProgramName);
    return QFileInfo(Program).isExecutable() ? Program : QString();
}

void TDataService::SetInstallerWriterProgramForTesting(const QString &Path)
{
    InstallerWriterProgramOverride = Path.isNull() ? std::nullopt : std::optional<QString>(Path);
}

void TDataService::SetConnectionTestLimitForTesting(int Seconds)
{
    FConnectionTestLimitSeconds = Seconds;
}

std::unique_ptr<TIsolatedChild> TDataService::StartConnectionTest(const TDataSourceName &DataSource)
{
    return StartConnectionTest(DataSource, DriverManagerInUse());
}

std::unique_ptr<TIsolatedChild> TDataService::StartConnectionTest(const TDataSourceName &DataSource,
                                                                  const TDriverManager &Manager)
{
    const bool InUse = Manager.Kind == DriverManagerInUse().Kind;
    // The child inherits this process's environment, damaged files masked;
    // the drivers' own file must be sound for a connection to mean anything.
    RequireSound(TCataloguePart::Drivers);
    // The other driver manager reads its own files, which nothing here
    // masks: one that would hang on them is not asked.
    if (!InUse) {
        for (const TConfigurationFile &File : ConfigurationFiles(Manager))
            if (const TFileCondition Condition = CheckConfigFile(File, Manager); Condition.IsDamaged())
                throw Exception(QCoreApplication::translate("DSConnection", "%1 is damaged for %2, so no connection "
                                                                            "was tried.")
                                    .arg(DisplayPath(File.Path), Manager.DisplayName()));
    }
    // A driver built for the other wide-character size reads the connection
    // string as its first letter alone and would connect somewhere else or
    // answer in text that cannot be read: it is not tried.
    if (const TDriverCheck Check = CheckLibraryOf(ODBCInst(), DataSource.DriverName, Manager);
        Check.State == TDriverState::WrongWideSize)
        throw Exception(Check.Text + QStringLiteral("\n\n")
                        + QCoreApplication::translate("DSConnection", "The driver \"%1\" cannot work with %2, so no "
                                                                      "connection was tried.")
                              .arg(DataSource.DriverName, Manager.DisplayName()));
    auto Test = std::make_unique<TIsolatedChild>(ConnectionTestProgram(), BuildConnectionString(DataSource),
                                                 InUse ? FTestDriverManagerName : QString(),
                                                 FConnectionTestLimitSeconds, nullptr, QString::fromLatin1(Manager.Id));
    Test->Start();
    return Test;
}

const TDriverManager *TDataService::SecondDriverManager()
{
    const TDriverManager &Other = TDriverManager::Other(DriverManagerInUse().Kind);
    return Other.IsInstalled() ? &Other : nullptr;
}

QString TDataService::DriverManagerAnswer(const TDriverManager &Manager, bool Connected, const QString &Failure)
{
    if (Connected)
        return QCoreApplication::translate("DSConnection", "%1: connected (%2).")
            .arg(Manager.DisplayName(), QCoreApplication::translate("DSConnection", Manager.UsedBy));
    return QCoreApplication::translate("DSConnection", "%1: not connected (%2): %3")
        .arg(Manager.DisplayName(), QCoreApplication::translate("DSConnection", Manager.UsedBy), Failure);
}

TConnectionInfo TDataService::ConnectionTestAnswer(const TIsolatedChild &Test, const TDataSourceName &DataSource)
{
    switch (Test.Outcome()) {
    case TChildOutcome::Connected:
        return Test.Info();
    case TChildOutcome::Failed:
        throw Exception(Test.Message());
    case TChildOutcome::Crashed:
        throw Exception(CrashText(Test.Signal(), DataSource.DriverName));
    case TChildOutcome::NoAnswer:
        throw Exception(QCoreApplication::translate("DSConnection", "The driver did not answer within %1 seconds.")
                            .arg(Test.AnswerLimitSeconds()));
    case TChildOutcome::Cancelled:
        throw Exception(QCoreApplication::translate("DSConnection", "The connection test was cancelled."));
    case TChildOutcome::Running:
    case TChildOutcome::Answered:
        break;
    }
    throw Exception(QCoreApplication::translate("DSConnection", "The connection test has not finished."));
}

QString TDataService::CrashText(int Signal, const QString &DriverName)
{
    const QString Name = SignalName(Signal);
    QString Text = QCoreApplication::translate("DSConnection", "The driver crashed while connecting (signal %1%2).")
                       .arg(Signal)
                       .arg(Name.isEmpty() ? QString() : QStringLiteral(", ") + Name);
    // The library is what the user can report or replace; a catalogue that
    // cannot be read leaves only the driver's name.
    QString Library;
    try {
        Library = ODBCInst().GetParamValue(DriverName, QStringLiteral("Driver"), DriverIniFile);
    } catch (const Exception &) { }
    Text +=
        QCoreApplication::translate("DSConnection", "\nDriver library: ") + (Library.isEmpty() ? DriverName : Library);
    return Text;
}

bool TDataService::TestConnection(const TDataSourceName &DataSource, TConnectionInfo &Info)
{
    const std::unique_ptr<TIsolatedChild> Test = StartConnectionTest(DataSource);
    if (!Test->IsFinished()) {
        QEventLoop Loop;
        QObject::connect(Test.get(), &TIsolatedChild::Finished, &Loop, &QEventLoop::quit);
        Loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    Info = ConnectionTestAnswer(*Test, DataSource);
    return true;
}

bool TDataService::TestConnection(const TDataSourceName &DataSource)
{
    TConnectionInfo Info;
    return TestConnection(DataSource, Info);
}

QString TDataService::ConnectionSuccessText(const TConnectionInfo &Info)
{
    QStringList Lines{QCoreApplication::translate("DSConnection", "Connection successful"), QString()};
    const auto Joined = [](const QString &Name, const QString &Version) {
        return Version.isEmpty() ? Name : Name + QLatin1Char(' ') + Version;
    };
    if (!Info.DBMSName.isEmpty() || !Info.DBMSVersion.isEmpty())
        Lines << QCoreApplication::translate("DSConnection", "Database: ") + Joined(Info.DBMSName, Info.DBMSVersion);
    if (!Info.DriverName.isEmpty() || !Info.DriverVersion.isEmpty())
        Lines << QCoreApplication::translate("DSConnection", "Driver: ") + Joined(Info.DriverName, Info.DriverVersion);
    if (!Info.DriverODBCVersion.isEmpty())
        Lines << QCoreApplication::translate("DSConnection", "ODBC version of the driver: ") + Info.DriverODBCVersion;
    if (Lines.size() == 2)
        Lines.removeLast();
    return Lines.join(QLatin1Char('\n'));
}
