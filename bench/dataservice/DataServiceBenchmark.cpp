// LoadDataSources (full and description-only) and LoadDrivers of the data
// service against the floor of the same iODBC calls made directly
// (InstallerFloor). Each iteration runs the floor and the service, one whole
// user action each (libraries opened, list loaded, libraries closed), so both
// see the same machine load; the ratio of their summed times is printed per
// size at the end.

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

void RunPaired(benchmark::State &State, const std::string &Name, const std::function<void()> &FloorRun,
               const std::function<void()> &ServiceRun)
{
    TPair &Pair = Results()[Name];
    Pair = TPair();
    for (auto _ : State) {
        // Taking turns at going first cancels what the first run of a pair
        // pays for the second (file cache, page faults).
        const bool FloorFirst = Pair.Iterations % 2 == 0;
        const double First = Seconds(FloorFirst ? FloorRun : ServiceRun);
        const double Second = Seconds(FloorFirst ? ServiceRun : FloorRun);
        const double Service = FloorFirst ? Second : First;
        Pair.FloorSeconds += FloorFirst ? First : Second;
        Pair.ServiceSeconds += Service;
        ++Pair.Iterations;
        State.SetIterationTime(Service);
    }
    State.counters["floor_ms"] = 1000 * Pair.FloorSeconds / double(Pair.Iterations);
    State.counters["ratio"] = Pair.ServiceSeconds / Pair.FloorSeconds;
}

// One user page load of either kind, service against floor.
void LoadUserPage(benchmark::State &State, TDataSourceLoad Load)
{
    const int Count = int(State.range(0));
    const bool Full = Load == TDataSourceLoad::Full;
    TTempODBCEnv Env;
    Env.registerSQLiteDriver();
    TTempODBCEnv::writeFile(Env.userIni(), UserIni(Count));
    size_t Loaded = 0;
    TInstallerFloor::TLoaded FloorLoaded;
    RunPaired(
        State, std::string(Full ? "LoadDataSources/" : "LoadDescriptions/") + std::to_string(Count),
        [&] {
            TInstallerFloor Floor;
            FloorLoaded = Full ? Floor.LoadUserDataSources() : Floor.LoadUserDescriptions();
        },
        [&] {
            TDataService Service;
            TDataSourceList List;
            Service.LoadDataSources(clUser, List, Load);
            Service.Release();
            Loaded = List.size();
            benchmark::DoNotOptimize(List);
        });
    // iODBC enumerates no more than 512 data sources of a file; both sides
    // must have loaded what it offered, with every key or every description.
    State.counters["enumerated"] = double(Loaded);
    const int ValuesPerDataSource = Full ? KeysPerDataSource : 1;
    if (Loaded != size_t(FloorLoaded.DataSources) || Loaded != size_t(std::min(Count, 512))
        || FloorLoaded.Values != FloorLoaded.DataSources * ValuesPerDataSource) {
        const std::string Error = "loaded " + std::to_string(Loaded) + " data sources, the floor "
                                + std::to_string(FloorLoaded.DataSources) + " with "
                                + std::to_string(FloorLoaded.Values) + " values";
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

// Each read of a key parses the whole file (about 2.4 ms at 1,000 data
// sources), so the large size runs few iterations: two, one of each order.
BENCHMARK(BM_LoadUserDataSources)->Arg(10)->Iterations(200)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadUserDataSources)->Arg(100)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadUserDataSources)->Arg(1000)->Iterations(2)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadUserDescriptions)->Arg(10)->Iterations(200)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadUserDescriptions)->Arg(100)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadUserDescriptions)->Arg(1000)->Iterations(2)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadDrivers)->Arg(50)->Iterations(100)->UseManualTime()->Unit(benchmark::kMillisecond);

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

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintRatios();
    return 0;
}
