#pragma once

#include "dataservice/DSClasses.h"

#include <QString>
#include <QStringList>

// One driver section of an odbcinst.ini file. Params holds "key=value"
// entries exactly as the file holds them, in the file's order ("Driver" and
// "Setup" among them).
// What becomes of a driver section asked to be registered.
enum class TRegistrationStep : uint8_t {
    Register,   // it can work with iODBC: written
    Skip,       // it cannot (SkipReason): left alone unless forced
    Refuse,     // forced, but there is no library to name: cannot be written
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
    QString Problem;         // why there is no library to register; empty: there is
    QString NameProblem;     // why iODBC cannot hold the section as it is named
    QString Fault;           // why the library cannot work with iODBC (the check's words)
    QString CheckNote;       // why the library could not be checked

    // The one decision the page and the command line go by: a missing
    // library or a library the check finds faulty is skipped; forcing
    // registers a faulty one, never one without a library nor a section iODBC
    // cannot hold.
    TRegistrationStep Step(bool Force) const;
    QString SkipReason() const { return !NameProblem.isEmpty() ? NameProblem : Problem.isEmpty() ? Fault : Problem; }
    // "Name: Driver = <path>, Setup = <path> (notes)": what is written,
    // forced or not.
    QString Describe(bool Force = false) const;
};

// What RegisterDriver did, with the reason when it wrote nothing.
struct TRegistrationResult
{
    TRegistrationStep Step = TRegistrationStep::Register;
    bool Written = false;
    QString Reason;   // skip reason, refusal or failed write; empty when written
};

// "user odbcinst.ini" / "system odbcinst.ini".
QString DriverFileName(TODBCConfigLocation Location);
