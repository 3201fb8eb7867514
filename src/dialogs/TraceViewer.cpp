/*
 * A dialog that shows a trace file while it grows. FFollower reads the file in chunks. Each chunk
 * says whether the file restarted (the view is then cleared), whether text was skipped and whether
 * more is waiting. ReadStep handles one chunk per call and queues itself again while More is set.
 * The poll timer, the file watcher and one zero-delay shot drive it. ReadAll loops over the same
 * chunks in one call. ShowStatus puts in the status label, in that order of preference, the
 * follower's problem, the missing file, or the path and size.
 */
#include "dialogs/TraceViewer.h"
#include "ui_TraceViewer.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFontDatabase>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>

TTraceViewer::TTraceViewer(const QString &FileName, QWidget *Owner)
    : QDialog(Owner), ui(std::make_unique<Ui::TTraceViewer>()), FFollower(FileName)
{
    ui->setupUi(this);
    setWindowTitle(tr("Trace - %1").arg(QFileInfo(FileName).fileName()));
    // Once MaxLines blocks are reached, the editor drops the oldest ones, so memory stays bounded
    // however long the trace runs.
    ui->edTrace->setMaximumBlockCount(MaxLines);
    ui->edTrace->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    ui->Buttons->button(QDialogButtonBox::Close)->setText(tr("&Close"));
    connect(ui->Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // The watcher answers at once where it can; the timer also catches a file
    // that is created later or replaced, which a watcher loses track of.
    FTimer.setInterval(PollMilliseconds);
    connect(&FTimer, &QTimer::timeout, this, &TTraceViewer::ReadStep);
    connect(&FWatcher, &QFileSystemWatcher::fileChanged, this, &TTraceViewer::ReadStep);
    if (QFileInfo::exists(FileName))
        FWatcher.addPath(FileName);
    FTimer.start();
    // The first read is queued instead of run here, so the dialog can appear before any of the
    // file has been read.
    QTimer::singleShot(0, this, &TTraceViewer::ReadStep);
    ShowStatus();
}

TTraceViewer::~TTraceViewer() = default;

QPlainTextEdit *TTraceViewer::edTrace() const
{
    return ui->edTrace;
}
QLabel *TTraceViewer::laStatus() const
{
    return ui->laStatus;
}

void TTraceViewer::ReadAll()
{
    TTraceFileFollower::TChunk Chunk;
    do {
        Chunk = FFollower.Read();
        if (Chunk.Restarted)
            ui->edTrace->clear();
        // The flag is or-ed, so once any chunk reports skipped text it stays set for the life of
        // the viewer.
        FSkipped |= Chunk.Skipped;
        if (!Chunk.Text.isEmpty()) {
            ui->edTrace->moveCursor(QTextCursor::End);
            ui->edTrace->insertPlainText(Chunk.Text);
        }
    } while (Chunk.More);
    ShowStatus();
}

void TTraceViewer::ReadStep()
{
    // The path is added again once the file exists and the watcher holds no file.
    if (FWatcher.files().isEmpty() && FFollower.Exists())
        FWatcher.addPath(FFollower.Path());
    const TTraceFileFollower::TChunk Chunk = FFollower.Read();
    if (Chunk.Restarted)
        ui->edTrace->clear();
    FSkipped |= Chunk.Skipped;
    if (!Chunk.Text.isEmpty()) {
        // Keep following the end unless the user scrolled up to read.
        QScrollBar *Bar = ui->edTrace->verticalScrollBar();
        // This is measured before the insertion, because inserting raises the maximum.
        const bool AtEnd = Bar->value() == Bar->maximum();
        // A separate cursor appends at the end without moving the user's own cursor or selection.
        QTextCursor Cursor(ui->edTrace->document());
        Cursor.movePosition(QTextCursor::End);
        Cursor.insertText(Chunk.Text);
        if (AtEnd)
            Bar->setValue(Bar->maximum());
    }
    ShowStatus();
    // The next piece after the events that queued meanwhile.
    if (Chunk.More)
        QTimer::singleShot(0, this, &TTraceViewer::ReadStep);
}

void TTraceViewer::ShowStatus()
{
    if (!FFollower.Problem().isEmpty()) {
        ui->laStatus->setText(FFollower.Problem());
        return;
    }
    if (!FFollower.Exists()) {
        ui->laStatus->setText(
            tr("%1 does not exist yet; it appears here when a program traces.").arg(FFollower.Path()));
        return;
    }
    // formattedDataSize writes the byte count in the user's locale with a binary unit such as KiB
    // or MiB.
    QString Text = tr("%1 - %2").arg(FFollower.Path(), QLocale().formattedDataSize(FFollower.Size()));
    if (FSkipped)
        Text += QLatin1Char(' ') + tr("(the beginning is not shown)");
    ui->laStatus->setText(Text);
}
