#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// How iODBC's installer holds a configuration file in memory, as far as its
// writer's two faults need it (iODBC 3.52.9 and later, inifile.c).
//
// iODBC keeps a file as a table of entries: one per section header, key
// line, continuation line and comment line; blank lines and lines it cannot
// read (a key without "=", a "[" without "]") are not kept. The table starts
// with room for 1 + 4096 / (entry size) entries (103 on 64-bit machines) and
// grows to 1 + room + room / 2 (155, 233, 350, 526, 790, ...) when an entry
// no longer fits.
//
// The insertion fault: to insert a key into a section that has another
// section after it, iODBC first grows the table by one entry and then moves
// the entries behind the insertion point by one, through a pointer taken
// before the growth and with one entry too many. When the table held room - 1
// entries the move writes one entry past its end; when it held room entries
// the table has been reallocated and the move writes into freed memory.
// Either way the heap is damaged: the process aborts (sometimes after the
// file was opened for writing, leaving it empty), or the write "succeeds"
// with the key lost. Updating a key, appending at the end of the last
// section and adding a new section are not affected.
//
// The removal fault: removing a section also removes the comment lines just
// above it that begin with a blank or ";" (or are empty). iODBC walks up over
// them without looking for the table's start, so when nothing else stands
// above the section (the file's first section, perhaps after such comments)
// it reads the memory before the table, and crashes if that memory happens
// to look like a comment.
//
// Both are avoided the same way: the same write on a copy of the file with a
// few comment lines at the top that iODBC keeps as entries and writes back
// unchanged, then the copy without them as the file.
namespace IODBCIni {

enum class TEntryKind : uint8_t { Section, Key, Continuation, Comment };

struct TEntry
{
    TEntryKind Kind = TEntryKind::Comment;
    QByteArray Name;             // the section's name or the key, as iODBC compares them
    bool LooseComment = false;   // a comment removed along with the section below it
    QByteArray Value;            // a key's or continuation line's value, as iODBC reads it
};

// The entries iODBC keeps of Text, in the file's order.
std::vector<TEntry> Parse(const QByteArray &Text);

// How iODBC reads back a value it wrote as the line "key = Value": blanks at
// either end dropped, and cut at a ";" or "#" that follows a blank (or starts
// the value) outside '...' and "...", which begins a comment. The position
// of that comment's character in Value, -1 when there is none.
qsizetype CommentStart(const QByteArray &Value);
QByteArray ValueAsRead(const QByteArray &Value);

// Whether the header line of Section in Text holds more after its "]" than
// blanks and a comment: iODBC reads the name up to the first "]" and drops
// the rest when it writes the file ("[A]B]" becomes "[A]").
bool HeaderDropsText(const QByteArray &Text, const QByteArray &Section);
// The first header line of Text that iODBC would cut so, as it stands;
// empty when there is none. Any write through iODBC rewrites the whole file.
QByteArray HeaderLosingText(const QByteArray &Text);

// The table's room after Count entries were read one by one.
int TableRoom(int Count);

// Whether inserting one key into a table of Count entries damages the heap.
bool InsertionMeetsFault(int Count);

// What writing Key = value into Section does to the table.
enum class TKeyWrite : uint8_t {
    NewSection,   // no such section: it is added at the end
    Update,       // the key is there: its value is replaced
    Append,       // the last section: the key goes at the end
    Insert,       // the key goes before the next section's header
};
TKeyWrite KindOfKeyWrite(const std::vector<TEntry> &Entries, const QByteArray &Section, const QByteArray &Key);

// One step of an installer call, in the order the call makes them.
struct TStep
{
    enum class TKind : uint8_t { WriteKey, RemoveKey, RemoveSection } Kind;
    QByteArray Section;
    QByteArray Key;
};

// Whether Steps, made on a file holding Text, meet either fault.
bool StepsMeetFault(const QByteArray &Text, const std::vector<TStep> &Steps);

// The fewest padding lines that keep Steps off both faults, 0 when the file
// needs none.
int PaddingFor(const QByteArray &Text, const std::vector<TStep> &Steps);
QByteArray PaddingLines(int Count);

// One configuration file as iODBC's installer reads it, answering the three
// questions of SQLGetPrivateProfileString from one parse, whole (never cut to
// a buffer). What iODBC does (_iodbcdm_cfg_parse and _iodbcdm_cfg_find), and
// so what this does:
// - A line is a section header, a key (up to its first "="), a continuation
//   (it begins with a blank) or a comment (";" or "#" first); any other line
//   is skipped. The file ends at its first NUL byte.
// - A value begins after the blanks behind "=" and ends at a ";" or "#" that
//   follows a blank (or stands first) outside quotes, blanks before it cut;
//   a quote (' or ") left open runs to the end of the line. Quotes stay.
// - Sections and keys are found by name with ASCII letter case ignored; only
//   the first section of a name counts, and in it the first matching key. A
//   key is matched by its name without leading quotes and up to its next
//   quote; a name that is all quotes matches nothing.
class TFileImage
{
public:
    TFileImage();
    explicit TFileImage(const QByteArray &Text);
    ~TFileImage();
    TFileImage(TFileImage &&) noexcept;
    TFileImage &operator=(TFileImage &&) noexcept;

    // Every section's name in the file's order, each followed by a NUL.
    QByteArray SectionList() const;
    // The keys of the first section named Section as the file writes them,
    // each followed by a NUL; empty when there is no such section.
    QByteArray KeyList(QByteArrayView Section) const;
    // The same list put at the end of Into; false, with Into unchanged, when
    // there is no such section.
    bool AppendKeyList(QByteArrayView Section, QByteArray &Into) const;
    // Each name of that list handed to Visit in turn, the list never put
    // together, and in the same pass Key's value as Value answers it. Found
    // is false when there is no such section.
    struct TKeyVisit
    {
        bool Found = false;
        std::optional<QByteArrayView> Value;
    };
    TKeyVisit VisitKeyNames(QByteArrayView Section, QByteArrayView Key,
                            const std::function<void(QByteArrayView Name)> &Visit) const;
    // Key's value in the first section named Section; none when absent.
    std::optional<QByteArrayView> Value(QByteArrayView Section, QByteArrayView Key) const;
    // SQLGetPrivateProfileString's answer with the default "": a null or
    // empty Section lists the sections, a null or empty Key the section's
    // keys, anything else is Key's value (empty when absent).
    QByteArray Answer(const char *Section, const char *Key) const;

private:
    struct TIndexes;
    QByteArray FText;
    std::unique_ptr<TIndexes> FIndexes;
};

}   // namespace IODBCIni
