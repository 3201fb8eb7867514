// Start-up of the administrator against the floor of a bare Qt 6 program that
// shows a main window with four tab pages. Each start is a child process
// (offscreen platform) in a private ODBC configuration of 50 user data
// sources, 10 system data sources and 10 drivers; the benchmark measures the
// time from the spawn until the window is shown with its lists loaded, and the
// child's peak resident set. At the end it prints the application/floor
// ratios and fails when one exceeds its target.
#include "ChildRun.h"
#include "StartupConfiguration.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <unistd.h>

namespace {

constexpr int UserDataSources = 50;
constexpr int SystemDataSources = 10;
constexpr int Drivers = 10;
constexpr int Iterations = 20;
constexpr double TimeRatioTarget = 1.5;
constexpr double MemoryRatioTarget = 1.3;

struct TSamples
{
    std::vector<double> ApplicationSeconds, FloorSeconds;
    std::vector<double> ApplicationRssKiB, FloorRssKiB;
};

struct TStartupPair
{
    std::vector<std::string> Application;
    std::vector<std::string> Floor;
};

// Keyed by benchmark name; filled while the benchmarks run, summarised after.
std::map<std::string, TSamples> AllSamples;

double median(std::vector<double> Values)
{
    if (Values.empty())
        return 0;
    std::sort(Values.begin(), Values.end());
    const size_t Middle = Values.size() / 2;
    return Values.size() % 2 ? Values[Middle] : (Values[Middle - 1] + Values[Middle]) / 2;
}

std::vector<std::string> asNobody(std::vector<std::string> Command)
{
    Command.insert(Command.begin(), {"/usr/bin/setpriv", "--reuid=nobody", "--regid=nogroup",
                                     "--clear-groups", "--"});
    return Command;
}

class TPairRunner
{
public:
    TPairRunner(const TStartupPair &Commands, const TStartupConfiguration &Configuration)
        : FCommands(Commands), FEnvironment(Configuration.environment()),
          FErrorFile(Configuration.path().toStdString() + "/child-stderr.txt")
    {
    }

    // Starts both programs, in turns first, so that both meet the same load of
    // a shared machine and neither always profits from the other's warm caches.
    bool run(bool ApplicationFirst)
    {
        if (ApplicationFirst) {
            Application = runChild(FCommands.Application, FEnvironment, FErrorFile);
            Floor = runChild(FCommands.Floor, FEnvironment, FErrorFile);
        } else {
            Floor = runChild(FCommands.Floor, FEnvironment, FErrorFile);
            Application = runChild(FCommands.Application, FEnvironment, FErrorFile);
        }
        return Application.Succeeded && Floor.Succeeded;
    }

    std::string error() const { return Application.Error + " " + Floor.Error; }

    TChildRun Application;
    TChildRun Floor;

private:
    const TStartupPair &FCommands;
    const std::vector<std::string> FEnvironment;
    const std::string FErrorFile;
};

void measureStartup(benchmark::State &State, const TStartupPair &Commands,
                    const TStartupConfiguration &Configuration, TSamples &Samples)
{
    TPairRunner Runner(Commands, Configuration);
    // The first pair fills the file cache; it is not counted.
    if (!Runner.run(true)) {
        State.SkipWithError(Runner.error().c_str());
        return;
    }
    double FloorSeconds = 0, ApplicationRss = 0, FloorRss = 0;
    bool ApplicationFirst = false;
    for (auto _ : State) {
        if (!Runner.run(ApplicationFirst = !ApplicationFirst)) {
            State.SkipWithError(Runner.error().c_str());
            break;
        }
        State.SetIterationTime(Runner.Application.ShownSeconds);
        Samples.ApplicationSeconds.push_back(Runner.Application.ShownSeconds);
        Samples.FloorSeconds.push_back(Runner.Floor.ShownSeconds);
        Samples.ApplicationRssKiB.push_back(static_cast<double>(Runner.Application.PeakRssKiB));
        Samples.FloorRssKiB.push_back(static_cast<double>(Runner.Floor.PeakRssKiB));
        FloorSeconds += Runner.Floor.ShownSeconds;
        ApplicationRss += static_cast<double>(Runner.Application.PeakRssKiB);
        FloorRss += static_cast<double>(Runner.Floor.PeakRssKiB);
    }
    const auto Average = benchmark::Counter::kAvgIterations;
    State.counters["floor_ms"] = benchmark::Counter(FloorSeconds * 1e3, Average);
    State.counters["app_MiB"] = benchmark::Counter(ApplicationRss / 1024, Average);
    State.counters["floor_MiB"] = benchmark::Counter(FloorRss / 1024, Average);
}

void registerStartup(const std::string &Name, const TStartupPair &Commands,
                     const TStartupConfiguration &Configuration)
{
    TSamples &Samples = AllSamples[Name];
    benchmark::RegisterBenchmark(Name.c_str(),
                                 [Commands, &Configuration, &Samples](benchmark::State &State) {
                                     measureStartup(State, Commands, Configuration, Samples);
                                 })
        ->UseManualTime()
        ->Iterations(Iterations)
        ->Unit(benchmark::kMillisecond);
}

// Prints the ratios of one benchmark; false when a target is missed.
bool reportRatios(const std::string &Name)
{
    const TSamples &Samples = AllSamples[Name];
    if (Samples.ApplicationSeconds.empty()) {
        std::printf("\n%s: no samples\n", Name.c_str());
        return false;
    }
    const double TimeRatio = median(Samples.ApplicationSeconds) / median(Samples.FloorSeconds);
    const double MemoryRatio = median(Samples.ApplicationRssKiB) / median(Samples.FloorRssKiB);
    std::printf("\n%s, medians of %zu starts each:\n", Name.c_str(),
                Samples.ApplicationSeconds.size());
    std::printf("  floor        %7.1f ms  %7.1f MiB peak RSS\n",
                median(Samples.FloorSeconds) * 1e3, median(Samples.FloorRssKiB) / 1024);
    std::printf("  application  %7.1f ms  %7.1f MiB peak RSS\n",
                median(Samples.ApplicationSeconds) * 1e3, median(Samples.ApplicationRssKiB) / 1024);
    std::printf("  time ratio   %5.2f (target <= %.1f) %s\n", TimeRatio, TimeRatioTarget,
                TimeRatio <= TimeRatioTarget ? "met" : "MISSED");
    std::printf("  memory ratio %5.2f (target <= %.1f) %s\n", MemoryRatio, MemoryRatioTarget,
                MemoryRatio <= MemoryRatioTarget ? "met" : "MISSED");
    return TimeRatio <= TimeRatioTarget && MemoryRatio <= MemoryRatioTarget;
}

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    TStartupConfiguration Configuration(UserDataSources, SystemDataSources, Drivers);
    if (!Configuration.isValid()) {
        std::fprintf(stderr, "cannot create a temporary folder\n");
        return 1;
    }
    const TStartupPair Commands{{QUORIN_STARTUP_PROBE}, {QUORIN_STARTUP_FLOOR}};
    registerStartup("Startup/Application", Commands, Configuration);
    // A desktop user is not root; as root the owner lookup starts no process,
    // so the ordinary user's start-up is measured as well.
    const bool RunAsNobodyToo = ::getuid() == 0;
    if (RunAsNobodyToo) {
        Configuration.openToEveryone();
        registerStartup("Startup/Application/AsNobody",
                        {asNobody(Commands.Application), asNobody(Commands.Floor)}, Configuration);
    }
    std::printf("Configuration: %d user data sources, %d system data sources, %d drivers\n",
                UserDataSources, SystemDataSources, Drivers);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    bool TargetsMet = true;
    for (const auto &[Name, Samples] : AllSamples)
        TargetsMet = reportRatios(Name) && TargetsMet;
    return TargetsMet ? 0 : 1;
}
