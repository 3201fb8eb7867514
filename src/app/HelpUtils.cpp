/*
 * Opens web and mail links through the desktop. OpenURL and MailTo both pass through UnixOpenURL,
 * where an opener set by tests takes the place of the desktop.
 */
#include "app/HelpUtils.h"
#include "dataservice/DSText.h"

#include <QDesktopServices>
#include <QUrl>

namespace {

TURLOpener &CurrentOpener()
{
    static TURLOpener Opener;
    return Opener;
}

}   // namespace

void OpenURL(const QString &URL)
{
    const bool HasScheme = DSText::TrimBlanksAndControls(URL).left(4).toLower() == QLatin1String("http");
    UnixOpenURL(HasScheme ? URL : QStringLiteral("http://") + URL);
}

void MailTo(const QString &Address)
{
    UnixOpenURL(QStringLiteral("mailto:") + Address);
}

void UnixOpenURL(const QString &URL)
{
    if (const TURLOpener &Opener = CurrentOpener()) {
        Opener(URL);
        return;
    }
    QDesktopServices::openUrl(QUrl(URL));
}

TURLOpener SetURLOpenerForTesting(TURLOpener Opener)
{
    TURLOpener Previous = std::move(CurrentOpener());
    CurrentOpener() = std::move(Opener);
    return Previous;
}
