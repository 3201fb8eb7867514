#pragma once

#include <QDialog>
#include <memory>

struct TConnectionInfo;
struct TDriverManager;
class QPushButton;
class TIsolatedChild;
class TDataSourceName;
namespace Ui {
class TConnectionTestProgress;
}

// The modal box shown while a connection test runs: which driver, how long
// so far, and Cancel. The window under it keeps painting, since the test runs
// in a child process and this box waits in an event loop.
class TConnectionTestProgress final : public QDialog
{
    Q_OBJECT

public:
    // Text says what runs; empty: connecting with the driver.
    TConnectionTestProgress(TIsolatedChild &Test, const QString &DriverName, QWidget *Owner,
                            const QString &Text = QString());
    ~TConnectionTestProgress() override;

    // Returns once Test has finished or was cancelled. A test that answers
    // within a moment shows no box at all (user input waits meanwhile).
    static void Wait(TIsolatedChild &Test, const QString &DriverName, QWidget *Owner, const QString &Text = QString());

    // Tests a connection with DataSource as it stands and tells the user the
    // answer in a box captioned with the driver's name; a test the user
    // cancelled ends without one. Where the other driver manager is
    // installed, a second attempt through it (in a child of its own) adds
    // whether its programs connect too. Releases the data service after
    // each attempt.
    static void RunAndReport(const TDataSourceName &DataSource, QWidget *Owner);

    QPushButton *buCancel() const;

private:
    void ShowElapsed(int Seconds);
    // One attempt through Manager: false when the user cancelled it;
    // otherwise Info, or Failure with the message.
    static bool Attempt(const TDataSourceName &DataSource, const TDriverManager &Manager, QWidget *Owner,
                        TConnectionInfo &Info, QString &Failure);

    std::unique_ptr<Ui::TConnectionTestProgress> ui;
    TIsolatedChild &FTest;
};
