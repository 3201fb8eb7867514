#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

// A throw-away PostgreSQL 15 server for tests: a fresh cluster in a
// temporary folder, listening on a free loopback port and a private socket
// folder. Logins are trusted, or, given a password, must send it
// (scram-sha-256), so that a test can tell whether a client sent it itself.
// Stopped and deleted when the object goes.
//
// initdb and the server refuse to run as root, and every test run here is
// root: as root, both run as the "postgres" user through runuser, and the
// folder is made over to that user.
class TPgServer
{
public:
    explicit TPgServer(const QString &Password = QString());
    ~TPgServer();

    TPgServer(const TPgServer &) = delete;
    TPgServer &operator=(const TPgServer &) = delete;

    // Creates the cluster and starts the server; false with the reason (the
    // tools' output and the server log) in ErrorText.
    bool Start(QString &ErrorText);
    void Stop();

    bool IsRunning() const { return FRunning; }
    int Port() const { return FPort; }
    static QString Host() { return QStringLiteral("127.0.0.1"); }
    // The cluster's superuser, who logs in with the password if there is one.
    static QString User() { return QStringLiteral("postgres"); }
    static QString Database() { return QStringLiteral("postgres"); }

    // A loopback port nobody listens on at the moment of the call.
    static int FreeLoopbackPort();
    static QString BinaryFolder() { return QStringLiteral("/usr/lib/postgresql/15/bin/"); }

private:
    bool RunTool(const QString &Tool, const QStringList &Arguments, QString &Output);
    QString DataFolder() const;
    QString LogFile() const;

    bool WritePasswordFile(QString &Path) const;

    QString FPassword;
    std::unique_ptr<QTemporaryDir> FDir;
    int FPort = 0;
    bool FRunning = false;
};
