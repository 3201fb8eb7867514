#pragma once

#include "DialogFixture.h"
#include "dialogs/DataSourceEditor.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

// Header only: the steps a user takes in the data-source editor.
namespace TestSupport {

// The keyword/value rows of the editor's grid as shown; an empty cell reads
// as empty.
using TRows = QList<QPair<QString, QString>>;
inline TRows GridRows(const TDataSourceEditor &Editor)
{
    TRows Rows;
    const QTableWidget *Grid = Editor.Grid();
    for (int Row = 0; Row < Grid->rowCount(); ++Row) {
        auto Text = [&](int Column) {
            const QTableWidgetItem *Item = Grid->item(Row, Column);
            return Item ? Item->text() : QString();
        };
        Rows.append({Text(0), Text(1)});
    }
    return Rows;
}

inline QLineEdit *NameEdit(TDataSourceEditor *Editor)
{
    return Editor->findChild<QLineEdit *>(QStringLiteral("edDataSourceName"));
}

// Adds one keyword/value row through the editor's Add button and the grid.
inline void AddRow(TDataSourceEditor *Editor, const QString &Keyword, const QString &Value)
{
    QTest::mouseClick(Editor->findChild<QPushButton *>(QStringLiteral("buAddParam")), Qt::LeftButton);
    const int Row = Editor->Grid()->rowCount() - 1;
    EditCell(Editor->Grid(), Row, 0, Keyword);
    EditCell(Editor->Grid(), Row, 1, Value);
}

// The grid row that holds Keyword, or -1.
inline int RowOfKeyword(TDataSourceEditor *Editor, const QString &Keyword)
{
    for (int Row = 0; Row < Editor->Grid()->rowCount(); ++Row)
        if (Editor->Grid()->item(Row, 0)->text() == Keyword)
            return Row;
    return -1;
}

}   // namespace TestSupport
