#pragma once

#include <QString>
#include <QStringList>

// Text rules of the catalogue that must not depend on the locale or on
// Unicode case folding: the installer and the drivers compare key names with
// plain ASCII rules, so "Deſcription" is not "Description" here.
namespace DSText {

// ASCII letters turned to upper case, every other character unchanged.
QString AsciiUpper(const QString &Text);

// Equal when they differ at most in the letter case of ASCII letters.
bool SameTextAscii(const QString &A, const QString &B);
bool SameTextAscii(QStringView A, QStringView B);

// Without leading and trailing blanks and control characters (code <= 32).
QString TrimBlanksAndControls(const QString &Text);
QStringView TrimBlanksAndControls(QStringView Text);

// The names of an installer key or section list (each name ended by a NUL),
// trimmed as above, empty ones left out.
QStringList SplitNameList(const QString &List);

// Whether an entry of a data source's parameters may be sent along with the
// data source: one that names a DSN or a DRIVER (anywhere, any case) would
// repeat or contradict the name and driver sent in front of it.
bool EntryQualifies(const QString &Entry);

}   // namespace DSText
