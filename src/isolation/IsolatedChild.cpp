/*
 * Runs one request in a child process and reduces whatever happens to a single TChildOutcome. The
 * request is encoded when the object is made, written to the child's standard input once the
 * process has started, and the input closed; standard output collects in FReply until the exit,
 * when TakeReply decodes it. FTicker reports elapsed seconds and the single-shot FLimit ends the
 * child when the answer limit passes. Every ending goes through Finish, which stops both timers;
 * EndChild marks kills of our own with FEnding so that ProcessFinished ignores the exit they
 * cause.
 */
#include "isolation/IsolatedChild.h"

#include "isolation/ConnectionWire.h"
#include "odbc/DriverManager.h"

#include <csignal>
#include <sys/types.h>
#include <unistd.h>
#ifdef __linux__
#include <QCoreApplication>
#include <sys/prctl.h>
#endif

namespace {

using ConnectionWire::TKind;

constexpr int TickMilliseconds = 1000;
// A child killed with SIGKILL is gone within milliseconds; this only bounds
// the wait for the kernel to report it.
constexpr int ReapMilliseconds = 1000;

}   // namespace

// An empty DriverManagerId is filled in with the Id of the driver manager in use, so the child
// always receives all three Request fields.
TIsolatedChild::TIsolatedChild(const QString &Program, const QString &ConnectionString,
                               const QString &DriverManagerLibrary, int AnswerLimitSeconds, QObject *Parent,
                               const QString &DriverManagerId)
    : TIsolatedChild(Program,
                     ConnectionWire::Encode({TKind::Request,
                                             {ConnectionString, DriverManagerLibrary,
                                              DriverManagerId.isEmpty() ? QString::fromLatin1(DriverManagerInUse().Id)
                                                                        : DriverManagerId}}),
                     AnswerLimitSeconds, Parent)
{ }

std::unique_ptr<TIsolatedChild> TIsolatedChild::ForLibraryCheck(const QString &Program, const QString &Library,
                                                                const QStringList &Symbols, int AnswerLimitSeconds)
{
    const QByteArray Request =
        ConnectionWire::Encode({TKind::CheckLibrary, {Library, Symbols.join(QLatin1Char('\n'))}});
    // Built with new because the constructor it needs is private; the caller owns the child, which
    // has no parent.
    return std::unique_ptr<TIsolatedChild>(new TIsolatedChild(Program, Request, AnswerLimitSeconds, nullptr));
}

TIsolatedChild::TIsolatedChild(const QString &Program, QByteArray Request, int AnswerLimitSeconds, QObject *Parent)
    : QObject(Parent), FRequest(std::move(Request)), FAnswerLimitSeconds(AnswerLimitSeconds)
{
    FProcess.setProgram(Program);
    // What a driver writes to standard error still reaches the program's own.
    FProcess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    FProcess.setChildProcessModifier([] {
        // A group of its own, so that ending it also ends whatever a driver
        // started; and no child left running when the program dies.
        ::setpgid(0, 0);
#ifdef __linux__
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
#endif
    });
    connect(&FProcess, &QProcess::started, this, &TIsolatedChild::ProcessStarted);
    connect(&FProcess, &QProcess::readyReadStandardOutput, this, &TIsolatedChild::ReadReply);
    connect(&FProcess, &QProcess::finished, this, &TIsolatedChild::ProcessFinished);
    // Only FailedToStart ends the test here; a crash still reaches ProcessFinished through
    // finished.
    connect(&FProcess, &QProcess::errorOccurred, this, [this](QProcess::ProcessError Error) {
        if (Error == QProcess::FailedToStart)
            ProcessFailedToStart();
    });
    FTicker.setInterval(TickMilliseconds);
    connect(&FTicker, &QTimer::timeout, this, [this] { emit Elapsed(ElapsedSeconds()); });
    FLimit.setSingleShot(true);
    // EndChild sets FEnding before the kill, so the exit it causes is read neither as a crash nor
    // as a reply; the outcome stays NoAnswer.
    connect(&FLimit, &QTimer::timeout, this, [this] {
        EndChild();
        Finish(TChildOutcome::NoAnswer);
    });
}

TIsolatedChild::~TIsolatedChild()
{
    // No child outlives its test; QProcess would otherwise block on it.
    FProcess.disconnect(this);
    EndChild();
}

void TIsolatedChild::Start()
{
    FClock.start();
    FTicker.start();
    FLimit.start(FAnswerLimitSeconds * 1000);
    FProcess.start(QIODevice::ReadWrite);
}

void TIsolatedChild::Cancel()
{
    if (IsFinished())
        return;
    EndChild();
    Finish(TChildOutcome::Cancelled);
}

int TIsolatedChild::ElapsedSeconds() const
{
    // Whole seconds, rounded down: after 2500 ms it gives 2; before Start it gives 0.
    return FClock.isValid() ? int(FClock.elapsed() / 1000) : 0;
}

qint64 TIsolatedChild::ChildProcessId() const
{
    return FProcess.processId();
}

void TIsolatedChild::ProcessStarted()
{
    FProcess.write(FRequest);
    // Closing standard input gives the child's read its end of input, so it stops reading and
    // decodes the request.
    FProcess.closeWriteChannel();
}

void TIsolatedChild::ProcessFailedToStart()
{
    FMessage = QCoreApplication::translate("DSConnection", "The connection test program %1 could not be started: %2")
                   .arg(FProcess.program(), FProcess.errorString());
    Finish(TChildOutcome::Failed);
}

void TIsolatedChild::ReadReply()
{
    FReply += FProcess.readAllStandardOutput();
    // Checked as bytes arrive, so a child that writes without end is stopped once it passes the
    // limit, not only after it exits.
    if (FReply.size() > ConnectionWire::MaxMessageSize) {
        EndChild();
        FMessage = QCoreApplication::translate("DSConnection", "The connection test sent an answer that is too long.");
        Finish(TChildOutcome::Failed);
    }
}

void TIsolatedChild::ProcessFinished(int ExitCode, QProcess::ExitStatus Status)
{
    // After our own kill, or once the limit, a cancel or an overlong reply has decided the
    // outcome, the exit adds nothing.
    if (IsFinished() || FEnding)
        return;
    // Output still buffered when the child exits is read first; this read can itself end the test
    // for an overlong reply.
    ReadReply();
    if (IsFinished())
        return;
    if (Status == QProcess::CrashExit) {
        // Qt reports the terminating signal as the exit code of a crash.
        FSignal = ExitCode;
        Finish(TChildOutcome::Crashed);
        return;
    }
    TakeReply(ExitCode);
}

void TIsolatedChild::TakeReply(int ExitCode)
{
    // Decode has already checked each kind's field count, so the indexes below stay within Fields.
    // Request and CheckLibrary replies fall to the last branch, like undecodable ones.
    const std::optional<ConnectionWire::TMessage> Reply = ConnectionWire::Decode(FReply);
    if (Reply && Reply->Kind == TKind::Connected) {
        FInfo = {Reply->Fields[0], Reply->Fields[1], Reply->Fields[2], Reply->Fields[3], Reply->Fields[4]};
        Finish(TChildOutcome::Connected);
    } else if (Reply && Reply->Kind == TKind::LibraryReport) {
        FReplyFields = Reply->Fields;
        Finish(TChildOutcome::Answered);
    } else if (Reply && Reply->Kind == TKind::Failed) {
        FMessage = Reply->Fields[0];
        Finish(TChildOutcome::Failed);
    } else {
        FMessage =
            QCoreApplication::translate("DSConnection", "The connection test ended without an answer (exit code %1).")
                .arg(ExitCode);
        Finish(TChildOutcome::Failed);
    }
}

void TIsolatedChild::EndChild()
{
    // Nothing to end once the process has exited; FEnding then stays false.
    if (FProcess.state() == QProcess::NotRunning)
        return;
    // The kill is ours: its exit must not read as a crash.
    FEnding = true;
    const qint64 Pid = FProcess.processId();
    // Until it is reaped the child keeps its id, so the group is still its own.
    if (Pid > 0)
        ::kill(-pid_t(Pid), SIGKILL);
    FProcess.kill();
    FProcess.waitForFinished(ReapMilliseconds);
}

void TIsolatedChild::Finish(TChildOutcome Outcome)
{
    // FOutcome is set only here and only once, so Finished is emitted once however many paths
    // reach this.
    if (IsFinished())
        return;
    FOutcome = Outcome;
    FTicker.stop();
    FLimit.stop();
    emit Finished();
}
