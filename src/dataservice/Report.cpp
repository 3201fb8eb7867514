/*
 * Sends every report of the data service to one reporter, held in a function-local static, and
 * falls back to standard error when none is set. TReporterScope swaps that reporter for its own
 * lifetime. TDeferredReports counts nested deferrals in DeferDepth and queues reports that ask
 * nothing in Deferred() until the count is back to zero.
 */
#include "dataservice/Report.h"

#include <QCoreApplication>

#include <vector>

namespace {

TReporter &CurrentReporter()
{
    static TReporter Reporter;
    return Reporter;
}

int DeferDepth = 0;

std::vector<std::function<void()>> &Deferred()
{
    static std::vector<std::function<void()>> Pending;
    return Pending;
}

}   // namespace

TReporter StreamReporter(std::FILE *Stream)
{
    return [Stream](const TReport &Report) {
        const QByteArray Line = (Report.Caption + QStringLiteral(": ") + Report.Text).toUtf8() + '\n';
        std::fwrite(Line.constData(), 1, size_t(Line.size()), Stream);
        std::fflush(Stream);
        // A question answers false (No); a report that only informs counts as OK.
        return !Report.AsksYesNo;
    };
}

bool Report(const TReport &Report)
{
    if (DeferDepth > 0 && !Report.AsksYesNo) {
        Deferred().push_back([Report] { ::Report(Report); });
        return true;
    }
    if (const TReporter &Reporter = CurrentReporter())
        return Reporter(Report);
    return StreamReporter(stderr)(Report);
}

void ReportError(const QString &Text)
{
    Report({QCoreApplication::translate("MessageDialog", "Error"), Text, TSeverity::Error, false});
}

TReporterScope::TReporterScope(TReporter Reporter) : FPrevious(std::move(CurrentReporter()))
{
    CurrentReporter() = std::move(Reporter);
}

TReporterScope::~TReporterScope()
{
    CurrentReporter() = std::move(FPrevious);
}

TDeferredReports::TDeferredReports()
{
    ++DeferDepth;
}

TDeferredReports::~TDeferredReports()
{
    // The depth drops before the queue is replayed, so each replayed Report reaches the reporter
    // instead of being queued again.
    if (--DeferDepth > 0)
        return;
    std::vector<std::function<void()>> Pending;
    // Swapping the queue out first means a Show that defers something new pushes onto an empty
    // vector, not the one being iterated.
    Pending.swap(Deferred());
    for (const std::function<void()> &Show : Pending)
        Show();
}

bool TDeferredReports::Active()
{
    return DeferDepth > 0;
}

void TDeferredReports::Defer(std::function<void()> Show)
{
    Deferred().push_back(std::move(Show));
}
