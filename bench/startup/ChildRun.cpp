/*
 * Starts a child program with posix_spawn, its standard output on a pipe and its standard error in
 * a file, and times it from just before the spawn. After reading the pipe to end of file it reaps
 * the child with wait4, which also gives the peak resident set. The run counts only when the
 * output starts with a timestamp and a visibility flag, the flag is 1 and the exit code is 0.
 */
#include "ChildRun.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Owns one descriptor and closes it on reset or destruction; -1 means none, and copying is deleted
// so no descriptor is closed twice.
class TFileDescriptor
{
public:
    TFileDescriptor() = default;
    explicit TFileDescriptor(int Descriptor) : FDescriptor(Descriptor) { }
    ~TFileDescriptor() { reset(); }
    TFileDescriptor(const TFileDescriptor &) = delete;
    TFileDescriptor &operator=(const TFileDescriptor &) = delete;

    int get() const { return FDescriptor; }
    void reset(int Descriptor = -1)
    {
        if (FDescriptor >= 0)
            ::close(FDescriptor);
        FDescriptor = Descriptor;
    }

private:
    int FDescriptor = -1;
};

class TSpawnActions
{
public:
    TSpawnActions() { posix_spawn_file_actions_init(&FActions); }
    ~TSpawnActions() { posix_spawn_file_actions_destroy(&FActions); }
    TSpawnActions(const TSpawnActions &) = delete;
    TSpawnActions &operator=(const TSpawnActions &) = delete;

    posix_spawn_file_actions_t *get() { return &FActions; }

private:
    posix_spawn_file_actions_t FActions;
};

// Builds the null-terminated array posix_spawn expects; the pointers point into Texts, so they
// hold only while Texts lives unchanged.
std::vector<char *> pointers(const std::vector<std::string> &Texts)
{
    std::vector<char *> Result;
    for (const std::string &Text : Texts)
        Result.push_back(const_cast<char *>(Text.c_str()));
    Result.push_back(nullptr);
    return Result;
}

// Reads until end of file, retrying a read cut off by a signal; any other error ends the loop with
// what was read so far.
std::string readAll(int Descriptor)
{
    std::string Result;
    char Buffer[256];
    for (;;) {
        const ssize_t Count = ::read(Descriptor, Buffer, sizeof Buffer);
        if (Count > 0)
            Result.append(Buffer, static_cast<size_t>(Count));
        else if (Count == 0 || errno != EINTR)
            return Result;
    }
}

long long nowNanoseconds()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::string exitText(int Status)
{
    if (WIFSIGNALED(Status))
        return "killed by signal " + std::to_string(WTERMSIG(Status));
    return "exit code " + std::to_string(WEXITSTATUS(Status));
}

}   // namespace

TChildRun runChild(const std::vector<std::string> &Command, const std::vector<std::string> &Environment,
                   const std::string &ErrorFile)
{
    TChildRun Run;
    int Ends[2];
    // Close-on-exec keeps both original ends out of the child; only the standard output copy made
    // by dup2 survives the exec.
    if (::pipe2(Ends, O_CLOEXEC) != 0) {
        Run.Error = std::strerror(errno);
        return Run;
    }
    TFileDescriptor Reading(Ends[0]);
    TFileDescriptor Writing(Ends[1]);
    TSpawnActions Actions;
    posix_spawn_file_actions_adddup2(Actions.get(), Writing.get(), STDOUT_FILENO);
    posix_spawn_file_actions_addopen(Actions.get(), STDERR_FILENO, ErrorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);

    const std::vector<char *> Arguments = pointers(Command);
    const std::vector<char *> Variables = pointers(Environment);
    const long long Start = nowNanoseconds();
    Run.SpawnedAt = Start;
    pid_t Child = 0;
    const int Failure = posix_spawn(&Child, Arguments[0], Actions.get(), nullptr, Arguments.data(), Variables.data());
    if (Failure != 0) {
        Run.Error = "cannot start " + Command.front() + ": " + std::strerror(Failure);
        return Run;
    }
    // The parent's write end must be closed before reading, or the pipe never reaches end of file
    // and readAll blocks after the child exits.
    Writing.reset();
    const std::string Output = readAll(Reading.get());

    int Status = 0;
    rusage Usage{};
    while (::wait4(Child, &Status, 0, &Usage) < 0 && errno == EINTR) { }
    Run.ExitSeconds = (nowNanoseconds() - Start) / 1e9;
    Run.PeakRssKiB = Usage.ru_maxrss;

    long long Shown = 0;
    int Visible = 0;
    int DetailsStart = 0;
    // For the output "123456789 1 user=50 built=1", Shown is 123456789, Visible is 1 and %n sets
    // DetailsStart to 12, where the details begin; %n is not counted, so success returns 2.
    if (std::sscanf(Output.c_str(), "%lld %d %n", &Shown, &Visible, &DetailsStart) != 2)
        Run.Error = Command.back() + " printed no shown time (" + exitText(Status) + ")";
    else if (Visible != 1)
        Run.Error = Command.back() + " quit without a visible window";
    else if (!WIFEXITED(Status) || WEXITSTATUS(Status) != 0)
        Run.Error = Command.back() + " ended with " + exitText(Status);
    else {
        // The child's timestamp comes from the same monotonic clock as Start, so the difference is
        // the time from the spawn until the window was shown.
        Run.ShownSeconds = (Shown - Start) / 1e9;
        Run.Shows = Output.substr(static_cast<size_t>(DetailsStart));
        while (!Run.Shows.empty() && Run.Shows.back() == '\n')
            Run.Shows.pop_back();
        Run.Succeeded = true;
    }
    return Run;
}
