#pragma once

#include <QStringList>
#include <QTreeWidget>

namespace TestSupport {

// The texts of one column of a page's list, top to bottom, over the rows the
// page counts as filled.
template <typename TFrame>
QStringList ColumnTexts(const TFrame &Frame, int Column)
{
    QStringList Texts;
    for (int Row = 0; Row < Frame.GetCount(); ++Row)
        Texts << Frame.Grid()->topLevelItem(Row)->text(Column);
    return Texts;
}

}   // namespace TestSupport
