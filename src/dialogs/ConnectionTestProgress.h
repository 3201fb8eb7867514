#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class TConnectionTest;
class TDataSourceName;

// The modal box shown while a connection test runs: which driver, how long
// so far, and Cancel. The window under it keeps painting, since the test runs
// in a child process and this box waits in an event loop.
class TConnectionTestProgress final : public QDialog
{
    Q_OBJECT

public:
    // Text says what runs; empty: connecting with the driver.
    TConnectionTestProgress(TConnectionTest &Test, const QString &DriverName, QWidget *Owner,
                            const QString &Text = QString());

    // Returns once Test has finished or was cancelled. A test that answers
    // within a moment shows no box at all (user input waits meanwhile).
    static void Wait(TConnectionTest &Test, const QString &DriverName, QWidget *Owner,
                     const QString &Text = QString());

    // Tests a connection with DataSource as it stands and tells the user the
    // answer in a box captioned with the driver's name; a test the user
    // cancelled ends without one. Releases the data service afterwards.
    static void RunAndReport(const TDataSourceName &DataSource, QWidget *Owner);

    QPushButton *buCancel() const { return FCancel; }

private:
    void ShowElapsed(int Seconds);

    TConnectionTest &FTest;
    QLabel *FElapsed = nullptr;
    QPushButton *FCancel = nullptr;
};
