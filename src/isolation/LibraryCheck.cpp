/*
 * Locates a driver's library file, lists the libraries it names as needed, and loads it in a child
 * process. FindDriverLibrary resolves a bare file name through a list of folders; ReadLibraryFile
 * reads the whole file and, for an ELF file, walks its section headers through TElfReader to the
 * dynamic section's needed entries, without loading or running anything. LoadInChild runs a
 * TIsolatedChild library check, waits for it and turns its outcome into a TLoadResult with a
 * reason for the user.
 */
#include "isolation/LibraryCheck.h"

#include "isolation/IsolatedChild.h"
#include "odbc/DriverManager.h"
#include "odbc/ODBCPlatform.h"
#include "odbc/SignalName.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>

namespace {

// ELF layout: the few fields read here.
constexpr int ElfClass32 = 1;
constexpr int ElfClass64 = 2;
constexpr int ElfDataLittle = 1;
constexpr uint32_t SectionDynamic = 6;
constexpr int64_t TagNeeded = 1;
// Larger files are not read: ReadLibraryFile then reports the file as existing but not ELF.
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
        // A string with no terminating zero before the end of the data yields an empty string.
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
    // Fixed-offset reads of the ELF header's section table offset, entry size and count; all lie
    // below 0x40, which ReadLibraryFile requires the data to reach.
    const qint64 TableAt = qint64(Elf.Word(Elf.Is64() ? 0x28 : 0x20));
    const int EntrySize = int(Elf.Read(Elf.Is64() ? 0x3A : 0x2E, 2));
    const int Count = int(Elf.Read(Elf.Is64() ? 0x3C : 0x30, 2));
    std::vector<TSectionHeader> Headers;
    // The smallest entry size keeps every field read below inside its entry, and Fits bounds the
    // whole table: 30 entries of 0x40 bytes need 1920 bytes from TableAt. A negative TableAt from
    // a huge offset fails Fits too.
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
        // A dynamic section's Link indexes its string table; an index past the list of headers
        // would be out of range.
        if (Dynamic.Type != SectionDynamic || Dynamic.Link >= Headers.size())
            continue;
        const TSectionHeader &Strings = Headers[Dynamic.Link];
        const int EntrySize = 2 * Elf.WordSize();
        if (!Elf.Fits(qint64(Dynamic.Offset), qint64(Dynamic.Size)))
            continue;
        // Entries are a tag and a value, one word each (16 bytes in a 64-bit file); a partial
        // entry at the end is skipped: with Size 40, entries at 0 and 16 are read and the last 8
        // bytes ignored.
        for (uint64_t At = Dynamic.Offset; At + EntrySize <= Dynamic.Offset + Dynamic.Size; At += EntrySize) {
            const int64_t Tag = int64_t(Elf.Word(qint64(At)));
            if (Tag == 0)
                break;
            const uint64_t Name = Elf.Word(qint64(At) + Elf.WordSize());
            // A needed entry's value is an offset into the string table, checked against that
            // table's size.
            if (Tag == TagNeeded && Name < Strings.Size)
                Needed << Elf.StringAt(qint64(Strings.Offset + Name));
        }
    }
    return Needed;
}

}   // namespace

bool IsBareFileName(const QString &FileName)
{
    return !FileName.isEmpty() && !FileName.contains(QLatin1Char('/'));
}

QString FindDriverLibrary(const QString &FileName)
{
    if (FileName.isEmpty())
        return QString();
    // A name with a slash is a path and is used only if it names an existing regular file; no
    // folders are searched.
    if (!IsBareFileName(FileName))
        return QFileInfo(FileName).isFile() ? FileName : QString();
    // Where the driver manager in use finds it; for one that does not look
    // (iODBC), where Register will find it.
    QStringList Folders = DriverManagerInUse().BareLibraryFolders();
    if (Folders.isEmpty())
        Folders = ODBCPlatform::DriverLibraryFolders();
    for (const QString &Folder : Folders) {
        const QString Candidate = QDir(Folder).filePath(FileName);
        if (QFileInfo(Candidate).isFile())
            return Candidate;
    }
    return QString();
}

TLibraryFile ReadLibraryFile(const QString &Path)
{
    TLibraryFile File;
    QFile In(Path);
    File.Exists = QFileInfo(Path).isFile();
    if (!File.Exists || In.size() > LargestLibraryBytes || !In.open(QIODevice::ReadOnly))
        return File;
    const QByteArray Data = In.readAll();
    // 0x40 bytes cover every header field read later; the file must also start with the ELF
    // signature.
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

TLoadResult LoadInChild(const QString &Program, const QString &Library, const QStringList &Symbols, int LimitSeconds,
                        const TCheckWaiter &Wait)
{
    const std::unique_ptr<TIsolatedChild> Child =
        TIsolatedChild::ForLibraryCheck(Program, Library, Symbols, LimitSeconds);
    Child->Start();
    // Start can already end the test, and so can Wait; the local loop below runs only while the
    // child is still running, and leaves out user input meanwhile.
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
        // value() gives an empty string for a missing field, so a short list reads as not loaded
        // with no reason.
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
    // Failed, and any other outcome, take the child's own message.
    default:
        Result.Reason = Child->Message();
        break;
    }
    return Result;
}
