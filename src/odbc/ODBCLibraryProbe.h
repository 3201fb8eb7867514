#pragma once

#include <QString>
#include <QStringList>

// What loading one shared library showed: whether it loaded, the loader's
// reason when not, and which of the asked-for entry points it exports.
struct TLibraryProbe
{
    bool Loaded = false;
    QString Error;
    QStringList Found;
};

// Loads Path (its constructors run, so only a throw-away child process
// calls this), looks up each of Symbols and closes it again.
TLibraryProbe ProbeLibrary(const QString &Path, const QStringList &Symbols);
