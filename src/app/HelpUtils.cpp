#include "HelpUtils.h"

#include <QDesktopServices>
#include <QUrl>

namespace {

TURLOpener &CurrentOpener()
{
    static TURLOpener Opener;
    return Opener;
}

bool IsSpaceOrControl(QChar C) { return C.unicode() <= 0x20; }

} // namespace

void OpenURL(const QString &URL)
{
    const bool HasScheme = TrimSpacesAndControls(URL).left(4).toLower() == QLatin1String("http");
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

QString TrimSpacesAndControls(const QString &Text)
{
    qsizetype First = 0;
    qsizetype Last = Text.size();
    while (First < Last && IsSpaceOrControl(Text[First]))
        ++First;
    while (Last > First && IsSpaceOrControl(Text[Last - 1]))
        --Last;
    return Text.mid(First, Last - First);
}
