/*
 * Filters key presses in each cell editor. On a plain or Shift Tab it commits and closes the
 * editor, then resends the key to the enclosing item view, so focus moves on from the grid instead
 * of into the next cell.
 */
#include "widgets/TabLeavingDelegate.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QPointer>

TTabLeavingDelegate::TTabLeavingDelegate(QObject *Parent) : QStyledItemDelegate(Parent)
{ }

bool TTabLeavingDelegate::eventFilter(QObject *Editor, QEvent *Event)
{
    auto *Widget = qobject_cast<QWidget *>(Editor);
    if (!Widget || Event->type() != QEvent::KeyPress)
        return QStyledItemDelegate::eventFilter(Editor, Event);
    const auto *Key = static_cast<QKeyEvent *>(Event);
    const bool Forward = Key->key() == Qt::Key_Tab && !(Key->modifiers() & Qt::ShiftModifier);
    const bool Backward =
        Key->key() == Qt::Key_Backtab || (Key->key() == Qt::Key_Tab && (Key->modifiers() & Qt::ShiftModifier));
    // Ctrl or Alt with Tab, and every other key, go to the base class unchanged.
    if ((!Forward && !Backward) || (Key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return QStyledItemDelegate::eventFilter(Editor, Event);
    QPointer<QAbstractItemView> View;
    // The first item view among the editor's ancestors; QPointer turns null if it is destroyed
    // while the editor closes.
    for (QWidget *Parent = Widget->parentWidget(); Parent && !View; Parent = Parent->parentWidget())
        View = qobject_cast<QAbstractItemView *>(Parent);
    // Commit comes before close so the typed value reaches the model before the editor goes.
    emit commitData(Widget);
    emit closeEditor(Widget, NoHint);
    // The view has the focus back; the same key moves it on from there.
    if (View) {
        QKeyEvent Move(QEvent::KeyPress, Forward ? Qt::Key_Tab : Qt::Key_Backtab,
                       Forward ? Qt::NoModifier : Qt::ShiftModifier);
        QCoreApplication::sendEvent(View, &Move);
    }
    // Returning true swallows the original key, so the editor never acts on it.
    return true;
}
