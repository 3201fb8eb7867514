/*
 * Support for tests that drive dialogs the way a user does. Watchers from OnNextModal are QTimers
 * named "DialogTestWatcher" with qApp as their parent; StopWatchers deletes them. TModalGuard
 * closes modal dialogs that nobody answered. EditCell, TypeInto and Press send real key events to
 * the focused controls.
 */
#include "DialogFixture.h"

#include "TestSupport.h"

#include <QApplication>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>

namespace TestSupport {

void StopWatchers()
{
    // Only direct children of qApp with that name are searched, which is where OnNextModal puts
    // its timers.
    const auto Watchers = qApp->findChildren<QTimer *>(QStringLiteral("DialogTestWatcher"), Qt::FindDirectChildrenOnly);
    // delete stops a watcher at once; deleteLater would still let it fire.
    for (QTimer *Watcher : Watchers)
        delete Watcher;
}

TModalGuard::TModalGuard(int TimeoutMs)
{
    FTimer.setInterval(TimeoutMs);
    // On every interval, not just once: each modal dialog still up is closed and counted.
    QObject::connect(&FTimer, &QTimer::timeout, [this] {
        if (QWidget *Dialog = QApplication::activeModalWidget()) {
            ++FClosed;
            qWarning("closing a modal dialog nobody answered: %s", qPrintable(Dialog->windowTitle()));
            Dialog->close();
        }
    });
    FTimer.start();
}

TModalGuard::~TModalGuard() = default;

void EditCell(QTableWidget *Grid, int Row, int Column, const QString &Text)
{
    Grid->setCurrentCell(Row, Column);
    QTest::keyClick(Grid, Qt::Key_F2);
    // The cell editor is looked up at the current index; when F2 opened none, a warning is printed
    // and nothing is typed.
    auto *Editor = qobject_cast<QLineEdit *>(Grid->indexWidget(Grid->currentIndex()));
    if (!Editor) {
        qWarning("no cell editor opened at %d,%d", Row, Column);
        return;
    }
    Editor->selectAll();
    QTest::keyClicks(Editor, Text);
    QTest::keyClick(Editor, Qt::Key_Return);
    // The delegate commits and closes its editor through a queued call.
    QCoreApplication::processEvents();
}

void TypeInto(QWidget *LineEdit, const QString &Text)
{
    if (auto *Edit = qobject_cast<QLineEdit *>(LineEdit))
        Edit->selectAll();
    // After selectAll the Delete key clears a line edit; other widgets just get one Delete key.
    QTest::keyClick(LineEdit, Qt::Key_Delete);
    QTest::keyClicks(LineEdit, Text);
}

void WaitForTheKeyboard()
{
    QWidget *Modal = QApplication::activeModalWidget();
    // Nothing to do when no modal dialog is up or it is already the active window.
    if (!Modal || QApplication::activeWindow() == Modal)
        return;
    Modal->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(Modal));
}

void Press(int Key, Qt::KeyboardModifiers Modifiers)
{
    WaitForTheKeyboard();
    QWidget *Target = QApplication::focusWidget();
    if (!Target)
        Target = QApplication::activeWindow();
    QVERIFY2(Target, "no window has the keyboard");
    QTest::keyClick(Target, Qt::Key(Key), Modifiers);
    waitForIdle();
}

}   // namespace TestSupport
