#pragma once

#include <QList>
#include <QObject>

class QTreeView;

// Lets the columns of a list share its visible width: every column but the
// last keeps its share of the width, the last one takes what is left, and a
// horizontal scroll bar appears only when the column titles need more room
// than the list has. A column the user drags keeps its new share.
class TColumnShares final : public QObject
{
    Q_OBJECT

public:
    // Owned by View. Takes the columns' present widths as their shares.
    explicit TColumnShares(QTreeView *View);

    // Per mille of the list's width, one entry per column but the last.
    QList<int> Shares() const { return FShares; }
    // Ignored unless it has one entry for every column but the last and the
    // entries leave the last column something.
    void SetShares(const QList<int> &Shares);
    // Takes the columns' present widths as their shares (after the columns
    // were built with their design widths).
    void TakeWidths(int ReferenceWidth);

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    void Apply();
    void SectionResized(int Column, int OldWidth, int NewWidth);
    int AvailableWidth() const;
    int MinimumWidth(int Column) const;

    QTreeView *FView;
    QList<int> FShares;
    bool FApplying = false;
};
