#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace TestSupport {

// One "[section]" of an ini file as it stands: keys and values trimmed, in
// file order. Sections are matched by exact name.
using TIniSection = QList<QPair<QString, QString>>;
bool HasSection(const QString &Path, const QString &Section);
TIniSection ReadSection(const QString &Path, const QString &Section);
QString ValueOf(const TIniSection &Section, const QString &Key);
// The lines of one section as iODBC wrote it, "key=value" with the blanks
// around "=" removed, in file order.
QStringList SectionLines(const QString &Path, const QString &Section);

}   // namespace TestSupport
