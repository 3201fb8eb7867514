/*
 * Reads ini files as raw lines, without a settings library. A file that cannot be opened gives no
 * lines, so HasSection answers false and ReadSection and SectionLines give empty results.
 * ReadSection and SectionLines share a pattern: a header line switches Inside on or off, and the
 * lines after it are kept only while it is on.
 */
#include "IniSection.h"

#include <QByteArray>
#include <QFile>
#include <QStringList>

namespace TestSupport {

namespace {

QList<QByteArray> Lines(const QString &Path)
{
    QFile File(Path);
    if (!File.open(QIODevice::ReadOnly))
        return {};
    // Lines are split on '\n' only; a trailing '\r' is removed later by trimming.
    return File.readAll().split('\n');
}

bool IsHeader(const QByteArray &Line, QString *Name)
{
    const QByteArray Trimmed = Line.trimmed();
    // "[ODBC Data Sources]" gives "ODBC Data Sources"; blanks inside the brackets are kept, so "[
    // Sales ]" gives " Sales ".
    if (!Trimmed.startsWith('[') || !Trimmed.endsWith(']'))
        return false;
    *Name = QString::fromUtf8(Trimmed.mid(1, Trimmed.size() - 2));
    return true;
}

}   // namespace

bool HasSection(const QString &Path, const QString &Section)
{
    QString Name;
    for (const QByteArray &Line : Lines(Path))
        if (IsHeader(Line, &Name) && Name == Section)
            return true;
    return false;
}

TIniSection ReadSection(const QString &Path, const QString &Section)
{
    TIniSection Result;
    bool Inside = false;
    QString Name;
    for (const QByteArray &Line : Lines(Path)) {
        if (IsHeader(Line, &Name)) {
            // Any header turns Inside on or off, so a section that appears twice is read twice and
            // its entries are appended.
            Inside = Name == Section;
            continue;
        }
        // Splits at the first '=', so "Driver=a=b" gives ("Driver", "a=b"); lines without '=' are
        // skipped.
        const qsizetype Equals = Line.indexOf('=');
        if (!Inside || Equals < 0)
            continue;
        Result.append(
            {QString::fromUtf8(Line.left(Equals).trimmed()), QString::fromUtf8(Line.mid(Equals + 1).trimmed())});
    }
    return Result;
}

QString ValueOf(const TIniSection &Section, const QString &Key)
{
    // The first entry with that key wins; a missing key gives a null string.
    for (const auto &[Name, Value] : Section)
        if (Name == Key)
            return Value;
    return QString();
}

QStringList SectionLines(const QString &Path, const QString &Section)
{
    QStringList Result;
    bool Inside = false;
    for (const QByteArray &Raw : Lines(Path)) {
        const QString Line = QString::fromUtf8(Raw).trimmed();
        if (Line.startsWith(QLatin1Char('['))) {
            // Any line starting with '[' ends the section, and the whole trimmed line must match
            // exactly.
            Inside = Line == QLatin1Char('[') + Section + QLatin1Char(']');
            continue;
        }
        if (Inside && !Line.isEmpty())
            Result.append(Line.section(QLatin1Char('='), 0, 0).trimmed() + QLatin1Char('=')
                          + Line.section(QLatin1Char('='), 1).trimmed());
    }
    return Result;
}

}   // namespace TestSupport
