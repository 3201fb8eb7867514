#pragma once

#include "odbc/SignalName.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QTimer>
#include <memory>

// What a driver says about itself and its database once connected.
struct TConnectionInfo
{
    QString DBMSName;
    QString DBMSVersion;
    QString DriverName;
    QString DriverVersion;
    QString DriverODBCVersion;
};

enum class TChildOutcome : uint8_t {
    Running,
    Connected,   // Info holds the driver's answers
    Failed,      // Message holds the driver manager's words (or why the child could not run)
    Crashed,     // Signal holds the signal that ended the child
    NoAnswer,    // the answer limit passed
    Cancelled,
    Answered,   // a library check's answer: ReplyFields holds it
};

// A connection attempt, or the load of a library to check it, in a child
// process, so that a driver that crashes or never returns takes only the
// child with it. The connection string goes
// to the child through its standard input, never its command line or
// environment, where other users could read a password. The child runs in a
// process group of its own, which Cancel and the answer limit end whole.
class TIsolatedChild : public QObject
{
    Q_OBJECT

public:
    // The child connects through the driver manager DriverManagerId names
    // ("iodbc", "unixodbc"), from DriverManagerLibrary when that is given.
    TIsolatedChild(const QString &Program, const QString &ConnectionString, const QString &DriverManagerLibrary,
                   int AnswerLimitSeconds, QObject *Parent = nullptr, const QString &DriverManagerId = QString());
    ~TIsolatedChild() override;

    // The same child, asked to load Library and look up Symbols instead of
    // connecting (see DSDriverCheck.h): a library that crashes or hangs in
    // its constructors takes only the child with it.
    static std::unique_ptr<TIsolatedChild> ForLibraryCheck(const QString &Program, const QString &Library,
                                                           const QStringList &Symbols, int AnswerLimitSeconds);
    // The fields of a library check's answer: loaded ("1"/"0"), the
    // loader's reason, the entry points found (one per line).
    const QStringList &ReplyFields() const { return FReplyFields; }

    void Start();
    void Cancel();

    bool IsFinished() const { return FOutcome != TChildOutcome::Running; }
    TChildOutcome Outcome() const { return FOutcome; }
    const TConnectionInfo &Info() const { return FInfo; }
    const QString &Message() const { return FMessage; }
    int Signal() const { return FSignal; }
    int AnswerLimitSeconds() const { return FAnswerLimitSeconds; }
    int ElapsedSeconds() const;
    // The child's process id while it runs (0 otherwise).
    qint64 ChildProcessId() const;

signals:
    // Once a second while the child runs.
    void Elapsed(int Seconds);
    // Exactly once, whatever the outcome.
    void Finished();

private:
    TIsolatedChild(const QString &Program, QByteArray Request, int AnswerLimitSeconds, QObject *Parent);
    void ProcessStarted();
    void ProcessFailedToStart();
    void ProcessFinished(int ExitCode, QProcess::ExitStatus Status);
    void ReadReply();
    void TakeReply(int ExitCode);
    void EndChild();
    void Finish(TChildOutcome Outcome);

    QProcess FProcess;
    QTimer FTicker;
    QTimer FLimit;
    QElapsedTimer FClock;
    QByteArray FRequest;
    QByteArray FReply;
    int FAnswerLimitSeconds;
    TChildOutcome FOutcome = TChildOutcome::Running;
    TConnectionInfo FInfo;
    QStringList FReplyFields;
    QString FMessage;
    int FSignal = 0;
    bool FEnding = false;
};

// The child's side: reads one request from standard input, connects in
// process and writes one answer to what was standard output, which the
// driver can no longer reach. Returns the child's exit code.
int RunConnectionTestChild();
