#pragma once

#include "dataservice/DSTracing.h"

#include <QDialog>
#include <QFileSystemWatcher>
#include <QTimer>

class QLabel;
class QPlainTextEdit;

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

    QPlainTextEdit *edTrace() const { return FedTrace; }
    QLabel *laStatus() const { return FlaStatus; }
    // Reads everything there is now (tests; the timer does the same in steps).
    void ReadAll();

private:
    void ReadStep();
    void ShowStatus();

    TTraceFileFollower FFollower;
    QPlainTextEdit *FedTrace = nullptr;
    QLabel *FlaStatus = nullptr;
    QTimer FTimer;
    QFileSystemWatcher FWatcher;
    bool FSkipped = false;
};
