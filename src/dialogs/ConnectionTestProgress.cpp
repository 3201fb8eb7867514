/*
 * Runs connection tests in a child process and shows their progress. RunAndReport calls Attempt
 * once for each driver manager. Each Attempt starts a test and calls Wait, which blocks in a local
 * event loop and opens the progress dialog only if the child is still running after
 * ShowAfterMilliseconds. The answer, or the exception's message, comes back through Info or
 * Failure. The dialog follows the child through its Elapsed and Finished signals and cancels it
 * when rejected.
 */
#include "dialogs/ConnectionTestProgress.h"
#include "ui_ConnectionTestProgress.h"

#include "dataservice/DSClasses.h"
#include "dataservice/DataServiceRelease.h"
#include "isolation/IsolatedChild.h"
#include "widgets/MessageDialog.h"
#include "odbc/Exception.h"

#include <QDialogButtonBox>
#include <QEventLoop>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace {

// Most tests answer sooner; a box that flashes up and away helps nobody.
constexpr int ShowAfterMilliseconds = 400;

}   // namespace

TConnectionTestProgress::TConnectionTestProgress(TIsolatedChild &Test, const QString &DriverName, QWidget *Owner,
                                                 const QString &Text)
    : QDialog(Owner), ui(std::make_unique<Ui::TConnectionTestProgress>()), FTest(Test)
{
    ui->setupUi(this);
    setWindowTitle(DriverName);
    ui->laDriver->setText(Text.isEmpty() ? tr("Connecting with the driver \"%1\"...").arg(DriverName) : Text);
    QPushButton *Cancel = ui->Buttons->button(QDialogButtonBox::Cancel);
    Cancel->setObjectName(QStringLiteral("buCancel"));
    Cancel->setText(tr("&Cancel"));
    // Filled at once, so the label is not blank until the first Elapsed signal arrives.
    ShowElapsed(Test.ElapsedSeconds());

    connect(&Test, &TIsolatedChild::Elapsed, this, &TConnectionTestProgress::ShowElapsed);
    // accept does not emit rejected, so a child that finished is not cancelled as the dialog
    // closes.
    connect(&Test, &TIsolatedChild::Finished, this, &QDialog::accept);
    // Cancel, Escape and the close box all end the child.
    connect(this, &QDialog::rejected, &Test, &TIsolatedChild::Cancel);
    connect(ui->Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

TConnectionTestProgress::~TConnectionTestProgress() = default;

QPushButton *TConnectionTestProgress::buCancel() const
{
    return ui->Buttons->button(QDialogButtonBox::Cancel);
}

void TConnectionTestProgress::ShowElapsed(int Seconds)
{
    ui->laElapsed->setText(tr("%1 s of at most %2 s").arg(Seconds).arg(FTest.AnswerLimitSeconds()));
}

void TConnectionTestProgress::Wait(TIsolatedChild &Test, const QString &DriverName, QWidget *Owner, const QString &Text)
{
    if (!Test.IsFinished()) {
        QEventLoop Loop;
        QObject::connect(&Test, &TIsolatedChild::Finished, &Loop, &QEventLoop::quit);
        QTimer::singleShot(ShowAfterMilliseconds, &Loop, &QEventLoop::quit);
        // Returns on Finished or when the timer fires, whichever comes first; clicks and keys stay
        // queued meanwhile.
        Loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    // Checked again because the loop may have ended on the timer rather than on Finished.
    if (Test.IsFinished())
        return;
    TConnectionTestProgress Progress(Test, DriverName, Owner, Text);
    Progress.exec();
}

void TConnectionTestProgress::RunAndReport(const TDataSourceName &DataSource, QWidget *Owner)
{
    const QString Caption = DataSource.DriverName;
    TConnectionInfo Info;
    QString Failure;
    // The user ended it and knows.
    if (!Attempt(DataSource, DriverManagerInUse(), Owner, Info, Failure))
        return;
    // Both driver managers read the same files: where the other one is
    // installed, the answer says whether its programs connect too.
    QString Both;
    if (const TDriverManager *Other = TDataService::SecondDriverManager()) {
        TConnectionInfo OtherInfo;
        QString OtherFailure;
        // A cancelled second attempt leaves Both empty, so the box then reports the first manager
        // alone.
        if (Attempt(DataSource, *Other, Owner, OtherInfo, OtherFailure))
            Both = QStringLiteral("\n\n")
                 + (Failure.isEmpty() ? tr("%1: connected.") : tr("%1: not connected."))
                       .arg(DriverManagerInUse().DisplayName())
                 + QLatin1Char(' ') + TDataService::DriverManagerAnswer(*Other, OtherFailure.isEmpty(), OtherFailure);
    }
    // With Both filled, the box shows the first answer, a blank line, "<manager in use>:
    // connected." or "not connected.", and the other manager's answer.
    if (!Failure.isEmpty()) {
        ShowMessage({Caption, Failure + Both, QMessageBox::Critical, QMessageBox::Ok});
        return;
    }
    ShowMessage({Caption, TDataService::ConnectionSuccessText(Info) + Both, QMessageBox::Information, QMessageBox::Ok});
}

bool TConnectionTestProgress::Attempt(const TDataSourceName &DataSource, const TDriverManager &Manager, QWidget *Owner,
                                      TConnectionInfo &Info, QString &Failure)
{
    bool Cancelled = false;
    try {
        // Released after every test, whichever way it ended.
        WithRelease([&] {
            const std::unique_ptr<TIsolatedChild> Test = DataService->StartConnectionTest(DataSource, Manager);
            Wait(*Test, DataSource.DriverName, Owner);
            Cancelled = Test->Outcome() == TChildOutcome::Cancelled;
            if (!Cancelled)
                Info = DataService->ConnectionTestAnswer(*Test, DataSource);
        });
    } catch (const Exception &E) {
        // An exception leaves Cancelled false, so the caller gets true with Failure set and Info
        // untouched.
        Failure = E.Message();
    }
    return !Cancelled;
}
