// Test Connection as the program runs it (a child process per test) against
// the same connection made in process, on SQLite3 with the same connection
// string. Each iteration runs both, taking turns at going first, so both see
// the same machine load; the ratio and the overhead per test are printed at
// the end (goal: under 30 ms of overhead).

#include "TempODBCEnv.h"
#include "dataservice/DSClasses.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <chrono>
#include <cstdio>
#include <functional>

namespace {

using TClock = std::chrono::steady_clock;

double IsolatedSeconds = 0;
double InProcessSeconds = 0;
int64_t Iterations = 0;

double Seconds(const std::function<void()> &Run)
{
    const auto Start = TClock::now();
    Run();
    return std::chrono::duration<double>(TClock::now() - Start).count();
}

void BM_TestConnectionIsolatedVsInProcess(benchmark::State &State)
{
    TTempODBCEnv Env;
    Env.registerSQLiteDriver();
    TDataSourceName DataSource;
    DataSource.DriverName = QStringLiteral("SQLite3");
    DataSource.Params = QStringList{QStringLiteral("Database=") + Env.path() + QStringLiteral("/bench.db")};
    const QString ConnectionString = TDataService::BuildConnectionString(DataSource);
    TConnectionInfo IsolatedInfo;
    TConnectionInfo InProcessInfo;
    const std::function<void()> Isolated = [&] {
        TDataService Service;
        Service.TestConnection(DataSource, IsolatedInfo);
        Service.Release();
    };
    const std::function<void()> InProcess = [&] { ConnectGuarded(ConnectionString, QString(), InProcessInfo); };
    IsolatedSeconds = InProcessSeconds = 0;
    Iterations = 0;
    for (auto _ : State) {
        const bool IsolatedFirst = Iterations % 2 == 0;
        const double First = Seconds(IsolatedFirst ? Isolated : InProcess);
        const double Second = Seconds(IsolatedFirst ? InProcess : Isolated);
        const double IsolatedRun = IsolatedFirst ? First : Second;
        IsolatedSeconds += IsolatedRun;
        InProcessSeconds += IsolatedFirst ? Second : First;
        ++Iterations;
        State.SetIterationTime(IsolatedRun);
    }
    State.counters["in_process_ms"] = 1000 * InProcessSeconds / double(Iterations);
    State.counters["ratio"] = IsolatedSeconds / InProcessSeconds;
    if (IsolatedInfo.DBMSName != QLatin1String("SQLite") || InProcessInfo.DBMSName != IsolatedInfo.DBMSName)
        State.SkipWithError("a connection did not reach SQLite");
}

BENCHMARK(BM_TestConnectionIsolatedVsInProcess)->Iterations(100)->UseManualTime()->Unit(benchmark::kMillisecond);

}   // namespace

int main(int argc, char **argv)
{
    QCoreApplication Application(argc, argv);
    TDataService::SetConnectionTestProgramForTesting(QStringLiteral(CONNECTION_TEST_PROGRAM));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (Iterations > 0)
        std::printf("\nisolated %.2f ms  in process %.2f ms  overhead %.2f ms  ratio %.2f  (%lld iterations)\n",
                    1000 * IsolatedSeconds / double(Iterations), 1000 * InProcessSeconds / double(Iterations),
                    1000 * (IsolatedSeconds - InProcessSeconds) / double(Iterations),
                    IsolatedSeconds / InProcessSeconds, static_cast<long long>(Iterations));
    return 0;
}
