#pragma once

#include <QStyledItemDelegate>

// Tab in a cell editor ends the edit and leaves the grid, as Tab on the grid
// itself does (with tab key navigation off), instead of opening the next cell.
class TTabLeavingDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit TTabLeavingDelegate(QObject *Parent);

protected:
    bool eventFilter(QObject *Editor, QEvent *Event) override;
};
