#pragma once

#include "TestSupport.h"
#include "dialogs/SelectDriverForm.h"
#include "frames/DriverListFrame.h"

#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

// Header only: for the tests that link both the dialogs and the frames.
namespace TestSupport {

// The driver list frame inside a driver chooser the frames opened.
inline TDriverListFrame *ChooserFrame(const TSelectDriverForm &Chooser)
{
    return qobject_cast<TDriverListFrame *>(Chooser.DriverListWidget());
}

// Picks the driver by name in the chooser and presses OK.
inline void ChooseDriver(TSelectDriverForm *Chooser, const QString &Driver)
{
    QTreeWidget *Grid = ChooserFrame(*Chooser)->Grid();
    const QList<QTreeWidgetItem *> Rows = Grid->findItems(Driver, Qt::MatchExactly, 0);
    if (Rows.isEmpty())
        return;
    QTest::mouseClick(Grid->viewport(), Qt::LeftButton, {}, Grid->visualItemRect(Rows.first()).center());
    waitForIdle();
    QTest::mouseClick(Chooser->buOK(), Qt::LeftButton);
}

}   // namespace TestSupport
