#include "app/QuorinApplication.h"

#include "app/ProductInfo.h"
#include "app/Translations.h"

#include "widgets/MessageDialog.h"
#include "odbc/Exception.h"

#include <clocale>
#include <cstring>
#include <langinfo.h>

TQuorinApplication::TQuorinApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    EnsureUTF8CharacterType();
    InstallTranslations();
}

bool TQuorinApplication::EnsureUTF8CharacterType()
{
    // The driver manager converts wide text for ANSI drivers with the C
    // library's character type; under the "C" locale it cuts a connection
    // string at its first non-ASCII character. The program's own text is
    // UTF-8 throughout, so the C library must think so too.
    if (std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0)
        return true;
    for (const char *Name : {"C.UTF-8", "UTF-8", "en_US.UTF-8"})
        if (std::setlocale(LC_CTYPE, Name))
            return true;
    return false;
}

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
    ShowErrorBox(Message);
}
