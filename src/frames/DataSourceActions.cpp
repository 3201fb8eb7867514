// The add, configure and remove actions of TDataSourceFrame.

#include "frames/DataSourceFrame.h"

#include "configfiles/ConfigFiles.h"
#include "dataservice/DSRules.h"
#include "dataservice/DataServiceRelease.h"
#include "widgets/MessageDialog.h"
#include "dialogs/DataSourceEditor.h"
#include "dialogs/SelectDriverForm.h"
#include "frames/DriverListFrame.h"
#include "widgets/ProductTexts.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QMainWindow>

namespace {

const QString ActionCaption = QStringLiteral(QUORIN_PRODUCT_NAME);

enum class TSaveOutcome {
    Written,         // written, or the editor was cancelled
    FailedReported   // the user has been told why; the edits are kept
};

bool WouldReplaceAnother(const TDataSourceName &Record, const QString &OldName)
{
    if (!OldName.isEmpty() && SameDataSourceName(Record.Name, OldName))
        return false;
    return DataService->DataSourceExists(Record.Name, Record.Location);
}

bool AskYesNo(const QString &Text)
{
    const TMessageRequest Question{ActionCaption, Text, QMessageBox::Question, QMessageBox::Yes | QMessageBox::No};
    return ShowMessage(Question) == QMessageBox::Yes;
}

bool UserAllowsReplacing(const QString &Name)
{
    return AskYesNo(
        QCoreApplication::translate("TDataSourceFrame", "A data source named \"%1\" already exists. Replace it?")
            .arg(Name));
}

QStringList PasswordEntries(const TDataSourceName &Record)
{
    QStringList Entries;
    for (const QString &Entry : Record.Params)
        if (IsPasswordKeyword(ParamKeyword(Entry)))
            Entries.append(Entry);
    return Entries;
}

// The system file must stay readable by every user, passwords included; a
// password goes there only when the user says so.
bool UserAllowsSharedPassword(const TDataSourceName &Record, const TDataSourceName &Original)
{
    if (Record.Location != clSystem || !HoldsPassword(Record))
        return true;
    const bool WritesPassword =
        !SameDataSourceName(Record.Name, Original.Name) || PasswordEntries(Record) != PasswordEntries(Original);
    if (!WritesPassword)
        return true;
    return AskYesNo(QCoreApplication::translate("TDataSourceFrame",
                                                "%1 is readable by every user of this computer, so every one "
                                                "of them will be able to read the password of \"%2\". "
                                                "Save it there anyway?")
                        .arg(DataSourceFilePath(clSystem), Record.Name));
}

// Shows the editor until the user cancels or confirms content that can be
// written under a name that replaces nothing the user did not agree to.
// ReplacesAnother tells whether the user agreed to replace another one.
bool EditUntilConfirmed(TDataSourceEditor &Editor, TDataSourceName &Record, const TDataSourceName &Original,
                        bool &ReplacesAnother)
{
    while (Editor.Edit()) {
        if (const QString Problem = FindMisreadDataSourceName(Record.Name); !Problem.isEmpty()) {
            ShowMessage({ActionCaption, Problem, QMessageBox::Warning, QMessageBox::Ok});
            continue;
        }
        ReplacesAnother = WouldReplaceAnother(Record, Original.Name);
        if (ReplacesAnother && !UserAllowsReplacing(Record.Name))
            continue;
        if (UserAllowsSharedPassword(Record, Original))
            return true;
    }
    return false;
}

// What a failed write left under a new name goes, unless that name was
// another data source's: its remains are all that is left of it. Called
// after the error is shown, since the next installer call clears it.
void RemoveRemains(const TDataSourceName &Record, bool ReplacedAnother)
{
    if (!ReplacedAnother)
        DataService->DeleteDataSource(Record.Name, RemoveRequest(Record.Location));
}

// A name that differs only in letter case is the same section to iODBC:
// the data source is removed and written again under the new spelling, and
// the old one written back if that fails.
TSaveOutcome RewriteUnderNewSpelling(const TDataSourceName &Original, const TDataSourceName &Record)
{
    if (!DataService->DeleteDataSource(Original.Name, RemoveRequest(Record.Location))) {
        DataService->CheckLastWriteError(Record.Location);
        return TSaveOutcome::FailedReported;
    }
    if (DataService->SaveDataSourceToSysInfo(Record))
        return TSaveOutcome::Written;
    DataService->CheckLastWriteError(Record.Location);
    if (!DataService->SaveDataSourceToSysInfo(Original))
        DataService->CheckLastWriteError(Record.Location);
    return TSaveOutcome::FailedReported;
}

// A new name: the new section is written whole before the old one goes, so
// a failure leaves the old one as it was.
TSaveOutcome WriteUnderNewName(const TDataSourceName &Original, const TDataSourceName &Record, bool ReplacesAnother)
{
    if (!DataService->SaveDataSourceToSysInfo(Record)) {
        DataService->CheckLastWriteError(Record.Location);
        RemoveRemains(Record, ReplacesAnother);
        return TSaveOutcome::FailedReported;
    }
    if (Original.Name.isEmpty())
        return TSaveOutcome::Written;
    if (!DataService->DeleteDataSource(Original.Name, RemoveRequest(Record.Location)))
        DataService->CheckLastWriteError(Record.Location);
    return TSaveOutcome::Written;
}

// The same name: only what changed is written; after a failure whatever was
// written is turned back, as far as the file lets it.
TSaveOutcome WriteChanges(const TDataSourceName &Original, const TDataSourceName &Record)
{
    if (DataService->UpdateDataSource(Original, Record))
        return TSaveOutcome::Written;
    DataService->CheckLastWriteError(Record.Location);
    DataService->UpdateDataSource(Record, Original);
    return TSaveOutcome::FailedReported;
}

TSaveOutcome WriteConfirmed(const TDataSourceName &Original, const TDataSourceName &Record, bool ReplacesAnother)
{
    if (Original.Name.isEmpty() || !SameDataSourceName(Record.Name, Original.Name))
        return WriteUnderNewName(Original, Record, ReplacesAnother);
    if (Record.Name != Original.Name)
        return RewriteUnderNewSpelling(Original, Record);
    return WriteChanges(Original, Record);
}

bool SameContent(const TDataSourceName &A, const TDataSourceName &B)
{
    return A.Description == B.Description && A.Params == B.Params;
}

// The section as the file holds it now, read the way the editor's copy was.
TDataSourceName ReadAgain(const TDataSourceName &Original)
{
    TDataSourceName Current;
    Current.Name = Original.Name;
    Current.DriverName = Original.DriverName;
    Current.Location = Original.Location;
    DataService->LoadDataSourceParams(Current);
    return Current;
}

bool UserAllowsOverwriting(const TDataSourceName &Original)
{
    return AskYesNo(QCoreApplication::translate("TDataSourceFrame",
                                                "\"%1\" was changed in %2 by another program after you opened "
                                                "it here. Save your version over that change?")
                        .arg(Original.Name, DataSourceFilePath(Original.Location)));
}

enum class TWriteAttempt {
    Written,
    BackToEditor,   // refused, failed (and reported) or the user said No
    Again           // the user agreed to something found under the lock: look again
};

// One try at writing what the editor confirmed, under the file's lock
// (taken on OK, never while the editor is open). The file is read again
// first: the data source must still be what the editor started from, and a
// new name must still replace nothing the user did not agree to. Either
// found otherwise, the lock goes before the user is asked. Original
// becomes what the file holds when the user agrees to write over it, so
// the write makes the file hold exactly what the editor shows.
TWriteAttempt TryWrite(TDataSourceFrame &Frame, TDataSourceName &Original, const TDataSourceName &Record,
                       bool &ReplacesAnother)
{
    TFileChange Change = DataService->PrepareWrite(Record.Location);
    if (!Change)
        return TWriteAttempt::BackToEditor;
    if (!Original.Name.isEmpty()) {
        const TDataSourceName Current = ReadAgain(Original);
        if (!SameContent(Current, Original)) {
            Change.End();
            if (!UserAllowsOverwriting(Original))
                return TWriteAttempt::BackToEditor;
            Original.Description = Current.Description;
            Original.Params = Current.Params;
            return TWriteAttempt::Again;
        }
    }
    const bool ReplacesNow = WouldReplaceAnother(Record, Original.Name);
    if (ReplacesNow && !ReplacesAnother) {
        Change.End();
        if (!UserAllowsReplacing(Record.Name))
            return TWriteAttempt::BackToEditor;
        ReplacesAnother = true;
        return TWriteAttempt::Again;
    }
    ReplacesAnother = ReplacesNow;
    const QStringList Touched{Original.Name, Record.Name};
    std::vector<TDataSourceState> Before = CaptureDataSourceStates(Touched, Record.Location);
    if (WriteConfirmed(Original, Record, ReplacesAnother) != TSaveOutcome::Written)
        return TWriteAttempt::BackToEditor;
    // Reported as saved only when the file holds it.
    if (!DataService->DataSourceReadsBackAs(Record)) {
        ShowErrorBox(QCoreApplication::translate("TDataSourceFrame", "\"%1\" does not read back from %2 as it was "
                                                                     "saved. Look at the file and try again.")
                         .arg(Record.Name, Change.File()));
        return TWriteAttempt::BackToEditor;
    }
    if (!Change.Confirm())
        return TWriteAttempt::BackToEditor;
    DataService->ProtectPasswordFile(Record);
    Frame.NoteChange(std::move(Before), CaptureDataSourceStates(Touched, Record.Location));
    return TWriteAttempt::Written;
}

// The editor opens again after a refused write, with what the user typed,
// until it is written or the user cancels. A written step is noted on the
// frame with the sections it touched, for its undo step.
TSaveOutcome RunGenericRoute(TDataSourceFrame &Frame, TDataSourceName &Record, bool AsNew = false)
{
    TDataSourceName Original;
    Original.Assign(Record);
    // A record that is not in the file yet (a duplicate) is written as an
    // added one: nothing is removed or compared.
    if (AsNew)
        Original = TDataSourceName();
    TDataSourceEditor Editor(&Frame);
    Editor.SetInstance(&Record);
    bool ReplacesAnother = false;
    while (EditUntilConfirmed(Editor, Record, Original, ReplacesAnother)) {
        // The editor refuses what it shows; this catches what it does not
        // (the hidden DRIVER entries), which no further editing can mend.
        if (const QString Problem = FindUnwritableText(Record); !Problem.isEmpty()) {
            ShowMessage({ActionCaption, Problem, QMessageBox::Warning, QMessageBox::Ok});
            return TSaveOutcome::FailedReported;
        }
        TWriteAttempt Attempt = TWriteAttempt::Again;
        while (Attempt == TWriteAttempt::Again)
            Attempt = TryWrite(Frame, Original, Record, ReplacesAnother);
        if (Attempt == TWriteAttempt::Written)
            return TSaveOutcome::Written;
    }
    return TSaveOutcome::Written;
}

constexpr int MaxSectionsOfOneName = 16;

// iODBC answers success for a name it does not have, so the program looks
// before and after: a removal that removed nothing is not reported as done.
// Called under the file's lock.
bool RemoveDataSource(const QString &Name, TODBCConfigLocation Location)
{
    const QString File = DataSourceFilePath(Location);
    if (!DataService->DataSourceExists(Name, Location)) {
        ShowErrorBox(QCoreApplication::translate("TDataSourceFrame",
                                                 "The data source \"%1\" was not found in %2; nothing was removed.")
                         .arg(Name, File));
        return false;
    }
    // iODBC removes one section per call; a file written by hand may hold
    // two of the same name, and what the user removes is all of it.
    for (int Section = 0; Section < MaxSectionsOfOneName && DataService->DataSourceExists(Name, Location); ++Section) {
        if (!DataService->DeleteDataSource(Name, RemoveRequest(Location))) {
            DataService->CheckLastWriteError(Location);
            return false;
        }
    }
    if (DataService->DataSourceExists(Name, Location)) {
        ShowErrorBox(
            QCoreApplication::translate("TDataSourceFrame", "The data source \"%1\" could not be removed from %2.")
                .arg(Name, File));
        return false;
    }
    return true;
}

}   // namespace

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
    TActionScope Scope(*this);
    TDataSourceName Record;
    Record.DriverName = DriverName;
    Record.Location = ConfigLocation;
    // A driver's own dialog does not say which name it wrote: the page is
    // read again then.
    if (SaveDataSource(Record))
        FinishStep(tr("add"), Record.Name, {});
}

void TDataSourceFrame::EditRecord()
{
    if (GetItemIndex() < 0 || BlockedByDamagedFiles())
        return;
    TActionScope Scope(*this);
    TDataSourceName Record;
    Record.Name = GetDSN();
    Record.DriverName = GetDriverName();
    Record.Location = ConfigLocation;
    const QString OldName = Record.Name;
    const bool Saved = WithRelease([&] {
        DataService->LoadDataSourceParams(Record);
        return SaveDataSource(Record);
    });
    if (Saved)
        FinishStep(tr("configure"), Record.Name, {OldName, Record.Name});
}

bool TDataSourceFrame::SaveDataSource(TDataSourceName &Record)
{
    return WithRelease([&] {
        const uint16_t Request = GetRequest(Record.Name);
        // A driver's own dialog writes the file itself, and waits for the
        // user meanwhile: only the backup is taken, the lock goes at once.
        if (QFileInfo::exists(DataService->GetSetupFileName(Record.DriverName))
            && !DataService->PrepareWrite(ConfigLocation))
            return false;
        if (DataService->SaveQuorinDataSource(Record, Request, MainWindowHandle()))
            return true;
        if (DataService->CheckLastError(true))
            return false;
        return InternalSaveDataSource(Record, Request);
    });
}

bool TDataSourceFrame::AddThroughEditor(TDataSourceName &Record)
{
    bool Written = false;
    WithRelease([&] {
        Written = RunGenericRoute(*this, Record, true) == TSaveOutcome::Written
               && DataService->DataSourceExists(Record.Name, Record.Location);
    });
    return Written;
}

bool TDataSourceFrame::InternalSaveDataSource(TDataSourceName &Record, uint16_t Request)
{
    Q_UNUSED(Request);
    return RunGenericRoute(*this, Record) == TSaveOutcome::Written;
}

void TDataSourceFrame::RemoveRecord()
{
    if (GetItemIndex() < 0 || BlockedByDamagedFiles())
        return;
    const QString Name = GetDSN();
    const TMessageRequest Question{ActionCaption, tr("Are you sure you want to remove the \"%1\"?").arg(Name),
                                   QMessageBox::Question, QMessageBox::Yes | QMessageBox::No};
    if (ShowMessage(Question) != QMessageBox::Yes)
        return;
    TActionScope Scope(*this);
    const bool Removed = WithRelease([&] {
        const TFileChange Change = DataService->PrepareWrite(ConfigLocation);
        if (!Change)
            return false;
        std::vector<TDataSourceState> Before = CaptureDataSourceStates({Name}, ConfigLocation);
        if (!RemoveDataSource(Name, ConfigLocation) || !Change.Confirm())
            return false;
        NoteChange(std::move(Before), CaptureDataSourceStates({Name}, ConfigLocation));
        return true;
    });
    if (Removed)
        FinishStep(tr("remove"), Name, {Name});
}
