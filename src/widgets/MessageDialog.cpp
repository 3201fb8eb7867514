/*
 * Routes every message box through ShowMessage. ShowMessage first defers OK-only boxes while
 * TDeferredReports is active. Otherwise it hands the request to the hook set with SetMessageHook,
 * and only without a hook runs a real modal QMessageBox. The hook lives in a function-local
 * static. ShowErrorBox and ShowIfFailed build error requests on top of ShowMessage. TBoxReports
 * turns each data-service report into a box through BoxFor.
 */
#include "widgets/MessageDialog.h"

#include <QApplication>
#include <QCoreApplication>

namespace {

TMessageHook &CurrentHook()
{
    static TMessageHook Hook;
    return Hook;
}

// Information, and any value not listed, falls through to the Information icon after the switch.
QMessageBox::Icon IconFor(TSeverity Severity)
{
    switch (Severity) {
    case TSeverity::Warning:
        return QMessageBox::Warning;
    case TSeverity::Error:
        return QMessageBox::Critical;
    case TSeverity::Information:
        break;
    }
    return QMessageBox::Information;
}

}   // namespace

QMessageBox::StandardButton ShowMessage(const TMessageRequest &Request)
{
    // Only OK-only boxes are deferred because their answer is known: Ok is returned at once, and
    // the lambda holds its own copy of Request for the later showing.
    if (TDeferredReports::Active() && Request.Buttons == QMessageBox::Ok) {
        TDeferredReports::Defer([Request] { ShowMessage(Request); });
        return QMessageBox::Ok;
    }
    if (const TMessageHook &Hook = CurrentHook())
        return Hook(Request);
    QMessageBox Box(Request.Icon, Request.Caption, Request.Text, Request.Buttons, QApplication::activeWindow());
    return static_cast<QMessageBox::StandardButton>(Box.exec());
}

void ShowErrorBox(const QString &Text)
{
    ShowMessage({QCoreApplication::translate("MessageDialog", "Error"), Text, QMessageBox::Critical, QMessageBox::Ok});
}

bool ShowIfFailed(const TOutcome &Outcome)
{
    if (!Outcome)
        ShowErrorBox(Outcome.Message());
    return bool(Outcome);
}

TMessageHook SetMessageHook(TMessageHook Hook)
{
    TMessageHook Previous = std::move(CurrentHook());
    CurrentHook() = std::move(Hook);
    return Previous;
}

TMessageRequest BoxFor(const TReport &Report)
{
    return {Report.Caption, Report.Text, IconFor(Report.Severity),
            Report.AsksYesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok};
}

TBoxReports::TBoxReports()
    : FScope([](const TReport &Report) {
          // Yes or Ok counts as acceptance; No or any other button makes the report's answer
          // false.
          const QMessageBox::StandardButton Answer = ShowMessage(BoxFor(Report));
          return Answer == QMessageBox::Yes || Answer == QMessageBox::Ok;
      })
{ }
