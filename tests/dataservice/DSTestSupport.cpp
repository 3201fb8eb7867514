/*
 * Helpers for the data-service tests: a file read as UTF-8 lines, a dlopen RTLD_NOLOAD probe that
 * finds a library already loaded without loading it, and NULs shown as \0.
 */
#include "DSTestSupport.h"

#include <QFile>

#include <dlfcn.h>

namespace DSTest {

QStringList ReadLines(const QString &Path)
{
    QFile File(Path);
    // An unreadable file gives an empty list, just as an empty file does.
    if (!File.open(QIODevice::ReadOnly))
        return {};
    QStringList Lines = QString::fromUtf8(File.readAll()).split(QLatin1Char('\n'));
    if (!Lines.isEmpty() && Lines.last().isEmpty())
        Lines.removeLast();
    return Lines;
}

bool IsLoaded(const QString &LibraryName)
{
    void *Handle = dlopen(QFile::encodeName(LibraryName).constData(), RTLD_LAZY | RTLD_NOLOAD);
    if (!Handle)
        return false;
    dlclose(Handle);   // drops only the reference RTLD_NOLOAD just added
    return true;
}

QString ShowNuls(const QString &Text)
{
    QString Result = Text;
    return Result.replace(QChar(u'\0'), QStringLiteral("\\0"));
}

}   // namespace DSTest
