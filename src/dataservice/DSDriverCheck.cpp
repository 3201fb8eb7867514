#include "dataservice/DSDriverCheck.h"

#include "dataservice/DSDrivers.h"
#include "dataservice/IsolatedChild.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace {

// ELF layout: the few fields read here.
constexpr int ElfClass32 = 1;
constexpr int ElfClass64 = 2;
constexpr int ElfDataLittle = 1;
constexpr uint32_t SectionDynamic = 6;
constexpr int64_t TagNeeded = 1;
constexpr qint64 LargestLibraryBytes = 512LL * 1024 * 1024;

class TElfReader
{
public:
    TElfReader(const QByteArray &Data, bool Is64, bool Little) : FData(Data), F64(Is64), FLittle(Little) { }

    bool Fits(qint64 Offset, qint64 Size) const { return Offset >= 0 && Size >= 0 && Offset + Size <= FData.size(); }
    uint64_t Read(qint64 Offset, int Bytes) const
    {
        uint64_t Value = 0;
        for (int I = 0; I < Bytes; ++I) {
            const uint64_t Byte = uint8_t(FData[Offset + (FLittle ? I : Bytes - 1 - I)]);
            Value |= Byte << (8 * I);
        }
        return Value;
    }
    uint64_t Word(qint64 Offset) const { return Read(Offset, F64 ? 8 : 4); }
    int WordSize() const { return F64 ? 8 : 4; }
    bool Is64() const { return F64; }
    QString StringAt(qint64 Offset) const
    {
        if (!Fits(Offset, 1))
            return QString();
        const qsizetype End = FData.indexOf('\0', Offset);
        return End < 0 ? QString() : QString::fromUtf8(FData.constData() + Offset, End - Offset);
    }

private:
    const QByteArray &FData;
    bool F64;
    bool FLittle;
};

struct TSectionHeader
{
    uint32_t Type = 0;
    uint64_t Offset = 0;
    uint64_t Size = 0;
    uint32_t Link = 0;
};

std::vector<TSectionHeader> SectionHeaders(const TElfReader &Elf)
{
    const qint64 TableAt = qint64(Elf.Word(Elf.Is64() ? 0x28 : 0x20));
    const int EntrySize = int(Elf.Read(Elf.Is64() ? 0x3A : 0x2E, 2));
    const int Count = int(Elf.Read(Elf.Is64() ? 0x3C : 0x30, 2));
    std::vector<TSectionHeader> Headers;
    if (EntrySize < (Elf.Is64() ? 0x40 : 0x28) || !Elf.Fits(TableAt, qint64(EntrySize) * Count))
        return Headers;
    for (int I = 0; I < Count; ++I) {
        const qint64 At = TableAt + qint64(I) * EntrySize;
        TSectionHeader Header;
        Header.Type = uint32_t(Elf.Read(At + 4, 4));
        Header.Offset = Elf.Word(At + (Elf.Is64() ? 0x18 : 0x10));
        Header.Size = Elf.Word(At + (Elf.Is64() ? 0x20 : 0x14));
        Header.Link = uint32_t(Elf.Read(At + (Elf.Is64() ? 0x28 : 0x18), 4));
        Headers.push_back(Header);
    }
    return Headers;
}

QStringList NeededLibraries(const TElfReader &Elf)
{
    QStringList Needed;
    const std::vector<TSectionHeader> Headers = SectionHeaders(Elf);
    for (const TSectionHeader &Dynamic : Headers) {
        if (Dynamic.Type != SectionDynamic || Dynamic.Link >= Headers.size())
            continue;
        const TSectionHeader &Strings = Headers[Dynamic.Link];
        const int EntrySize = 2 * Elf.WordSize();
        if (!Elf.Fits(qint64(Dynamic.Offset), qint64(Dynamic.Size)))
            continue;
        for (uint64_t At = Dynamic.Offset; At + EntrySize <= Dynamic.Offset + Dynamic.Size; At += EntrySize) {
            const int64_t Tag = int64_t(Elf.Word(qint64(At)));
            if (Tag == 0)
                break;
            const uint64_t Name = Elf.Word(qint64(At) + Elf.WordSize());
            if (Tag == TagNeeded && Name < Strings.Size)
                Needed << Elf.StringAt(qint64(Strings.Offset + Name));
        }
    }
    return Needed;
}

const QStringList DriverEntryPoints = {
    QStringLiteral("SQLDriverConnect"), QStringLiteral("SQLDriverConnectW"), QStringLiteral("SQLConnect"),
    QStringLiteral("SQLConnectW"),      QStringLiteral("SQLAllocHandle"),    QStringLiteral("SQLAllocConnect"),
};
const QStringList SetupEntryPoints = {QStringLiteral("ConfigDSNW"), QStringLiteral("ConfigDSN")};

struct TLoadResult
{
    bool Loaded = false;
    bool Cancelled = false;
    QString Reason;
    QStringList Found;
};

TLoadResult LoadInChild(const QString &Program, const QString &Library, const QStringList &Symbols, int LimitSeconds,
                        const TCheckWaiter &Wait)
{
    const std::unique_ptr<TIsolatedChild> Child =
        TIsolatedChild::ForLibraryCheck(Program, Library, Symbols, LimitSeconds);
    Child->Start();
    if (!Child->IsFinished() && Wait)
        Wait(*Child);
    if (!Child->IsFinished()) {
        QEventLoop Loop;
        QObject::connect(Child.get(), &TIsolatedChild::Finished, &Loop, &QEventLoop::quit);
        Loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    TLoadResult Result;
    switch (Child->Outcome()) {
    case TChildOutcome::Cancelled:
        Result.Cancelled = true;
        Result.Reason = QCoreApplication::translate("DSDriverCheck", "the check was cancelled");
        break;
    case TChildOutcome::Answered:
        Result.Loaded = Child->ReplyFields().value(0) == QLatin1String("1");
        Result.Reason = Child->ReplyFields().value(1);
        Result.Found = Child->ReplyFields().value(2).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        break;
    case TChildOutcome::Crashed: {
        const QString Name = SignalName(Child->Signal());
        Result.Reason = QCoreApplication::translate("DSDriverCheck", "it crashed while loading (signal %1%2)")
                            .arg(Child->Signal())
                            .arg(Name.isEmpty() ? QString() : QStringLiteral(", ") + Name);
        break;
    }
    case TChildOutcome::NoAnswer:
        Result.Reason = QCoreApplication::translate("DSDriverCheck", "it did not finish loading within %1 seconds")
                            .arg(LimitSeconds);
        break;
    default:
        Result.Reason = Child->Message();
        break;
    }
    return Result;
}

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
    if (Check.State == TDriverState::OK) {
        Check.State = TDriverState::SetupProblem;
        Check.Text = NoSetupDialogText();
    }
}

}   // namespace

bool TDriverCheck::IsFault() const
{
    return State == TDriverState::LibraryNotFound || State == TDriverState::NotLoadable
        || State == TDriverState::NotADriver || State == TDriverState::WrongWideSize;
}

TLibraryFile ReadLibraryFile(const QString &Path)
{
    TLibraryFile File;
    QFile In(Path);
    File.Exists = QFileInfo(Path).isFile();
    if (!File.Exists || In.size() > LargestLibraryBytes || !In.open(QIODevice::ReadOnly))
        return File;
    const QByteArray Data = In.readAll();
    if (Data.size() < 0x40
        || !Data.startsWith("\x7f"
                            "ELF"))
        return File;
    const int Class = Data[4];
    if (Class != ElfClass32 && Class != ElfClass64)
        return File;
    const TElfReader Elf(Data, Class == ElfClass64, Data[5] == ElfDataLittle);
    File.IsELF = true;
    File.Needed = NeededLibraries(Elf);
    return File;
}

bool NamesOtherDriverManager(const QStringList &Needed, const TDriverManager &Manager)
{
    const TDriverManager &Other = TDriverManager::Other(Manager.Kind);
    // "libodbc.so.2" as "libodbc.so": the versions differ between systems.
    const auto Stem = [](const QString &Name) { return Name.left(Name.indexOf(QLatin1String(".so")) + 3); };
    const QString DriverManagerStem = Stem(Other.DriverManagerLibrary());
    const QString InstallerStem = Stem(Other.InstallerLibrary());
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
    const TLibraryFile File = ReadLibraryFile(Library);
    if (File.IsELF)
        Details << QCoreApplication::translate("DSDriverCheck", "Needs: %1.")
                       .arg(File.Needed.isEmpty() ? QCoreApplication::translate("DSDriverCheck", "nothing")
                                                  : File.Needed.join(QStringLiteral(", ")));
    const TLoadResult Load = LoadInChild(Program, Library, DriverEntryPoints, LimitSeconds, Wait);
    if (Load.Cancelled)
        return CancelledCheck();
    if (!Load.Loaded)
        return Verdict(TDriverState::NotLoadable,
                       QCoreApplication::translate("DSDriverCheck", "Cannot be loaded: %1").arg(Load.Reason),
                       Details << QCoreApplication::translate("DSDriverCheck", "Loading %1 failed: %2.")
                                      .arg(Library, Load.Reason));
    Details << QCoreApplication::translate("DSDriverCheck", "Loads; exports %1.")
                   .arg(Load.Found.isEmpty()
                            ? QCoreApplication::translate("DSDriverCheck", "none of the ODBC entry points")
                            : Load.Found.join(QStringLiteral(", ")));
    if (!FoundAny(Load.Found, {"SQLDriverConnect", "SQLDriverConnectW", "SQLConnect", "SQLConnectW"})
        || !FoundAny(Load.Found, {"SQLAllocHandle", "SQLAllocConnect"}))
        return Verdict(TDriverState::NotADriver,
                       QCoreApplication::translate("DSDriverCheck", "Not an ODBC driver: no connect entry points"),
                       Details);
    const bool Wide = FoundAny(Load.Found, {"SQLDriverConnectW", "SQLConnectW"});
    const TDriverManager &Other = TDriverManager::Other(Manager.Kind);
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
    TDriverCheck Check = CheckDriverLibrary(Driver, Program, LimitSeconds, Wait);
    if (Check.State != TDriverState::OK)
        return Check;
    CheckSetup(Driver, Program, LimitSeconds, Wait, Check);
    if (Check.Cancelled)
        return Check;
    if (!Driver.Registered) {
        Check.Details.prepend(QCoreApplication::translate("DSDriverCheck",
                                                          "Not registered: iODBC does not list it until "
                                                          "[ODBC Drivers] names it."));
        Check.State = TDriverState::NotRegistered;
        Check.Text = QCoreApplication::translate("DSDriverCheck", "Not registered");
    }
    return Check;
}
