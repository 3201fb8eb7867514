#pragma once

#include "odbc/DriverManager.h"

#include <optional>

// Which driver manager this run works over: the one the command line names,
// else the one remembered in the program's settings, else iODBC where it is
// installed (unixODBC where only that is).
TDriverManagerKind ChooseDriverManager(std::optional<TDriverManagerKind> FromCommandLine);
// The choice made in the window, for the next runs.
void RememberDriverManager(TDriverManagerKind Kind);
// The remembered choice, if any.
std::optional<TDriverManagerKind> RememberedDriverManager();
