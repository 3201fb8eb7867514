/*
 * Shows messages through one function: while a TDeferredMessages object lives, plain OK messages
 * are queued and shown when the outermost one ends. Otherwise a set hook answers in place of a
 * dialog, and without one a modal QMessageBox opens over the active window.
 */
#include "dataservice/MessageDialog.h"

#include <QApplication>
#include <QCoreApplication>

#include <vector>

namespace {

TMessageHook &CurrentHook()
{
    static TMessageHook Hook;
    return Hook;
}

int DeferDepth = 0;

std::vector<TMessageRequest> &Deferred()
{
    static std::vector<TMessageRequest> Requests;
    return Requests;
}

}   // namespace

QMessageBox::StandardButton ShowMessage(const TMessageRequest &Request)
{
    // Only OK-only boxes wait; a box that asks for a choice needs its answer now. A queued one is
    // answered Ok at once.
    if (DeferDepth > 0 && Request.Buttons == QMessageBox::Ok) {
        Deferred().push_back(Request);
        return QMessageBox::Ok;
    }
    // An empty hook tests false, so the real box is shown.
    if (const TMessageHook &Hook = CurrentHook())
        return Hook(Request);
    QMessageBox Box(Request.Icon, Request.Caption, Request.Text, Request.Buttons, QApplication::activeWindow());
    return static_cast<QMessageBox::StandardButton>(Box.exec());
}

void ShowErrorBox(const QString &Text)
{
    ShowMessage({QCoreApplication::translate("MessageDialog", "Error"), Text, QMessageBox::Critical, QMessageBox::Ok});
}

TMessageHook SetMessageHook(TMessageHook Hook)
{
    TMessageHook Previous = std::move(CurrentHook());
    CurrentHook() = std::move(Hook);
    return Previous;
}

TDeferredMessages::TDeferredMessages()
{
    ++DeferDepth;
}

TDeferredMessages::~TDeferredMessages()
{
    // Nested deferrals show nothing; only the outermost one flushes.
    if (--DeferDepth > 0)
        return;
    std::vector<TMessageRequest> Requests;
    // Emptied before showing, since by then the depth is 0 and messages raised while showing open
    // at once instead of joining this queue.
    Requests.swap(Deferred());
    for (const TMessageRequest &Request : Requests)
        ShowMessage(Request);
}
