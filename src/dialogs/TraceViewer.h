#pragma once

#include "dataservice/DSTracing.h"

#include <QDialog>
#include <QFileSystemWatcher>
#include <QTimer>
#include <memory>

class QLabel;
class QPlainTextEdit;
namespace Ui {
class TTraceViewer;
}

// A read-only view of a trace file that follows it while programs write it.
// The file is read in pieces between events, so a large trace never freezes
// the window; the view keeps the last MaxLines lines.
class TTraceViewer final : public QDialog
{
    Q_OBJECT

public:
    static constexpr int MaxLines = 50000;
    static constexpr int PollMilliseconds = 500;

    TTraceViewer(const QString &FileName, QWidget *Owner);
    ~TTraceViewer() override;

    QPlainTextEdit *edTrace() const;
    QLabel *laStatus() const;
    // Reads everything there is now (tests; the timer does the same in steps).
    void ReadAll();

private:
    void ReadStep();
    void ShowStatus();

    std::unique_ptr<Ui::TTraceViewer> ui;
    TTraceFileFollower FFollower;
    QTimer FTimer;
    QFileSystemWatcher FWatcher;
    bool FSkipped = false;
};
