#pragma once

#include "dataservice/DSClasses.h"
#include "isolation/LibraryCheck.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

// How a driver fares: its library exists, loads, exports what a driver
// manager calls, suits the wide characters of the driver manager in use, and
// its setup library (if named) exports ConfigDSNW.
enum class TDriverState : uint8_t {
    NotChecked,   // the check itself could not run (Text says why)
    OK,
    SetupProblem,    // the driver works and has no setup dialog of its own
    NotRegistered,   // iODBC does not list it (not a fault of the library)
    LibraryNotFound,
    NotLoadable,     // the loader refused it, it crashed or hung while loading
    NotADriver,      // it loads but exports no connect entry points
    WrongWideSize,   // built for the other driver manager's wide characters
};

struct TDriverCheck
{
    TDriverState State = TDriverState::NotChecked;
    QString Text;             // "OK", "Library not found", ...
    QStringList Details;      // one line per fact found
    bool Cancelled = false;   // the user ended it: it tells nothing

    // The driver cannot be used through the driver manager in use as it stands.
    bool IsFault() const;
};

// The libraries of the driver manager other than Manager: a wide driver
// linked against them takes that one's wide characters.
bool NamesOtherDriverManager(const QStringList &Needed, const TDriverManager &Manager = DriverManagerInUse());

// Checks Driver. Loading happens in the child program Program (the
// connection test's), within LimitSeconds, so a library that crashes or
// hangs in its constructors cannot harm the caller.
TDriverCheck CheckDriver(const TODBCDriver &Driver, const QString &Program, int LimitSeconds = 10,
                         const TCheckWaiter &Wait = {});
// The driver library alone: whether it can work with Manager (the driver
// manager in use unless told), without its setup library or its
// registration. What registering, the driver chooser and Test Connection go
// by.
TDriverCheck CheckDriverLibrary(const TODBCDriver &Driver, const QString &Program, int LimitSeconds = 10,
                                const TCheckWaiter &Wait = {}, const TDriverManager &Manager = DriverManagerInUse());
