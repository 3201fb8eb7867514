/*
 * Helpers the dialog tests share: a message hook that records and answers boxes, a timer that
 * closes modal dialogs nobody answered, and cleanup for dialog watchers. It also provides
 * keyboard-driven editing of grid cells and line edits, and a line-by-line reader of ini sections
 * used to check what a dialog saved.
 */
#include "DialogTestSupport.h"

#include <QFile>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>

namespace DialogTest {

TMessageAnswers::TMessageAnswers()
{
    // SetMessageHook hands back the hook it replaces. The destructor puts it back, so nested
    // instances unwind in reverse order.
    FPrevious = SetMessageHook([this](const TMessageRequest &Request) {
        Shown.append(Request);
        if (OnShown)
            OnShown(Request);
        // Boxes with only OK never consume Answers, so the queued answers line up with real
        // questions only.
        if (Request.Buttons == QMessageBox::Ok)
            return QMessageBox::Ok;
        return Answers.isEmpty() ? QMessageBox::No : Answers.takeFirst();
    });
}

TMessageAnswers::~TMessageAnswers()
{
    SetMessageHook(std::move(FPrevious));
}

void StopWatchers()
{
    // OnNextModal makes each watcher a direct child of qApp with this object name. Deleting the
    // timer stops it before its action can run.
    const auto Watchers = qApp->findChildren<QTimer *>(QStringLiteral("DialogTestWatcher"),
                                                       Qt::FindDirectChildrenOnly);
    for (QTimer *Watcher : Watchers)
        delete Watcher;
}

// The timer repeats every TimeoutMs, so several dialogs stacked in turn are each closed and
// counted. It stops when the guard, which owns it, is destroyed.
TModalGuard::TModalGuard(int TimeoutMs)
{
    FTimer.setInterval(TimeoutMs);
    QObject::connect(&FTimer, &QTimer::timeout, [this] {
        if (QWidget *Dialog = QApplication::activeModalWidget()) {
            ++FClosed;
            qWarning("closing a modal dialog nobody answered: %s",
                     qPrintable(Dialog->windowTitle()));
            Dialog->close();
        }
    });
    FTimer.start();
}

TModalGuard::~TModalGuard() = default;

void EditCell(QTableWidget *Grid, int Row, int Column, const QString &Text)
{
    Grid->setCurrentCell(Row, Column);
    // F2 is the item views' edit key. The editor it opens is then the index widget of the current
    // cell.
    QTest::keyClick(Grid, Qt::Key_F2);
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
    // Selecting everything first makes Delete clear the whole line. Other widgets only lose the
    // character after the cursor before the typing.
    if (auto *Edit = qobject_cast<QLineEdit *>(LineEdit))
        Edit->selectAll();
    QTest::keyClick(LineEdit, Qt::Key_Delete);
    QTest::keyClicks(LineEdit, Text);
}


namespace {

// An unreadable file yields no lines, so HasSection answers false and ReadSection returns an empty
// section.
QList<QByteArray> Lines(const QString &Path)
{
    QFile File(Path);
    if (!File.open(QIODevice::ReadOnly))
        return {};
    return File.readAll().split('\n');
}

// "[ODBC Data Sources]" gives the name "ODBC Data Sources". Spaces inside the brackets are kept,
// so "[ Sales ]" does not match "Sales".
bool IsHeader(const QByteArray &Line, QString *Name)
{
    const QByteArray Trimmed = Line.trimmed();
    if (!Trimmed.startsWith('[') || !Trimmed.endsWith(']'))
        return false;
    *Name = QString::fromUtf8(Trimmed.mid(1, Trimmed.size() - 2));
    return true;
}

} // namespace

bool HasSection(const QString &Path, const QString &Section)
{
    QString Name;
    for (const QByteArray &Line : Lines(Path))
        if (IsHeader(Line, &Name) && Name == Section)
            return true;
    return false;
}

TIniSection ReadSection(const QString &Path, const QString &Section)
{
    TIniSection Result;
    bool Inside = false;
    QString Name;
    for (const QByteArray &Line : Lines(Path)) {
        if (IsHeader(Line, &Name)) {
            // Every header switches Inside, so a section named twice contributes the pairs of both
            // parts. Lines before the first header are skipped.
            Inside = Name == Section;
            continue;
        }
        // The split is at the first '=': "Database = a=b" gives key "Database" and value "a=b".
        // Lines without '=' are skipped, and trimming also removes a trailing carriage return.
        const qsizetype Equals = Line.indexOf('=');
        if (!Inside || Equals < 0)
            continue;
        Result.append({QString::fromUtf8(Line.left(Equals).trimmed()),
                       QString::fromUtf8(Line.mid(Equals + 1).trimmed())});
    }
    return Result;
}

// The first pair with that key wins. A missing key gives a null QString, which is empty just like
// a key written with no value.
QString ValueOf(const TIniSection &Section, const QString &Key)
{
    for (const auto &[Name, Value] : Section)
        if (Name == Key)
            return Value;
    return QString();
}

} // namespace DialogTest
