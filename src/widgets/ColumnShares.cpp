#include "widgets/ColumnShares.h"

#include <QEvent>
#include <QHeaderView>
#include <QStyle>
#include <QTreeView>
#include <numeric>

namespace {

constexpr int PerMille = 1000;

}   // namespace

TColumnShares::TColumnShares(QTreeView *View) : QObject(View), FView(View)
{
    FView->viewport()->installEventFilter(this);
    connect(FView->header(), &QHeaderView::sectionResized, this, &TColumnShares::SectionResized);
}

void TColumnShares::TakeWidths(int ReferenceWidth)
{
    const int Columns = FView->header()->count();
    QList<int> Widths;
    for (int Column = 0; Column < Columns; ++Column)
        Widths.append(FView->columnWidth(Column));
    const int Total = std::max(ReferenceWidth, std::accumulate(Widths.begin(), Widths.end(), 0));
    FShares.clear();
    for (int Column = 0; Column + 1 < Columns; ++Column)
        FShares.append(Total > 0 ? Widths[Column] * PerMille / Total : 0);
    Apply();
}

void TColumnShares::SetShares(const QList<int> &Shares)
{
    const int Columns = FView->header()->count();
    if (Shares.size() != Columns - 1)
        return;
    const int Sum = std::accumulate(Shares.begin(), Shares.end(), 0);
    if (Sum >= PerMille || std::any_of(Shares.begin(), Shares.end(), [](int S) { return S <= 0; }))
        return;
    FShares = Shares;
    Apply();
}

bool TColumnShares::eventFilter(QObject *Watched, QEvent *Event)
{
    // Applied once the view has finished its own resize: the header lays out
    // its stretched last column after the viewport has its new size.
    if (Watched == FView->viewport() && (Event->type() == QEvent::Resize || Event->type() == QEvent::Show))
        QMetaObject::invokeMethod(this, &TColumnShares::Apply, Qt::QueuedConnection);
    return QObject::eventFilter(Watched, Event);
}

int TColumnShares::AvailableWidth() const
{
    return FView->viewport()->width();
}

// The column's title must stay readable.
int TColumnShares::MinimumWidth(int Column) const
{
    const QHeaderView *Header = FView->header();
    const QString Title = FView->model() ? FView->model()->headerData(Column, Qt::Horizontal).toString() : QString();
    const int Margin = 2 * Header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, Header) + 8;
    return std::max(Header->minimumSectionSize(), Header->fontMetrics().horizontalAdvance(Title) + Margin);
}

void TColumnShares::Apply()
{
    // Until the list is shown its width means nothing; the columns keep the
    // widths they were built with.
    const int Available = AvailableWidth();
    if (!FView->viewport()->isVisible() || Available <= 0 || FShares.isEmpty())
        return;
    FApplying = true;
    int Used = 0;
    for (int Column = 0; Column < FShares.size(); ++Column) {
        const int Width = std::max(MinimumWidth(Column), Available * FShares[Column] / PerMille);
        FView->setColumnWidth(Column, Width);
        Used += Width;
    }
    // The last column gets what is left; a header told to stretch it only
    // does so at its own next resize.
    const int Last = int(FShares.size());
    FView->setColumnWidth(Last, std::max(MinimumWidth(Last), Available - Used));
    FApplying = false;
}

void TColumnShares::SectionResized(int Column, int OldWidth, int NewWidth)
{
    Q_UNUSED(OldWidth);
    const int Available = AvailableWidth();
    if (FApplying || Column >= FShares.size() || Available <= 0)
        return;
    // The user dragged a column: it keeps its new part of the width, as long
    // as the columns after it are left something.
    const int Share = NewWidth * PerMille / Available;
    const int Others = std::accumulate(FShares.begin(), FShares.end(), 0) - FShares[Column];
    if (Share > 0 && Others + Share < PerMille)
        FShares[Column] = Share;
}
