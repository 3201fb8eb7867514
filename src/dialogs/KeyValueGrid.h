#pragma once

#include <QTableWidget>

// The keyword/value grid of the editors (data sources and drivers): one row
// per key, the keyword column fixed and the value column taking the rest,
// password values masked, and Tab leaving the grid, also from a cell being
// edited. The form that holds it gives the two column titles.
class TKeyValueGrid final : public QTableWidget
{
    Q_OBJECT

public:
    enum TColumn { kvKeyword, kvValue };

    explicit TKeyValueGrid(QWidget *Parent = nullptr);

    QString Keyword(int Row) const;
    QString Value(int Row) const;
    // A row added and left empty is not a key: it is dropped, not refused.
    bool IsBlankRow(int Row) const;
    void AppendRow(const QString &Keyword, const QString &Value);
    // Appends a row and makes its keyword the current cell, with the focus,
    // ready to be typed over.
    void AddRow(const QString &Keyword, const QString &Value);
    void RemoveCurrentRow();
    // Why the first row that is not blank cannot be written, with the cell
    // at fault made current; empty when every row can be.
    QString FindUnwritableRow();

private:
    QString CellText(int Row, int Column) const;
};
