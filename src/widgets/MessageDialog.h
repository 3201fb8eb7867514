#pragma once

#include "dataservice/Outcome.h"
#include "dataservice/Report.h"

#include <QMessageBox>
#include <QString>
#include <functional>

// Every message box of the program goes through here, so that tests can see
// what would be shown and answer it without a person clicking.
struct TMessageRequest
{
    QString Caption;
    QString Text;
    QMessageBox::Icon Icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons Buttons = QMessageBox::Ok;
};

using TMessageHook = std::function<QMessageBox::StandardButton(const TMessageRequest &)>;

// Shows a modal box over the active window (or answers through the hook) and
// returns the button pressed. A box with OK alone raised while the data
// service defers its reports (a configuration file locked) is shown when the
// deferral ends.
QMessageBox::StandardButton ShowMessage(const TMessageRequest &Request);

// The box every failure is reported in: "Error", a critical icon and OK.
void ShowErrorBox(const QString &Text);

// A failed Outcome in the error box; false when it failed.
bool ShowIfFailed(const TOutcome &Outcome);

// Replaces the real box; an empty hook restores it. Returns the previous hook.
TMessageHook SetMessageHook(TMessageHook Hook);

// The box for one of the data service's reports.
TMessageRequest BoxFor(const TReport &Report);

// While it lives, the data service's reports are shown as boxes (through the
// hook when one is set): the window's way of reporting.
class TBoxReports
{
public:
    TBoxReports();

private:
    TReporterScope FScope;
};
