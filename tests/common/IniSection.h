#pragma once

#include <QList>
#include <QPair>
#include <QString>

namespace TestSupport {

// One "[section]" of an ini file as it stands: keys and values trimmed, in
// file order. Sections are matched by exact name.
using TIniSection = QList<QPair<QString, QString>>;
bool HasSection(const QString &Path, const QString &Section);
TIniSection ReadSection(const QString &Path, const QString &Section);
QString ValueOf(const TIniSection &Section, const QString &Key);

} // namespace TestSupport
