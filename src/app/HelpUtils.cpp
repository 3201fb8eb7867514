#include "app/HelpUtils.h"

#include <QDesktopServices>
#include <QUrl>

namespace {

TURLOpener &CurrentOpener()
{
    static TURLOpener Opener;
    return Opener;
}

} // namespace

QString TrimText(const QString &Text)
{
    const auto IsBlankOrControl = [](QChar C) { return C.unicode() <= 32; };
    qsizetype First = 0;
    qsizetype Last = Text.size();
    while (First < Last && IsBlankOrControl(Text[First]))
        ++First;
    while (Last > First && IsBlankOrControl(Text[Last - 1]))
        --Last;
    return Text.mid(First, Last - First);
}

void OpenURL(const QString &URL)
{
    const bool HasScheme =
        TrimText(URL).left(4).toLower() == QLatin1String("http");
    UnixOpenURL(HasScheme ? URL : QStringLiteral("http://") + URL);
}

void MailTo(const QString &Address) { UnixOpenURL(QStringLiteral("mailto:") + Address); }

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
