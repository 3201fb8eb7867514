// Start-up of the administrator against the floor of a bare Qt 6 program that
// shows a main window with four tab pages. Each start is a child process
// (offscreen platform) in a private ODBC configuration of 50 user data
// sources, 10 system data sources and 10 drivers; the benchmark measures the
// time from the spawn until the window is shown with the page on show
// loaded, and the child's peak resident set. Then larger configurations:
// whether the user page has every row at first paint, that first paint
// against the bare window, how long each other page takes to show the
// first time, and the longest stall of the event loop meanwhile. At the end
// it prints the ratios and fails when one exceeds its target.
#include "ChildRun.h"
#include "StartupConfiguration.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <memory>
#include <unistd.h>

namespace {

constexpr int UserDataSources = 50;
constexpr int SystemDataSources = 10;
constexpr int Drivers = 10;
constexpr int Iterations = 20;
constexpr double TimeRatioTarget = 1.3;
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
    Command.insert(Command.begin(), {"/usr/bin/setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups", "--"});
    return Command;
}

// The user page's rows, and no page but it built before the first paint.
std::string expectedShows(int UserCount)
{
    return "user=" + std::to_string(UserCount) + " built=1";
}

class TPairRunner
{
public:
    explicit TPairRunner(const TStartupCase &Case)
        : FCase(Case),
          FEnvironment(Case.Configuration->environment()),
          FErrorFile(Case.Configuration->path().toStdString() + "/child-stderr.txt")
    { }

    // Starts both programs, in turns first, so that both meet the same load of
    // a shared machine and neither always profits from the other's warm caches.
    bool run(bool ApplicationFirst)
    {
        FCase.Configuration->forgetSettings();
        if (ApplicationFirst) {
            Application = runChild(FCase.Application, FEnvironment, FErrorFile);
            Floor = runChild(FCase.Floor, FEnvironment, FErrorFile);
        } else {
            Floor = runChild(FCase.Floor, FEnvironment, FErrorFile);
            Application = runChild(FCase.Application, FEnvironment, FErrorFile);
        }
        if (Application.Succeeded && Application.Shows != FCase.ExpectedShows) {
            Application.Succeeded = false;
            Application.Error =
                "the application showed \"" + Application.Shows + "\", not \"" + FCase.ExpectedShows + "\"";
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
    benchmark::RegisterBenchmark(Case.Name.c_str(), [&Case](benchmark::State &State) { measureStartup(State, Case); })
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
    std::printf("\n%s (%s), medians of %zu starts each:\n", Case.Name.c_str(), Case.ExpectedShows.c_str(),
                Samples.ApplicationSeconds.size());
    std::printf("  floor        %7.1f ms  %7.1f MiB peak RSS\n", median(Samples.FloorSeconds) * 1e3,
                median(Samples.FloorRssKiB) / 1024);
    std::printf("  application  %7.1f ms  %7.1f MiB peak RSS\n", median(Samples.ApplicationSeconds) * 1e3,
                median(Samples.ApplicationRssKiB) / 1024);
    std::printf("  time ratio   %5.2f (target <= %.1f) %s\n", TimeRatio, TimeRatioTarget,
                verdict(Case.Targeted, TimeRatio, TimeRatioTarget));
    std::printf("  memory ratio %5.2f (target <= %.1f) %s\n", MemoryRatio, MemoryRatioTarget,
                verdict(Case.Targeted, MemoryRatio, MemoryRatioTarget));
    return !Case.Targeted || (TimeRatio <= TimeRatioTarget && MemoryRatio <= MemoryRatioTarget);
}

// Larger configurations: the user page at 50, 200 and 1,000 data sources
// (the system page as large, up to 200). A probe stays after first paint,
// shows every other page once, and reports whether the user page had every
// row at first paint, the longest page switch and the longest stall of the
// event loop from first paint on. The bare window starts beside each.
constexpr int FillSizes[] = {50, 200, 1000};
constexpr int SwitchPageRows = 200;
constexpr int FillIterations = 5;
constexpr double PaintRatioTarget = 1.5;   // at the largest size
constexpr double SwitchTargetSeconds = 0.1;
constexpr double StallTargetSeconds = 0.05;

struct TFillCase
{
    int UserDataSources = 0;
    std::unique_ptr<TStartupConfiguration> Configuration;
    std::vector<double> PaintSeconds, WindowSeconds, PaintRatios, StallSeconds, SwitchSeconds;
    std::vector<double> StallEndSeconds;   // after first paint; says which stall it was
    std::vector<std::string> SwitchPages;
    int FilledAtPaint = 0;
};

bool detail(const std::string &Shows, const std::string &Key, long long &Value)
{
    const size_t At = Shows.find(Key + "=");
    return At != std::string::npos && std::sscanf(Shows.c_str() + At + Key.size() + 1, "%lld", &Value) == 1;
}

std::string word(const std::string &Shows, const std::string &Key)
{
    const size_t At = Shows.find(Key + "=");
    if (At == std::string::npos)
        return std::string();
    const size_t Start = At + Key.size() + 1;
    return Shows.substr(Start, Shows.find(' ', Start) - Start);
}

void measureFill(benchmark::State &State, TFillCase &Case)
{
    const std::vector<std::string> Environment = Case.Configuration->environment();
    const std::string ErrorFile = Case.Configuration->path().toStdString() + "/child-stderr.txt";
    const std::vector<std::string> Probe{QUORIN_FILL_PROBE};
    const std::vector<std::string> Window{QUORIN_STARTUP_FLOOR};
    const std::string Expected = "user=" + std::to_string(Case.UserDataSources) + " ";
    // A probe's start leaves the last page it showed as the one to open
    // with; every start opens on the user page.
    const auto RunProbe = [&] {
        Case.Configuration->forgetSettings();
        return runChild(Probe, Environment, ErrorFile);
    };
    // One start of each fills the file cache first; it is not counted.
    if (!RunProbe().Succeeded || !runChild(Window, Environment, ErrorFile).Succeeded) {
        State.SkipWithError("the warm-up start failed");
        return;
    }
    bool ProbeFirst = false;
    for (auto _ : State) {
        TChildRun Application, Bare;
        ProbeFirst = !ProbeFirst;
        if (!ProbeFirst)
            Bare = runChild(Window, Environment, ErrorFile);
        Application = RunProbe();
        if (ProbeFirst)
            Bare = runChild(Window, Environment, ErrorFile);

        long long FilledAtPaint = 0, Stall = 0, StallEnd = 0, Switch = 0;
        std::string Error = Application.Error + " " + Bare.Error;
        if (Application.Succeeded && Application.Shows.rfind(Expected, 0) != 0)
            Error = "the probe showed \"" + Application.Shows + "\"";
        else if (Application.Succeeded
                 && (!detail(Application.Shows, "filledatpaint", FilledAtPaint)
                     || !detail(Application.Shows, "stall", Stall) || !detail(Application.Shows, "stallend", StallEnd)
                     || !detail(Application.Shows, "switch", Switch)))
            Error = "the probe reported no start: \"" + Application.Shows + "\"";
        if (!Application.Succeeded || !Bare.Succeeded || Error.size() > 1) {
            State.SkipWithError(Error.c_str());
            break;
        }
        Case.PaintSeconds.push_back(Application.ShownSeconds);
        Case.WindowSeconds.push_back(Bare.ShownSeconds);
        // Each start is set against the bare window started right beside it:
        // the machine's speed drifts within a minute.
        Case.PaintRatios.push_back(Application.ShownSeconds / Bare.ShownSeconds);
        Case.StallSeconds.push_back(Stall / 1e9);
        Case.StallEndSeconds.push_back(StallEnd / 1e9);
        Case.SwitchSeconds.push_back(Switch / 1e9);
        Case.SwitchPages.push_back(word(Application.Shows, "switchpage"));
        Case.FilledAtPaint += FilledAtPaint ? 1 : 0;
        State.SetIterationTime(Application.ShownSeconds);
    }
}

// Prints one line of the table; false when it missed a target.
bool reportFill(const TFillCase &Case, bool Largest)
{
    if (Case.PaintSeconds.empty()) {
        std::printf("%6d  not run or failed\n", Case.UserDataSources);
        return false;
    }
    const size_t Starts = Case.PaintSeconds.size();
    const double Ratio = median(Case.PaintRatios);
    const auto [Lowest, Highest] = std::minmax_element(Case.PaintRatios.begin(), Case.PaintRatios.end());
    const auto Longest = std::max_element(Case.StallSeconds.begin(), Case.StallSeconds.end());
    const size_t LongestAt = static_cast<size_t>(Longest - Case.StallSeconds.begin());
    const auto SlowestSwitch = std::max_element(Case.SwitchSeconds.begin(), Case.SwitchSeconds.end());
    const std::string &SlowestPage = Case.SwitchPages[static_cast<size_t>(SlowestSwitch - Case.SwitchSeconds.begin())];
    const bool FilledMet = Case.FilledAtPaint == int(Starts);
    const bool PaintMet = !Largest || Ratio <= PaintRatioTarget;
    const bool SwitchMet = *SlowestSwitch <= SwitchTargetSeconds;
    const bool StallMet = *Longest <= StallTargetSeconds;
    std::printf(
        "%6d  %4d of %-4zu%s %8.1f  %8.1f  %5.2f (%.2f-%.2f)%s  %6.1f (max %5.1f %s)%s  %6.1f (max %5.1f at %6.1f)%s\n",
        Case.UserDataSources, Case.FilledAtPaint, Starts, FilledMet ? " " : "!", median(Case.PaintSeconds) * 1e3,
        median(Case.WindowSeconds) * 1e3, Ratio, *Lowest, *Highest, PaintMet ? " " : "!",
        median(Case.SwitchSeconds) * 1e3, *SlowestSwitch * 1e3, SlowestPage.c_str(), SwitchMet ? " " : "!",
        median(Case.StallSeconds) * 1e3, *Longest * 1e3, Case.StallEndSeconds[LongestAt] * 1e3, StallMet ? " " : "!");
    return FilledMet && PaintMet && SwitchMet && StallMet;
}

bool reportFills(const std::deque<TFillCase> &Cases)
{
    std::printf("\nLarger configurations, medians of %d starts (ms; ! = target missed):\n", FillIterations);
    std::printf("  user  all rows at   1st paint  bare win  paint/bare per start  page switch (slowest)"
                "              stall (longest, ended at)\n");
    bool Met = true;
    for (const TFillCase &Case : Cases)
        Met = reportFill(Case, &Case == &Cases.back()) && Met;
    std::printf("Targets: every row at first paint; first paint at %d <= %.1f x bare window;"
                " page switch <= %.0f ms (pages up to %d rows); stall <= %.0f ms: %s\n",
                FillSizes[std::size(FillSizes) - 1], PaintRatioTarget, SwitchTargetSeconds * 1e3, SwitchPageRows,
                StallTargetSeconds * 1e3, Met ? "met" : "MISSED");
    return Met;
}

}   // namespace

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
    const std::string Full = expectedShows(UserDataSources);

    std::deque<TStartupCase> Cases;   // stable addresses for the registered lambdas
    Cases.push_back({"Startup/Application", Probe, Floor, &Configuration, Full, true, {}});
    // A desktop user is not root; as root the owner lookup starts no process,
    // so the ordinary user's start-up is measured as well.
    if (::getuid() == 0) {
        Configuration.openToEveryone();
        Cases.push_back(
            {"Startup/Application/AsNobody", asNobody(Probe), asNobody(Floor), &Configuration, Full, true, {}});
    }
    Cases.push_back({"Startup/Application/DriversOnly", Probe, Floor, &DriversOnly, expectedShows(0), false, {}});
    for (TStartupCase &Case : Cases)
        registerStartup(Case);

    std::deque<TFillCase> FillCases;
    for (const int Size : FillSizes) {
        TFillCase &Case = FillCases.emplace_back();
        Case.UserDataSources = Size;
        Case.Configuration = std::make_unique<TStartupConfiguration>(Size, std::min(Size, SwitchPageRows), Drivers);
        if (!Case.Configuration->isValid()) {
            std::fprintf(stderr, "cannot create a temporary folder\n");
            return 1;
        }
        benchmark::RegisterBenchmark(("Startup/Large/" + std::to_string(Size)).c_str(),
                                     [&Case](benchmark::State &State) { measureFill(State, Case); })
            ->UseManualTime()
            ->Iterations(FillIterations)
            ->Unit(benchmark::kMillisecond);
    }

    std::printf("Configuration: %d user data sources, %d system data sources, %d drivers\n", UserDataSources,
                SystemDataSources, Drivers);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    bool TargetsMet = true;
    for (const TStartupCase &Case : Cases)
        TargetsMet = reportRatios(Case) && TargetsMet;
    TargetsMet = reportFills(FillCases) && TargetsMet;
    return TargetsMet ? 0 : 1;
}
