#pragma once

#include "isolation/IsolatedChild.h"
#include "odbc/ODBC_Classes.h"

#include <QString>
#include <cstdint>

// How long a driver may take to log in before the driver manager gives up.
constexpr int32_t LoginTimeoutSeconds = 15;

// Connects through Client (its environment made), asks the driver about
// itself and its database, and disconnects. Raises Exception with the driver
// manager's words when the connection fails. Made in the process that calls
// it: the connection-test child, and the benchmark that weighs the child
// against it.
void ConnectInProcess(TODBCClient &Client, const QString &ConnectionString, TConnectionInfo &Info);

// The child's whole attempt: the damaged configuration files kept from the
// driver manager as in the program itself, the driver manager loaded (from
// DriverManagerLibrary when given), the connection made and all released.
void ConnectGuarded(const QString &ConnectionString, const QString &DriverManagerLibrary, TConnectionInfo &Info);
