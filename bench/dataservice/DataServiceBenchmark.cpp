// LoadDataSources (full and description-only) and LoadDrivers of the data
// service against the floor of the same iODBC calls made directly
// (InstallerFloor). Each iteration runs the floor and the service, one whole
// user action each (libraries opened, list loaded, libraries closed), so both
// see the same machine load; the ratio of their summed times is printed per
// size at the end. ListNames compares the two ways of listing the user
// data-source names, the driver manager's enumeration and the installer's key
// list of [ODBC Data Sources], the same way.

#include "dataservice/DSClasses.h"
#include "InstallerFloor.h"
#include "TempODBCEnv.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <utility>

namespace {

using TClock = std::chrono::steady_clock;

constexpr int KeysPerDataSource = 10;

struct TPair
{
    double ServiceSeconds = 0;
    double FloorSeconds = 0;
    int64_t Iterations = 0;
};

std::map<std::string, TPair> &Results()
{
    static std::map<std::string, TPair> Pairs;
    return Pairs;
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
        Ini += "\n[DS" + N + "]\nDriver = SQLite3\nDescription = Data source " + N
             + "\nDatabase = /var/lib/data/db" + N + ".sqlite\nTimeout = 1000\nStepAPI = 0\n"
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

// The seconds of A and of B, run one after the other. Taking turns at going
// first from one iteration to the next cancels what the first run of a pair
// pays for the second (file cache, page faults).
std::pair<double, double> TakeTurns(int64_t Iteration, const std::function<void()> &A,
                                    const std::function<void()> &B)
{
    const bool AFirst = Iteration % 2 == 0;
    const double First = Seconds(AFirst ? A : B);
    const double Second = Seconds(AFirst ? B : A);
    return AFirst ? std::pair(First, Second) : std::pair(Second, First);
}

void RunPaired(benchmark::State &State, const std::string &Name, const std::function<void()> &FloorRun,
               const std::function<void()> &ServiceRun)
{
    TPair &Pair = Results()[Name];
    Pair = TPair();
    for (auto _ : State) {
        const auto [Floor, Service] = TakeTurns(Pair.Iterations, FloorRun, ServiceRun);
        Pair.FloorSeconds += Floor;
        Pair.ServiceSeconds += Service;
        ++Pair.Iterations;
        State.SetIterationTime(Service);
    }
    State.counters["floor_ms"] = 1000 * Pair.FloorSeconds / double(Pair.Iterations);
    State.counters["ratio"] = Pair.ServiceSeconds / Pair.FloorSeconds;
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

// One user page load of either kind, service against floor.
void LoadUserPage(benchmark::State &State, TDataSourceLoad Load)
{
    const int Count = int(State.range(0));
    const bool Full = Load == TDataSourceLoad::Full;
    TTempODBCEnv Env;
    Env.registerSQLiteDriver();
    TTempODBCEnv::writeFile(Env.userIni(), UserIni(Count));
    TDataSourceList List;
    TInstallerFloor::TLoaded FloorLoaded;
    RunPaired(
        State, std::string(Full ? "LoadDataSources/" : "LoadDescriptions/") + std::to_string(Count),
        [&] {
            TInstallerFloor Floor;
            FloorLoaded = Full ? Floor.LoadUserDataSources() : Floor.LoadUserDescriptions();
        },
        [&] {
            TDataService Service;
            Service.LoadDataSources(clUser, List, Load);
            Service.Release();
            benchmark::DoNotOptimize(List);
        });
    // Both sides must have loaded every data source with its driver name and
    // every key or every description.
    const int Values = Count * (Full ? KeysPerDataSource : 1);
    State.counters["loaded"] = double(List.size());
    if (List.size() != size_t(Count) || LoadedDriverNames(List) != Count || LoadedValues(List, Full) != Values
        || FloorLoaded.DataSources != Count || FloorLoaded.DriverNames != Count || FloorLoaded.Values != Values) {
        const std::string Error = "loaded " + std::to_string(List.size()) + " data sources with "
                                + std::to_string(LoadedDriverNames(List)) + " driver names and "
                                + std::to_string(LoadedValues(List, Full)) + " values, the floor "
                                + std::to_string(FloorLoaded.DataSources) + " with "
                                + std::to_string(FloorLoaded.DriverNames) + " and "
                                + std::to_string(FloorLoaded.Values) + "; expected "
                                + std::to_string(Count) + " with " + std::to_string(Values) + " values";
        State.SkipWithError(Error.c_str());
    }
}

void BM_LoadUserDataSources(benchmark::State &State)
{
    LoadUserPage(State, TDataSourceLoad::Full);
}

void BM_LoadUserDescriptions(benchmark::State &State)
{
    LoadUserPage(State, TDataSourceLoad::Description);
}

void BM_LoadDrivers(benchmark::State &State)
{
    const int Count = int(State.range(0));
    TTempODBCEnv Env;
    for (int I = 0; I < Count; ++I)
        Env.registerDriver(QStringLiteral("Driver %1").arg(I),
                           QStringLiteral("/usr/lib/odbc/libdriver%1.so").arg(I),
                           I % 2 ? QStringLiteral("/usr/lib/odbc/libsetup%1.so").arg(I) : QString());
    size_t Loaded = 0;
    int FloorDrivers = 0;
    RunPaired(
        State, "LoadDrivers/" + std::to_string(Count),
        [&] {
            TInstallerFloor Floor;
            FloorDrivers = Floor.LoadDrivers();
        },
        [&] {
            TDataService Service;
            Service.LoadDrivers();
            Service.Release();
            Loaded = Service.Drivers.size();
        });
    if (Loaded != size_t(Count) || FloorDrivers != Count) {
        const std::string Error = "listed " + std::to_string(Loaded) + " drivers, the floor "
                                + std::to_string(FloorDrivers);
        State.SkipWithError(Error.c_str());
    }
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

// Each read of a key parses the whole file (about 2.4 ms at 1,000 data
// sources), so the large size runs few iterations: two, one of each order.
BENCHMARK(BM_LoadUserDataSources)->Arg(10)->Iterations(200)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadUserDataSources)->Arg(100)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadUserDataSources)->Arg(1000)->Iterations(2)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadUserDescriptions)->Arg(10)->Iterations(200)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadUserDescriptions)->Arg(100)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadUserDescriptions)->Arg(1000)->Iterations(2)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadDrivers)->Arg(50)->Iterations(100)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListNames)->Arg(10)->Iterations(200)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListNames)->Arg(100)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListNames)->Arg(1000)->Iterations(4)->UseManualTime()->Unit(benchmark::kMillisecond);

void PrintRatios()
{
    std::printf("\nservice time / floor time (target <= 1.05)\n");
    for (const auto &[Name, Pair] : Results()) {
        if (Pair.Iterations == 0)
            continue;
        std::printf("  %-22s service %10.2f ms  floor %10.2f ms  ratio %.3f  (%lld iterations)\n",
                    Name.c_str(), 1000 * Pair.ServiceSeconds / double(Pair.Iterations),
                    1000 * Pair.FloorSeconds / double(Pair.Iterations),
                    Pair.ServiceSeconds / Pair.FloorSeconds, static_cast<long long>(Pair.Iterations));
    }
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

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintRatios();
    PrintNameListings();
    return 0;
}
