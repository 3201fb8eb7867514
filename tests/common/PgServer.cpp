/*
 * Runs a throwaway PostgreSQL server for tests. Start makes a temporary folder, picks a free
 * loopback port and runs initdb and then "pg_ctl start" through RunTool. When the process runs as
 * root, the tools run as the "postgres" user through runuser, and the folder and the password file
 * are handed to that user. A non-empty password selects scram-sha-256 login from a password file;
 * otherwise initdb is told to use trust. Stop shuts down any server whose pid file exists and
 * deletes the folder; the destructor calls Stop.
 */
#include "PgServer.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

const char *const ServerUser = "postgres";
// Each tool run may take up to 120 s before it is killed.
constexpr int ToolTimeoutMs = 120 * 1000;

bool RunningAsRoot()
{
    return geteuid() == 0;
}

// Closes a socket descriptor on every path.
class TSocket
{
public:
    // socket() gives -1 on failure; the destructor then closes nothing, and callers check
    // Handle().
    TSocket() : FHandle(::socket(AF_INET, SOCK_STREAM, 0)) { }
    ~TSocket()
    {
        if (FHandle >= 0)
            ::close(FHandle);
    }
    TSocket(const TSocket &) = delete;
    TSocket &operator=(const TSocket &) = delete;
    int Handle() const { return FHandle; }

private:
    int FHandle;
};

bool HandOverToServerUser(const QString &Path)
{
    const passwd *Entry = ::getpwnam(ServerUser);
    // False when the "postgres" user is not found or chown fails.
    return Entry && ::chown(QFile::encodeName(Path).constData(), Entry->pw_uid, Entry->pw_gid) == 0;
}

}   // namespace

TPgServer::TPgServer(const QString &Password) : FPassword(Password)
{ }

TPgServer::~TPgServer()
{
    Stop();
}

int TPgServer::FreeLoopbackPort()
{
    TSocket Socket;
    sockaddr_in Address{};
    Address.sin_family = AF_INET;
    Address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel choose a free port, which getsockname then reads back. The socket is
    // closed on return, so the port is only free at that moment. The function gives 0 on any
    // failure.
    Address.sin_port = 0;
    if (Socket.Handle() < 0 || ::bind(Socket.Handle(), reinterpret_cast<sockaddr *>(&Address), sizeof Address) != 0)
        return 0;
    socklen_t Length = sizeof Address;
    if (::getsockname(Socket.Handle(), reinterpret_cast<sockaddr *>(&Address), &Length) != 0)
        return 0;
    return ntohs(Address.sin_port);
}

QString TPgServer::DataFolder() const
{
    return FDir->filePath(QStringLiteral("data"));
}

QString TPgServer::LogFile() const
{
    return FDir->filePath(QStringLiteral("server.log"));
}

bool TPgServer::RunTool(const QString &Tool, const QStringList &Arguments, QString &Output)
{
    QProcess Process;
    Process.setProcessChannelMode(QProcess::MergedChannels);
    Process.setWorkingDirectory(FDir->path());
    const QString Program = BinaryFolder() + Tool;
    if (RunningAsRoot())
        Process.start(QStringLiteral("runuser"),
                      QStringList{QStringLiteral("-u"), QString::fromLatin1(ServerUser), QStringLiteral("--"), Program}
                          + Arguments);
    else
        Process.start(Program, Arguments);
    const bool Finished = Process.waitForFinished(ToolTimeoutMs);
    // The command line is appended after "$ ", followed by the combined stdout and stderr, so the
    // log shows each command with what it printed.
    Output += QStringLiteral("$ %1 %2\n").arg(Program, Arguments.join(QLatin1Char(' ')))
            + QString::fromLocal8Bit(Process.readAll());
    // On timeout the process is killed and waited for, and the call counts as failed.
    if (!Finished) {
        Process.kill();
        Process.waitForFinished();
        return false;
    }
    return Process.exitStatus() == QProcess::NormalExit && Process.exitCode() == 0;
}

bool TPgServer::Start(QString &ErrorText)
{
    // Stops any earlier server and deletes its folder, so calling Start twice leaves nothing
    // behind.
    Stop();
    // The server user must reach the folder: /tmp rather than a TMPDIR that
    // may sit inside root's home.
    const QString Base = RunningAsRoot() ? QStringLiteral("/tmp") : QDir::tempPath();
    FDir = std::make_unique<QTemporaryDir>(Base + QStringLiteral("/quorin-pg-XXXXXX"));
    if (!FDir->isValid() || (RunningAsRoot() && !HandOverToServerUser(FDir->path()))) {
        ErrorText = QStringLiteral("cannot prepare a folder for the server under ") + Base;
        return false;
    }
    FPort = FreeLoopbackPort();
    QStringList Authentication{QStringLiteral("-A"), QStringLiteral("trust")};
    if (!FPassword.isEmpty()) {
        QString PasswordFile;
        if (!WritePasswordFile(PasswordFile)) {
            ErrorText = QStringLiteral("cannot write the password file in ") + FDir->path();
            return false;
        }
        Authentication = {QStringLiteral("-A"), QStringLiteral("scram-sha-256"),
                          QStringLiteral("--pwfile=") + PasswordFile};
    }
    QString Output;
    const bool Created = RunTool(QStringLiteral("initdb"),
                                 Authentication
                                     + QStringList{QStringLiteral("-U"), User(), QStringLiteral("-E"),
                                                   QStringLiteral("UTF8"), QStringLiteral("--no-locale"),
                                                   QStringLiteral("--no-sync"), QStringLiteral("-D"), DataFolder()},
                                 Output);
    // -k puts the server's Unix socket in the temporary folder; the server listens on Host() at
    // FPort.
    const QString Options =
        QStringLiteral("-p %1 -k %2 -c listen_addresses=%3 -c fsync=off").arg(FPort).arg(FDir->path(), Host());
    // pg_ctl runs only when initdb succeeded, and -w waits up to 60 s for the server to accept
    // connections.
    FRunning =
        Created
        && RunTool(QStringLiteral("pg_ctl"),
                   {QStringLiteral("start"), QStringLiteral("-w"), QStringLiteral("-t"), QStringLiteral("60"),
                    QStringLiteral("-D"), DataFolder(), QStringLiteral("-l"), LogFile(), QStringLiteral("-o"), Options},
                   Output);
    // On failure the server log is added to the tool output, and the whole text becomes the error.
    if (!FRunning) {
        QFile Log(LogFile());
        if (Log.open(QIODevice::ReadOnly))
            Output += QString::fromLocal8Bit(Log.readAll());
        ErrorText = Output;
        Stop();
    }
    return FRunning;
}

bool TPgServer::WritePasswordFile(QString &Path) const
{
    Path = FDir->filePath(QStringLiteral("password"));
    QFile File(Path);
    if (!File.open(QIODevice::WriteOnly) || File.write(FPassword.toUtf8() + '\n') < 0)
        return false;
    File.close();
    // Under root the file must also belong to the server user, or writing it counts as failed.
    return !RunningAsRoot() || HandOverToServerUser(Path);
}

void TPgServer::Stop()
{
    // Also after a start that gave up waiting: a server may be up anyway,
    // and it must not outlive its deleted folder.
    if (FDir && QFile::exists(DataFolder() + QStringLiteral("/postmaster.pid"))) {
        QString Ignored;
        RunTool(QStringLiteral("pg_ctl"),
                {QStringLiteral("stop"), QStringLiteral("-w"), QStringLiteral("-m"), QStringLiteral("immediate"),
                 QStringLiteral("-D"), DataFolder()},
                Ignored);
        FRunning = false;
    }
    // Resetting the QTemporaryDir removes the folder with all its contents.
    FDir.reset();
}
