#pragma once

class QAbstractButton;
class QAction;

// QPushButton, unlike QToolButton, cannot stand for an action. This binds one:
// a click triggers the action, and the button mirrors the action's text,
// enabled state and visibility from now on. The binding ends with either
// object.
void BindButtonToAction(QAbstractButton *Button, QAction *Action);
