#pragma once

#include <QString>
#include <cstdint>
#include <cstdio>
#include <functional>

enum class TSeverity : uint8_t { Information, Warning, Error };

// Something the data service has to tell the user, or a question it needs
// answered (Yes or No) before it goes on.
struct TReport
{
    QString Caption;
    QString Text;
    TSeverity Severity = TSeverity::Information;
    bool AsksYesNo = false;
};

// Whoever shows reports: the window's message box, a command line's standard
// error, a test's recorder. True for OK or Yes.
using TReporter = std::function<bool(const TReport &)>;

// Given to the reporter in place; with none in place, written to standard
// error (a question then counts as No).
bool Report(const TReport &Report);
// "Error" and Text: how every failure is reported.
void ReportError(const QString &Text);

// Puts Reporter in place for as long as the scope lives; the one before
// comes back however the scope is left.
class TReporterScope
{
public:
    explicit TReporterScope(TReporter Reporter);
    ~TReporterScope();
    TReporterScope(const TReporterScope &) = delete;
    TReporterScope &operator=(const TReporterScope &) = delete;

private:
    TReporter FPrevious;
};

// "Caption: Text" lines on Stream; questions are answered No (a command line
// asks nothing).
TReporter StreamReporter(std::FILE *Stream);

// While one lives, a report that only informs is kept and given when the last
// of them ends, in its order: it waits for the user, and a configuration
// file's lock must not be held while it does. A question is given at once,
// since its answer is needed.
class TDeferredReports
{
public:
    TDeferredReports();
    ~TDeferredReports();
    TDeferredReports(const TDeferredReports &) = delete;
    TDeferredReports &operator=(const TDeferredReports &) = delete;

    static bool Active();
    // For a box of the window's own raised meanwhile: Show runs when the
    // last deferral ends.
    static void Defer(std::function<void()> Show);
};
