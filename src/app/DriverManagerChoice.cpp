#include "app/DriverManagerChoice.h"

#include "app/ProductInfo.h"

#include <QSettings>

namespace {

const QString SettingName = QStringLiteral("DriverManager");

QSettings ProgramSettings()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, MakerName, ProductFullName);
}

}   // namespace

TDriverManagerKind ChooseDriverManager(std::optional<TDriverManagerKind> FromCommandLine)
{
    if (FromCommandLine)
        return *FromCommandLine;
    if (const std::optional<TDriverManagerKind> Remembered = RememberedDriverManager())
        return *Remembered;
    return DefaultDriverManager();
}

void RememberDriverManager(TDriverManagerKind Kind)
{
    QSettings Settings = ProgramSettings();
    Settings.setValue(SettingName, QString::fromLatin1(TDriverManager::Of(Kind).Id));
}

std::optional<TDriverManagerKind> RememberedDriverManager()
{
    // A value the program does not know (edited by hand) counts as none.
    return TDriverManager::FromId(ProgramSettings().value(SettingName).toString());
}
