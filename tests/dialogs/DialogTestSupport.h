#pragma once

#include "TestSupport.h"

#include "dataservice/MessageDialog.h"
#include "dialogs/SelectDriverForm.h"
#include "frames/DriverListFrame.h"

#include <QApplication>
#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QPair>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>

class QTableWidget;

// The driver list frame inside a driver chooser the frames opened.
inline TDriverListFrame *ChooserFrame(const TSelectDriverForm &Chooser)
{
    return qobject_cast<TDriverListFrame *>(Chooser.DriverListWidget());
}

namespace DialogTest {

// Answers message boxes instead of a person and keeps what would have been
// shown. Boxes with only OK are answered OK; every other box takes the next
// of Answers, or No when none is left.
class TMessageAnswers
{
public:
    TMessageAnswers();
    ~TMessageAnswers();
    TMessageAnswers(const TMessageAnswers &) = delete;
    TMessageAnswers &operator=(const TMessageAnswers &) = delete;

    QList<QMessageBox::StandardButton> Answers;
    QList<TMessageRequest> Shown;
    // Runs while a box is "shown", e.g. to look at the dialog under it.
    std::function<void(const TMessageRequest &)> OnShown;

private:
    TMessageHook FPrevious;
};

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

using TScopedEnv = TestSupport::TScopedEnv;

// One "[section]" of an ini file as it stands: keys and values trimmed, in
// file order. Sections are matched by exact name.
using TIniSection = QList<QPair<QString, QString>>;
bool HasSection(const QString &Path, const QString &Section);
TIniSection ReadSection(const QString &Path, const QString &Section);
QString ValueOf(const TIniSection &Section, const QString &Key);

} // namespace DialogTest
