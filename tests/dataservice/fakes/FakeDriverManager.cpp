// A stand-in for libiodbc that records every call, for what the real driver
// manager cannot show: a failed connection without any diagnostic, a failed
// handle allocation, and which handles were allocated and freed.
//
//   QUORIN_FAKE_RECORD        file the calls are appended to
//   QUORIN_FAKE_DM_MODE       "ok" (default), "alloc-fails", "attr-fails",
//                             "connect-fails" (with a diagnostic) or
//                             "connect-fails-silently" (without one)
//   QUORIN_FAKE_DM_DSNS       data sources "Name=Driver" separated by ","
//   QUORIN_FAKE_DM_DRIVERS    driver names separated by ","

#include "FakeRecord.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

using FakeRecord::Env;
using FakeRecord::Write;

namespace {

// The ODBC values of SQL_SUCCESS, SQL_ERROR, SQL_INVALID_HANDLE, SQL_NO_DATA and SQL_FETCH_NEXT.
constexpr int16_t Success = 0;
constexpr int16_t Error = -1;
constexpr int16_t InvalidHandle = -2;
constexpr int16_t NoData = 100;
constexpr uint16_t FetchNext = 1;

// A handle given out is a pointer into Handles. A Type of 1 is an environment and 2 a connection,
// which is how Valid and Name tell them apart.
struct THandle
{
    int16_t Type = 0;   // 0 = free slot
    // Taken from NextId and never reused, so the record names each allocation apart even when its
    // slot is reused.
    int Id = 0;
    // Set by a failing attribute or connect call and returned as diagnostic record 1. It stays
    // until the slot is allocated again.
    std::string Diagnostic;
};

// Once all 32 slots are taken, SQLAllocHandle returns Error and writes no record line.
std::array<THandle, 32> Handles;
int NextId = 1;
// The index of the last data source or driver delivered. A fetch in any direction other than
// FetchNext starts again at 0.
size_t DataSourceCursor = 0;
size_t DriverCursor = 0;

// Anything but type 1 is named dbc#, a freed slot included, since its Id stays in it.
std::string Name(void *Handle)
{
    if (Handle == nullptr)
        return "null";
    const THandle *H = static_cast<THandle *>(Handle);
    return (H->Type == 1 ? "env#" : "dbc#") + std::to_string(H->Id);
}

// Rejects null and any slot of another type, freed ones included.
THandle *Valid(void *Handle, int16_t Type)
{
    THandle *H = static_cast<THandle *>(Handle);
    return (H && H->Type == Type) ? H : nullptr;
}

bool Mode(const char *Wanted)
{
    return Env("QUORIN_FAKE_DM_MODE") == Wanted;
}

std::vector<std::string> Items(const char *Variable)
{
    std::vector<std::string> Result;
    FakeRecord::ForEachItem(Env(Variable), ',', [&](std::string_view Item) { Result.emplace_back(Item); });
    return Result;
}

// Characters above 127 become '?', so the record stays single-byte. Length is counted in
// characters.
std::string Narrow(const uint32_t *Text, int16_t Length)
{
    std::string Result;
    for (int16_t I = 0; I < Length; ++I)
        Result.push_back(Text[I] < 128 ? static_cast<char>(Text[I]) : '?');
    return Result;
}

// Copies at most Capacity - 1 characters and always writes a terminator, so Capacity must be at
// least 1. Length still gets the full size: "HY000" in 6 fits whole, while "fake: server not
// reachable" in 10 gives 9 characters and a length of 26.
void Widen(const std::string &Text, uint32_t *Buffer, int16_t Capacity, int16_t *Length)
{
    int16_t Count = 0;
    for (; Count < static_cast<int16_t>(Text.size()) && Count < Capacity - 1; ++Count)
        Buffer[Count] = static_cast<unsigned char>(Text[Count]);
    Buffer[Count] = 0;
    if (Length)
        *Length = static_cast<int16_t>(Text.size());
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) int16_t SQLAllocHandle(int16_t Type, void *Input, void **Output)
{
    // A connection needs a live environment as Input. Without one, or in alloc-fails mode, Output
    // is null. Other types are allocated whatever Input is.
    if (Type == 2 && (Mode("alloc-fails") || !Valid(Input, 1))) {
        *Output = nullptr;
        Write("SQLAllocHandle 2 " + Name(Input) + " -> null");
        return Error;
    }
    for (THandle &H : Handles) {
        if (H.Type == 0) {
            // The whole slot is reset, which clears any diagnostic its former handle left.
            H = THandle{Type, NextId++, std::string()};
            *Output = &H;
            Write("SQLAllocHandle " + std::to_string(Type) + " " + Name(Input) + " -> " + Name(&H));
            return Success;
        }
    }
    return Error;
}

__attribute__((visibility("default"))) int16_t SQLFreeHandle(int16_t Type, void *Handle)
{
    // The call is recorded before the handle is checked, so freeing a bad handle also shows.
    // Freeing only marks the slot as free.
    Write("SQLFreeHandle " + std::to_string(Type) + " " + Name(Handle));
    THandle *H = Valid(Handle, Type);
    if (!H)
        return InvalidHandle;
    H->Type = 0;
    return Success;
}

__attribute__((visibility("default"))) int16_t SQLSetEnvAttr(void *Env, int32_t Attribute, intptr_t Value,
                                                             int32_t)
{
    Write("SQLSetEnvAttr " + Name(Env) + " " + std::to_string(Attribute) + " " + std::to_string(Value));
    // Any attribute and value succeed on a live environment.
    return Valid(Env, 1) ? Success : InvalidHandle;
}

__attribute__((visibility("default"))) int16_t SQLSetConnectAttrW(void *Connection, int32_t Attribute,
                                                                  intptr_t Value, int32_t)
{
    Write("SQLSetConnectAttrW " + Name(Connection) + " " + std::to_string(Attribute) + " "
          + std::to_string(Value));
    THandle *H = Valid(Connection, 2);
    if (!H)
        return InvalidHandle;
    // In attr-fails mode, SQLGetDiagRecW on this connection then returns the login-timeout
    // message.
    if (Mode("attr-fails")) {
        H->Diagnostic = "fake: login timeout refused";
        return Error;
    }
    return Success;
}

__attribute__((visibility("default"))) int16_t SQLDriverConnectW(void *Connection, uintptr_t Window,
                                                                 const uint32_t *In, int16_t InLength,
                                                                 uint32_t *, int16_t, int16_t *,
                                                                 uint16_t Completion)
{
    // The record line carries the connection string, narrowed, with the window and completion
    // value. The output string parameters are left untouched.
    Write("SQLDriverConnectW " + Name(Connection) + " " + std::to_string(Window) + " "
          + Narrow(In, InLength) + " " + std::to_string(Completion));
    THandle *H = Valid(Connection, 2);
    if (!H)
        return InvalidHandle;
    if (Mode("connect-fails")) {
        H->Diagnostic = "fake: server not reachable";
        return Error;
    }
    // connect-fails-silently returns Error with no Diagnostic, so SQLGetDiagRecW then answers
    // NoData.
    return Mode("connect-fails-silently") ? Error : Success;
}

__attribute__((visibility("default"))) int16_t SQLDisconnect(void *Connection)
{
    Write("SQLDisconnect " + Name(Connection));
    return Valid(Connection, 2) ? Success : InvalidHandle;
}

// Answers "fake <InfoType>" in 4-byte characters; lengths in bytes.
__attribute__((visibility("default"))) int16_t SQLGetInfoW(void *Connection, uint16_t InfoType,
                                                           void *Value, int16_t CapacityBytes,
                                                           int16_t *LengthBytes)
{
    Write("SQLGetInfoW " + Name(Connection) + " " + std::to_string(InfoType));
    if (!Valid(Connection, 2))
        return InvalidHandle;
    int16_t Characters = 0;
    // Capacity and length are in bytes, 4 per character: 40 bytes hold 9 characters and the
    // terminator, and "fake 2" reports 24.
    Widen("fake " + std::to_string(InfoType), static_cast<uint32_t *>(Value),
          int16_t(CapacityBytes / 4), &Characters);
    if (LengthBytes)
        *LengthBytes = int16_t(Characters * 4);
    return Success;
}

__attribute__((visibility("default"))) int16_t SQLGetDiagRecW(int16_t Type, void *Handle, int16_t Record,
                                                              uint32_t *State, int32_t *Native,
                                                              uint32_t *Message, int16_t Capacity,
                                                              int16_t *Length)
{
    Write("SQLGetDiagRecW " + std::to_string(Type) + " " + Name(Handle) + " " + std::to_string(Record));
    THandle *H = Valid(Handle, Type);
    if (!H)
        return InvalidHandle;
    // Only record 1 exists, and only while a diagnostic is set.
    if (Record != 1 || H->Diagnostic.empty())
        return NoData;
    // State must hold 6 characters and Native must not be null; neither is checked.
    Widen("HY000", State, 6, nullptr);
    *Native = 0;
    Widen(H->Diagnostic, Message, Capacity, Length);
    return Success;
}

__attribute__((visibility("default"))) int16_t SQLDataSourcesW(void *Env, uint16_t Direction,
                                                               uint32_t *Server, int16_t Capacity1,
                                                               int16_t *Length1, uint32_t *Description,
                                                               int16_t Capacity2, int16_t *Length2)
{
    Write("SQLDataSourcesW " + Name(Env) + " " + std::to_string(Direction));
    // FetchNext past the end keeps counting and returns NoData every time. The list is read again
    // from the environment on each call.
    DataSourceCursor = Direction == FetchNext ? DataSourceCursor + 1 : 0;
    const std::vector<std::string> DataSources = Items("QUORIN_FAKE_DM_DSNS");
    if (DataSourceCursor >= DataSources.size())
        return NoData;
    const std::string &Item = DataSources[DataSourceCursor];
    // An item without '=' gives the whole item as the name and an empty description;
    // "Main=SQLite3" gives Main and SQLite3.
    const size_t Equal = Item.find('=');
    Widen(Item.substr(0, Equal), Server, Capacity1, Length1);
    Widen(Equal == std::string::npos ? std::string() : Item.substr(Equal + 1), Description, Capacity2,
          Length2);
    return Success;
}

__attribute__((visibility("default"))) int16_t SQLDriversW(void *Env, uint16_t Direction,
                                                           uint32_t *Description, int16_t Capacity,
                                                           int16_t *Length, uint32_t *, int16_t,
                                                           int16_t *)
{
    Write("SQLDriversW " + Name(Env) + " " + std::to_string(Direction));
    // Same cursor rules as SQLDataSourcesW. Only the description is filled in; the attribute
    // buffers are ignored.
    DriverCursor = Direction == FetchNext ? DriverCursor + 1 : 0;
    const std::vector<std::string> Drivers = Items("QUORIN_FAKE_DM_DRIVERS");
    if (DriverCursor >= Drivers.size())
        return NoData;
    Widen(Drivers[DriverCursor], Description, Capacity, Length);
    return Success;
}

} // extern "C"
