#include "QuorinApplication.h"

#include "Exception.h"
#include "MessageDialog.h"

TQuorinApplication::TQuorinApplication(int &argc, char **argv) : QApplication(argc, argv) {}

bool TQuorinApplication::notify(QObject *Receiver, QEvent *Event)
{
    try {
        return QApplication::notify(Receiver, Event);
    } catch (const Exception &Error) {
        ShowError(Error.Message());
    } catch (const std::exception &Error) {
        ShowError(QString::fromUtf8(Error.what()));
    }
    return false;
}

void TQuorinApplication::ShowError(const QString &Message)
{
    ShowMessage({QStringLiteral("Error"), Message, QMessageBox::Critical, QMessageBox::Ok});
}
