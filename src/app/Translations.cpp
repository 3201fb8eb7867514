/*
 * Installs the compiled-in translation for the first language of the locale that has one, plus
 * Qt's own translation for that language. Languages are tried in the locale's order. Reaching
 * English first stops the search and keeps the program in English.
 */
#include "app/Translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace {

const QString OwnTranslations = QStringLiteral(":/i18n");

bool IsSourceLanguage(const QString &Language)
{
    // "C" and every English variant, with either separator, count as the language the sources are
    // written in.
    return Language == QLatin1String("C") || Language == QLatin1String("en")
        || Language.startsWith(QLatin1String("en-")) || Language.startsWith(QLatin1String("en_"));
}

// Owned by the application, installed for as long as it runs.
bool Install(const QString &Name, const QString &Folder)
{
    auto *Translator = new QTranslator(QCoreApplication::instance());
    if (Translator->load(Name, Folder) && QCoreApplication::installTranslator(Translator))
        return true;
    delete Translator;
    return false;
}

}   // namespace

QString InstallTranslations(const QLocale &Locale)
{
    for (QString Language : Locale.uiLanguages()) {
        if (IsSourceLanguage(Language))
            return QString();
        Language.replace(QLatin1Char('-'), QLatin1Char('_'));
        // "quorin_de_AT" falls back to "quorin_de".
        if (!Install(QStringLiteral("quorin_") + Language, OwnTranslations))
            continue;
        // Only loaded once the program's own translation has loaded. A missing Qt translation
        // still counts the language as installed.
        Install(QStringLiteral("qtbase_") + Language, QLibraryInfo::path(QLibraryInfo::TranslationsPath));
        return Language;
    }
    return QString();
}
