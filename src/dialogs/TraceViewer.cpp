#include "dialogs/TraceViewer.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFontDatabase>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

TTraceViewer::TTraceViewer(const QString &FileName, QWidget *Owner) : QDialog(Owner), FFollower(FileName)
{
    setObjectName(QStringLiteral("TraceViewer"));
    setWindowTitle(tr("Trace - %1").arg(QFileInfo(FileName).fileName()));
    resize(720, 480);
    auto *Layout = new QVBoxLayout(this);
    FlaStatus = new QLabel(this);
    FlaStatus->setObjectName(QStringLiteral("laStatus"));
    FlaStatus->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    FlaStatus->setFocusPolicy(Qt::StrongFocus);
    FedTrace = new QPlainTextEdit(this);
    FedTrace->setObjectName(QStringLiteral("edTrace"));
    FedTrace->setReadOnly(true);
    FedTrace->setLineWrapMode(QPlainTextEdit::NoWrap);
    FedTrace->setMaximumBlockCount(MaxLines);
    FedTrace->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    FedTrace->setTabChangesFocus(true);
    FedTrace->setAccessibleName(tr("Trace"));
    auto *Buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    Buttons->button(QDialogButtonBox::Close)->setText(tr("&Close"));
    Layout->addWidget(FlaStatus);
    Layout->addWidget(FedTrace, 1);
    Layout->addWidget(Buttons);
    connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // The watcher answers at once where it can; the timer also catches a file
    // that is created later or replaced, which a watcher loses track of.
    FTimer.setInterval(PollMilliseconds);
    connect(&FTimer, &QTimer::timeout, this, &TTraceViewer::ReadStep);
    connect(&FWatcher, &QFileSystemWatcher::fileChanged, this, &TTraceViewer::ReadStep);
    if (QFileInfo::exists(FileName))
        FWatcher.addPath(FileName);
    FTimer.start();
    QTimer::singleShot(0, this, &TTraceViewer::ReadStep);
    ShowStatus();
}

void TTraceViewer::ReadAll()
{
    TTraceFileFollower::TChunk Chunk;
    do {
        Chunk = FFollower.Read();
        if (Chunk.Restarted)
            FedTrace->clear();
        FSkipped |= Chunk.Skipped;
        if (!Chunk.Text.isEmpty()) {
            FedTrace->moveCursor(QTextCursor::End);
            FedTrace->insertPlainText(Chunk.Text);
        }
    } while (Chunk.More);
    ShowStatus();
}

void TTraceViewer::ReadStep()
{
    if (FWatcher.files().isEmpty() && FFollower.Exists())
        FWatcher.addPath(FFollower.Path());
    const TTraceFileFollower::TChunk Chunk = FFollower.Read();
    if (Chunk.Restarted)
        FedTrace->clear();
    FSkipped |= Chunk.Skipped;
    if (!Chunk.Text.isEmpty()) {
        // Keep following the end unless the user scrolled up to read.
        QScrollBar *Bar = FedTrace->verticalScrollBar();
        const bool AtEnd = Bar->value() == Bar->maximum();
        QTextCursor Cursor(FedTrace->document());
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
    if (!FFollower.Exists()) {
        FlaStatus->setText(tr("%1 does not exist yet; it appears here when a program traces.")
                               .arg(FFollower.Path()));
        return;
    }
    QString Text = tr("%1 - %2").arg(FFollower.Path(), QLocale().formattedDataSize(FFollower.Size()));
    if (FSkipped)
        Text += QLatin1Char(' ') + tr("(the beginning is not shown)");
    FlaStatus->setText(Text);
}
