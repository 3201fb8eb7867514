#pragma once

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
// returns the button pressed.
QMessageBox::StandardButton ShowMessage(const TMessageRequest &Request);

// The box every failure is reported in: "Error", a critical icon and OK.
void ShowErrorBox(const QString &Text);

// Replaces the real box; an empty hook restores it. Returns the previous hook.
TMessageHook SetMessageHook(TMessageHook Hook);

// While one lives, a box with an OK button alone is kept and shown when the
// last of them ends, in its order: such a box waits for the user, and a
// configuration file's lock must not be held while it does. A question is
// shown at once, since its answer is needed.
class TDeferredMessages
{
public:
    TDeferredMessages();
    ~TDeferredMessages();
    TDeferredMessages(const TDeferredMessages &) = delete;
    TDeferredMessages &operator=(const TDeferredMessages &) = delete;
};
