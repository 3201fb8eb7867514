#pragma once

class QAbstractButton;
class QAction;
class QSize;

// QPushButton, unlike QToolButton, cannot stand for an action. This binds one:
// a click triggers the action, and the button mirrors the action's text,
// enabled state and visibility from now on. The binding ends with either
// object.
void BindButtonToAction(QAbstractButton *Button, QAction *Action);

// Gives Button its design size, or more where its text (a longer language, a
// larger font) needs it; fitted again whenever the text changes through the
// bound action.
void KeepDesignSize(QAbstractButton *Button, const QSize &Design);
