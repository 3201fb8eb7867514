#pragma once

#include "configfiles/ConfigFiles.h"
#include "dataservice/DSClasses.h"
#include "dataservice/Outcome.h"

#include <QString>
#include <vector>

// Connection pooling as iODBC reads it, all from odbcinst.ini, key by key
// from the user's file first and the system's after it. A program asks for
// pooling itself (SQL_ATTR_CONNECTION_POOLING); the configuration has no
// switch of its own. Then:
// - CPTimeout in a driver's section: seconds an unused connection of that
//   driver stays in the pool; a driver without it (or 0) is not pooled.
// - CPProbe in a driver's section: a statement run on a pooled connection to
//   tell whether it is still alive, when the driver cannot say so itself.
// - Retry Wait in [ODBC Connection Pooling]: seconds before a pooled
//   connection whose server could not be reached is tried again.

// unixODBC instead pools the connections of every program when Pooling in
// [ODBC] of odbcinst.ini says so ("Yes", "On" or "1"), for CPTimeout seconds
// (missing or 0: until the program's next connect); it reads each section
// from the system file when that holds it, else from the user's.

inline const QString PoolingSection = QStringLiteral("ODBC Connection Pooling");
inline const QString PoolingSwitchSection = QStringLiteral("ODBC");
inline const QString PoolingSwitchKey = QStringLiteral("Pooling");
inline const QString RetryWaitKey = QStringLiteral("Retry Wait");
inline const QString CPTimeoutKey = QStringLiteral("CPTimeout");
inline const QString CPProbeKey = QStringLiteral("CPProbe");

// A key as iODBC finds it: its value (empty when absent) and the
// odbcinst.ini it is read from, or written to when it is absent.
struct TPoolingValue
{
    QString Value;
    TODBCConfigLocation Location = clSystem;
    bool operator==(const TPoolingValue &) const = default;
};

struct TDriverPooling
{
    QString DriverName;
    TPoolingValue Timeout;
    TPoolingValue Probe;
    bool operator==(const TDriverPooling &) const = default;
};

struct TPoolingSettings
{
    // The switch of a driver manager that has one (empty otherwise).
    TPoolingValue Pooling;
    TPoolingValue RetryWait;
    std::vector<TDriverPooling> Drivers;   // the drivers iODBC lists, in its order
};

// What the page says of the driver manager's rules.
struct TPoolingTexts
{
    QString Intro;
    QString Timeout;   // CPTimeout
    QString Switch;    // Pooling (empty: the driver manager has none)
};
TPoolingTexts PoolingTexts();

// Whether the switch's value turns pooling on, and what "on" is written as.
bool IsPoolingOn(const QString &Value);
QString PoolingOnValue();

// Reads the settings; the drivers are the ones SQLDrivers lists.
TPoolingSettings LoadPoolingSettings(TDataService &Service);

// Empty, or a whole number of seconds from 0 to MaxPoolingSeconds; Error
// names What and says what is wrong otherwise (iODBC would read "ten" or
// "5s" as 0 or 5 without a word).
constexpr int MaxPoolingSeconds = 86400 * 365;
bool CheckPoolingSeconds(const QString &Value, const QString &What, QString &Error);

// Writes what After changes in Before: changed keys only, each into the file
// it was read from, an emptied key removed, a backup of each file before its
// first write. Every value is checked before anything is written.
TOutcome SavePoolingSettings(TDataService &Service, const TPoolingSettings &Before, const TPoolingSettings &After);
