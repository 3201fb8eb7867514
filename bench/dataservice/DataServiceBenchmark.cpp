// LoadDataSources and LoadDrivers of the data service against the floor of
// the same iODBC calls made directly (InstallerFloor). Each iteration runs
// the floor and then the service, one whole user action each (libraries
// opened, list loaded, libraries closed), so both see the same machine load;
// the ratio of their summed times is printed per size at the end.

#include "DSClasses.h"
#include "InstallerFloor.h"
#include "TempODBCEnv.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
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

template <typename TFloorRun, typename TServiceRun>
void RunPaired(benchmark::State &State, const std::string &Name, TFloorRun FloorRun, TServiceRun ServiceRun)
{
    TPair &Pair = Results()[Name];
    Pair = TPair();
    for (auto _ : State) {
        const auto FloorStart = TClock::now();
        FloorRun();
        const auto ServiceStart = TClock::now();
        ServiceRun();
        const auto End = TClock::now();
        const double Service = std::chrono::duration<double>(End - ServiceStart).count();
        Pair.FloorSeconds += std::chrono::duration<double>(ServiceStart - FloorStart).count();
        Pair.ServiceSeconds += Service;
        ++Pair.Iterations;
        State.SetIterationTime(Service);
    }
    State.counters["floor_ms"] = 1000 * Pair.FloorSeconds / double(Pair.Iterations);
    State.counters["ratio"] = Pair.ServiceSeconds / Pair.FloorSeconds;
}

void BM_LoadUserDataSources(benchmark::State &State)
{
    const int Count = int(State.range(0));
    TTempODBCEnv Env;
    Env.registerSQLiteDriver();
    TTempODBCEnv::writeFile(Env.userIni(), UserIni(Count));
    size_t Loaded = 0;
    int FloorValues = 0;
    RunPaired(
        State, "LoadDataSources/" + std::to_string(Count),
        [&] {
            TInstallerFloor Floor;
            FloorValues = Floor.LoadUserDataSources();
        },
        [&] {
            TDataService Service;
            TDataSourceList List;
            Service.LoadUserDataSources(List);
            Service.Release();
            Loaded = List.size();
            benchmark::DoNotOptimize(List);
        });
    if (Loaded != size_t(Count) || FloorValues != Count * KeysPerDataSource)
        State.SkipWithError("the service or the floor did not load every data source");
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
    if (Loaded != size_t(Count) || FloorDrivers != Count)
        State.SkipWithError("the service or the floor did not list every driver");
}

// Each read of a key parses the whole file (about 2.4 ms at 1,000 data
// sources), so the large size runs few iterations.
BENCHMARK(BM_LoadUserDataSources)->Arg(10)->Iterations(50)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadUserDataSources)->Arg(100)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadUserDataSources)->Arg(1000)->Iterations(2)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadDrivers)->Arg(50)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);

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
