#include "dataservice/DSClasses.h"
#include "dataservice/DSText.h"
#include "dataservice/MessageDialog.h"

namespace {

// SQLInstallerError keeps no more than this many records.
constexpr uint16_t MaxInstallerErrors = 8;
constexpr int32_t LoginTimeoutSeconds = 15;

const QString GeneralErrorText = QStringLiteral("General error request failed");
const QString UnknownErrorText = QStringLiteral("Unknown error.");

void ShowInstallerError(const QString &Text)
{
    ShowMessage({QStringLiteral("Error"), Text, QMessageBox::Critical, QMessageBox::Ok});
}

// Frees a connection handle however the test leaves, without throwing from
// a destructor.
class TConnectionHandle
{
public:
    explicit TConnectionHandle(TODBCClient &Client) : FClient(Client) {}
    ~TConnectionHandle()
    {
        if (Handle == SQL_NULL_HANDLE)
            return;
        try {
            FClient.SQLFreeHandle(SQL_HANDLE_DBC, Handle);
        } catch (...) {
        }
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
    if (IsODBCError(Client.GetErrorMessage(SQL_HANDLE_DBC, Connection, Message)))
        Message = UnknownErrorText;
    throw Exception(Message);
}

} // namespace

bool TDataService::CheckLastError(bool Quiet)
{
    TODBCInst &Inst = ODBCInst();
    uint32_t Code = 0;
    QString Message;
    const bool Present = Inst.GetInstallerError(1, Code, Message);
    if (Present) {
        // The last record present decides: it is the nearest to the failure.
        for (uint16_t Index = 2; Index <= MaxInstallerErrors; ++Index) {
            uint32_t NextCode = Code;
            QString NextMessage;
            if (!Inst.GetInstallerError(Index, NextCode, NextMessage))
                break;
            Code = NextCode;
            Message = NextMessage;
        }
    }
    if (Message.isEmpty())
        Message = GeneralErrorText;
    // Called only after a failure: without an installer record a quiet caller
    // moves on to its own editor, any other must not let the failure pass
    // in silence.
    if (!Present) {
        if (!Quiet)
            ShowInstallerError(Message);
        return false;
    }
    const bool Passable = Code == ODBC_ERROR_GENERAL_ERR || Code == ODBC_ERROR_LOAD_LIB_FAILED;
    if (Passable && Quiet)
        return false;
    if (Code != ODBC_ERROR_USER_CANCELED)
        ShowInstallerError(Message);
    return true;
}

QString TDataService::BuildConnectionString(const TDataSourceName &DataSource)
{
    QString Result = QStringLiteral("DRIVER=") + DataSource.DriverName;
    for (const QString &Entry : DataSource.Params) {
        if (DSText::EntryQualifies(Entry))
            Result += QLatin1Char(';') + Entry;
    }
    if (!DataSource.Description.isEmpty())
        Result += QStringLiteral(";Description=") + DataSource.Description;
    return Result + QLatin1Char(';');
}

bool TDataService::TestConnection(const TDataSourceName &DataSource)
{
    const QString ConnectionString = BuildConnectionString(DataSource);
    RequireSound(TCataloguePart::Drivers);
    TODBCClient &Client = ODBCClient();
    TConnectionHandle Connection(Client);
    // A failed allocation leaves the handle empty; the next call then fails
    // and reports it.
    Client.SQLAllocHandle(SQL_HANDLE_DBC, Client.EnvironmentHandle(), &Connection.Handle);
    RaiseOnError(Client, Connection.Handle,
                 Client.SQLSetConnectAttr(Connection.Handle, SQL_ATTR_LOGIN_TIMEOUT,
                                          LoginTimeoutSeconds, 0));
    RaiseOnError(Client, Connection.Handle,
                 Client.SQLDriverConnect(Connection.Handle, /*WindowHandle=*/0, ConnectionString));
    Client.SQLDisconnect(Connection.Handle);
    return true;
}
