// The add, configure and remove actions of TDataSourceFrame.

#include "frames/DataSourceFrame.h"

#include "dataservice/DSRules.h"
#include "dataservice/DataServiceRelease.h"
#include "widgets/ProductTexts.h"
#include "dialogs/DataSourceEditor.h"
#include "frames/DriverListFrame.h"
#include "dataservice/MessageDialog.h"
#include "dialogs/SelectDriverForm.h"

#include <QApplication>
#include <QMainWindow>

namespace {

const QString ActionCaption = QStringLiteral(QUORIN_PRODUCT_NAME);

enum class TSaveOutcome {
    Written,          // written, or the editor was cancelled
    Failed,           // the installer refused; its error is still pending
    FailedReported    // the user has already been told why
};

// A section of that name with any key in it: what writing under the name
// would replace.
bool DataSourceExists(const QString &Name, TODBCConfigLocation Location)
{
    TDataSourceName Probe;
    Probe.Name = Name;
    Probe.Location = Location;
    DataService->LoadDataSourceParams(Probe);
    return !Probe.Params.isEmpty() || !Probe.Description.isEmpty();
}

bool WouldReplaceAnother(const TDataSourceName &Record, const QString &OldName)
{
    if (!OldName.isEmpty() && SameDataSourceName(Record.Name, OldName))
        return false;
    return DataSourceExists(Record.Name, Record.Location);
}

bool UserAllowsReplacing(const QString &Name)
{
    const TMessageRequest Question{
        ActionCaption,
        QStringLiteral("A data source named \"%1\" already exists. Replace it?").arg(Name),
        QMessageBox::Question, QMessageBox::Yes | QMessageBox::No};
    return ShowMessage(Question) == QMessageBox::Yes;
}

void ShowRefusal(const QString &Text)
{
    ShowMessage({ActionCaption, Text, QMessageBox::Warning, QMessageBox::Ok});
}

// Shows the editor until the user cancels or confirms content that can be
// written under a name that replaces nothing the user did not agree to.
// ReplacesAnother tells whether the user agreed to replace another one.
bool EditUntilConfirmed(TDataSourceFrame &Frame, TDataSourceName &Record, const QString &OldName,
                        bool &ReplacesAnother)
{
    TDataSourceEditor Editor(&Frame);
    Editor.SetInstance(&Record);
    while (Editor.Edit()) {
        ReplacesAnother = WouldReplaceAnother(Record, OldName);
        if (!ReplacesAnother || UserAllowsReplacing(Record.Name))
            return true;
    }
    return false;
}

// Configuring removes the data source before writing it again; when the write
// fails, the old one is written back so that a failed save loses nothing. The
// installer's error is shown first, since the next installer call clears it.
// What the failed write left under a new name goes too, unless that name was
// another data source's: its remains are all that is left of it.
void RestoreAfterFailedWrite(const TDataSourceName &Original, const TDataSourceName &Record,
                             uint16_t Remove, bool ReplacedAnother)
{
    DataService->CheckLastError(false);
    if (!ReplacedAnother && !SameDataSourceName(Record.Name, Original.Name))
        DataService->DeleteDataSource(Record.Name, Remove);
    if (!DataService->SaveDataSourceToSysInfo(Original))
        DataService->CheckLastError(false);
}

TSaveOutcome RunGenericRoute(TDataSourceFrame &Frame, TDataSourceName &Record, uint16_t Request)
{
    TDataSourceName Original;
    Original.Assign(Record);
    bool ReplacesAnother = false;
    if (!EditUntilConfirmed(Frame, Record, Original.Name, ReplacesAnother))
        return TSaveOutcome::Written;
    if (const QString Problem = FindUnwritableText(Record); !Problem.isEmpty()) {
        ShowRefusal(Problem);
        return TSaveOutcome::FailedReported;
    }
    if (IsAddRequest(Request))
        return DataService->SaveDataSourceToSysInfo(Record) ? TSaveOutcome::Written
                                                             : TSaveOutcome::Failed;
    const uint16_t Remove = RemoveRequest(Frame.ConfigLocation);
    if (!DataService->DeleteDataSource(Original.Name, Remove))
        return TSaveOutcome::Failed;
    if (DataService->SaveDataSourceToSysInfo(Record))
        return TSaveOutcome::Written;
    RestoreAfterFailedWrite(Original, Record, Remove, ReplacesAnother);
    return TSaveOutcome::FailedReported;
}

} // namespace

uintptr_t TDataSourceFrame::MainWindowHandle()
{
    QWidget *Window = nullptr;
    for (QWidget *TopLevel : QApplication::topLevelWidgets()) {
        if (qobject_cast<QMainWindow *>(TopLevel)) {
            Window = TopLevel;
            break;
        }
    }
    if (!Window)
        Window = QApplication::activeWindow();
    return Window ? static_cast<uintptr_t>(Window->winId()) : 0;
}

uint16_t TDataSourceFrame::GetRequest(const QString &DataSourceName) const
{
    return DataSourceName.isEmpty() ? AddRequest(ConfigLocation) : ConfigRequest(ConfigLocation);
}

bool TDataSourceFrame::SelectDriver(QString &DriverName, QString &DriverFile)
{
    DriverName.clear();
    DriverFile.clear();
    TSelectDriverForm Chooser(this, &TDriverListFrame::MakeChoiceList);
    if (!Chooser.Execute())
        return false;
    DriverName = Chooser.GetDriverName();
    DriverFile = Chooser.GetFileName();
    return true;
}

void TDataSourceFrame::AddRecord()
{
    if (BlockedByDamagedFiles())
        return;
    QString DriverName;
    QString DriverFile;
    if (!SelectDriver(DriverName, DriverFile) || DriverName.isEmpty())
        return;
    TDataSourceName Record;
    Record.DriverName = DriverName;
    Record.Location = ConfigLocation;
    if (SaveDataSource(Record))
        Refresh();
}

void TDataSourceFrame::EditRecord()
{
    if (GetItemIndex() < 0 || BlockedByDamagedFiles())
        return;
    TDataSourceName Record;
    Record.Name = GetDSN();
    Record.DriverName = GetDriverName();
    Record.Location = ConfigLocation;
    const bool Saved = WithRelease([&] {
        DataService->LoadDataSourceParams(Record);
        return SaveDataSource(Record);
    });
    if (Saved)
        Refresh();
}

bool TDataSourceFrame::SaveDataSource(TDataSourceName &Record)
{
    return WithRelease([&] {
        const uint16_t Request = GetRequest(Record.Name);
        if (DataService->SaveQuorinDataSource(Record, Request, MainWindowHandle()))
            return true;
        if (DataService->CheckLastError(true))
            return false;
        return InternalSaveDataSource(Record, Request);
    });
}

// Reports its own failures, while the installer still holds their error
// records: a restore after a failed write must show the write's error before
// its own installer calls clear it.
bool TDataSourceFrame::InternalSaveDataSource(TDataSourceName &Record, uint16_t Request)
{
    const TSaveOutcome Outcome = RunGenericRoute(*this, Record, Request);
    if (Outcome == TSaveOutcome::Failed)
        DataService->CheckLastError(false);
    return Outcome == TSaveOutcome::Written;
}

void TDataSourceFrame::RemoveRecord()
{
    if (GetItemIndex() < 0 || BlockedByDamagedFiles())
        return;
    const QString Name = GetDSN();
    const TMessageRequest Question{
        ActionCaption, QStringLiteral("Are you sure you want to remove the \"%1\"?").arg(Name),
        QMessageBox::Question, QMessageBox::Yes | QMessageBox::No};
    if (ShowMessage(Question) != QMessageBox::Yes)
        return;
    const bool Removed = WithRelease([&] {
        if (DataService->DeleteDataSource(Name, RemoveRequest(ConfigLocation)))
            return true;
        DataService->CheckLastError(false);
        return false;
    });
    if (Removed)
        Refresh();
}
