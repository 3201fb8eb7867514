#pragma once

#include <QString>
#include <QTemporaryDir>

// A throw-away PostgreSQL server that asks for a password (scram-sha-256), so
// that a test can tell whether a client sent the password itself. initdb and
// the server refuse root, so both run as "postgres" through runuser.
class TPgPasswordServer
{
public:
    explicit TPgPasswordServer(const QString &Password);
    ~TPgPasswordServer();
    TPgPasswordServer(const TPgPasswordServer &) = delete;
    TPgPasswordServer &operator=(const TPgPasswordServer &) = delete;

    // False with the tools' output in ErrorText when the server did not start.
    bool Start(QString &ErrorText);

    int Port() const { return FPort; }
    static QString User() { return QStringLiteral("postgres"); }

private:
    bool RunAsPostgres(const QStringList &Command, QString &Output);

    QString FPassword;
    QTemporaryDir FDir;
    int FPort = 0;
    bool FRunning = false;
};

// A loopback TCP port nobody listens on at the moment of the call.
int FreeLoopbackPort();
