// Duplicate, copy and move to the other configuration, export and import:
// the "More" menu of TDataSourceFrame.

#include "frames/DataSourceFrame.h"

#include "odbc/FileIO.h"
#include "configfiles/ConfigFiles.h"
#include "dataservice/DSRules.h"
#include "dataservice/DSTemplate.h"
#include "dataservice/DataServiceRelease.h"
#include "widgets/MessageDialog.h"
#include "dialogs/ImportPreviewForm.h"
#include "widgets/ProductTexts.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString ActionCaption = QStringLiteral(QUORIN_PRODUCT_NAME);
// Empty unless a test sets it; then ChooseFile shows the real file dialogs.
TDataSourceFrame::TFileChooser FileChooserForTesting;

TODBCConfigLocation OtherLocation(TODBCConfigLocation Location)
{
    // Any location other than clUser maps to clUser.
    return Location == clUser ? clSystem : clUser;
}

bool AskYesNo(const QString &Text)
{
    return ShowMessage({ActionCaption, Text, QMessageBox::Question, QMessageBox::Yes | QMessageBox::No})
        == QMessageBox::Yes;
}

QString ChooseFile(QWidget *Parent, bool ForSaving)
{
    // An empty path from the chooser or the dialog means cancelled; both callers return on it.
    if (FileChooserForTesting)
        return FileChooserForTesting(ForSaving);
    const QString Filter =
        QCoreApplication::translate("TDataSourceFrame", "ODBC templates (*.ini *.odbc);;All files (*)");
    if (ForSaving)
        return QFileDialog::getSaveFileName(
            Parent, QCoreApplication::translate("TDataSourceFrame", "Export Data Sources"), QString(), Filter);
    return QFileDialog::getOpenFileName(Parent, QCoreApplication::translate("TDataSourceFrame", "Import Data Sources"),
                                        QString(), Filter);
}

// Takes the name and driver from the grid's selected row, then reads that section's keys from the
// page's own file.
TDataSourceName LoadSelected(const TDataSourceFrame &Frame)
{
    TDataSourceName Record;
    Record.Name = Frame.GetDSN();
    Record.DriverName = Frame.GetDriverName();
    Record.Location = Frame.ConfigLocation;
    DataService->LoadDataSourceParams(Record);
    return Record;
}

// The system file is readable by every user; a password goes there only
// when the user says so.
bool UserAllowsSharedPasswords(const std::vector<TDataSourceName> &Records, TODBCConfigLocation Target)
{
    // A user target is never asked about. The question is shown only when at least one record
    // holds a password; otherwise this returns true without a dialog.
    if (Target != clSystem)
        return true;
    QStringList Names;
    for (const TDataSourceName &Record : Records)
        if (HoldsPassword(Record))
            Names.append(Record.Name);
    if (Names.isEmpty())
        return true;
    return AskYesNo(QCoreApplication::translate(
                        "TDataSourceFrame", "%1 is readable by every user of this computer, so every one of "
                                            "them will be able to read the passwords of %2. Write them there anyway?")
                        .arg(DataSourceFilePath(clSystem), Names.join(QStringLiteral(", "))));
}

// The questions an import asks, before anything is locked: whether to
// replace the names Target already holds, and to put passwords into the
// system file.
bool UserAllowsImport(const std::vector<TDataSourceName> &Records, TODBCConfigLocation Target)
{
    // One question covers all names already in Target. The singular or plural text is chosen by
    // how many there are; declining stops the whole import.
    QStringList Existing;
    for (const TDataSourceName &Record : Records)
        if (DataService->DataSourceExists(Record.Name, Target))
            Existing.append(Record.Name);
    if (!Existing.isEmpty()
        && !AskYesNo((Existing.size() == 1
                          ? QCoreApplication::translate("TDataSourceFrame", "%1 already holds %2. Replace it?")
                          : QCoreApplication::translate("TDataSourceFrame", "%1 already holds %2. Replace them?"))
                         .arg(DataSourceFilePath(Target), Existing.join(QStringLiteral(", ")))))
        return false;
    return UserAllowsSharedPasswords(Records, Target);
}

// Writes Records into Target all or nothing, under Target's lock.
bool ImportAgreed(const std::vector<TDataSourceName> &Records, TODBCConfigLocation Target)
{
    // If the import fails, Outcome.Error is shown and nothing is protected.
    const DSTemplate::TImportOutcome Outcome = DSTemplate::ImportDataSources(*DataService, Records, Target, true);
    if (!Outcome.Succeeded) {
        ShowErrorBox(Outcome.Error);
        return false;
    }
    // Each record is taken by value, so setting Location to Target does not change the caller's
    // list.
    for (TDataSourceName Record : Records) {
        Record.Location = Target;
        DataService->ProtectPasswordFile(Record);
    }
    return true;
}

// The copy is in place; only now does the original go, and only when it is
// still what was copied, so a refused removal leaves two copies and loses
// nothing.
bool RemoveMovedOriginal(const TDataSourceName &Record, TODBCConfigLocation Location)
{
    // Holds Location's lock for the check, the delete and the confirm. Each failure path returns
    // false without confirming, so the copy in the other file stays in place.
    const TFileChange Change = DataService->PrepareWrite(Location);
    if (!Change)
        return false;
    if (!DataService->DataSourceReadsBackAs(Record)) {
        ShowErrorBox(QCoreApplication::translate("TDataSourceFrame",
                                                 "\"%1\" was changed in %2 by another program while it was copied; it "
                                                 "was copied but not removed here.")
                         .arg(Record.Name, Change.File()));
        return false;
    }
    if (!DataService->DeleteDataSource(Record.Name, RemoveRequest(Location))) {
        DataService->CheckLastWriteError(Location);
        return false;
    }
    // Checked because the delete removes one section per call and another section of the same name
    // could remain.
    if (DataService->DataSourceExists(Record.Name, Location)) {
        ShowErrorBox(QCoreApplication::translate("TDataSourceFrame", "\"%1\" could not be removed from %2.")
                         .arg(Record.Name, Change.File()));
        return false;
    }
    return Change.Confirm();
}

std::vector<TImportPreviewRow> PreviewRows(const std::vector<DSTemplate::TTemplateDataSource> &Parsed)
{
    std::vector<TImportPreviewRow> Rows;
    // One preview row per parsed entry. A problem found for the record marks it as not importable
    // in both configurations; otherwise each configuration shows "replaces" or "new" depending on
    // whether its file already holds the name.
    for (const auto &Entry : Parsed) {
        TImportPreviewRow &Row = Rows.emplace_back();
        Row.Record = Entry.Record;
        const QString Problem = DSTemplate::FindImportProblem(*DataService, Entry.Record);
        for (const TODBCConfigLocation Location : {clUser, clSystem}) {
            const QString State = !Problem.isEmpty() ? Problem
                                : DataService->DataSourceExists(Entry.Record.Name, Location)
                                    ? QCoreApplication::translate("TDataSourceFrame", "replaces")
                                    : QCoreApplication::translate("TDataSourceFrame", "new");
            (Location == clUser ? Row.UserState : Row.SystemState) = State;
            (Location == clUser ? Row.UserImportable : Row.SystemImportable) = Problem.isEmpty();
        }
    }
    return Rows;
}

}   // namespace

void TDataSourceFrame::SetFileChooserForTesting(TFileChooser Chooser)
{
    FileChooserForTesting = std::move(Chooser);
}

void TDataSourceFrame::BuildMoreMenu()
{
    // The menu is owned by the button, and the button is placed in the frame's action panel.
    auto *Button = new QPushButton(tr("&More"), ActionPanel());
    Button->setObjectName(QStringLiteral("MoreButton"));
    FMoreMenu = new QMenu(Button);
    FMoreMenu->setObjectName(QStringLiteral("MoreMenu"));
    QAction *Duplicate = FMoreMenu->addAction(tr("&Duplicate..."), this, [this] { DuplicateRecord(); });
    // The other configuration is known only once the main window has set
    // ConfigLocation, so the captions are set when the menu opens.
    QAction *Copy =
        FMoreMenu->addAction(QString(), this, [this] { CopyRecordTo(OtherLocation(ConfigLocation), false); });
    QAction *Move =
        FMoreMenu->addAction(QString(), this, [this] { CopyRecordTo(OtherLocation(ConfigLocation), true); });
    FMoreMenu->addSeparator();
    QAction *ExportSelected = FMoreMenu->addAction(tr("Export &Selected..."), this, [this] { ExportRecords(true); });
    FMoreMenu->addAction(tr("Export &All..."), this, [this] { ExportRecords(false); });
    FMoreMenu->addAction(tr("&Import..."), this, [this] { ImportRecords(); });
    Duplicate->setObjectName(QStringLiteral("actDuplicate"));
    Copy->setObjectName(QStringLiteral("actCopy"));
    Move->setObjectName(QStringLiteral("actMove"));
    ExportSelected->setObjectName(QStringLiteral("actExportSelected"));
    // The captions and enabled states are refreshed each time the menu opens. Every action except
    // Export All and Import needs a selected row.
    connect(FMoreMenu, &QMenu::aboutToShow, this, [this, Duplicate, Copy, Move, ExportSelected] {
        const bool ToSystem = OtherLocation(ConfigLocation) == clSystem;
        Copy->setText(ToSystem ? tr("&Copy to System") : tr("&Copy to User"));
        Move->setText(ToSystem ? tr("&Move to System") : tr("&Move to User"));
        const bool Selected = GetItemIndex() >= 0;
        for (QAction *Action : {Duplicate, Copy, Move, ExportSelected})
            Action->setEnabled(Selected);
    });
    Button->setMenu(FMoreMenu);
    auto *Layout = qobject_cast<QVBoxLayout *>(ActionPanel()->layout());
    // Inserted before the panel layout's last item. This relies on the panel using a QVBoxLayout.
    Layout->insertWidget(Layout->count() - 1, Button);
}

void TDataSourceFrame::DuplicateRecord()
{
    if (GetItemIndex() < 0 || BlockedByDamagedFiles())
        return;
    // Opened before reading, so the file cannot change the page while the copy is prepared and
    // edited.
    TActionScope Scope(*this);
    TDataSourceName Record;
    WithRelease([&] {
        Record = LoadSelected(*this);
        // The copy gets a free name in the same configuration, so the editor opens on a record
        // that does not collide with the original.
        Record.Name = DSTemplate::FreeCopyName(*DataService, Record.Name, ConfigLocation);
    });
    // Undone as the add it is.
    if (AddThroughEditor(Record))
        FinishStep(tr("add"), Record.Name, {Record.Name});
}

void TDataSourceFrame::CopyRecordTo(TODBCConfigLocation Target, bool Move)
{
    if (GetItemIndex() < 0 || BlockedByDamagedFiles())
        return;
    // Checked separately because BlockedByDamagedFiles covers only this page's own file.
    if (!DataService->DamagedFiles(CataloguePartOf(Target)).empty()) {
        ShowErrorBox(tr("%1 is damaged; repair it on its own page first.").arg(DataSourceFilePath(Target)));
        return;
    }
    // No undo step is noted. Changed is true only when a move removed the original; a plain copy
    // changes only the other file, so this page needs no refresh.
    const bool Changed = WithRelease([&] {
        const TDataSourceName Record = LoadSelected(*this);
        if (!UserAllowsImport({Record}, Target) || !ImportAgreed({Record}, Target))
            return false;
        // A failed removal after a successful copy leaves the record in both files;
        // RemoveMovedOriginal has already told the user why.
        return Move && RemoveMovedOriginal(Record, ConfigLocation);
    });
    if (Changed)
        Refresh();
}

void TDataSourceFrame::ExportRecords(bool SelectedOnly)
{
    if ((SelectedOnly && GetItemIndex() < 0) || BlockedByDamagedFiles())
        return;
    TDataSourceList Records;
    const bool Loaded = WithRelease([&] {
        QString Error;
        // An empty list asks LoadForExport for every data source of the page.
        const QStringList Names = SelectedOnly ? QStringList{GetDSN()} : QStringList();
        if (DSTemplate::LoadForExport(*DataService, ConfigLocation, Names, Records, Error))
            return true;
        ShowErrorBox(Error);
        return false;
    });
    if (!Loaded || Records.empty())
        return;
    std::vector<const TDataSourceName *> Chosen;
    for (const auto &Record : Records)
        Chosen.push_back(Record.get());
    // The question is asked only when a password would be written if included; otherwise
    // IncludePasswords stays false.
    const bool IncludePasswords = DSTemplate::TemplateHoldsPassword(Chosen, true)
                               && AskYesNo(tr("Include passwords in the template? Anyone who can read the file "
                                              "can read them; it will be readable by you only."));
    const QString Path = ChooseFile(this, true);
    if (Path.isEmpty())
        return;
    QString Error;
    // A template holding passwords is written with mode 0600, readable by the owner only;
    // otherwise with the mode FileIO derives from 0644.
    const mode_t Mode = DSTemplate::TemplateHoldsPassword(Chosen, IncludePasswords) ? 0600 : FileIO::NewFileMode(0644);
    if (!FileIO::ReplaceAtomically(Path, DSTemplate::FormatTemplate(Chosen, IncludePasswords), Mode, Error,
                                   FileIO::HomeOwnerFor(Path)))
        ShowErrorBox(Error);
}

void TDataSourceFrame::ImportRecords()
{
    if (BlockedByDamagedFiles())
        return;
    const QString Path = ChooseFile(this, false);
    if (Path.isEmpty())
        return;
    std::vector<DSTemplate::TTemplateDataSource> Parsed;
    QString Error;
    if (!DSTemplate::ReadTemplateFile(Path, Parsed, Error)) {
        ShowErrorBox(Error);
        return;
    }
    TActionScope Scope(*this);
    QStringList Names;
    const bool Imported = WithRelease([&] {
        // The preview lets the user pick the records and the target configuration, which may be
        // the other one.
        TImportPreviewForm Preview(this, PreviewRows(Parsed), ConfigLocation);
        if (!Preview.Execute())
            return false;
        const TODBCConfigLocation Target = Preview.Target();
        if (!DataService->DamagedFiles(CataloguePartOf(Target)).empty()) {
            ShowErrorBox(tr("%1 is damaged; repair it on its own page first.").arg(DataSourceFilePath(Target)));
            return false;
        }
        const std::vector<TDataSourceName> Chosen = Preview.Chosen();
        for (const TDataSourceName &Record : Chosen)
            Names << Record.Name;
        // Asked before the lock, as UserAllowsImport requires.
        if (!UserAllowsImport(Chosen, Target))
            return false;
        // The whole import is one step to undo, on the page it went to, its
        // states read under the lock.
        const TFileChange Change = DataService->PrepareWrite(Target);
        if (!Change)
            return false;
        std::vector<TDataSourceState> Before = CaptureDataSourceStates(Names, Target);
        // An import into the other configuration is written but gives this page no undo step, so
        // false skips FinishStep.
        if (!ImportAgreed(Chosen, Target) || Target != ConfigLocation)
            return false;
        NoteChange(std::move(Before), CaptureDataSourceStates(Names, Target));
        return true;
    });
    // The undo caption names the single data source, or gives the count when there are several.
    if (Imported)
        FinishStep(tr("import"), Names.size() == 1 ? Names.first() : tr("%1 data sources").arg(Names.size()), Names);
}
