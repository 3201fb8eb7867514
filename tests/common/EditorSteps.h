#pragma once

#include "DialogFixture.h"
#include "dialogs/DataSourceEditor.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

// Header only: the steps a user takes in the data-source editor.
namespace TestSupport {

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
