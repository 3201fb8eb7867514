#include "ShownMark.h"

#include <QCoreApplication>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <cstdio>

namespace {

long long monotonicNanoseconds()
{
    // steady_clock is CLOCK_MONOTONIC on Linux, a clock every process shares,
    // so the benchmark can subtract its own spawn time from this value.
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}   // namespace

void markShownAndQuit(QWidget &Window, std::function<QByteArray()> Details)
{
    QTimer::singleShot(0, &Window, [&Window, Details = std::move(Details)] {
        const long long Shown = monotonicNanoseconds();
        const QByteArray Shows = Details ? Details() : QByteArray();
        std::printf("%lld %d %s\n", Shown, Window.isVisible() ? 1 : 0, Shows.constData());
        std::fflush(stdout);
        QCoreApplication::quit();
    });
}
