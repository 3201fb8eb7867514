#include "frames/SlicedFiller.h"

#include "dataservice/DataServiceRelease.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProgressBar>

TSlicedFiller::TSlicedFiller(QWidget *BarParent, QString ProgressText, TShowRow ShowRow, QObject *Parent)
    : QObject(Parent), FShowRow(std::move(ShowRow)), FProgressText(std::move(ProgressText))
{
    FBar = new QProgressBar(BarParent);   // owned by BarParent
    FBar->setObjectName(QStringLiteral("FillProgress"));
    FBar->setTextVisible(true);
    // "1000 of 1000" does not fit the width of the buttons; the count is in
    // the tool tip.
    FBar->setFormat(QStringLiteral("%p%"));
    FBar->hide();
    // One slice per turn of the event loop. Not a zero interval: the event
    // loop runs a zero timer again before the window's first paint and
    // before other timers are due (three slices in a row were measured, an
    // 88 ms stall); one millisecond lets them in between.
    FTimer.setInterval(1);
    connect(&FTimer, &QTimer::timeout, this, &TSlicedFiller::FillSlice);
}

void TSlicedFiller::Start(TDataSourceList Rows, std::size_t FilledAtOnce)
{
    FRows = std::move(Rows);
    FNextToFill = FilledAtOnce;
    FBar->setRange(0, static_cast<int>(FRows.size()));
    ShowProgress();
    FBar->show();
    FTimer.start();
}

void TSlicedFiller::Stop()
{
    FTimer.stop();
    FRows.clear();
    FNextToFill = 0;
    FBar->hide();
}

void TSlicedFiller::FillSlice()
{
    // Not under an action, nor under a dialog of another page's.
    if (FHoldDepth > 0 || QApplication::activeModalWidget())
        return;
    QElapsedTimer Clock;
    Clock.start();
    try {
        // Each slice is an action of its own: the libraries are loaded for
        // it and let go at its end, and the files are checked once for it.
        WithRelease([&] {
            const TDataService::TSingleCheck SingleCheck(*DataService);
            while (IsFilling() && Clock.elapsed() < SliceMilliseconds)
                FillRow(FNextToFill++);
        });
    } catch (...) {
        End();
        throw;
    }
    ShowProgress();
    if (!IsFilling())
        End();
}

void TSlicedFiller::FillRow(std::size_t Index)
{
    TDataSourceName &DataSource = *FRows[Index];
    DataService->LoadDataSourceSummary(DataSource);
    FShowRow(Index, DataSource);
}

void TSlicedFiller::ShowProgress()
{
    FBar->setValue(static_cast<int>(FNextToFill));
    FBar->setToolTip(FProgressText.arg(FNextToFill).arg(FRows.size()));
}

void TSlicedFiller::End()
{
    Stop();
    emit Finished();
}
