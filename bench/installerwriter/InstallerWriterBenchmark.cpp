// What running the installer's writes in the writer child costs: an action
// of Writes key writes (a new client, so a new child, as each user action
// has) against the same action made in process, on the same user odbc.ini of
// 50 data sources. Each iteration runs both, taking turns at going first, so
// both see the same machine load; the extra time per write is printed at the
// end (goal: at most 30 ms per write).

#include "TempODBCEnv.h"
#include "odbc/ODBC_Classes.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <chrono>
#include <cstdio>
#include <functional>

namespace {

using TClock = std::chrono::steady_clock;
constexpr uint32_t UserMode = 1;

double Seconds(const std::function<void()> &Run)
{
    const auto Start = TClock::now();
    Run();
    return std::chrono::duration<double>(TClock::now() - Start).count();
}

QByteArray UserFile()
{
    QByteArray Text = "[ODBC Data Sources]\n";
    for (int Index = 0; Index < 50; ++Index)
        Text += "DS" + QByteArray::number(Index) + " = SQLite3\n";
    for (int Index = 0; Index < 50; ++Index)
        Text += "\n[DS" + QByteArray::number(Index)
              + "]\nDriver = /usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so\n"
                "Database = /srv/db"
              + QByteArray::number(Index) + "\n";
    return Text;
}

bool WriteKeys(const QString &Writer, int Writes)
{
    TODBCInst Inst;
    Inst.SetWriterProgram(Writer);
    bool Written = true;
    for (int Index = 0; Index < Writes; ++Index)
        Written =
            Written && Inst.SQLSetConfigMode(UserMode)
            && Inst.SetDNSString(QStringLiteral("DS%1").arg(Index), QStringLiteral("Timeout"), QString::number(Index));
    return Written;
}

void BM_WritesInChildVsInProcess(benchmark::State &State)
{
    const int Writes = int(State.range(0));
    TTempODBCEnv Env;
    Env.registerSQLiteDriver();
    const QByteArray Content = UserFile();
    const QString Writer = QStringLiteral(QUORIN_INSTALLER_WRITER);
    double ChildSeconds = 0;
    double InProcessSeconds = 0;
    int64_t Iterations = 0;
    bool Written = true;
    for (auto _ : State) {
        const bool ChildFirst = Iterations % 2 == 0;
        double Child = 0;
        double InProcess = 0;
        for (bool InChild : {ChildFirst, !ChildFirst}) {
            TTempODBCEnv::writeFile(Env.userIni(), Content);
            (InChild ? Child : InProcess) =
                Seconds([&] { Written = WriteKeys(InChild ? Writer : QString(), Writes) && Written; });
        }
        ChildSeconds += Child;
        InProcessSeconds += InProcess;
        ++Iterations;
        State.SetIterationTime(Child);
    }
    if (!Written)
        State.SkipWithError("a write failed");
    State.counters["in_process_ms"] = 1000 * InProcessSeconds / double(Iterations);
    State.counters["extra_ms_per_write"] = 1000 * (ChildSeconds - InProcessSeconds) / double(Iterations * Writes);
}

BENCHMARK(BM_WritesInChildVsInProcess)->Arg(1)->Arg(10)->Iterations(60)->UseManualTime()->Unit(benchmark::kMillisecond);

}   // namespace

int main(int argc, char **argv)
{
    QCoreApplication Application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
