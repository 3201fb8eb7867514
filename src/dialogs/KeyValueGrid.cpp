/*
 * A two-column table for editing keyword/value pairs. The constructor fixes the width of the
 * keyword column, stretches the value column and installs a TPasswordDelegate keyed on the keyword
 * column, so the value cells of password keywords are masked. Cells are read through CellText,
 * which accepts cells that have no item. FindUnwritableRow passes each row that is not blank, in
 * order, to the global ::FindUnwritableRow, and makes current the cell of the first problem it
 * reports.
 */
#include "dialogs/KeyValueGrid.h"

#include "dataservice/DSRules.h"
#include "dialogs/PasswordDelegate.h"

#include <QHeaderView>

// The table starts with no rows and two columns, which the enumerators kvKeyword and kvValue (0
// and 1) address.
TKeyValueGrid::TKeyValueGrid(QWidget *Parent) : QTableWidget(0, 2, Parent)
{
    setEditTriggers(DoubleClicked | EditKeyPressed | AnyKeyPressed | SelectedClicked);
    setSelectionMode(SingleSelection);
    setSelectionBehavior(SelectRows);
    setVerticalScrollMode(ScrollPerPixel);
    setHorizontalScrollMode(ScrollPerPixel);
    // Tab leaves the grid for the next control; the arrows move between cells.
    setTabKeyNavigation(false);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(22);
    horizontalHeader()->setMinimumSectionSize(20);
    horizontalHeader()->setDefaultSectionSize(150);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setStretchLastSection(true);
    horizontalHeader()->setSectionResizeMode(kvKeyword, QHeaderView::Fixed);
    horizontalHeader()->setSectionResizeMode(kvValue, QHeaderView::Stretch);
    setColumnWidth(kvKeyword, 150);
    // The delegate has the grid as its parent, so the grid deletes it.
    setItemDelegate(new TPasswordDelegate(kvKeyword, this));
    // A repaint of the value column follows a keyword edit, so that a row
    // renamed to PWD is masked at once.
    connect(this, &QTableWidget::itemChanged, viewport(), qOverload<>(&QWidget::update));
}

QString TKeyValueGrid::CellText(int Row, int Column) const
{
    // item() is null for a cell that never got an item, and that cell reads as empty text.
    const QTableWidgetItem *Cell = item(Row, Column);
    return Cell ? Cell->text() : QString();
}

QString TKeyValueGrid::Keyword(int Row) const
{
    return CellText(Row, kvKeyword);
}
QString TKeyValueGrid::Value(int Row) const
{
    return CellText(Row, kvValue);
}

bool TKeyValueGrid::IsBlankRow(int Row) const
{
    return Keyword(Row).isEmpty() && Value(Row).isEmpty();
}

void TKeyValueGrid::AppendRow(const QString &Keyword, const QString &Value)
{
    const int Row = rowCount();
    insertRow(Row);
    setItem(Row, kvKeyword, new QTableWidgetItem(Keyword));
    setItem(Row, kvValue, new QTableWidgetItem(Value));
}

void TKeyValueGrid::AddRow(const QString &Keyword, const QString &Value)
{
    AppendRow(Keyword, Value);
    // After the append the new row is rowCount() - 1: with three rows before, the new row is row
    // 3.
    setCurrentCell(rowCount() - 1, kvKeyword);
    setFocus(Qt::OtherFocusReason);
}

void TKeyValueGrid::RemoveCurrentRow()
{
    // currentRow() is -1 when no cell is current, and then nothing is removed.
    if (currentRow() >= 0)
        removeRow(currentRow());
}

QString TKeyValueGrid::FindUnwritableRow()
{
    for (int Row = 0; Row < rowCount(); ++Row) {
        if (IsBlankRow(Row))
            continue;
        int Column = kvKeyword;
        // The row goes in 1-based, so row 0 is passed as 1. Column holds the keyword column unless
        // the call changes it, and the current cell lands on that column.
        const QString Problem = ::FindUnwritableRow(Keyword(Row), Value(Row), Row + 1, Column);
        if (!Problem.isEmpty()) {
            setCurrentCell(Row, Column);
            return Problem;
        }
    }
    return QString();
}
