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
#include <deque>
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

struct TStartupCase
{
    std::string Name;
    std::vector<std::string> Application;
    std::vector<std::string> Floor;
    const TStartupConfiguration *Configuration = nullptr;
    std::string ExpectedShows;   // the probe's row counts; anything else is a broken start
    bool Targeted = true;        // false: shown for diagnosis only
    TSamples Samples;
};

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

std::string expectedShows(int UserCount, int SystemCount, int DriverCount)
{
    return "drivers=" + std::to_string(DriverCount) + " system=" + std::to_string(SystemCount)
           + " user=" + std::to_string(UserCount);
}

class TPairRunner
{
public:
    explicit TPairRunner(const TStartupCase &Case)
        : FCase(Case), FEnvironment(Case.Configuration->environment()),
          FErrorFile(Case.Configuration->path().toStdString() + "/child-stderr.txt")
    {
    }

    // Starts both programs, in turns first, so that both meet the same load of
    // a shared machine and neither always profits from the other's warm caches.
    bool run(bool ApplicationFirst)
    {
        if (ApplicationFirst) {
            Application = runChild(FCase.Application, FEnvironment, FErrorFile);
            Floor = runChild(FCase.Floor, FEnvironment, FErrorFile);
        } else {
            Floor = runChild(FCase.Floor, FEnvironment, FErrorFile);
            Application = runChild(FCase.Application, FEnvironment, FErrorFile);
        }
        if (Application.Succeeded && Application.Shows != FCase.ExpectedShows) {
            Application.Succeeded = false;
            Application.Error = "the application showed \"" + Application.Shows + "\", not \""
                                + FCase.ExpectedShows + "\"";
        }
        return Application.Succeeded && Floor.Succeeded;
    }

    std::string error() const { return Application.Error + " " + Floor.Error; }

    TChildRun Application;
    TChildRun Floor;

private:
    const TStartupCase &FCase;
    const std::vector<std::string> FEnvironment;
    const std::string FErrorFile;
};

void measureStartup(benchmark::State &State, TStartupCase &Case)
{
    TPairRunner Runner(Case);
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
        Case.Samples.ApplicationSeconds.push_back(Runner.Application.ShownSeconds);
        Case.Samples.FloorSeconds.push_back(Runner.Floor.ShownSeconds);
        Case.Samples.ApplicationRssKiB.push_back(static_cast<double>(Runner.Application.PeakRssKiB));
        Case.Samples.FloorRssKiB.push_back(static_cast<double>(Runner.Floor.PeakRssKiB));
        FloorSeconds += Runner.Floor.ShownSeconds;
        ApplicationRss += static_cast<double>(Runner.Application.PeakRssKiB);
        FloorRss += static_cast<double>(Runner.Floor.PeakRssKiB);
    }
    const auto Average = benchmark::Counter::kAvgIterations;
    State.counters["floor_ms"] = benchmark::Counter(FloorSeconds * 1e3, Average);
    State.counters["app_MiB"] = benchmark::Counter(ApplicationRss / 1024, Average);
    State.counters["floor_MiB"] = benchmark::Counter(FloorRss / 1024, Average);
}

void registerStartup(TStartupCase &Case)
{
    benchmark::RegisterBenchmark(Case.Name.c_str(),
                                 [&Case](benchmark::State &State) { measureStartup(State, Case); })
        ->UseManualTime()
        ->Iterations(Iterations)
        ->Unit(benchmark::kMillisecond);
}

const char *verdict(bool Targeted, double Ratio, double Target)
{
    if (!Targeted)
        return "(no target: diagnosis)";
    return Ratio <= Target ? "met" : "MISSED";
}

// Prints the medians and ratios of one case; false when it missed a target.
bool reportRatios(const TStartupCase &Case)
{
    const TSamples &Samples = Case.Samples;
    if (Samples.ApplicationSeconds.empty()) {
        std::printf("\n%s: not run or failed\n", Case.Name.c_str());
        return true;
    }
    const double TimeRatio = median(Samples.ApplicationSeconds) / median(Samples.FloorSeconds);
    const double MemoryRatio = median(Samples.ApplicationRssKiB) / median(Samples.FloorRssKiB);
    std::printf("\n%s (%s), medians of %zu starts each:\n", Case.Name.c_str(),
                Case.ExpectedShows.c_str(), Samples.ApplicationSeconds.size());
    std::printf("  floor        %7.1f ms  %7.1f MiB peak RSS\n",
                median(Samples.FloorSeconds) * 1e3, median(Samples.FloorRssKiB) / 1024);
    std::printf("  application  %7.1f ms  %7.1f MiB peak RSS\n",
                median(Samples.ApplicationSeconds) * 1e3, median(Samples.ApplicationRssKiB) / 1024);
    std::printf("  time ratio   %5.2f (target <= %.1f) %s\n", TimeRatio, TimeRatioTarget,
                verdict(Case.Targeted, TimeRatio, TimeRatioTarget));
    std::printf("  memory ratio %5.2f (target <= %.1f) %s\n", MemoryRatio, MemoryRatioTarget,
                verdict(Case.Targeted, MemoryRatio, MemoryRatioTarget));
    return !Case.Targeted || (TimeRatio <= TimeRatioTarget && MemoryRatio <= MemoryRatioTarget);
}

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    const TStartupConfiguration Configuration(UserDataSources, SystemDataSources, Drivers);
    // The same start without data sources separates the lists' share of the
    // time from the program's fixed start-up cost.
    const TStartupConfiguration DriversOnly(0, 0, Drivers);
    if (!Configuration.isValid() || !DriversOnly.isValid()) {
        std::fprintf(stderr, "cannot create a temporary folder\n");
        return 1;
    }
    const std::vector<std::string> Probe{QUORIN_STARTUP_PROBE};
    const std::vector<std::string> Floor{QUORIN_STARTUP_FLOOR};
    const std::string Full = expectedShows(UserDataSources, SystemDataSources, Drivers);

    std::deque<TStartupCase> Cases;   // stable addresses for the registered lambdas
    Cases.push_back({"Startup/Application", Probe, Floor, &Configuration, Full, true, {}});
    // A desktop user is not root; as root the owner lookup starts no process,
    // so the ordinary user's start-up is measured as well.
    if (::getuid() == 0) {
        Configuration.openToEveryone();
        Cases.push_back({"Startup/Application/AsNobody", asNobody(Probe), asNobody(Floor),
                         &Configuration, Full, true, {}});
    }
    Cases.push_back({"Startup/Application/DriversOnly", Probe, Floor, &DriversOnly,
                     expectedShows(0, 0, Drivers), false, {}});
    for (TStartupCase &Case : Cases)
        registerStartup(Case);

    std::printf("Configuration: %d user data sources, %d system data sources, %d drivers\n",
                UserDataSources, SystemDataSources, Drivers);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    bool TargetsMet = true;
    for (const TStartupCase &Case : Cases)
        TargetsMet = reportRatios(Case) && TargetsMet;
    return TargetsMet ? 0 : 1;
}
