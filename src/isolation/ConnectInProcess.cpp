/*
 * Makes one connection attempt in the calling process and turns ODBC error returns into Exception.
 * ConnectInProcess allocates a connection handle owned by TConnectionHandle, sets the login
 * timeout, connects, reads five information strings and disconnects; an error from the timeout or
 * connect step throws through RaiseOnError, and the handle is freed on the way out either way.
 * ConnectGuarded prepares that attempt: it applies the damaged-file mask from a configuration
 * check, builds a TODBCClient (on another library when one is named), calls InitEnvironment before
 * the attempt and FreeEnvironment after it.
 */
#include "isolation/ConnectInProcess.h"

#include "configfiles/ConfigFileCheck.h"
#include "configfiles/DamagedFileMask.h"
#include "odbc/Exception.h"
#include "odbc/ODBCPlatform.h"

#include <QCoreApplication>

namespace {

QString UnknownErrorText()
{
    return QCoreApplication::translate("DSConnection", "Unknown error.");
}

// Frees a connection handle however the test leaves, without throwing from
// a destructor.
class TConnectionHandle
{
public:
    explicit TConnectionHandle(TODBCClient &Client) : FClient(Client) { }
    ~TConnectionHandle()
    {
        if (Handle == SQL_NULL_HANDLE)
            return;
        // The destructor may run while RaiseOnError's exception unwinds the stack, and a second
        // exception escaping a destructor then would end the program, so any is swallowed.
        try {
            FClient.SQLFreeHandle(SQL_HANDLE_DBC, Handle);
        } catch (...) { }
    }
    TConnectionHandle(const TConnectionHandle &) = delete;
    TConnectionHandle &operator=(const TConnectionHandle &) = delete;

    SQLHANDLE Handle = SQL_NULL_HANDLE;

private:
    TODBCClient &FClient;
};

void RaiseOnError(TODBCClient &Client, SQLHANDLE Connection, SQLRETURN Result)
{
    if (!IsODBCError(Result))
        return;
    QString Message;
    // When even the diagnostic cannot be read, the user still gets a generic message rather than
    // an empty one.
    if (IsODBCError(Client.GetErrorMessage(SQL_HANDLE_DBC, Connection, Message)))
        Message = UnknownErrorText();
    throw Exception(Message);
}

// An answer the driver does not give stays empty: it is information, not a
// condition of success.
QString InfoText(TODBCClient &Client, SQLHANDLE Connection, uint16_t InfoType)
{
    QString Value;
    // The return code is ignored, so an unsupported or failed request leaves Value as it was made:
    // empty.
    Client.SQLGetInfo(Connection, InfoType, Value);
    return Value;
}

}   // namespace

void ConnectInProcess(TODBCClient &Client, const QString &ConnectionString, TConnectionInfo &Info)
{
    // Declared before any call that can throw, so the handle is freed on success and on every
    // exception alike.
    TConnectionHandle Connection(Client);
    // A failed allocation leaves the handle empty; the next call then fails
    // and reports it.
    Client.SQLAllocHandle(SQL_HANDLE_DBC, Client.EnvironmentHandle(), &Connection.Handle);
    RaiseOnError(Client, Connection.Handle,
                 Client.SQLSetConnectAttr(Connection.Handle, SQL_ATTR_LOGIN_TIMEOUT, LoginTimeoutSeconds, 0));
    RaiseOnError(Client, Connection.Handle,
                 Client.SQLDriverConnect(Connection.Handle, /*WindowHandle=*/0, ConnectionString));
    Info.DBMSName = InfoText(Client, Connection.Handle, SQL_DBMS_NAME);
    Info.DBMSVersion = InfoText(Client, Connection.Handle, SQL_DBMS_VER);
    Info.DriverName = InfoText(Client, Connection.Handle, SQL_DRIVER_NAME);
    Info.DriverVersion = InfoText(Client, Connection.Handle, SQL_DRIVER_VER);
    Info.DriverODBCVersion = InfoText(Client, Connection.Handle, SQL_DRIVER_ODBC_VER);
    // The disconnect result is not checked; the handle itself is freed when Connection leaves
    // scope just after.
    Client.SQLDisconnect(Connection.Handle);
}

void ConnectGuarded(const QString &ConnectionString, const QString &DriverManagerLibrary, TConnectionInfo &Info)
{
    ODBCPlatform::KeepFreedMemory();
    TConfigurationCheck Check;
    TDamagedFileMask Mask;
    Mask.Apply(Check.Check());
    TODBCClient Client;
    if (!DriverManagerLibrary.isEmpty())
        Client.SetLibraryName(DriverManagerLibrary);
    Client.InitEnvironment();
    ConnectInProcess(Client, ConnectionString, Info);
    Client.FreeEnvironment();
}
