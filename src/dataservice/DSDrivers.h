#pragma once

#include "dataservice/DSClasses.h"

#include <QString>
#include <QStringList>

// One driver section of an odbcinst.ini file. Params holds "key=value"
// entries exactly as the file holds them, in the file's order ("Driver" and
// "Setup" among them).
struct TDriverSection
{
    QString Name;
    TODBCConfigLocation Location = clSystem;
    QStringList Params;

    QString Value(const QString &Key) const;
    void SetValue(const QString &Key, const QString &Value);
};

// What registering one driver section writes. Driver packages name their
// libraries by bare file name, which iODBC hands to the system loader as it
// stands; registering writes the full path found in the driver folders.
struct TDriverRegistration
{
    QString Name;
    TODBCConfigLocation Location = clSystem;
    QString FileName;        // Driver, as the file holds it
    QString SetupFileName;   // Setup, as the file holds it (may be empty)
    QString DriverPath;      // what Driver will hold
    QString SetupPath;       // what Setup will hold; empty: left as it is
    QString SetupNote;       // why Setup is left as it is
    QString Problem;         // why it cannot be registered; empty: it can

    bool CanRegister() const { return Problem.isEmpty(); }
    // The lines the confirmation and the command line show.
    QString Describe() const;
};

// The library FileName names: a name with a "/" as it stands when that file
// exists; a bare name looked for in ODBCPlatform::DriverLibraryFolders().
// Empty when there is no such file.
QString FindDriverLibrary(const QString &FileName);

// Sections of an odbcinst.ini that hold no driver.
bool IsReservedDriverSection(const QString &Name);

// "user odbcinst.ini" / "system odbcinst.ini".
QString DriverFileName(TODBCConfigLocation Location);
