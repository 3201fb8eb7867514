#pragma once

#include <QByteArray>
#include <QStringList>
#include <cstdint>
#include <optional>

// The messages between the program and its connection-test child, on a pipe.
// One message is: "QCTP", a version byte, a kind byte, a 16-bit field count
// and each field as a 32-bit length followed by that many UTF-8 bytes
// (integers little-endian). A reader takes a message only when it is whole,
// within the size limit, and nothing follows it.
namespace ConnectionWire {

constexpr uint8_t Version = 1;
// Far more than any connection string or diagnostic; a child that sends more
// is broken.
constexpr qsizetype MaxMessageSize = 1024 * 1024;

enum class TKind : uint8_t {
    Request = 1,         // connection string, driver-manager library (empty: default), driver manager's Id
    Connected = 2,       // DBMS name, DBMS version, driver name, driver version, driver ODBC version
    Failed = 3,          // the message for the user
    CheckLibrary = 4,    // library path, entry point names (one per line)
    LibraryReport = 5,   // "1" loaded or "0", the loader's reason, entry points found (one per line)
};

struct TMessage
{
    TKind Kind = TKind::Failed;
    QStringList Fields;
};

QByteArray Encode(const TMessage &Message);
// Empty unless Data is exactly one whole message of this version with a known
// kind and the number of fields that kind has.
std::optional<TMessage> Decode(const QByteArray &Data);

}   // namespace ConnectionWire
