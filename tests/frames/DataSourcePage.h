#pragma once

#include "TestSupport.h"
#include "dataservice/DSClasses.h"
#include "frames/DataSourceFrame.h"

#include <QMainWindow>
#include <QStringList>
#include <QTreeWidget>

class QUndoStack;

// A data-source page as the main window shows it, for the tests that drive
// its actions.
namespace DataSourcePage {

// A page of Location on Window, shown and loaded. The driver list is read
// first, as the main window's "Drivers" page does: the data service looks
// setup libraries up in it.
inline TDataSourceFrame *Show(QMainWindow &Window, TODBCConfigLocation Location, QUndoStack *History = nullptr)
{
    auto *Frame = new TDataSourceFrame(&Window);   // owned by the window
    Frame->ConfigLocation = Location;
    if (History)
        Frame->SetUndoStack(History);
    Window.setCentralWidget(Frame);
    Window.show();
    DataService->LoadDrivers();
    DataService->Release();
    Frame->Init();
    TestSupport::waitForIdle();
    return Frame;
}

inline QStringList ListedNames(const TGridDataFrame &Frame)
{
    QStringList Names;
    for (int Row = 0; Row < Frame.Grid()->topLevelItemCount(); ++Row)
        Names.append(Frame.Grid()->topLevelItem(Row)->text(0));
    return Names;
}

inline void SelectRow(TGridDataFrame &Frame, const QString &Name)
{
    Frame.SetItemIndex(ListedNames(Frame).indexOf(Name));
    TestSupport::waitForIdle();
}

}   // namespace DataSourcePage
