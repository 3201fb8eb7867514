#pragma once

#include <QLocale>

// Installs the program's own translation (compiled in) and Qt's (Yes, No,
// Cancel in message boxes; from Qt's translations folder) for the first
// language of Locale that the program has, as the user's environment orders
// them (LANGUAGE, LC_ALL, LC_MESSAGES, LANG). English, the language of the
// sources, needs none: a list that names English before any translated
// language keeps the program in English. Answers the language installed,
// empty for English.
QString InstallTranslations(const QLocale &Locale = QLocale::system());
