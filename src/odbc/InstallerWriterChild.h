#pragma once

#include "odbc/InstallerWrite.h"

#include <QProcess>
#include <QString>

// The program's side of the writer child: one process for the life of an
// installer client (one user action), started at its first write. A write
// that crashes the installer ends only the child; the next write starts a
// new one.
class TInstallerWriterChild
{
public:
    // Program is the writer; InstallerLibrary the installer it loads, the
    // one the program's own client uses, whose rules are Manager's.
    TInstallerWriterChild(QString Program, QString InstallerLibrary, const TDriverManager &Manager);
    ~TInstallerWriterChild();
    TInstallerWriterChild(const TInstallerWriterChild &) = delete;
    TInstallerWriterChild &operator=(const TInstallerWriterChild &) = delete;

    enum class TOutcome : uint8_t { Answered, Crashed, NoAnswer, NotStarted };
    struct TResult
    {
        TOutcome Outcome = TOutcome::NotStarted;
        TInstallerWriteAnswer Answer;   // Answered
        int Signal = 0;                 // Crashed
        QString Reason;                 // NotStarted, NoAnswer
    };
    TResult Run(const TInstallerWriteRequest &Request);

    // A write that takes longer is ended; iODBC needs milliseconds.
    static constexpr int AnswerLimitMilliseconds = 20000;

private:
    bool Start(QString &Reason);
    TResult Ended();
    void Stop();

    QString FProgram;
    QString FInstallerLibrary;
    QProcess FProcess;
    QByteArray FReceived;
};

// The child's side: answers requests on standard input until it closes.
// Returns the process's exit code.
// DriverManager is the Id of the driver manager whose rules it keeps.
int RunInstallerWriterChild(const QString &InstallerLibrary, const QString &DriverManager);
