// The child's side of TIsolatedChild: the connection-test program.
#include "isolation/ConnectInProcess.h"
#include "isolation/ConnectionWire.h"
#include "isolation/IsolatedChild.h"
#include "odbc/Exception.h"
#include "odbc/FileIO.h"
#include "odbc/ODBCLibraryProbe.h"

#include <QCoreApplication>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

using ConnectionWire::TKind;

constexpr int ExitAnswered = 0;
constexpr int ExitBadRequest = 2;
constexpr int ExitNoReplyChannel = 3;

// Moves the reply channel off standard output, which then points at standard
// error: whatever a driver prints cannot mix with the answer.
int TakeReplyChannel()
{
    const int Reply = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    if (Reply < 0 || ::dup2(STDERR_FILENO, STDOUT_FILENO) < 0)
        return -1;
    return Reply;
}

// Standard input up to its end, or up to one byte past the largest message.
QByteArray ReadRequest()
{
    QByteArray Data;
    char Buffer[4096];
    while (Data.size() <= ConnectionWire::MaxMessageSize) {
        const ssize_t Count = ::read(STDIN_FILENO, Buffer, sizeof Buffer);
        if (Count < 0 && errno == EINTR)
            continue;
        if (Count <= 0)
            break;
        Data.append(Buffer, qsizetype(Count));
    }
    return Data;
}

ConnectionWire::TMessage Answer(const QString &ConnectionString, const QString &DriverManager,
                                const QString &DriverManagerId)
{
    // The attempt goes through the driver manager the program asked for.
    if (const std::optional<TDriverManagerKind> Kind = TDriverManager::FromId(DriverManagerId))
        UseDriverManager(*Kind);
    try {
        TConnectionInfo Info;
        // Only tests put another driver manager library under the child;
        // otherwise it follows the program's choice.
        ConnectGuarded(ConnectionString, DriverManager, Info);
        return {TKind::Connected,
                {Info.DBMSName, Info.DBMSVersion, Info.DriverName, Info.DriverVersion, Info.DriverODBCVersion}};
    } catch (const Exception &E) {
        return {TKind::Failed, {E.Message()}};
    }
}

ConnectionWire::TMessage LibraryReport(const QString &Library, const QString &Symbols)
{
    const TLibraryProbe Probe = ProbeLibrary(Library, Symbols.split(QLatin1Char('\n'), Qt::SkipEmptyParts));
    return {
        TKind::LibraryReport,
        {Probe.Loaded ? QStringLiteral("1") : QStringLiteral("0"), Probe.Error, Probe.Found.join(QLatin1Char('\n'))}};
}

}   // namespace

int RunConnectionTestChild()
{
    const FileIO::TOwnedFd Reply(TakeReplyChannel());
    if (Reply.Get() < 0)
        return ExitNoReplyChannel;
    const std::optional<ConnectionWire::TMessage> Request = ConnectionWire::Decode(ReadRequest());
    const bool Known = Request && (Request->Kind == TKind::Request || Request->Kind == TKind::CheckLibrary);
    if (!Known) {
        FileIO::WriteAll(
            Reply.Get(),
            ConnectionWire::Encode(
                {TKind::Failed,
                 {QCoreApplication::translate("DSConnection", "The connection test received a damaged request.")}}));
        return ExitBadRequest;
    }
    // A library check loads a driver's library and nothing else: a bad one
    // ends this child, never the program.
    const ConnectionWire::TMessage Message = Request->Kind == TKind::CheckLibrary
                                               ? LibraryReport(Request->Fields[0], Request->Fields[1])
                                               : Answer(Request->Fields[0], Request->Fields[1], Request->Fields[2]);
    return FileIO::WriteAll(Reply.Get(), ConnectionWire::Encode(Message)) ? ExitAnswered : ExitNoReplyChannel;
}
