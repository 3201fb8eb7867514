#pragma once

#include <QAction>
#include <functional>

// Qt has no action-update cycle of its own. An action registered here has its
// enabled state set from its predicate whenever the event loop is about to
// wait, that is at idle time, so buttons follow the selection without explicit
// calls. The registration ends when the action is destroyed.
namespace IdleActions {

void Register(QAction *Action, std::function<bool()> IsEnabled);
// Runs every predicate at once; the idle handler calls this too.
void UpdateAll();

}   // namespace IdleActions
