/*
 * Judges whether an installed ODBC driver can be used, in stages that stop at the first fault.
 * CheckDriverLibrary resolves the library, makes sure the child program can run, reads the
 * libraries an ELF file needs, and loads the library in the child to learn which entry points it
 * exports. Those exports and that link list decide the state. CheckDriver runs that check, and
 * only on OK goes on to the setup library and then the registration. Details collect one line per
 * stage. After OK the state can only move to SetupProblem or NotRegistered, and a cancelled load
 * replaces the whole result.
 */
#include "dataservice/DSDriverCheck.h"

#include "isolation/LibraryCheck.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace {

// Asked of every driver library; a driver needs at least one name from each of the two groups
// tested after loading.
const QStringList DriverEntryPoints = {
    QStringLiteral("SQLDriverConnect"), QStringLiteral("SQLDriverConnectW"), QStringLiteral("SQLConnect"),
    QStringLiteral("SQLConnectW"),      QStringLiteral("SQLAllocHandle"),    QStringLiteral("SQLAllocConnect"),
};
// The child reports which of these it finds; finding neither makes the setup library a problem.
const QStringList SetupEntryPoints = {QStringLiteral("ConfigDSNW"), QStringLiteral("ConfigDSN")};

bool FoundAny(const QStringList &Found, std::initializer_list<const char *> Names)
{
    return std::any_of(Names.begin(), Names.end(),
                       [&](const char *Name) { return Found.contains(QString::fromLatin1(Name)); });
}

// psqlodbcw.so beside psqlodbca.so: the ANSI build of the same driver, which
// iODBC can use.
QString AnsiSibling(const QString &Path)
{
    const QFileInfo Info(Path);
    const QString Base = Info.completeBaseName();
    // Only a base name ending in "w" has a sibling: mydrvw.so gives mydrva.so, which is returned
    // as a bare file name and only when that file exists beside it.
    if (!Base.endsWith(QLatin1Char('w')))
        return QString();
    const QString Sibling = Base.chopped(1) + QLatin1Char('a') + QLatin1Char('.') + Info.suffix();
    return QFileInfo(Info.dir().filePath(Sibling)).isFile() ? Sibling : QString();
}

TDriverCheck Verdict(TDriverState State, const QString &Text, QStringList Details)
{
    return {State, Text, std::move(Details)};
}

QString NoSetupDialogText()
{
    return QCoreApplication::translate("DSDriverCheck", "OK (no setup dialog)");
}

// Most drivers on Linux ship no setup dialog: that is worth knowing, not a
// warning, so the state stays one of a working driver.
TDriverCheck CancelledCheck()
{
    TDriverCheck Check;
    Check.Text = QCoreApplication::translate("DSDriverCheck", "Not checked");
    Check.Details << QCoreApplication::translate("DSDriverCheck", "The check was cancelled.");
    Check.Cancelled = true;
    return Check;
}

// Called only on a check that is already OK, so earlier details and its state are kept unless a
// problem lowers the state to SetupProblem.
void CheckSetup(const TODBCDriver &Driver, const QString &Program, int LimitSeconds, const TCheckWaiter &Wait,
                TDriverCheck &Check)
{
    if (Driver.SetupFileName.isEmpty()) {
        Check.Details << QCoreApplication::translate(
            "DSDriverCheck", "No setup library: data sources are configured in the generic editor.");
        if (Check.State == TDriverState::OK)
            Check.Text = NoSetupDialogText();
        return;
    }
    const QString Setup = FindDriverLibrary(Driver.SetupFileName);
    QString Problem;
    if (Setup.isEmpty()) {
        Problem = QCoreApplication::translate("DSDriverCheck", "Setup library %1 not found").arg(Driver.SetupFileName);
    } else {
        const TLoadResult Load = LoadInChild(Program, Setup, SetupEntryPoints, LimitSeconds, Wait);
        if (Load.Cancelled) {
            // A cancelled load replaces the whole check, dropping the details gathered so far.
            Check = CancelledCheck();
            return;
        }
        if (!Load.Loaded)
            Problem =
                QCoreApplication::translate("DSDriverCheck", "Setup library cannot be loaded: %1").arg(Load.Reason);
        else if (Load.Found.isEmpty())
            Problem = QCoreApplication::translate("DSDriverCheck", "Setup library %1 exports no ConfigDSNW").arg(Setup);
        else
            Check.Details << QCoreApplication::translate("DSDriverCheck", "Setup library %1 exports %2.")
                                 .arg(Setup, Load.Found.join(QStringLiteral(", ")));
    }
    if (Problem.isEmpty())
        return;
    Check.Details << Problem
                         + QCoreApplication::translate("DSDriverCheck",
                                                       ": data sources are configured in the generic editor.");
    // The state only moves from OK, and the driver itself still counts as working.
    if (Check.State == TDriverState::OK) {
        Check.State = TDriverState::SetupProblem;
        Check.Text = NoSetupDialogText();
    }
}

}   // namespace

bool TDriverCheck::IsFault() const
{
    // NotChecked, OK, SetupProblem and NotRegistered are not faults: the library itself was not
    // found wanting.
    return State == TDriverState::LibraryNotFound || State == TDriverState::NotLoadable
        || State == TDriverState::NotADriver || State == TDriverState::WrongWideSize;
}

bool NamesOtherDriverManager(const QStringList &Needed, const TDriverManager &Manager)
{
    const TDriverManager &Other = TDriverManager::Other(Manager.Kind);
    // "libodbc.so.2" as "libodbc.so": the versions differ between systems.
    const auto Stem = [](const QString &Name) { return Name.left(Name.indexOf(QLatin1String(".so")) + 3); };
    const QString DriverManagerStem = Stem(Other.DriverManagerLibrary());
    const QString InstallerStem = Stem(Other.InstallerLibrary());
    // A name matches a stem exactly or with a further version after a dot. With the stem
    // "libodbc.so", "libodbc.so.2" matches but "libodbcinst.so.2" does not, so the installer
    // library gets its own stem.
    return std::any_of(Needed.cbegin(), Needed.cend(), [&](const QString &Name) {
        return Name.startsWith(DriverManagerStem + QLatin1Char('.')) || Name == DriverManagerStem
            || Name.startsWith(InstallerStem + QLatin1Char('.')) || Name == InstallerStem;
    });
}

TDriverCheck CheckDriverLibrary(const TODBCDriver &Driver, const QString &Program, int LimitSeconds,
                                const TCheckWaiter &Wait, const TDriverManager &Manager)
{
    if (Driver.FileName.isEmpty())
        return Verdict(
            TDriverState::LibraryNotFound, QCoreApplication::translate("DSDriverCheck", "Library not found"),
            {QCoreApplication::translate("DSDriverCheck", "The section names no driver library (no Driver key).")});
    // A result that differs from FileName means the section held a bare name that the search
    // resolved.
    const QString Library = FindDriverLibrary(Driver.FileName);
    if (Library.isEmpty())
        return Verdict(TDriverState::LibraryNotFound, QCoreApplication::translate("DSDriverCheck", "Library not found"),
                       {QCoreApplication::translate("DSDriverCheck", "%1 does not exist.").arg(Driver.FileName)});
    // Without its child program the check cannot tell anything about the
    // library; that must not read as a library that does not load.
    if (!QFileInfo(Program).isExecutable())
        return Verdict(TDriverState::NotChecked, QCoreApplication::translate("DSDriverCheck", "Not checked"),
                       {QCoreApplication::translate("DSDriverCheck", "The check program %1 is missing.").arg(Program)});
    QStringList Details;
    if (Library != Driver.FileName)
        Details << (Manager.NeedsDriverRegistration
                        ? QCoreApplication::translate("DSDriverCheck", "%1 is a bare file name, found as %2; iODBC "
                                                                       "needs the full path (Register writes it).")
                              .arg(Driver.FileName, Library)
                        : QCoreApplication::translate("DSDriverCheck", "%1 is a bare file name; %3 finds it as %2.")
                              .arg(Driver.FileName, Library, Manager.DisplayName()));
    // Only an ELF file yields the list of needed libraries; for any other file Needed stays empty
    // and is not reported.
    const TLibraryFile File = ReadLibraryFile(Library);
    if (File.IsELF)
        Details << QCoreApplication::translate("DSDriverCheck", "Needs: %1.")
                       .arg(File.Needed.isEmpty() ? QCoreApplication::translate("DSDriverCheck", "nothing")
                                                  : File.Needed.join(QStringLiteral(", ")));
    const TLoadResult Load = LoadInChild(Program, Library, DriverEntryPoints, LimitSeconds, Wait);
    if (Load.Cancelled)
        return CancelledCheck();
    // The details gathered so far are kept, and the loader's reason is added to them.
    if (!Load.Loaded)
        return Verdict(TDriverState::NotLoadable,
                       QCoreApplication::translate("DSDriverCheck", "Cannot be loaded: %1").arg(Load.Reason),
                       Details << QCoreApplication::translate("DSDriverCheck", "Loading %1 failed: %2.")
                                      .arg(Library, Load.Reason));
    Details << QCoreApplication::translate("DSDriverCheck", "Loads; exports %1.")
                   .arg(Load.Found.isEmpty()
                            ? QCoreApplication::translate("DSDriverCheck", "none of the ODBC entry points")
                            : Load.Found.join(QStringLiteral(", ")));
    // One connect and one allocation entry point are both required: a library exporting SQLConnect
    // but neither SQLAllocHandle nor SQLAllocConnect is NotADriver.
    if (!FoundAny(Load.Found, {"SQLDriverConnect", "SQLDriverConnectW", "SQLConnect", "SQLConnectW"})
        || !FoundAny(Load.Found, {"SQLAllocHandle", "SQLAllocConnect"}))
        return Verdict(TDriverState::NotADriver,
                       QCoreApplication::translate("DSDriverCheck", "Not an ODBC driver: no connect entry points"),
                       Details);
    // Wide means at least one of the W connect entry points is exported; an ANSI-only driver skips
    // every wide-character test below.
    const bool Wide = FoundAny(Load.Found, {"SQLDriverConnectW", "SQLConnectW"});
    const TDriverManager &Other = TDriverManager::Other(Manager.Kind);
    // A wide driver linked against the other driver manager's libraries is taken to use that
    // manager's character size. The verdict names the ANSI sibling when one exists beside it.
    if (Wide && NamesOtherDriverManager(File.Needed, Manager)) {
        const QString Sibling = AnsiSibling(Library);
        Details << QCoreApplication::translate("DSDriverCheck",
                                               "It exports wide entry points and is linked against %1, "
                                               "whose wide characters are %2 bytes; %3 passes %4.")
                       .arg(Other.DisplayName())
                       .arg(Other.WideCharSize)
                       .arg(Manager.DisplayName())
                       .arg(Manager.WideCharSize);
        return Verdict(
            TDriverState::WrongWideSize,
            QCoreApplication::translate("DSDriverCheck", "Built for %1-byte wide characters").arg(Other.WideCharSize)
                + (Sibling.isEmpty() ? QString() : QCoreApplication::translate("DSDriverCheck", ": use ") + Sibling),
            Details);
    }
    // Without an ELF link list, the character size is neither confirmed nor refused, and the
    // driver still passes as OK with a note.
    if (Wide && !File.IsELF)
        Details << QCoreApplication::translate("DSDriverCheck",
                                               "The size of its wide characters cannot be told from the file.");
    else if (Wide && !NamesOtherDriverManager(File.Needed))
        Details << QCoreApplication::translate("DSDriverCheck",
                                               "Wide entry points, not linked against another driver "
                                               "manager: taken to use %1-byte wide characters (a driver "
                                               "linked statically against one cannot be told apart).")
                       .arg(Manager.WideCharSize);
    return Verdict(TDriverState::OK, QCoreApplication::translate("DSDriverCheck", "OK"), Details);
}

TDriverCheck CheckDriver(const TODBCDriver &Driver, const QString &Program, int LimitSeconds, const TCheckWaiter &Wait)
{
    // Only an OK library goes on, so setup and registration never hide a fault of the library.
    TDriverCheck Check = CheckDriverLibrary(Driver, Program, LimitSeconds, Wait);
    if (Check.State != TDriverState::OK)
        return Check;
    CheckSetup(Driver, Program, LimitSeconds, Wait, Check);
    if (Check.Cancelled)
        return Check;
    // NotRegistered overrides OK or SetupProblem, and its note is put first in Details.
    if (!Driver.Registered) {
        Check.Details.prepend(QCoreApplication::translate("DSDriverCheck",
                                                          "Not registered: iODBC does not list it until "
                                                          "[ODBC Drivers] names it."));
        Check.State = TDriverState::NotRegistered;
        Check.Text = QCoreApplication::translate("DSDriverCheck", "Not registered");
    }
    return Check;
}
