/*
 * Runs installer writes in a separate process, so a crash in the installer library ends only that
 * process. The parent object starts the writer with the installer library and driver manager id as
 * arguments and writes one framed request to its standard input. It then collects standard output
 * in FReceived until an answer decodes, the child stops, or the time limit passes. The child loops
 * over requests, sets the carried environment, runs the write and sends back a framed answer. It
 * exits 0 when its input closes, 2 on a malformed frame and 1 on a descriptor failure.
 */
#include "odbc/InstallerWriterChild.h"

#include "odbc/Exception.h"
#include "odbc/FileIO.h"
#include "odbc/ODBC_Classes.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>

#include <cerrno>
#include <csignal>
#include <unistd.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif

namespace {

// StopMilliseconds bounds each wait for the child to exit, both after its input is closed and
// after it is killed.
constexpr int StartMilliseconds = 10000;
constexpr int StopMilliseconds = 2000;

// What the pipe holds now, at least one byte; false at its end.
bool ReadSome(int Descriptor, QByteArray &Buffer)
{
    char Chunk[65536];
    for (;;) {
        // Reads up to 64 KiB at a time; an interrupted read is retried, while end of input (0) or
        // any other error returns false.
        const ssize_t Count = ::read(Descriptor, Chunk, sizeof Chunk);
        if (Count < 0 && errno == EINTR)
            continue;
        if (Count <= 0)
            return false;
        Buffer.append(Chunk, Count);
        return true;
    }
}

}   // namespace

TInstallerWriterChild::TInstallerWriterChild(QString Program, QString InstallerLibrary, const TDriverManager &Manager)
    : FProgram(std::move(Program)), FInstallerLibrary(std::move(InstallerLibrary))
{
    FProcess.setProgram(FProgram);
    // RunInstallerWriterChild receives these two as its installer library and driver manager id.
    FProcess.setArguments({FInstallerLibrary, QString::fromLatin1(Manager.Id)});
    // The child's standard error passes straight through, leaving its standard output for answer
    // frames only.
    FProcess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
#ifdef __linux__
    // No writer outlives the program.
    FProcess.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
#endif
}

TInstallerWriterChild::~TInstallerWriterChild()
{
    Stop();
}

bool TInstallerWriterChild::Start(QString &Reason)
{
    if (FProcess.state() == QProcess::Running)
        return true;
    // Bytes left over from an earlier child must not be read as the start of the new child's
    // answer.
    FReceived.clear();
    FProcess.start(QIODevice::ReadWrite);
    if (FProcess.waitForStarted(StartMilliseconds))
        return true;
    Reason = FProcess.errorString();
    return false;
}

void TInstallerWriterChild::Stop()
{
    if (FProcess.state() == QProcess::NotRunning)
        return;
    // Its standard input closing is the writer's signal to end.
    FProcess.closeWriteChannel();
    // A child that has not exited 2 s after losing its input is killed and waited for once more.
    if (!FProcess.waitForFinished(StopMilliseconds)) {
        FProcess.kill();
        FProcess.waitForFinished(StopMilliseconds);
    }
}

TInstallerWriterChild::TResult TInstallerWriterChild::Ended()
{
    // Reached once the child has stopped without a complete answer; a normal exit such as code 2
    // (malformed request) is reported as NoAnswer with that code.
    FProcess.waitForFinished(StopMilliseconds);
    TResult Result;
    if (FProcess.exitStatus() == QProcess::CrashExit) {
        Result.Outcome = TOutcome::Crashed;
        // Qt reports the terminating signal as the exit code of a crash.
        Result.Signal = FProcess.exitCode();
    } else {
        Result.Outcome = TOutcome::NoAnswer;
        Result.Reason = QCoreApplication::translate("InstallerWriterChild", "exit code %1").arg(FProcess.exitCode());
    }
    return Result;
}

TInstallerWriterChild::TResult TInstallerWriterChild::Run(const TInstallerWriteRequest &Request)
{
    TResult Result;
    if (!Start(Result.Reason))
        return Result;
    FProcess.write(InstallerWire::Encode(Request));
    QDeadlineTimer Deadline(AnswerLimitMilliseconds);
    while (true) {
        bool Malformed = false;
        // Checked before any wait, so bytes already buffered are used first.
        if (const std::optional<QByteArray> Frame = InstallerWire::TakeFrame(FReceived, Malformed)) {
            if (const std::optional<TInstallerWriteAnswer> Answer = InstallerWire::DecodeAnswer(*Frame)) {
                Result.Outcome = TOutcome::Answered;
                Result.Answer = *Answer;
                return Result;
            }
            // A whole frame that does not decode counts as a malformed answer; the child is
            // stopped, since frames after it could no longer be told apart.
            Malformed = true;
        }
        if (Malformed) {
            Stop();
            Result.Outcome = TOutcome::NoAnswer;
            Result.Reason = QCoreApplication::translate("InstallerWriterChild", "malformed answer");
            return Result;
        }
        if (FProcess.state() != QProcess::Running || Deadline.hasExpired())
            break;
        // The wait is at least 1 ms, because 0 would return at once and -1 would wait without
        // limit.
        FProcess.waitForReadyRead(int(std::max<qint64>(1, Deadline.remainingTime())));
        FReceived += FProcess.readAllStandardOutput();
        // Output written just before the child exited is read once more, so a last answer is not
        // lost.
        if (FProcess.state() != QProcess::Running)
            FReceived += FProcess.readAllStandardOutput();
    }
    // Still running here means the deadline passed; the child is killed, so the next Run starts a
    // fresh one.
    if (FProcess.state() == QProcess::Running) {
        FProcess.kill();
        FProcess.waitForFinished(StopMilliseconds);
        Result.Outcome = TOutcome::NoAnswer;
        Result.Reason = QCoreApplication::translate("InstallerWriterChild", "no answer within %1 s")
                            .arg(AnswerLimitMilliseconds / 1000);
        return Result;
    }
    return Ended();
}

int RunInstallerWriterChild(const QString &InstallerLibrary, const QString &DriverManager)
{
    // The answers go to a copy of standard output; whatever the installer
    // prints lands on standard error instead of in an answer.
    const int Answers = ::dup(STDOUT_FILENO);
    if (Answers < 0 || ::dup2(STDERR_FILENO, STDOUT_FILENO) < 0)
        return 1;
    // The writer keeps the driver manager's rules of the program that
    // started it (iODBC when it names none).
    const TDriverManager &Manager =
        TDriverManager::Of(TDriverManager::FromId(DriverManager).value_or(TDriverManagerKind::IODBC));
    UseDriverManager(Manager.Kind);
    TODBCInst Installer(Manager);
    if (!InstallerLibrary.isEmpty())
        Installer.SetLibraryName(InstallerLibrary);
    QByteArray Buffer;
    while (true) {
        bool Malformed = false;
        std::optional<QByteArray> Frame = InstallerWire::TakeFrame(Buffer, Malformed);
        // An oversized frame header ends the child with code 2, which the program sees as
        // NoAnswer.
        if (Malformed)
            return 2;
        if (!Frame) {
            if (!ReadSome(STDIN_FILENO, Buffer))
                return 0;   // the program closed the pipe: done
            continue;
        }
        const std::optional<TInstallerWriteRequest> Request = InstallerWire::DecodeRequest(*Frame);
        if (!Request)
            return 2;
        TInstallerWriteAnswer Answer;
        try {
            // The caller's variables are set before each write so the installer picks the caller's
            // files; an Exception from either call becomes one error with code 1, with Succeeded
            // left false.
            ApplyInstallerEnvironment(Request->Environment);
            Answer = Installer.ExecuteWrite(*Request);
        } catch (const Exception &Failure) {
            Answer.Errors.push_back({1, Failure.Message()});
        }
        // Answers go to the duplicated descriptor, which still refers to the original standard
        // output.
        if (!FileIO::WriteAll(Answers, InstallerWire::Encode(Answer)))
            return 1;
    }
}
