#pragma once

#include "TempODBCEnv.h"

#include <QString>
#include <functional>

class QMenu;
class QWidget;
class TMainForm;

// Every window a user meets, each on show in turn over one demo
// configuration: the main window on each of its pages (and a page whose file
// is damaged), its menus, and every dialog. The keyboard and language tests
// look at each stop the same way.
namespace WindowTour {

// A registered SQLite3 driver and a driver section iODBC does not list,
// data sources in both files, tracing on into a file that exists, a
// pooling time-out.
void WriteDemoConfiguration(const TTempODBCEnv &Env);

// Where Name is shown: the window itself, or (for a page of the main
// window) the part of it that is on show.
using TVisitor = std::function<void(const QString &Name, QWidget *Window)>;
using TMenuVisitor = std::function<void(const QString &Name, QMenu *Menu)>;

// Form is shown and its lists loaded; each page is made current in turn.
void VisitPages(TMainForm &Form, const TVisitor &Visit);
// The menu bar's menus, the More menu and the row menus of both kinds of
// list, with a row selected.
void VisitMenus(TMainForm &Form, const TMenuVisitor &Visit);
// Every dialog, opened from Form or over it, and closed again after Visit.
void VisitDialogs(TMainForm &Form, const TTempODBCEnv &Env, const TVisitor &Visit);
// The User DSN page while its file is damaged, and the two dialogs its
// buttons open; the file is put back afterwards.
void VisitDamagedFile(TMainForm &Form, const TTempODBCEnv &Env, const TVisitor &Visit);

// The trace file of the demo configuration.
QString TraceFile(const TTempODBCEnv &Env);

}   // namespace WindowTour
