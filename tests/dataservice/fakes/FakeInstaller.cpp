// A stand-in for libiodbcinst that records every call and answers from
// environment variables, for what the real installer cannot show: the order
// of its calls, more error records than it keeps, and failures on demand.
//
//   QUORIN_FAKE_RECORD        file the calls are appended to
//   QUORIN_FAKE_INST_KEYS     key names of every section, separated by ","
//                             (a key K reads back as "v-K", a key holding
//                             "#" reads back empty)
//   QUORIN_FAKE_INST_LONG     key names separated by ",": such a key K reads
//                             back as "v-K" filled up with "." to one whole
//                             900-byte chunk, its "K_1#" as "-tail"
//   QUORIN_FAKE_INST_ERRORS   error records "code:text" separated by "|"
//   QUORIN_FAKE_INST_FAIL     "Function:N,...": the N-th call of Function
//                             (counted from 1 after loading) answers failure
//   QUORIN_FAKE_INST_FAIL_MODE_AFTER_READS
//                             N: once N key lists or keys (continuation keys
//                             not counted) have been read, every mode
//                             selection fails
//
// Like iODBC, the configuration mode falls back to "both" (0) after every
// call that is not a mode selection.

#include "FakeRecord.h"

#include <cstdint>
#include <cstring>
#include <map>
#include <string>

using FakeRecord::Env;
using FakeRecord::Write;

namespace {

uint16_t ConfigMode = 0;
int ProfileReads = 0;
std::map<std::string, int> CallCounts;

std::string Text(const char *Value)
{
    return Value ? std::string(Value) : std::string("(null)");
}

// Counts the call and answers whether QUORIN_FAKE_INST_FAIL asks it to fail.
bool FailsNow(const std::string &Function)
{
    const int Call = ++CallCounts[Function];
    bool Fails = false;
    FakeRecord::ForEachItem(Env("QUORIN_FAKE_INST_FAIL"), ',', [&](std::string_view Item) {
        const size_t Colon = Item.find(':');
        if (Colon != std::string_view::npos && Item.substr(0, Colon) == Function
            && std::stoi(std::string(Item.substr(Colon + 1))) == Call)
            Fails = true;
    });
    return Fails;
}

// Ends a call that is not a mode selection, as iODBC does.
template <typename T>
T Done(T Result)
{
    ConfigMode = 0;
    return Result;
}

std::string KeyList()
{
    std::string List;
    FakeRecord::ForEachItem(Env("QUORIN_FAKE_INST_KEYS"), ',', [&](std::string_view Key) {
        List.append(Key);
        List.push_back('\0');
    });
    return List;
}

bool IsLongKey(std::string_view Key)
{
    bool Long = false;
    FakeRecord::ForEachItem(Env("QUORIN_FAKE_INST_LONG"), ',', [&](std::string_view Item) {
        Long = Long || Item == Key;
    });
    return Long;
}

std::string Value(const std::string &Entry)
{
    constexpr size_t ChunkSize = 900;
    const std::string FirstContinuation = "_1#";
    if (Entry.find('#') == std::string::npos) {
        std::string Text = "v-" + Entry;
        if (IsLongKey(Entry))
            Text.resize(ChunkSize, '.');
        return Text;
    }
    const size_t Base = Entry.size() - FirstContinuation.size();
    const bool First = Entry.size() > FirstContinuation.size()
                    && Entry.compare(Base, FirstContinuation.size(), FirstContinuation) == 0;
    return First && IsLongKey(std::string_view(Entry).substr(0, Base)) ? "-tail" : std::string();
}

int32_t CopyOut(const std::string &Value, char *Buffer, int32_t Size)
{
    if (Size <= 0)
        return 0;
    const int32_t Count = std::min<int32_t>(static_cast<int32_t>(Value.size()), Size - 1);
    std::memcpy(Buffer, Value.data(), Count);
    Buffer[Count] = '\0';
    return Count;
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) int32_t SQLSetConfigMode(uint16_t Mode)
{
    Write("SQLSetConfigMode " + std::to_string(Mode));
    const std::string FailAfter = Env("QUORIN_FAKE_INST_FAIL_MODE_AFTER_READS");
    if (FailsNow("SQLSetConfigMode") || (!FailAfter.empty() && ProfileReads >= std::stoi(FailAfter)))
        return 0;
    ConfigMode = Mode;
    return 1;
}

__attribute__((visibility("default"))) int32_t SQLGetConfigMode(uint16_t *Mode)
{
    Write("SQLGetConfigMode");
    *Mode = ConfigMode;
    return 1;
}

__attribute__((visibility("default"))) int16_t SQLInstallerError(uint16_t Index, uint32_t *Code,
                                                                 char *Message, uint16_t Size,
                                                                 uint16_t *Length)
{
    Write("SQLInstallerError " + std::to_string(Index));
    int Number = 0;
    bool Found = false;
    FakeRecord::ForEachItem(Env("QUORIN_FAKE_INST_ERRORS"), '|', [&](std::string_view Record) {
        if (++Number != Index)
            return;
        const size_t Colon = Record.find(':');
        *Code = static_cast<uint32_t>(std::stoul(std::string(Record.substr(0, Colon))));
        *Length = static_cast<uint16_t>(CopyOut(std::string(Record.substr(Colon + 1)), Message, Size));
        Found = true;
    });
    return Found ? 0 : 100;
}

__attribute__((visibility("default"))) int32_t SQLGetPrivateProfileString(
    const char *Section, const char *Entry, const char *Default, char *Buffer, int32_t Size,
    const char *FileName)
{
    Write("SQLGetPrivateProfileString " + Text(Section) + " " + Text(Entry) + " " + Text(FileName)
          + " mode " + std::to_string(ConfigMode));
    (void)Default;
    if (Entry == nullptr || std::strchr(Entry, '#') == nullptr)
        ++ProfileReads;
    if (Entry == nullptr) {
        const std::string List = KeyList();
        const int32_t Count = std::min<int32_t>(static_cast<int32_t>(List.size()), Size - 1);
        std::memcpy(Buffer, List.data(), Count);
        Buffer[Count] = '\0';
        return Done(Count);
    }
    return Done(CopyOut(Value(Entry), Buffer, Size));
}

__attribute__((visibility("default"))) int32_t SQLWritePrivateProfileString(
    const char *Section, const char *Entry, const char *Value, const char *FileName)
{
    Write("SQLWritePrivateProfileString " + Text(Section) + " " + Text(Entry) + " " + Text(Value)
          + " " + Text(FileName) + " mode " + std::to_string(ConfigMode));
    return Done(FailsNow("SQLWritePrivateProfileString") ? 0 : 1);
}

__attribute__((visibility("default"))) int32_t SQLWriteDSNToIni(const char *DSN, const char *Driver)
{
    Write("SQLWriteDSNToIni " + Text(DSN) + " " + Text(Driver) + " mode " + std::to_string(ConfigMode));
    return Done(FailsNow("SQLWriteDSNToIni") ? 0 : 1);
}

__attribute__((visibility("default"))) int32_t SQLRemoveDSNFromIni(const char *DSN)
{
    Write("SQLRemoveDSNFromIni " + Text(DSN) + " mode " + std::to_string(ConfigMode));
    return Done(FailsNow("SQLRemoveDSNFromIni") ? 0 : 1);
}

__attribute__((visibility("default"))) int32_t SQLValidDSN(const char *DSN)
{
    Write("SQLValidDSN " + Text(DSN));
    return Done(1);
}

// The attribute list's NUL separators are written as "|" so the line shows
// every item and the closing pair.
__attribute__((visibility("default"))) int32_t SQLConfigDataSource(uintptr_t Parent, uint16_t Request,
                                                                   const char *Driver,
                                                                   const char *Attributes)
{
    std::string Items;
    for (const char *Item = Attributes; Item && *Item; Item += std::strlen(Item) + 1)
        Items += std::string(Item) + "|";
    Write("SQLConfigDataSource " + std::to_string(Parent) + " " + std::to_string(Request) + " "
          + Text(Driver) + " " + Items + "| mode " + std::to_string(ConfigMode));
    return Done(FailsNow("SQLConfigDataSource") ? 0 : 1);
}

} // extern "C"
