// The administrator's start-up as main() runs it, kept running until every
// other page has been shown once and the user page has every row filled in.
// Prints the shown line of ShownMark.h (the first paint) and adds to it:
// whether the user page had every row filled at first paint, when its last
// row was filled, the longest page switch (from choosing the page until the
// event loop turns again: the page built, read and laid out) and which page
// that was, and the longest time the event loop went without turning from
// first paint until the end.
#include "app/ApplicationRun.h"
#include "app/ODBCAdminMainForm.h"
#include "app/QuorinApplication.h"
#include "frames/DataSourceFrame.h"

#include <QCoreApplication>
#include <QTabWidget>
#include <QTimer>

#include <chrono>
#include <cstdio>

namespace {

// A tick this often shows how long the event loop was kept from turning.
constexpr int TickMilliseconds = 5;
// The pause between two page switches, as a user's clicks would leave.
constexpr int SwitchGapMilliseconds = 40;

long long monotonicNanoseconds()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

class TStartWatch : public QObject
{
public:
    explicit TStartWatch(TMainForm &MainForm) : FMainForm(MainForm)
    {
        TDataSourceFrame *Page = MainForm.UserDataSourceFrame();
        connect(Page, &TDataSourceFrame::RowsFilled, this, &TStartWatch::Filled);
        FTicker.setTimerType(Qt::PreciseTimer);
        FTicker.setInterval(TickMilliseconds);
        connect(&FTicker, &QTimer::timeout, this, &TStartWatch::Tick);
        // Queued behind the show, as ShownMark.h does: the first paint.
        QTimer::singleShot(0, this, &TStartWatch::Shown);
    }

private:
    void Shown()
    {
        FShown = FLastTick = monotonicNanoseconds();
        TDataSourceFrame *Page = FMainForm.UserDataSourceFrame();
        FFilledAtPaint = !Page->IsFilling();
        if (FFilledAtPaint)
            FFilledAt = FShown;
        FTicker.start();
        QTimer::singleShot(SwitchGapMilliseconds, this, &TStartWatch::NextPage);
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

    void NextPage()
    {
        QTabWidget *Pages = FMainForm.PageControl1();
        if (++FPage >= Pages->count()) {
            FSwitchesDone = true;
            return ReportWhenDone();
        }
        const long long Chosen = monotonicNanoseconds();
        Pages->setCurrentIndex(FPage);
        const QString Name = Pages->widget(FPage)->objectName();
        QTimer::singleShot(0, this, [this, Chosen, Name] {
            Tick();
            if (const long long Took = monotonicNanoseconds() - Chosen; Took > FLongestSwitch) {
                FLongestSwitch = Took;
                FLongestSwitchPage = Name.toUtf8();
            }
            QTimer::singleShot(SwitchGapMilliseconds, this, &TStartWatch::NextPage);
        });
    }

    void Filled()
    {
        if (!FShown)
            return;   // filled before it was shown
        Tick();
        FFilledAt = FLastTick;
        ReportWhenDone();
    }

    void ReportWhenDone()
    {
        if (!FSwitchesDone || !FFilledAt)
            return;
        FTicker.stop();
        const QByteArray Rows = "user=" + QByteArray::number(FMainForm.UserDataSourceFrame()->GetCount());
        // stallend: when the longest stall ended, after the first paint.
        std::printf("%lld %d %s filledatpaint=%d filled=%lld stall=%lld stallend=%lld switch=%lld switchpage=%s\n",
                    FShown, FMainForm.isVisible() ? 1 : 0, Rows.constData(), FFilledAtPaint ? 1 : 0, FFilledAt,
                    FLongestStall, FLongestStall ? FLongestStallEnded - FShown : 0, FLongestSwitch,
                    FLongestSwitchPage.constData());
        std::fflush(stdout);
        QCoreApplication::quit();
    }

    TMainForm &FMainForm;
    QTimer FTicker;
    int FPage = 0;   // the user page, on show at start
    bool FSwitchesDone = false;
    bool FFilledAtPaint = false;
    long long FShown = 0;
    long long FFilledAt = 0;
    long long FLastTick = 0;
    long long FLongestStall = 0;
    long long FLongestStallEnded = 0;
    long long FLongestSwitch = 0;
    QByteArray FLongestSwitchPage = "none";
};

}   // namespace

int main(int argc, char *argv[])
{
    TQuorinApplication Application(argc, argv);
    std::unique_ptr<TStartWatch> Watch;
    return RunAdministrator(Application,
                            [&Watch](TMainForm &MainForm) { Watch = std::make_unique<TStartWatch>(MainForm); });
}
