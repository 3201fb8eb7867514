#include "dataservice/MessageDialog.h"

#include <QApplication>
#include <QCoreApplication>

namespace {

TMessageHook &CurrentHook()
{
    static TMessageHook Hook;
    return Hook;
}

} // namespace

QMessageBox::StandardButton ShowMessage(const TMessageRequest &Request)
{
    if (const TMessageHook &Hook = CurrentHook())
        return Hook(Request);
    QMessageBox Box(Request.Icon, Request.Caption, Request.Text, Request.Buttons,
                    QApplication::activeWindow());
    return static_cast<QMessageBox::StandardButton>(Box.exec());
}

void ShowErrorBox(const QString &Text)
{
    ShowMessage({QCoreApplication::translate("MessageDialog", "Error"), Text, QMessageBox::Critical,
                 QMessageBox::Ok});
}

TMessageHook SetMessageHook(TMessageHook Hook)
{
    TMessageHook Previous = std::move(CurrentHook());
    CurrentHook() = std::move(Hook);
    return Previous;
}
