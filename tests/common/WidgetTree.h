#pragma once

#include <QAbstractItemView>
#include <QApplication>
#include <QWidget>

// Header only: where a widget stands in the window, and which one has the
// keyboard.
namespace TestSupport {

// Whether Widget is part of a list or table (a cell's editor, say).
inline bool InsideItemView(const QWidget *Widget)
{
    for (const QWidget *Parent = Widget->parentWidget(); Parent; Parent = Parent->parentWidget())
        if (qobject_cast<const QAbstractItemView *>(Parent))
            return true;
    return false;
}

// The object name of the control that has the focus; empty for none.
inline QString FocusName()
{
    const QWidget *Focus = QApplication::focusWidget();
    return Focus ? Focus->objectName() : QString();
}

}   // namespace TestSupport
