#include "odbc/IODBCIniModel.h"

#include <QList>

#include <cstring>
#include <optional>
#include <strings.h>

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

QByteArray RightTrimmed(QByteArray Text)
{
    // iODBC trims with isspace here, which also takes line ends and \v.
    while (!Text.isEmpty() && std::strchr(" \t\n\v\f\r", Text.back()) != nullptr)
        Text.chop(1);
    return Text;
}

TEntry Comment(const QByteArray &Text)
{
    // iODBC's blank test matches the terminating NUL too, so an empty
    // comment counts as one that begins with a blank.
    return {TEntryKind::Comment, {}, Text.isEmpty() || IsBlank(Text[0]) || Text[0] == ';'};
}

// One line as iODBC reads it; none for a line it does not keep.
std::optional<TEntry> ReadLine(QByteArray Line)
{
    qsizetype Start = 0;
    while (Start < Line.size() && IsBlank(Line[Start]))
        ++Start;
    const bool Continues = Start > 0;
    Line = Line.mid(Start);
    if (Line.startsWith('[')) {
        const qsizetype Close = Line.indexOf(']');
        qsizetype NameStart = 1;
        while (NameStart < Line.size() && IsBlank(Line[NameStart]))
            ++NameStart;
        if (Close < 0)
            return std::nullopt;
        const QByteArray Name = RightTrimmed(Line.mid(NameStart, Close - NameStart));
        if (Name.isEmpty())
            return std::nullopt;
        return TEntry{TEntryKind::Section, Name, false};
    }
    if (Line.startsWith(';') || Line.startsWith('#'))
        return Comment(Line.mid(1));
    if (Continues)
        return TEntry{TEntryKind::Continuation, {}, false};
    const qsizetype Equals = Line.indexOf('=');
    if (Equals < 0)
        return std::nullopt;
    return TEntry{TEntryKind::Key, RightTrimmed(Line.left(Equals)), false};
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
        FEntries.assign(size_t(Padding), TEntry{TEntryKind::Comment, {}, false});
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
        const TEntry NewKey{TEntryKind::Key, Key, false};
        const std::optional<size_t> Header = FindSection(Section);
        if (!Header) {
            Append({TEntryKind::Section, Section, false});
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

} // namespace

std::vector<TEntry> Parse(const QByteArray &Text)
{
    // The file ends, for iODBC, at its first NUL byte.
    const qsizetype Nul = Text.indexOf('\0');
    const QByteArray Image = Nul < 0 ? Text : Text.left(Nul);
    std::vector<TEntry> Entries;
    qsizetype Position = 0;
    while (Position < Image.size()) {
        while (Position < Image.size() && IsLineEnd(Image[Position]))
            ++Position;
        qsizetype End = Position;
        while (End < Image.size() && !IsLineEnd(Image[End]))
            ++End;
        QByteArray Line = Image.mid(Position, End - Position);
        // Trailing blanks go only from a line that has a line end after it.
        if (End < Image.size())
            while (!Line.isEmpty() && IsBlank(Line.back()))
                Line.chop(1);
        Position = End;
        if (Line.isEmpty())
            continue;
        if (std::optional<TEntry> Entry = ReadLine(Line))
            Entries.push_back(std::move(*Entry));
    }
    return Entries;
}

qsizetype CommentStart(const QByteArray &Value)
{
    char Quote = 0;
    for (qsizetype Index = 0; Index < Value.size(); ++Index) {
        const char C = Value[Index];
        if (Quote) {
            if (C == Quote)
                Quote = 0;
        } else if (C == '"' || C == '\'') {
            Quote = C;
        } else if ((C == ';' || C == '#') && (Index == 0 || IsBlank(Value[Index - 1]))) {
            // At the start the blank iODBC writes after "=" stands before it.
            return Index;
        }
    }
    return -1;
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
    const std::optional<TEntry> Entry = Line.startsWith('[') ? ReadLine(Line) : std::nullopt;
    if (!Entry || Entry->Kind != TEntryKind::Section)
        return false;
    Name = Entry->Name;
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

} // namespace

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

} // namespace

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

} // namespace IODBCIni
