#pragma once

#include <functional>

class TMainForm;
class TQuorinApplication;

// The program's whole life after the application object exists: the per-user
// ODBC file, the main window, the data service, the event loop, and the
// shutdown in which the service goes before the window. AfterShow runs once
// the window has been asked to show (the start-up benchmark's probe uses it to
// quit once the lists are there); the program itself passes nothing.
int RunAdministrator(TQuorinApplication &Application, const std::function<void(TMainForm &)> &AfterShow = {});
