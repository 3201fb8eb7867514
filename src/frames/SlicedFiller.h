#pragma once

#include "dataservice/DSClasses.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <cstddef>
#include <functional>

class QProgressBar;
class QWidget;

// Reads the rest of a long list of data sources a slice at a time while the
// event loop runs on, with a bar that shows how far it got. Every row read
// is handed to the page to show; Finished tells that all rows are read, or
// that the filling stopped on an error.
class TSlicedFiller final : public QObject
{
    Q_OBJECT

public:
    // Shows the row at Index once its summary is read.
    using TShowRow = std::function<void(std::size_t Index, const TDataSourceName &DataSource)>;

    // The bar is made in BarParent, hidden; ProgressText (rows read, rows in
    // all) is its tool tip.
    TSlicedFiller(QWidget *BarParent, QString ProgressText, TShowRow ShowRow, QObject *Parent);

    // Reads Rows from FilledAtOnce on; the rows before are read already.
    void Start(TDataSourceList Rows, std::size_t FilledAtOnce);
    // Drops what is left to read, without Finished.
    void Stop();
    bool IsFilling() const { return FNextToFill < FRows.size(); }
    // Whether the row at Index shows all it shows.
    bool IsFilled(std::size_t Index) const { return !IsFilling() || Index < FNextToFill; }
    QProgressBar *Bar() const { return FBar; }

    // While held (the holds nest), no slice runs: a slice would end the use
    // of the data service that an action under way makes.
    void Hold() { ++FHoldDepth; }
    void EndHold() { --FHoldDepth; }

    // One slice, kept well below what a user notices.
    static constexpr int SliceMilliseconds = 25;

signals:
    void Finished();

private:
    void FillSlice();
    void FillRow(std::size_t Index);
    void ShowProgress();
    void End();

    TShowRow FShowRow;
    QString FProgressText;
    QProgressBar *FBar = nullptr;
    QTimer FTimer;
    TDataSourceList FRows;   // the records in row order
    std::size_t FNextToFill = 0;
    int FHoldDepth = 0;
};
