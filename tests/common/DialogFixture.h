#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>

class QTableWidget;

// Driving modal dialogs from a test: the dialog's own event loop runs inside
// the call that opened it, so the test's actions are queued beforehand.
namespace TestSupport {

// Runs Action once on the next modal dialog of type T when it is up, from
// inside its modal loop. Nothing happens if none comes within TimeoutMs.
template <class T>
void OnNextModal(std::function<void(T *)> Action, int TimeoutMs = 10000)
{
    auto *Poll = new QTimer(qApp);
    Poll->setObjectName(QStringLiteral("DialogTestWatcher"));
    auto Clock = std::make_shared<QElapsedTimer>();
    Clock->start();
    QObject::connect(Poll, &QTimer::timeout, Poll, [Poll, Clock, Action, TimeoutMs] {
        auto *Dialog = qobject_cast<T *>(QApplication::activeModalWidget());
        const bool Up = Dialog && Dialog->isVisible();
        if (!Up && Clock->elapsed() < TimeoutMs)
            return;
        Poll->stop();
        Poll->deleteLater();
        if (Up)
            Action(Dialog);
    });
    Poll->start(5);
}

// Ends every watcher still waiting; each test's cleanup calls it, since a
// watcher's action may refer to the finished test's local variables.
void StopWatchers();

// Closes any modal dialog still up after TimeoutMs, so that a test whose
// expected dialog never got its answer fails instead of hanging.
class TModalGuard
{
public:
    explicit TModalGuard(int TimeoutMs = 20000);
    ~TModalGuard();
    TModalGuard(const TModalGuard &) = delete;
    TModalGuard &operator=(const TModalGuard &) = delete;

    int ClosedDialogs() const { return FClosed; }

private:
    QTimer FTimer;
    int FClosed = 0;
};

// Edits one grid cell the way a user does: F2, select all, type, Return.
void EditCell(QTableWidget *Grid, int Row, int Column, const QString &Text);
// Replaces the text of a line edit by typing.
void TypeInto(QWidget *LineEdit, const QString &Text);

// A dialog that just opened has the keyboard once the window manager made
// it the active window.
void WaitForTheKeyboard();
// The key goes where a real one would: to the focused control. The program
// then idles as between two real keys: what the key queued (a cell editor
// commits later) runs and the buttons follow the new state.
void Press(int Key, Qt::KeyboardModifiers Modifiers = Qt::NoModifier);

}   // namespace TestSupport
