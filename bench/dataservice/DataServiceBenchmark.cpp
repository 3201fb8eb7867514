// The data service's list loads, which the program's reader answers from one
// read and parse of each configuration file, against one plain parse of the
// same file (read whole into a std::string and split into lines), the two
// taking turns in each iteration; beside them, the same loads through iODBC's
// installer as the service made them before (InstallerFloor: the installer
// reads and parses the whole file again for every value). Each service load
// is one whole user action of a new service: the four files checked and
// read, the installer library opened to know it is iODBC's, the list loaded,
// the library closed. At the end it prints, per case, the plain parse, the
// load, their ratio, and the old iODBC time. ListNames compares the two ways
// of listing the user data-source names through iODBC, the driver manager's
// enumeration and the installer's key list of [ODBC Data Sources].

#include "InstallerFloor.h"
#include "TempODBCEnv.h"
#include "dataservice/DSClasses.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <map>
#include <string>
#include <time.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using TClock = std::chrono::steady_clock;

constexpr int KeysPerDataSource = 10;

// One case's sums: the service's load, the plain parse beside it, and the
// old load through iODBC (its own, fewer iterations).
struct TCase
{
    double ServiceSeconds = 0;
    double ParseSeconds = 0;
    double ServiceCpuSeconds = 0;   // of this thread: what a busy machine does not stretch
    double ParseCpuSeconds = 0;
    int64_t Iterations = 0;
    double IODBCSeconds = 0;
    int64_t IODBCIterations = 0;
    double Target = 0;   // load / parse at most; 0: no target
};

std::map<std::string, TCase> &Cases()
{
    static std::map<std::string, TCase> All;
    return All;
}

struct TNameListing
{
    double EnumerationSeconds = 0;
    double KeyListSeconds = 0;
    int Enumerated = 0;
    int Listed = 0;
    int64_t Iterations = 0;
};

std::map<int, TNameListing> &NameListings()
{
    static std::map<int, TNameListing> Listings;
    return Listings;
}

// N user data sources of the SQLite3 driver with ten keys each (Driver and
// Description among them, as a real section has).
QByteArray UserIni(int Count)
{
    QByteArray Ini = "[ODBC Data Sources]\n";
    for (int I = 0; I < Count; ++I)
        Ini += "DS" + QByteArray::number(I) + " = SQLite3\n";
    for (int I = 0; I < Count; ++I) {
        const QByteArray N = QByteArray::number(I);
        Ini += "\n[DS" + N + "]\nDriver = SQLite3\nDescription = Data source " + N + "\nDatabase = /var/lib/data/db" + N
             + ".sqlite\nTimeout = 1000\nStepAPI = 0\n"
               "SyncPragma = NORMAL\nNoTXN = 0\nShortNames = 0\nLongNames = 0\nNoCreat = 0\n";
    }
    return Ini;
}

double Seconds(const std::function<void()> &Run)
{
    const auto Start = TClock::now();
    Run();
    return std::chrono::duration<double>(TClock::now() - Start).count();
}

double ThreadCpuSeconds()
{
    timespec Now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &Now);
    return double(Now.tv_sec) + double(Now.tv_nsec) / 1e9;
}

// Run's processor time, added to Sum.
std::function<void()> CountingCpu(const std::function<void()> &Run, double &Sum)
{
    return [&Run, &Sum] {
        const double Start = ThreadCpuSeconds();
        Run();
        Sum += ThreadCpuSeconds() - Start;
    };
}

// The seconds of A and of B, run one after the other. Taking turns at going
// first from one iteration to the next cancels what the first run of a pair
// pays for the second (file cache, page faults).
std::pair<double, double> TakeTurns(int64_t Iteration, const std::function<void()> &A, const std::function<void()> &B)
{
    const bool AFirst = Iteration % 2 == 0;
    const double First = Seconds(AFirst ? A : B);
    const double Second = Seconds(AFirst ? B : A);
    return AFirst ? std::pair(First, Second) : std::pair(Second, First);
}

// The least a program does to have the file's lines: read it whole into a
// std::string and split it at its line ends. Answers the number of lines.
size_t PlainParse(const std::string &Path)
{
    std::string Text;
    const int File = ::open(Path.c_str(), O_RDONLY | O_CLOEXEC);
    if (File < 0)
        return 0;
    char Buffer[65536];
    for (ssize_t Count; (Count = ::read(File, Buffer, sizeof Buffer)) > 0;)
        Text.append(Buffer, size_t(Count));
    ::close(File);
    std::vector<std::string> Lines;
    size_t Start = 0;
    while (Start < Text.size()) {
        size_t End = Text.find('\n', Start);
        if (End == std::string::npos)
            End = Text.size();
        Lines.emplace_back(Text, Start, End - Start);
        Start = End + 1;
    }
    benchmark::DoNotOptimize(Lines.data());
    return Lines.size();
}

void RunAgainstParse(benchmark::State &State, const std::string &Name, double Target, const std::string &File,
                     const std::function<void()> &Load)
{
    TCase &Case = Cases()[Name];
    Case.ServiceSeconds = Case.ParseSeconds = Case.ServiceCpuSeconds = Case.ParseCpuSeconds = 0;
    Case.Iterations = 0;
    Case.Target = Target;
    size_t Lines = 0;
    const std::function<void()> Parse = [&] { Lines = PlainParse(File); };
    const std::function<void()> CountedLoad = CountingCpu(Load, Case.ServiceCpuSeconds);
    const std::function<void()> CountedParse = CountingCpu(Parse, Case.ParseCpuSeconds);
    for (auto _ : State) {
        const auto [Service, Parse] = TakeTurns(Case.Iterations, CountedLoad, CountedParse);
        Case.ServiceSeconds += Service;
        Case.ParseSeconds += Parse;
        ++Case.Iterations;
        State.SetIterationTime(Service);
    }
    State.counters["parse_ms"] = 1000 * Case.ParseSeconds / double(Case.Iterations);
    State.counters["lines"] = double(Lines);
}

void RunOld(benchmark::State &State, const std::string &Name, const std::function<void()> &Load)
{
    TCase &Case = Cases()[Name];
    Case.IODBCSeconds = 0;
    Case.IODBCIterations = 0;
    for (auto _ : State) {
        const double Took = Seconds(Load);
        Case.IODBCSeconds += Took;
        ++Case.IODBCIterations;
        State.SetIterationTime(Took);
    }
}

// The non-empty values of a loaded list: with Full every key's (the
// description among them), else the descriptions.
int LoadedValues(const TDataSourceList &List, bool Full)
{
    int Values = 0;
    for (const auto &DataSource : List) {
        Values += !DataSource->Description.isEmpty();
        if (Full)
            for (const QString &Param : DataSource->Params)
                Values += !Param.endsWith(QLatin1Char('='));
    }
    return Values;
}

int LoadedDriverNames(const TDataSourceList &List)
{
    return int(std::count_if(List.begin(), List.end(),
                             [](const auto &DataSource) { return !DataSource->DriverName.isEmpty(); }));
}

std::string LoadName(TDataSourceLoad Load, int Count)
{
    return std::string(Load == TDataSourceLoad::Full ? "FullLoad/" : "ListLoad/") + std::to_string(Count);
}

// Every data source must come with its driver name and every key or every
// description; Loaded is what a load gave.
bool CheckLoaded(benchmark::State &State, int Count, bool Full, int DataSources, int DriverNames, int Values)
{
    const int Expected = Count * (Full ? KeysPerDataSource : 1);
    if (DataSources == Count && DriverNames == Count && Values == Expected)
        return true;
    const std::string Error = "loaded " + std::to_string(DataSources) + " data sources with "
                            + std::to_string(DriverNames) + " driver names and " + std::to_string(Values)
                            + " values; expected " + std::to_string(Count) + " with " + std::to_string(Expected);
    State.SkipWithError(Error.c_str());
    return false;
}

// Whether a new service reads its lists from the files, as the timed loads do.
bool ReadsFromFiles()
{
    TDataService Service;
    const bool FromFiles = Service.ListsReadFromFiles();
    Service.Release();
    return FromFiles;
}

// A user page's load through the reader, against one plain parse of the file.
void LoadUserPage(benchmark::State &State, TDataSourceLoad Load)
{
    const int Count = int(State.range(0));
    const bool Full = Load == TDataSourceLoad::Full;
    TTempODBCEnv Env;
    Env.registerSQLiteDriver();
    TTempODBCEnv::writeFile(Env.userIni(), UserIni(Count));
    TDataSourceList List;
    RunAgainstParse(State, LoadName(Load, Count), Count == 1000 && !Full ? 3.0 : 0.0, Env.userIni().toStdString(), [&] {
        TDataService Service;
        Service.LoadDataSources(clUser, List, Load);
        Service.Release();
        benchmark::DoNotOptimize(List);
    });
    // Asked apart from the timed actions: outside an action the question is
    // an action of its own, which checks the four files again.
    if (!ReadsFromFiles())
        State.SkipWithError("the data service did not read the list from the file");
    else
        CheckLoaded(State, Count, Full, int(List.size()), LoadedDriverNames(List), LoadedValues(List, Full));
}

// The same load as the service made it before, through iODBC's installer.
void LoadUserPageThroughIODBC(benchmark::State &State, TDataSourceLoad Load)
{
    const int Count = int(State.range(0));
    const bool Full = Load == TDataSourceLoad::Full;
    TTempODBCEnv Env;
    Env.registerSQLiteDriver();
    TTempODBCEnv::writeFile(Env.userIni(), UserIni(Count));
    TInstallerFloor::TLoaded Loaded;
    RunOld(State, LoadName(Load, Count), [&] {
        TInstallerFloor Floor;
        Loaded = Full ? Floor.LoadUserDataSources() : Floor.LoadUserDescriptions();
    });
    CheckLoaded(State, Count, Full, Loaded.DataSources, Loaded.DriverNames, Loaded.Values);
}

void BM_ListLoad(benchmark::State &State)
{
    LoadUserPage(State, TDataSourceLoad::Description);
}
void BM_FullLoad(benchmark::State &State)
{
    LoadUserPage(State, TDataSourceLoad::Full);
}
void BM_ListLoadThroughIODBC(benchmark::State &State)
{
    LoadUserPageThroughIODBC(State, TDataSourceLoad::Description);
}
void BM_FullLoadThroughIODBC(benchmark::State &State)
{
    LoadUserPageThroughIODBC(State, TDataSourceLoad::Full);
}

void RegisterDrivers(TTempODBCEnv &Env, int Count)
{
    for (int I = 0; I < Count; ++I)
        Env.registerDriver(QStringLiteral("Driver %1").arg(I), QStringLiteral("/usr/lib/odbc/libdriver%1.so").arg(I),
                           I % 2 ? QStringLiteral("/usr/lib/odbc/libsetup%1.so").arg(I) : QString());
}

void BM_LoadDrivers(benchmark::State &State)
{
    const int Count = int(State.range(0));
    TTempODBCEnv Env;
    RegisterDrivers(Env, Count);
    size_t Loaded = 0;
    RunAgainstParse(State, "Drivers/" + std::to_string(Count), 0.0, Env.systemInstIni().toStdString(), [&] {
        TDataService Service;
        Service.LoadDrivers();
        Service.Release();
        Loaded = Service.Drivers.size();
    });
    if (Loaded != size_t(Count))
        State.SkipWithError(("listed " + std::to_string(Loaded) + " drivers").c_str());
}

void BM_LoadDriversThroughIODBC(benchmark::State &State)
{
    const int Count = int(State.range(0));
    TTempODBCEnv Env;
    RegisterDrivers(Env, Count);
    int Loaded = 0;
    RunOld(State, "Drivers/" + std::to_string(Count), [&] {
        TInstallerFloor Floor;
        Loaded = Floor.LoadDrivers();
    });
    if (Loaded != Count)
        State.SkipWithError(("the floor listed " + std::to_string(Loaded) + " drivers").c_str());
}

// The user data-source names alone, enumerated by the driver manager against
// read as the key list of [ODBC Data Sources], each run a whole action.
void BM_ListNames(benchmark::State &State)
{
    const int Count = int(State.range(0));
    TTempODBCEnv Env;
    Env.registerSQLiteDriver();
    TTempODBCEnv::writeFile(Env.userIni(), UserIni(Count));
    TNameListing &Listing = NameListings()[Count];
    Listing = TNameListing();
    for (auto _ : State) {
        const auto [Enumeration, KeyList] = TakeTurns(
            Listing.Iterations,
            [&] {
                TInstallerFloor Floor;
                Listing.Enumerated = Floor.ListUserNamesByEnumeration();
            },
            [&] {
                TInstallerFloor Floor;
                Listing.Listed = Floor.ListUserNamesByKeyList();
            });
        Listing.EnumerationSeconds += Enumeration;
        Listing.KeyListSeconds += KeyList;
        ++Listing.Iterations;
        State.SetIterationTime(KeyList);
    }
    State.counters["enumeration_ms"] = 1000 * Listing.EnumerationSeconds / double(Listing.Iterations);
    State.counters["enumerated"] = Listing.Enumerated;
    State.counters["listed"] = Listing.Listed;
    // The key list must hold every name; the enumeration gets what it gets.
    if (Listing.Listed != Count || Listing.Enumerated == 0) {
        const std::string Error = "listed " + std::to_string(Listing.Listed) + " names, enumerated "
                                + std::to_string(Listing.Enumerated) + " of " + std::to_string(Count);
        State.SkipWithError(Error.c_str());
    }
}

BENCHMARK(BM_ListLoad)->Arg(50)->Iterations(400)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListLoad)->Arg(200)->Iterations(200)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListLoad)->Arg(1000)->Iterations(100)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullLoad)->Arg(100)->Iterations(200)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullLoad)->Arg(1000)->Iterations(50)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadDrivers)->Arg(50)->Iterations(200)->UseManualTime()->Unit(benchmark::kMillisecond);
// Through iODBC every value costs a parse of the whole file (about 2.4 ms at
// 1,000 data sources), so these run few iterations.
BENCHMARK(BM_ListLoadThroughIODBC)->Arg(50)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListLoadThroughIODBC)->Arg(200)->Iterations(4)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListLoadThroughIODBC)->Arg(1000)->Iterations(2)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullLoadThroughIODBC)->Arg(100)->Iterations(4)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullLoadThroughIODBC)->Arg(1000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadDriversThroughIODBC)->Arg(50)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListNames)->Arg(10)->Iterations(200)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListNames)->Arg(100)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListNames)->Arg(1000)->Iterations(4)->UseManualTime()->Unit(benchmark::kMillisecond);

// False when a case missed its target.
bool PrintCases()
{
    std::printf("\nlist loads through the reader against one plain parse of the file, and the old load "
                "through iODBC\n");
    std::printf("  %-15s %12s %12s %10s %14s %10s %18s\n", "case", "plain parse", "load", "load/parse", "old (iODBC)",
                "old/load", "load/parse (CPU)");
    bool Met = true;
    for (const auto &[Name, Case] : Cases()) {
        if (Case.Iterations == 0)
            continue;
        const double Load = Case.ServiceSeconds / double(Case.Iterations);
        const double Parse = Case.ParseSeconds / double(Case.Iterations);
        const double Old = Case.IODBCIterations ? Case.IODBCSeconds / double(Case.IODBCIterations) : 0;
        const double Ratio = Load / Parse;
        const bool CaseMet = Case.Target == 0 || Ratio <= Case.Target;
        Met = Met && CaseMet;
        char Verdict[48] = "";
        if (Case.Target > 0)
            std::snprintf(Verdict, sizeof Verdict, " (target <= %.1f: %s)", Case.Target, CaseMet ? "met" : "MISSED");
        std::printf("  %-15s %9.3f ms %9.3f ms %10.2f %11.1f ms %10.0f %18.2f%s\n", Name.c_str(), 1000 * Parse,
                    1000 * Load, Ratio, 1000 * Old, Old / Load, Case.ServiceCpuSeconds / Case.ParseCpuSeconds, Verdict);
    }
    return Met;
}

void PrintNameListings()
{
    std::printf("\nuser data-source names: enumeration against the key list of [ODBC Data Sources]\n");
    for (const auto &[Count, Listing] : NameListings()) {
        if (Listing.Iterations == 0)
            continue;
        std::printf("  ListNames/%-5d enumeration %10.3f ms (%4d names)  key list %10.3f ms (%4d names)"
                    "  enumeration / key list %.1f  (%lld iterations)\n",
                    Count, 1000 * Listing.EnumerationSeconds / double(Listing.Iterations), Listing.Enumerated,
                    1000 * Listing.KeyListSeconds / double(Listing.Iterations), Listing.Listed,
                    Listing.EnumerationSeconds / Listing.KeyListSeconds, static_cast<long long>(Listing.Iterations));
    }
}

}   // namespace

int main(int argc, char **argv)
{
    // As in the program: the data service finds its helper programs beside it.
    QCoreApplication Application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const bool Met = PrintCases();
    PrintNameListings();
    return Met ? 0 : 1;
}
