// The administrator's start-up as main() runs it, kept running until the user
// page has filled in every row. Prints the shown line of ShownMark.h (the
// first paint) and adds to it when the last row was filled and the longest
// time the event loop went without turning while the page filled.
#include "app/ApplicationRun.h"
#include "app/ODBCAdminMainForm.h"
#include "app/QuorinApplication.h"
#include "frames/DataSourceFrame.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace {

// A tick this often shows how long the event loop was kept from turning.
constexpr int TickMilliseconds = 5;

long long monotonicNanoseconds()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

class TFillWatch : public QObject
{
public:
    explicit TFillWatch(TMainForm &MainForm) : FMainForm(MainForm)
    {
        TDataSourceFrame *Page = MainForm.UserDataSourceFrame();
        FFilling = Page->IsFilling();
        connect(Page, &TDataSourceFrame::RowsFilled, this, &TFillWatch::Filled);
        FTicker.setTimerType(Qt::PreciseTimer);
        FTicker.setInterval(TickMilliseconds);
        connect(&FTicker, &QTimer::timeout, this, &TFillWatch::Tick);
        // Queued behind the show, as ShownMark.h does: the first paint.
        QTimer::singleShot(0, this, &TFillWatch::Shown);
    }

private:
    void Shown()
    {
        FShown = FLastTick = monotonicNanoseconds();
        if (!FFilling)
            return Report(FShown);
        FTicker.start();
    }

    void Tick()
    {
        const long long Now = monotonicNanoseconds();
        if (Now - FLastTick > FLongestStall) {
            FLongestStall = Now - FLastTick;
            FLongestStallEnded = Now;
        }
        FLastTick = Now;
    }

    void Filled()
    {
        if (!FShown)
            return;   // a page of few rows, filled before it was shown
        Tick();
        FTicker.stop();
        Report(FLastTick);
    }

    void Report(long long FilledAt)
    {
        const QByteArray Counts = "user=" + QByteArray::number(FMainForm.UserDataSourceFrame()->GetCount());
        // stallend: when the longest stall ended, after the first paint.
        std::printf("%lld %d %s filled=%lld stall=%lld stallend=%lld\n", FShown,
                    FMainForm.isVisible() ? 1 : 0, Counts.constData(), FilledAt, FLongestStall,
                    FLongestStall ? FLongestStallEnded - FShown : 0);
        std::fflush(stdout);
        QCoreApplication::quit();
    }

    TMainForm &FMainForm;
    QTimer FTicker;
    bool FFilling = false;
    long long FShown = 0;
    long long FLastTick = 0;
    long long FLongestStall = 0;
    long long FLongestStallEnded = 0;
};

} // namespace

int main(int argc, char *argv[])
{
    TQuorinApplication Application(argc, argv);
    std::unique_ptr<TFillWatch> Watch;
    return RunAdministrator(Application, [&Watch](TMainForm &MainForm) {
        Watch = std::make_unique<TFillWatch>(MainForm);
    });
}
