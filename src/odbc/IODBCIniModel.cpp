#include "odbc/IODBCIniModel.h"

#include <QList>

#include <algorithm>

#include <array>
#include <cctype>
#include <cstring>
#include <optional>
#include <strings.h>
#include <unordered_map>

namespace IODBCIni {

namespace {

// iODBC's entry: four pointers and a short of flags, padded to pointers.
constexpr int EntrySize = 5 * int(sizeof(void *));
constexpr int FirstRoom = 1 + 4096 / EntrySize;
constexpr int MostPadding = 8;

bool IsLineEnd(char C)
{
    return C == '\n' || C == '\r' || C == '\x1a';
}

bool IsBlank(char C)
{
    return C == ' ' || C == '\t' || C == '\f';
}

// iODBC trims names with isspace, which also takes line ends and \v.
bool IsSpace(char C)
{
    return C == ' ' || C == '\t' || C == '\n' || C == '\v' || C == '\f' || C == '\r';
}

// Text[Start, End) as iODBC keeps one entry of it.
struct TSpan
{
    qsizetype Start = 0;
    qsizetype End = 0;
};

struct TScanned
{
    TEntryKind Kind = TEntryKind::Comment;
    TSpan Name;
    // The rest of a key or continuation line from its first byte that is not
    // a blank: ValueSpan of it is the value iODBC reads.
    TSpan RawValue;
    bool LooseComment = false;
};

qsizetype RightTrimmedEnd(const char *Text, qsizetype Start, qsizetype End)
{
    while (End > Start && IsSpace(Text[End - 1]))
        --End;
    return End;
}

// A value from Start to End: up to a ";" or "#" outside quotes that stands
// first or after a blank (iODBC looks at the byte before it, which for the
// first one is a blank it skipped or the "=" it cut off), blanks before
// such a comment cut.
TSpan ValueSpan(const char *Text, qsizetype Start, qsizetype End)
{
    // Most values hold none of the four bytes that matter here.
    static const std::array<bool, 256> Special = [] {
        std::array<bool, 256> Bytes{};
        for (const unsigned char C : {'"', '\'', ';', '#'})
            Bytes[C] = true;
        return Bytes;
    }();
    char Quote = 0;
    for (qsizetype At = Start; At < End; ++At) {
        const char C = Text[At];
        if (!Special[static_cast<unsigned char>(C)])
            continue;
        if (Quote != 0) {
            if (C == Quote)
                Quote = 0;
        } else if (C == '"' || C == '\'') {
            Quote = C;
        } else if ((C == ';' || C == '#') && (At == Start || IsBlank(Text[At - 1]))) {
            return {Start, RightTrimmedEnd(Text, Start, At)};
        }
    }
    return {Start, End};
}

// One line, its line end and trailing blanks gone, as iODBC reads it; false
// for a line it does not keep.
bool ScanLine(const char *Text, qsizetype Start, qsizetype End, TScanned &Entry)
{
    const bool Continues = IsBlank(Text[Start]);
    while (Start < End && IsBlank(Text[Start]))
        ++Start;
    if (Start < End && Text[Start] == '[') {
        qsizetype NameStart = Start + 1;
        while (NameStart < End && IsBlank(Text[NameStart]))
            ++NameStart;
        const char *Close = static_cast<const char *>(std::memchr(Text + NameStart, ']', size_t(End - NameStart)));
        if (Close == nullptr)
            return false;
        const qsizetype NameEnd = RightTrimmedEnd(Text, NameStart, Close - Text);
        if (NameEnd == NameStart)
            return false;
        Entry = {TEntryKind::Section, {NameStart, NameEnd}, {}, false};
        return true;
    }
    if (Start < End && (Text[Start] == ';' || Text[Start] == '#')) {
        // iODBC's blank test matches the terminating NUL too, so an empty
        // comment counts as one that begins with a blank.
        const bool Loose = Start + 1 == End || IsBlank(Text[Start + 1]) || Text[Start + 1] == ';';
        Entry = {TEntryKind::Comment, {}, {}, Loose};
        return true;
    }
    if (Continues) {
        Entry = {TEntryKind::Continuation, {}, {Start, End}, false};
        return true;
    }
    const char *Equals = static_cast<const char *>(std::memchr(Text + Start, '=', size_t(End - Start)));
    if (Equals == nullptr)
        return false;
    const qsizetype NameEnd = Equals - Text;
    qsizetype ValueStart = NameEnd + 1;
    while (ValueStart < End && IsBlank(Text[ValueStart]))
        ++ValueStart;
    Entry = {TEntryKind::Key, {Start, RightTrimmedEnd(Text, Start, NameEnd)}, {ValueStart, End}, false};
    return true;
}

// Where the line from Start ends: at the first line end byte, or at Size.
// Most files end their lines in "\n" alone (OnlyNewlines): memchr finds it.
qsizetype LineEndFrom(const char *Data, qsizetype Start, qsizetype Size, bool OnlyNewlines)
{
    if (!OnlyNewlines) {
        while (Start < Size && !IsLineEnd(Data[Start]))
            ++Start;
        return Start;
    }
    const auto *Newline = static_cast<const char *>(std::memchr(Data + Start, '\n', size_t(Size - Start)));
    return Newline ? Newline - Data : Size;
}

// Calls Keep for every entry iODBC keeps of Text, in the file's order.
template <class TKeep>
void ScanEntries(const QByteArray &Text, TKeep &&Keep)
{
    const char *Data = Text.constData();
    // The file ends, for iODBC, at its first NUL byte.
    const qsizetype Size = qstrnlen(Data, size_t(Text.size()));
    const bool OnlyNewlines = !std::memchr(Data, '\r', size_t(Size)) && !std::memchr(Data, '\x1a', size_t(Size));
    qsizetype Position = 0;
    TScanned Entry;
    while (Position < Size) {
        while (Position < Size && IsLineEnd(Data[Position]))
            ++Position;
        const qsizetype Start = Position;
        Position = LineEndFrom(Data, Position, Size, OnlyNewlines);
        qsizetype End = Position;
        // Trailing blanks go only from a line that has a line end after it.
        if (End < Size)
            while (End > Start && IsBlank(Data[End - 1]))
                --End;
        if (End > Start && ScanLine(Data, Start, End, Entry))
            Keep(Entry);
    }
}

bool SameName(const QByteArray &First, const QByteArray &Second)
{
    return ::strcasecmp(First.constData(), Second.constData()) == 0;
}

// The table as a call changes it, step by step.
class TTable
{
public:
    TTable(std::vector<TEntry> Entries, int Padding)
    {
        FEntries.assign(size_t(Padding), TEntry{TEntryKind::Comment, {}, false, {}});
        FEntries.insert(FEntries.end(), Entries.begin(), Entries.end());
        FRoom = TableRoom(int(FEntries.size()));
    }

    // False when the step meets a fault.
    bool Apply(const TStep &Step)
    {
        switch (Step.Kind) {
        case TStep::TKind::WriteKey:
            return WriteKey(Step.Section, Step.Key);
        case TStep::TKind::RemoveKey:
            RemoveKey(Step.Section, Step.Key);
            return true;
        case TStep::TKind::RemoveSection:
            return RemoveSection(Step.Section);
        }
        return true;
    }

private:
    std::optional<size_t> FindSection(const QByteArray &Name) const
    {
        for (size_t Index = 0; Index < FEntries.size(); ++Index)
            if (FEntries[Index].Kind == TEntryKind::Section && SameName(FEntries[Index].Name, Name))
                return Index;
        return std::nullopt;
    }

    void Grow()
    {
        if (int(FEntries.size()) + 1 > FRoom)
            FRoom = FRoom == 0 ? FirstRoom : 1 + FRoom + FRoom / 2;
    }

    void Append(TEntry Entry)
    {
        Grow();
        FEntries.push_back(std::move(Entry));
    }

    bool WriteKey(const QByteArray &Section, const QByteArray &Key)
    {
        const TEntry NewKey{TEntryKind::Key, Key, false, {}};
        const std::optional<size_t> Header = FindSection(Section);
        if (!Header) {
            Append({TEntryKind::Section, Section, false, {}});
            Append(NewKey);
            return true;
        }
        for (size_t Index = *Header + 1; Index < FEntries.size(); ++Index) {
            if (FEntries[Index].Kind == TEntryKind::Section) {
                const bool Faulty = InsertionMeetsFault(int(FEntries.size()));
                Grow();
                FEntries.insert(FEntries.begin() + qsizetype(Index), NewKey);
                return !Faulty;
            }
            if (FEntries[Index].Kind == TEntryKind::Key && SameName(FEntries[Index].Name, Key))
                return true;
        }
        Append(NewKey);
        return true;
    }

    // The first of the loose comments right above Index; nullopt when they
    // reach the start of the table.
    std::optional<size_t> StartOfCommentsAbove(size_t Index) const
    {
        while (Index > 0 && FEntries[Index - 1].LooseComment)
            --Index;
        if (Index == 0)
            return std::nullopt;
        return Index;
    }

    void RemoveKey(const QByteArray &Section, const QByteArray &Key)
    {
        const std::optional<size_t> Header = FindSection(Section);
        if (!Header)
            return;
        for (size_t Index = *Header + 1; Index < FEntries.size(); ++Index) {
            if (FEntries[Index].Kind == TEntryKind::Section)
                return;
            if (FEntries[Index].Kind == TEntryKind::Key && SameName(FEntries[Index].Name, Key)) {
                // The header above stops the walk: this one never runs off.
                const size_t First = StartOfCommentsAbove(Index).value_or(0);
                FEntries.erase(FEntries.begin() + qsizetype(First), FEntries.begin() + qsizetype(Index) + 1);
                return;
            }
        }
    }

    bool RemoveSection(const QByteArray &Section)
    {
        const std::optional<size_t> Header = FindSection(Section);
        if (!Header)
            return true;
        size_t End = *Header + 1;
        while (End < FEntries.size() && FEntries[End].Kind != TEntryKind::Section)
            ++End;
        // Loose comments at the section's end stay with the next section.
        while (End - 1 > *Header && FEntries[End - 1].LooseComment)
            --End;
        const std::optional<size_t> First = StartOfCommentsAbove(*Header);
        FEntries.erase(FEntries.begin() + qsizetype(First.value_or(0)), FEntries.begin() + qsizetype(End));
        return First.has_value();
    }

    std::vector<TEntry> FEntries;
    int FRoom = 0;
};

}   // namespace

std::vector<TEntry> Parse(const QByteArray &Text)
{
    std::vector<TEntry> Entries;
    const auto Bytes = [&Text](TSpan Span) { return Text.mid(Span.Start, Span.End - Span.Start); };
    ScanEntries(Text, [&](const TScanned &Entry) {
        Entries.push_back({Entry.Kind, Bytes(Entry.Name), Entry.LooseComment,
                           Bytes(ValueSpan(Text.constData(), Entry.RawValue.Start, Entry.RawValue.End))});
    });
    return Entries;
}

qsizetype CommentStart(const QByteArray &Value)
{
    // At the start the blank iODBC writes after "=" stands before it.
    const TSpan Kept = ValueSpan(Value.constData(), 0, Value.size());
    if (Kept.End == Value.size())
        return -1;
    qsizetype Comment = Kept.End;
    while (Value[Comment] != ';' && Value[Comment] != '#')
        ++Comment;
    return Comment;
}

QByteArray ValueAsRead(const QByteArray &Value)
{
    qsizetype Start = 0;
    while (Start < Value.size() && IsBlank(Value[Start]))
        ++Start;
    QByteArray Read = Value.mid(Start);
    if (const qsizetype Comment = CommentStart(Read); Comment >= 0)
        Read.truncate(Comment);
    while (!Read.isEmpty() && IsBlank(Read.back()))
        Read.chop(1);
    return Read;
}

namespace {

// Line, a section header, holds more after its "]" than blanks and a
// comment; Name gets the name iODBC reads from it.
bool HeaderLosesText(QByteArray Line, QByteArray &Name)
{
    while (!Line.isEmpty() && (IsLineEnd(Line.back()) || IsBlank(Line.back())))
        Line.chop(1);
    qsizetype Start = 0;
    while (Start < Line.size() && IsBlank(Line[Start]))
        ++Start;
    Line = Line.mid(Start);
    TScanned Entry;
    if (!Line.startsWith('[') || !ScanLine(Line.constData(), 0, Line.size(), Entry)
        || Entry.Kind != TEntryKind::Section)
        return false;
    Name = Line.mid(Entry.Name.Start, Entry.Name.End - Entry.Name.Start);
    QByteArray Rest = Line.mid(Line.indexOf(']') + 1);
    while (!Rest.isEmpty() && IsBlank(Rest.front()))
        Rest.remove(0, 1);
    return !Rest.isEmpty() && !Rest.startsWith(';') && !Rest.startsWith('#');
}

// The lines of Text iODBC reads: it stops at a NUL byte.
QList<QByteArray> ReadLines(const QByteArray &Text)
{
    const qsizetype Nul = Text.indexOf('\0');
    return (Nul < 0 ? Text : Text.left(Nul)).split('\n');
}

}   // namespace

bool HeaderDropsText(const QByteArray &Text, const QByteArray &Section)
{
    QByteArray Name;
    for (const QByteArray &Line : ReadLines(Text))
        if (HeaderLosesText(Line, Name) && SameName(Name, Section))
            return true;
    return false;
}

QByteArray HeaderLosingText(const QByteArray &Text)
{
    QByteArray Name;
    for (const QByteArray &Line : ReadLines(Text))
        if (HeaderLosesText(Line, Name))
            return Line.trimmed();
    return QByteArray();
}

int TableRoom(int Count)
{
    if (Count <= 0)
        return 0;
    int Room = FirstRoom;
    while (Room < Count)
        Room = 1 + Room + Room / 2;
    return Room;
}

bool InsertionMeetsFault(int Count)
{
    return Count > 0 && Count + 1 >= TableRoom(Count);
}

TKeyWrite KindOfKeyWrite(const std::vector<TEntry> &Entries, const QByteArray &Section, const QByteArray &Key)
{
    auto Entry = Entries.cbegin();
    while (Entry != Entries.cend() && !(Entry->Kind == TEntryKind::Section && SameName(Entry->Name, Section)))
        ++Entry;
    if (Entry == Entries.cend())
        return TKeyWrite::NewSection;
    for (++Entry; Entry != Entries.cend(); ++Entry) {
        if (Entry->Kind == TEntryKind::Section)
            return TKeyWrite::Insert;
        if (Entry->Kind == TEntryKind::Key && SameName(Entry->Name, Key))
            return TKeyWrite::Update;
    }
    return TKeyWrite::Append;
}

namespace {

bool MeetsFault(const std::vector<TEntry> &Entries, const std::vector<TStep> &Steps, int Padding)
{
    TTable Table(Entries, Padding);
    for (const TStep &Step : Steps)
        if (!Table.Apply(Step))
            return true;
    return false;
}

}   // namespace

bool StepsMeetFault(const QByteArray &Text, const std::vector<TStep> &Steps)
{
    return MeetsFault(Parse(Text), Steps, 0);
}

int PaddingFor(const QByteArray &Text, const std::vector<TStep> &Steps)
{
    const std::vector<TEntry> Entries = Parse(Text);
    for (int Padding = 0; Padding <= MostPadding; ++Padding)
        if (!MeetsFault(Entries, Steps, Padding))
            return Padding;
    return MostPadding;
}

QByteArray PaddingLines(int Count)
{
    // A comment that does not begin with a blank or ";": iODBC neither
    // removes it with a section nor walks past it.
    return QByteArray(";quorin-odbc-admin-padding\n").repeated(Count);
}

// ---------------------------------------------------------------------------
// Reading

namespace {

// strcasecmp's fold, which iODBC finds names with: the C library's tolower
// of each byte in the program's locale (ASCII letters in the C and UTF-8
// locales).
char Folded(char C)
{
    // The table is taken once: names are compared by the million.
    static const std::array<char, 256> Table = [] {
        std::array<char, 256> Bytes{};
        for (int Byte = 0; Byte < 256; ++Byte)
            Bytes[size_t(Byte)] = char(std::tolower(Byte));
        return Bytes;
    }();
    return Table[static_cast<unsigned char>(C)];
}

bool SameFolded(QByteArrayView First, QByteArrayView Second)
{
    if (First.size() != Second.size())
        return false;
    for (qsizetype At = 0; At < First.size(); ++At)
        if (First[At] != Second[At] && Folded(First[At]) != Folded(Second[At]))
            return false;
    return true;
}

struct TFoldedHash
{
    size_t operator()(QByteArrayView Name) const
    {
        size_t Hash = 14695981039346656037ULL;
        for (const char C : Name)
            Hash = (Hash ^ uint8_t(Folded(C))) * 1099511628211ULL;
        return Hash;
    }
};

// Names to numbers, found with ASCII letter case ignored, the first of a
// name kept: one flat table, as a page looks up three names a row.
class TFoldedIndex
{
public:
    void Reserve(size_t Count)
    {
        size_t Capacity = 16;
        while (Capacity < 2 * Count)
            Capacity *= 2;
        if (Capacity > FSlots.size())
            Rehash(Capacity);
    }

    void AddFirst(QByteArrayView Name, size_t Value)
    {
        if (2 * (FCount + 1) > FSlots.size())
            Rehash(std::max<size_t>(16, 2 * FSlots.size()));
        const size_t Hash = TFoldedHash()(Name);
        TSlot &Slot = FSlots[SlotOf(Name, Hash)];
        if (Slot.Used)
            return;
        Slot = TSlot{true, Hash, Name, Value};
        ++FCount;
    }

    std::optional<size_t> Find(QByteArrayView Name) const
    {
        if (FSlots.empty())
            return std::nullopt;
        const TSlot &Slot = FSlots[SlotOf(Name, TFoldedHash()(Name))];
        return Slot.Used ? std::optional<size_t>(Slot.Value) : std::nullopt;
    }

private:
    struct TSlot
    {
        bool Used = false;
        size_t Hash = 0;
        QByteArrayView Name;
        size_t Value = 0;
    };

    // Name's slot, or the free one where it would go (half the table at
    // least is free).
    size_t SlotOf(QByteArrayView Name, size_t Hash) const
    {
        const size_t Mask = FSlots.size() - 1;
        for (size_t At = Hash & Mask;; At = (At + 1) & Mask) {
            const TSlot &Slot = FSlots[At];
            if (!Slot.Used || (Slot.Hash == Hash && SameFolded(Slot.Name, Name)))
                return At;
        }
    }

    void Rehash(size_t Capacity)
    {
        std::vector<TSlot> Old(Capacity);
        Old.swap(FSlots);
        for (const TSlot &Slot : Old)
            if (Slot.Used)
                FSlots[SlotOf(Slot.Name, Slot.Hash)] = Slot;
    }

    std::vector<TSlot> FSlots;
    size_t FCount = 0;
};

// The name iODBC compares a key by (_iodbcdm_remove_quotes): without its
// leading quotes and from its next quote on; none when nothing is left.
std::optional<QByteArrayView> MatchedKeyName(QByteArrayView Name)
{
    qsizetype Start = 0;
    while (Start < Name.size() && (Name[Start] == '\'' || Name[Start] == '"'))
        ++Start;
    if (Start == Name.size())
        return std::nullopt;
    qsizetype End = Start;
    while (End < Name.size() && Name[End] != '\'' && Name[End] != '"')
        ++End;
    return Name.sliced(Start, End - Start);
}

// A name handed over as a C string ends at its first NUL.
QByteArrayView AsCString(QByteArrayView Name)
{
    const qsizetype Nul = Name.indexOf('\0');
    return Nul < 0 ? Name : Name.first(Nul);
}

// A section this large gets an index of its keys on first use: the list of
// data sources is asked for each of its names.
constexpr size_t IndexedSectionKeys = 16;

}   // namespace

struct TFileImage::TIndexes
{
    // A value is cut at its comment when it is read: most are never read.
    struct TLine
    {
        TSpan Name;
        TSpan RawValue;
    };
    std::vector<TLine> Lines;                               // section headers and keys only
    std::vector<size_t> Sections;                           // their indexes in Lines
    TFoldedIndex FirstSection;                              // name -> index in Sections
    std::unordered_map<size_t, TFoldedIndex> SectionKeys;   // by index in Sections
};

TFileImage::TFileImage() : FIndexes(std::make_unique<TIndexes>())
{ }

TFileImage::TFileImage(const QByteArray &Text) : FText(Text), FIndexes(std::make_unique<TIndexes>())
{
    TIndexes &Indexes = *FIndexes;
    // About one kept line in twenty bytes of a usual file, though a file of
    // short keys holds more: growing the table once costs more than room left
    // over.
    Indexes.Lines.reserve(size_t(FText.size() / 12 + 16));
    ScanEntries(FText, [&Indexes](const TScanned &Entry) {
        if (Entry.Kind == TEntryKind::Section) {
            Indexes.Sections.push_back(Indexes.Lines.size());
            Indexes.Lines.push_back({Entry.Name, {}});
        } else if (Entry.Kind == TEntryKind::Key) {
            Indexes.Lines.push_back({Entry.Name, Entry.RawValue});
        }
    });
    Indexes.FirstSection.Reserve(Indexes.Sections.size());
    for (size_t Ordinal = 0; Ordinal < Indexes.Sections.size(); ++Ordinal) {
        const TSpan Name = Indexes.Lines[Indexes.Sections[Ordinal]].Name;
        Indexes.FirstSection.AddFirst(QByteArrayView(FText.constData() + Name.Start, Name.End - Name.Start), Ordinal);
    }
}

TFileImage::~TFileImage() = default;
TFileImage::TFileImage(TFileImage &&) noexcept = default;
TFileImage &TFileImage::operator=(TFileImage &&) noexcept = default;

QByteArray TFileImage::SectionList() const
{
    QByteArray List;
    for (const size_t Line : FIndexes->Sections) {
        const TSpan Name = FIndexes->Lines[Line].Name;
        List.append(FText.constData() + Name.Start, Name.End - Name.Start);
        List.append('\0');
    }
    return List;
}

QByteArray TFileImage::KeyList(QByteArrayView Section) const
{
    QByteArray List;
    AppendKeyList(Section, List);
    return List;
}

bool TFileImage::AppendKeyList(QByteArrayView Section, QByteArray &Into) const
{
    const std::optional<size_t> Found = FIndexes->FirstSection.Find(AsCString(Section));
    if (!Found)
        return false;
    const size_t Ordinal = *Found;
    const size_t End =
        Ordinal + 1 < FIndexes->Sections.size() ? FIndexes->Sections[Ordinal + 1] : FIndexes->Lines.size();
    const size_t First = FIndexes->Sections[Ordinal] + 1;
    qsizetype Size = Into.size();
    for (size_t Line = First; Line < End; ++Line)
        Size += FIndexes->Lines[Line].Name.End - FIndexes->Lines[Line].Name.Start + 1;
    Into.reserve(Size);
    for (size_t Line = First; Line < End; ++Line) {
        const TSpan Name = FIndexes->Lines[Line].Name;
        Into.append(FText.constData() + Name.Start, Name.End - Name.Start);
        Into.append('\0');
    }
    return true;
}

TFileImage::TKeyVisit TFileImage::VisitKeyNames(QByteArrayView Section, QByteArrayView Key,
                                                const std::function<void(QByteArrayView Name)> &Visit) const
{
    TKeyVisit Answer;
    const std::optional<size_t> Found = FIndexes->FirstSection.Find(AsCString(Section));
    if (!Found)
        return Answer;
    Answer.Found = true;
    Key = AsCString(Key);
    const size_t Ordinal = *Found;
    const size_t End =
        Ordinal + 1 < FIndexes->Sections.size() ? FIndexes->Sections[Ordinal + 1] : FIndexes->Lines.size();
    for (size_t Line = FIndexes->Sections[Ordinal] + 1; Line < End; ++Line) {
        const auto &Spans = FIndexes->Lines[Line];
        const QByteArrayView Name(FText.constData() + Spans.Name.Start, Spans.Name.End - Spans.Name.Start);
        Visit(Name);
        // The first key that matches, as Value finds it.
        if (Answer.Value)
            continue;
        if (const std::optional<QByteArrayView> Matched = MatchedKeyName(Name); Matched && SameFolded(*Matched, Key)) {
            const TSpan Raw = ValueSpan(FText.constData(), Spans.RawValue.Start, Spans.RawValue.End);
            Answer.Value = QByteArrayView(FText.constData() + Raw.Start, Raw.End - Raw.Start);
        }
    }
    return Answer;
}

std::optional<QByteArrayView> TFileImage::Value(QByteArrayView Section, QByteArrayView Key) const
{
    const std::optional<size_t> Found = FIndexes->FirstSection.Find(AsCString(Section));
    if (!Found)
        return std::nullopt;
    Key = AsCString(Key);
    const size_t Ordinal = *Found;
    const size_t First = FIndexes->Sections[Ordinal] + 1;
    const size_t End =
        Ordinal + 1 < FIndexes->Sections.size() ? FIndexes->Sections[Ordinal + 1] : FIndexes->Lines.size();
    const auto Text = [this](TSpan Span) {
        return QByteArrayView(FText.constData() + Span.Start, Span.End - Span.Start);
    };
    const auto ValueOf = [&](size_t Line) {
        const TSpan Raw = FIndexes->Lines[Line].RawValue;
        return Text(ValueSpan(FText.constData(), Raw.Start, Raw.End));
    };
    if (End - First <= IndexedSectionKeys) {
        for (size_t Line = First; Line < End; ++Line) {
            const std::optional<QByteArrayView> Name = MatchedKeyName(Text(FIndexes->Lines[Line].Name));
            if (Name && SameFolded(*Name, Key))
                return ValueOf(Line);
        }
        return std::nullopt;
    }
    auto [Keys, Made] = FIndexes->SectionKeys.try_emplace(Ordinal);
    if (Made) {
        Keys->second.Reserve(End - First);
        for (size_t Line = First; Line < End; ++Line)
            if (const std::optional<QByteArrayView> Name = MatchedKeyName(Text(FIndexes->Lines[Line].Name)))
                Keys->second.AddFirst(*Name, Line);
    }
    const std::optional<size_t> Match = Keys->second.Find(Key);
    if (!Match)
        return std::nullopt;
    return ValueOf(*Match);
}

QByteArray TFileImage::Answer(const char *Section, const char *Key) const
{
    if (Section == nullptr || *Section == '\0')
        return SectionList();
    if (Key == nullptr || *Key == '\0')
        return KeyList(QByteArrayView(Section));
    const std::optional<QByteArrayView> Found = Value(QByteArrayView(Section), QByteArrayView(Key));
    return Found ? Found->toByteArray() : QByteArray();
}

}   // namespace IODBCIni
