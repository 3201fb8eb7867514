/*
 * Shows the ODBC drivers in a grid in one of two modes: as the Drivers page, with registration,
 * add, edit, remove and library checks, or, after PrepareForChoice, as a read-only list inside the
 * driver chooser. On the page, LoadPage reads the registered drivers from the data service,
 * appends the unregistered driver sections, keeps copies in FRows and hands them to the grid base,
 * whose InitRecord callback fills each row and stores registration and location in item data
 * roles. Check results live in FChecks by driver name and outlast reloads, so InitRecord shows
 * them again on rebuilt rows. A TFileWatch on the user and system driver files calls Init again on
 * outside changes; writing and checking actions hold it while they run and end with Refresh.
 */
#include "frames/DriverListFrame.h"

#include "configfiles/ConfigFiles.h"
#include "dataservice/DSClasses.h"
#include "dataservice/DSDrivers.h"
#include "dataservice/DataServiceRelease.h"
#include "dialogs/ConnectionTestProgress.h"
#include "dialogs/DriverEditor.h"
#include "frames/FileWatch.h"
#include "isolation/IsolatedChild.h"
#include "isolation/LibraryCheck.h"
#include "widgets/ActionButton.h"
#include "widgets/IdleActions.h"
#include "widgets/MessageDialog.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <unistd.h>

namespace {

// Grid column indexes in display order; GetColumns returns the headers in this same order and
// ConfigureColumn switches on these values.
enum TDriverColumn { dcDriver, dcVersion, dcFile, dcStatus };
// Item data kept on the dcDriver column: the driver's Registered flag, read by
// SelectedIsRegistered, HasUnregistered and RegisterAll.
constexpr int RegisteredRole = Qt::UserRole;
// The TODBCConfigLocation as an int, which tells apart two rows of the same name from the user and
// the system file.
constexpr int LocationRole = Qt::UserRole + 1;
// The check's reason why a driver in the chooser cannot work; empty when it can.
constexpr int ProblemRole = Qt::UserRole + 2;
// Title for every message box this page opens.
QString ActionCaption()
{
    return QCoreApplication::translate("TDriverListFrame", "Drivers");
}

// The grid base hands records over untyped; the ones this frame loads are TODBCDriver objects from
// FRows or DataService->Drivers.
const TODBCDriver &AsDriver(const void *Record)
{
    return *static_cast<const TODBCDriver *>(Record);
}

// Icon for the Status column (or, in the chooser, the Driver column). NotChecked gets no icon, and
// any state without its own case, such as LibraryNotFound, falls to the critical icon.
QIcon StateIcon(TDriverState State)
{
    QStyle *Style = QApplication::style();
    switch (State) {
    // No setup dialog is how most drivers on Linux come: no warning.
    case TDriverState::OK:
    case TDriverState::SetupProblem:
        return Style->standardIcon(QStyle::SP_DialogApplyButton);
    case TDriverState::NotChecked:
        return QIcon();
    case TDriverState::NotRegistered:
        return Style->standardIcon(QStyle::SP_MessageBoxWarning);
    default:
        return Style->standardIcon(QStyle::SP_MessageBoxCritical);
    }
}

}   // namespace

TDriverListFrame::TDriverListFrame(QWidget *Owner) : TGridDataFrame(Owner)
{
    InitGrid();
    SetListName(tr("Installed drivers"), tr("Name, ODBC version and library file of each driver"));
    AddPageActions();
    // Owned by the frame; armed by the page's first load, never in the chooser.
    FWatch = new TFileWatch([] { return QStringList{DriverFilePath(clUser), DriverFilePath(clSystem)}; }, this);
    connect(FWatch, &TFileWatch::Changed, this, &TDriverListFrame::FilesChanged);
    // The chooser later replaces this handler with its own in PrepareForChoice.
    SetGridDoubleClickHandler([this] {
        if (GetItemIndex() < 0)
            return;
        // A double-click on Status shows the check's findings, running the check first when
        // needed; anywhere else it opens the editor.
        if (Grid()->currentColumn() == dcStatus)
            ShowCheckDetails();
        else
            EditRecord();
    });
}

// Makes an action, runs Execute when it is triggered, registers Update with IdleActions to decide
// when it is enabled, and puts a bound button into the action panel.
QAction *TDriverListFrame::AddPageAction(const QString &Name, const QString &Text, std::function<void()> Execute,
                                         std::function<bool()> Update)
{
    auto *Action = new QAction(Text, this);
    Action->setObjectName(Name);
    connect(Action, &QAction::triggered, this, [this, Execute = std::move(Execute)] { Execute(); });
    IdleActions::Register(Action, std::move(Update));
    auto *Button = new QPushButton(ActionPanel());
    // The button is named after the action without its first three characters, e.g. "actRegister"
    // gives "buRegister".
    Button->setObjectName(QStringLiteral("bu") + Name.mid(3));
    BindButtonToAction(Button, Action);
    // The panel's layout is taken as a QVBoxLayout whose last item is the filler, so count() - 1
    // is the slot just above it.
    auto *Layout = qobject_cast<QVBoxLayout *>(ActionPanel()->layout());
    // Before the filler that keeps the buttons at the top.
    Layout->insertWidget(Layout->count() - 1, Button);
    return Action;
}

void TDriverListFrame::AddPageActions()
{
    // Register is offered only for a selected row that is not registered; Register All only while
    // some row is unregistered.
    FactRegister = AddPageAction(
        QStringLiteral("actRegister"), tr("Re&gister"), [this] { RegisterSelected(); },
        [this] { return GetItemIndex() >= 0 && !SelectedIsRegistered(); });
    FactRegisterAll = AddPageAction(
        QStringLiteral("actRegisterAll"), tr("Regi&ster All"), [this] { RegisterAll(); },
        [this] { return HasUnregistered(); });
    // A driver manager that lists every section has nothing to register.
    FactRegister->setVisible(DriverManagerInUse().NeedsDriverRegistration);
    FactRegisterAll->setVisible(DriverManagerInUse().NeedsDriverRegistration);
    FactCheck = AddPageAction(
        QStringLiteral("actCheck"), tr("C&heck"), [this] { CheckSelected(); }, [this] { return GetItemIndex() >= 0; });
    // The check's findings without the mouse: the Status column is read
    // with a double-click, which a keyboard cannot aim at.
    FactDetails = AddPageAction(
        QStringLiteral("actDetails"), tr("&Details"), [this] { ShowCheckDetails(); },
        [this] { return GetItemIndex() >= 0; });
    // Copy details gets no button: it reaches the user through the row menu, which offers it only
    // on the page.
    FacCopyDetails = new QAction(tr("Copy de&tails"), this);
    FacCopyDetails->setObjectName(QStringLiteral("acCopyDetails"));
    connect(FacCopyDetails, &QAction::triggered, this, &TDriverListFrame::CopyCheckDetails);
    auto *Layout = qobject_cast<QVBoxLayout *>(ActionPanel()->layout());
    // Refresh is inserted into the same slot before the filler, so it sits below the four page
    // buttons.
    FactRefresh = AddRefreshAction(Layout->count() - 1);
}

void TDriverListFrame::Init()
{
    // FChooser is set by PrepareForChoice before its call to Init, so the chooser never loads the
    // page's unregistered sections or notice.
    if (FChooser)
        LoadChoice();
    else
        LoadPage();
}

void TDriverListFrame::LoadPage()
{
    // Only the page arms the watch; LoadChoice never does, so the chooser does not reload on file
    // changes.
    FWatch->Rearm();
    // A true result from ShowDamagedFiles ends the load and leaves the list as it was.
    if (ShowDamagedFiles(DataService->DamagedFiles(TCataloguePart::Drivers)))
        return;
    // The selection is remembered by name and file because InternalLoad rebuilds every row.
    const QString Selected = GetDriverName();
    const TODBCConfigLocation SelectedIn = SelectedLocation();
    // Taken before reading: a change made while the page loads reloads it.
    FWatch->NoteAsSeen();
    WithRelease([&] {
        ShowNotice(DataService->DriverListNotice());
        DataService->LoadDrivers();
        Sort(DataService->Drivers);
        // FRows is the page's record store: copies of the sorted registered drivers, then the
        // unregistered sections moved in after them. CheckSelected reads SetupFileName from it
        // later.
        FRows.clear();
        for (const auto &Driver : DataService->Drivers)
            FRows.push_back(std::make_unique<TODBCDriver>(*Driver));
        TDriverList Unregistered;
        DataService->LoadUnregisteredDrivers(Unregistered);
        for (auto &Driver : Unregistered)
            FRows.push_back(std::move(Driver));
        InternalLoad(FRows);
    });
    // Every row with the selected name sets Found, and the loop stops at the one from the
    // remembered file. Example: "X" in row 2 (system) and row 5 (user), selected in user: row 2
    // sets 2, row 5 sets 5 and stops. With no location match the last name match is kept; an empty
    // name selects nothing.
    int Found = -1;
    for (int I = 0; I < GetCount() && !Selected.isEmpty(); ++I) {
        const QTreeWidgetItem *Row = Grid()->topLevelItem(I);
        if (Row->text(dcDriver) != Selected)
            continue;
        Found = I;
        // A name in both files: the row of the file it was selected in.
        if (Row->data(dcDriver, LocationRole).toInt() == int(SelectedIn))
            break;
    }
    SetItemIndex(Found);
}

void TDriverListFrame::LoadChoice()
{
    // No notice, no unregistered sections and no FRows copies here: the chooser offers only what
    // the driver manager lists.
    WithRelease([&] {
        DataService->LoadDrivers();
        // Sorts the service's own list in place: it stays in display order.
        InternalLoad(DataService->Drivers);
    });
    MarkFaultyChoices();
}

// Each library is loaded in the connection test's child, a few milliseconds
// each; a driver that cannot work is marked where the user picks it.
void TDriverListFrame::MarkFaultyChoices()
{
    // Each row is rebuilt as a driver with only its name and library file, which is all the
    // library check reads from it here.
    const QString Program = TDataService::ConnectionTestProgram();
    for (int I = 0; I < GetCount(); ++I) {
        QTreeWidgetItem *Row = Grid()->topLevelItem(I);
        TODBCDriver Driver;
        Driver.Name = Row->text(dcDriver);
        Driver.FileName = Row->text(dcFile);
        const TDriverCheck Check = CheckDriverLibrary(Driver, Program);
        if (!Check.IsFault())
            continue;
        const QString Problem =
            tr("\"%1\" cannot work with %2: %3").arg(Driver.Name, DriverManagerInUse().DisplayName(), Check.Text);
        // The reason is kept on the row so ShowChoiceProblem can show it under the list when that
        // row becomes current.
        Row->setData(dcDriver, ProblemRole, Problem);
        // The Status column is hidden in the chooser, so the icon goes on the Driver column and
        // the reason on every column's tooltip.
        Row->setIcon(dcDriver, StateIcon(Check.State));
        Row->setText(dcStatus, Check.Text);
        for (int Column = 0; Column < Grid()->columnCount(); ++Column)
            Row->setToolTip(Column, Problem + QLatin1Char('\n') + Check.Details.join(QLatin1Char('\n')));
    }
    // Updates the label for whichever row is current once all rows are marked.
    ShowChoiceProblem();
}

void TDriverListFrame::ShowNotice(const QString &Text)
{
    // The label is created only when a non-empty text first arrives; after that it stays and is
    // merely hidden for empty text.
    if (!FlaNotice) {
        if (Text.isEmpty())
            return;
        FlaNotice = new QLabel(this);   // owned by the frame
        FlaNotice->setObjectName(QStringLiteral("laNotice"));
        FlaNotice->setWordWrap(true);
        FlaNotice->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // It wraps to the list's width and never widens the page, which
        // would squeeze the buttons beside the list.
        FlaNotice->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        // Index 0 puts the notice above the grid in its column.
        GridColumnLayout()->insertWidget(0, FlaNotice);
    }
    FlaNotice->setText(Text);
    FlaNotice->setVisible(!Text.isEmpty());
}

void TDriverListFrame::ShowChoiceProblem()
{
    // FlaProblem exists only after PrepareForChoice, so on the page this does nothing.
    if (!FlaProblem)
        return;
    const QTreeWidgetItem *Row = Grid()->currentItem();
    // Empty without a current row or when the check found nothing wrong, which hides the label.
    const QString Problem = Row ? Row->data(dcDriver, ProblemRole).toString() : QString();
    FlaProblem->setText(Problem);
    FlaProblem->setVisible(!Problem.isEmpty());
}

void TDriverListFrame::PrepareForChoice(std::function<void()> OnDoubleClick)
{
    // Set before Init so Init takes LoadChoice and InitRecord skips the page's greying and status.
    FChooser = true;
    SetReadOnly(true);
    // Choosing needs the name; the check's status belongs on the Drivers page.
    Grid()->setColumnHidden(dcStatus, true);
    // Made before Init because MarkFaultyChoices ends by calling ShowChoiceProblem, which needs
    // the label.
    FlaProblem = new QLabel(this);   // owned by the frame
    FlaProblem->setObjectName(QStringLiteral("laProblem"));
    FlaProblem->setWordWrap(true);
    FlaProblem->setTextInteractionFlags(Qt::TextSelectableByMouse);
    FlaProblem->hide();
    GridColumnLayout()->addWidget(FlaProblem);
    // Connected before SetItemIndex(0), so selecting the first row already shows its problem.
    connect(Grid(), &QTreeWidget::currentItemChanged, this, &TDriverListFrame::ShowChoiceProblem);
    SetGridDoubleClickHandler(std::move(OnDoubleClick));
    Init();
    // A keyboard user can accept at once with Return.
    if (GetCount() > 0)
        SetItemIndex(0);
}

// --- the files, watched ------------------------------------------------------

void TDriverListFrame::FilesChanged()
{
    // Init reloads in whichever mode the frame is in; the signal is emitted after the new rows are
    // in place.
    Init();
    emit ReloadedAfterExternalChange();
}

QString TDriverListFrame::GetDriverName() const
{
    return SelectedText(dcDriver);
}
QString TDriverListFrame::GetVersion() const
{
    return SelectedText(dcVersion);
}
QString TDriverListFrame::GetFileName() const
{
    return SelectedText(dcFile);
}
QString TDriverListFrame::GetStatus() const
{
    return SelectedText(dcStatus);
}

bool TDriverListFrame::SelectedIsRegistered() const
{
    // False when no row is current.
    const QTreeWidgetItem *Row = Grid()->currentItem();
    return Row && Row->data(dcDriver, RegisteredRole).toBool();
}

TODBCConfigLocation TDriverListFrame::SelectedLocation() const
{
    const QTreeWidgetItem *Row = Grid()->currentItem();
    // Without a current row the system file is assumed.
    return Row ? TODBCConfigLocation(Row->data(dcDriver, LocationRole).toInt()) : clSystem;
}

bool TDriverListFrame::HasUnregistered() const
{
    // Scans every row; drives whether Register All is enabled.
    for (int I = 0; I < Grid()->topLevelItemCount(); ++I)
        if (!Grid()->topLevelItem(I)->data(dcDriver, RegisteredRole).toBool())
            return true;
    return false;
}

void TDriverListFrame::ConfigureColumn(int Index)
{
    switch (Index) {
    case dcDriver:
        // Fixed starting widths in pixels for each column.
        Grid()->setColumnWidth(Index, 200);
        break;
    case dcVersion:
        Grid()->setColumnWidth(Index, 60);
        break;
    case dcFile:
        Grid()->setColumnWidth(Index, 280);
        break;
    case dcStatus:
        Grid()->setColumnWidth(Index, 200);
        break;
    default:
        break;
    }
}

QStringList TDriverListFrame::GetColumns() const
{
    return {tr("Driver"), tr("Version"), tr("File"), tr("Status")};
}

void TDriverListFrame::InitRecord(QTreeWidgetItem *Row, const void *Record)
{
    // Text and the two data roles are set for both modes; the chooser stops there.
    const TODBCDriver &Driver = AsDriver(Record);
    Row->setText(dcDriver, Driver.Name);
    Row->setText(dcVersion, Driver.Version);
    Row->setText(dcFile, Driver.FileName);
    Row->setData(dcDriver, RegisteredRole, Driver.Registered);
    Row->setData(dcDriver, LocationRole, int(Driver.Location));
    if (FChooser)
        return;
    if (!Driver.Registered) {
        // Unregistered rows are greyed, with the reason and the file it concerns on every column's
        // tooltip.
        const QString Reason = tr("Not registered: [ODBC Drivers] of the %1 does not name it, so iODBC does not "
                                  "list it. Register adds it (with the library's full path).")
                                   .arg(DriverFileName(Driver.Location));
        for (int Column = 0; Column < Grid()->columnCount(); ++Column) {
            Row->setForeground(Column, Grid()->palette().brush(QPalette::Disabled, QPalette::Text));
            Row->setToolTip(Column, Reason);
        }
    }
    // Status order: a stored check result wins, then "Not registered", then a library
    // FindDriverLibrary cannot locate; otherwise the status stays empty, i.e. not checked.
    // ShowStatus replaces the Status column's tooltip set above.
    if (const auto Found = FChecks.find(Driver.Name); Found != FChecks.end()) {
        ShowStatus(Row, Found->second);
    } else if (!Driver.Registered) {
        ShowStatus(Row, {TDriverState::NotRegistered, tr("Not registered"), {}});
    } else if (FindDriverLibrary(Driver.FileName).isEmpty()) {
        ShowStatus(
            Row,
            {TDriverState::LibraryNotFound, tr("Library not found"), {tr("%1 does not exist.").arg(Driver.FileName)}});
    }
}

void TDriverListFrame::ShowStatus(QTreeWidgetItem *Row, const TDriverCheck &Check)
{
    // Text, icon and tooltip all on the Status column; the details become the tooltip, one per
    // line.
    Row->setText(dcStatus, Check.Text);
    Row->setIcon(dcStatus, StateIcon(Check.State));
    Row->setToolTip(dcStatus, Check.Details.join(QLatin1Char('\n')));
}

int TDriverListFrame::CompareItems(const void *Record1, const void *Record2) const
{
    // Registered drivers first; the page's own list only.
    const TODBCDriver &Driver1 = AsDriver(Record1);
    const TODBCDriver &Driver2 = AsDriver(Record2);
    // Negative puts Record1 first. Registered rows sort before unregistered ones, and within each
    // group names compare folded to ASCII.
    if (Driver1.Registered != Driver2.Registered)
        return Driver1.Registered ? -1 : 1;
    return CompareNamesASCIIFolded(Driver1.Name, Driver2.Name);
}

// ---------------------------------------------------------------------------
// Register

void TDriverListFrame::RegisterSelected()
{
    // The same guards the action's Update uses, repeated because this is also called directly.
    if (GetItemIndex() < 0 || SelectedIsRegistered())
        return;
    Register({{GetDriverName(), SelectedLocation()}});
}

void TDriverListFrame::RegisterAll()
{
    // Every unregistered row with its file; does nothing when there is none.
    std::vector<std::pair<QString, TODBCConfigLocation>> Drivers;
    for (int I = 0; I < Grid()->topLevelItemCount(); ++I) {
        const QTreeWidgetItem *Row = Grid()->topLevelItem(I);
        if (!Row->data(dcDriver, RegisteredRole).toBool())
            Drivers.emplace_back(Row->text(dcDriver), TODBCConfigLocation(Row->data(dcDriver, LocationRole).toInt()));
    }
    if (!Drivers.empty())
        Register(Drivers);
}

void TDriverListFrame::Register(const std::vector<std::pair<QString, TODBCConfigLocation>> &Drivers)
{
    // Nothing is planned or written while a driver file is reported damaged.
    if (ShowDamagedFiles(DataService->DamagedFiles(TCataloguePart::Drivers)))
        return;
    // The hold covers the whole confirm-and-write sequence, dialogs included.
    const TFileWatchHold Hold(*FWatch);
    const bool Changed = WithRelease([&] {
        // All plans are made before the question, so the dialog can list every write and skip.
        std::vector<TDriverRegistration> Plans;
        for (const auto &[Name, Location] : Drivers)
            Plans.push_back(DataService->PlanRegistration(Name, Location));
        bool Force = false;
        if (!ConfirmRegistration(Plans, Force))
            return false;
        QStringList Failures;
        bool Any = false;
        for (const TDriverRegistration &Plan : Plans) {
            // Step with the Force the user gave decides each plan again: without Force only the
            // writable ones go ahead.
            if (Plan.Step(Force) != TRegistrationStep::Register)
                continue;
            const TRegistrationResult Result = DataService->RegisterDriver(Plan, Force);
            // Any records whether at least one section was written; failures do not stop the rest
            // and are shown together afterwards.
            Any = Any || Result.Written;
            if (!Result.Written)
                Failures << QStringLiteral("%1: %2").arg(Plan.Name, Result.Reason);
        }
        if (!Failures.isEmpty())
            ShowErrorBox(tr("Not registered:\n\n%1").arg(Failures.join(QLatin1Char('\n'))));
        return Any;
    });
    // Refresh only when something was written; a cancelled dialog or all failures leave the list
    // as it is.
    if (Changed)
        Refresh();
}

// The paths are shown before anything is written, and what is skipped with
// its reason. A single driver that the check finds unable to work can still
// be registered on purpose (Force), after a question that says why not.
bool TDriverListFrame::ConfirmRegistration(const std::vector<TDriverRegistration> &Plans, bool &Force)
{
    QStringList Writes;
    QStringList Skips;
    for (const TDriverRegistration &Plan : Plans) {
        // Plans are split by Step(false), the unforced step: writable ones with their target file,
        // the others with the reason they are skipped.
        if (Plan.Step(false) == TRegistrationStep::Register)
            Writes << QStringLiteral("%1 (%2)").arg(Plan.Describe(), DriverFilePath(Plan.Location));
        else
            Skips << QStringLiteral("%1: %2").arg(Plan.Name, Plan.SkipReason());
    }
    Force = false;
    // Nothing writable: Force is offered only for a single plan that Step(true) would register.
    // Two skipped drivers from Register All, for example, end in the error box listing both.
    if (Writes.isEmpty()) {
        const bool Forcible = Plans.size() == 1 && Plans.front().Step(true) == TRegistrationStep::Register;
        if (!Forcible) {
            ShowErrorBox(tr("Nothing can be registered:\n\n%1").arg(Skips.join(QLatin1Char('\n'))));
            return false;
        }
        const TDriverRegistration &Plan = Plans.front();
        QString Question =
            tr("%1: %2.\n\nIt cannot work with iODBC as it stands. Register it anyway? This writes:\n\n%3 (%4)")
                .arg(Plan.Name, Plan.Fault, Plan.Describe(), DriverFilePath(Plan.Location));
        if (const QString SideEffect = TDataService::RegistrationSideEffect(); !SideEffect.isEmpty())
            Question += QStringLiteral("\n\n") + SideEffect;
        // Force is true only when the user answers Yes, and that answer is returned.
        Force = ShowMessage({ActionCaption(), Question, QMessageBox::Question, QMessageBox::Yes | QMessageBox::No})
             == QMessageBox::Yes;
        return Force;
    }
    // With some writes possible Force stays false, so skipped drivers stay skipped even if
    // forcible.
    QString Question = tr("Register these drivers? This writes:\n\n%1").arg(Writes.join(QLatin1Char('\n')));
    // Said before anything is written, since the other driver manager's
    // programs see the section at once.
    if (const QString SideEffect = TDataService::RegistrationSideEffect(); !SideEffect.isEmpty())
        Question += QStringLiteral("\n\n") + SideEffect;
    if (!Skips.isEmpty())
        Question += tr("\n\nSkipped, as they cannot work with iODBC:\n%1").arg(Skips.join(QLatin1Char('\n')));
    return ShowMessage({ActionCaption(), Question, QMessageBox::Question, QMessageBox::Yes | QMessageBox::No})
        == QMessageBox::Yes;
}

// ---------------------------------------------------------------------------
// Add, configure, remove

namespace {

// A library that cannot work with the driver manager in use (not found, a
// text file, one built for another machine or for wide characters of the
// other size) goes into the file only when the user says so, told why: once
// there, the driver manager lists it like any other.
bool UserAllowsLibrary(QWidget *Owner, const TDriverSection &Section)
{
    // A driver is built from the section's name and its Driver value, the library path, and
    // checked in a child process while a progress box with Cancel waits on it.
    TODBCDriver Driver;
    Driver.Name = Section.Name;
    Driver.FileName = Section.Value(QStringLiteral("Driver"));
    const TDriverCheck Check =
        CheckDriverLibrary(Driver, TDataService::ConnectionTestProgram(), 10, [&](TIsolatedChild &Child) {
            TConnectionTestProgress::Wait(Child, Driver.Name, Owner,
                                          TDriverListFrame::tr("Checking the driver \"%1\"...").arg(Driver.Name));
        });
    // Cancelling the check writes nothing.
    if (Check.Cancelled)
        return false;
    if (!Check.IsFault())
        return true;
    const QString Question =
        TDriverListFrame::tr("The driver \"%1\" cannot work with %2: %3\n\n%4\n\nWrite it "
                             "to the file anyway?")
            .arg(Driver.Name, DriverManagerInUse().DisplayName(), Check.Text, Check.Details.join(QLatin1Char('\n')));
    return ShowMessage({ActionCaption(), Question, QMessageBox::Warning, QMessageBox::Yes | QMessageBox::No})
        == QMessageBox::Yes;
}

}   // namespace

void TDriverListFrame::AddRecord()
{
    if (ShowDamagedFiles(DataService->DamagedFiles(TCataloguePart::Drivers)))
        return;
    const TFileWatchHold Hold(*FWatch);
    TDriverSection Section;
    // The effective user id decides the file: root gets the system odbcinst.ini, anyone else the
    // user one.
    Section.Location = ::geteuid() == 0 ? clSystem : clUser;
    TDriverEditor Editor(this, Section, true);
    if (Editor.exec() != QDialog::Accepted)
        return;
    const TDriverSection Edited = Editor.Section();
    // The library is checked after the editor closes and before anything is written.
    if (!UserAllowsLibrary(this, Edited))
        return;
    if (WithRelease([&] { return DataService->AddDriver(Edited); }))
        Refresh();
}

void TDriverListFrame::EditRecord()
{
    // Without a selection, or while a driver file is damaged, nothing opens.
    if (GetItemIndex() < 0 || ShowDamagedFiles(DataService->DamagedFiles(TCataloguePart::Drivers)))
        return;
    const TFileWatchHold Hold(*FWatch);
    const QString Name = GetDriverName();
    TDriverSection Original;
    const bool Found = WithRelease([&] {
        // The section is looked up by name through DriverLocation, not through the row's location
        // role.
        const std::optional<TODBCConfigLocation> Location = DataService->DriverLocation(Name);
        return Location && DataService->LoadDriverSection(Name, *Location, Original);
    });
    if (!Found) {
        ShowErrorBox(tr("Neither odbcinst.ini holds a section for the driver \"%1\".").arg(Name));
        return;
    }
    TDriverEditor Editor(this, Original, false);
    if (Editor.exec() != QDialog::Accepted)
        return;
    const TDriverSection Edited = Editor.Section();
    // The library is checked again only when the Driver value changed; other edits are saved
    // without it.
    if (Edited.Value(QStringLiteral("Driver")) != Original.Value(QStringLiteral("Driver"))
        && !UserAllowsLibrary(this, Edited))
        return;
    if (WithRelease([&] { return DataService->UpdateDriver(Original, Edited); }))
        Refresh();
}

void TDriverListFrame::RemoveRecord()
{
    if (GetItemIndex() < 0 || ShowDamagedFiles(DataService->DamagedFiles(TCataloguePart::Drivers)))
        return;
    const TFileWatchHold Hold(*FWatch);
    const QString Name = GetDriverName();
    std::optional<TODBCConfigLocation> Location;
    // The data sources that name this driver are gathered so the question can warn about them.
    QStringList Users;
    WithRelease([&] {
        Location = DataService->DriverLocation(Name);
        Users = DataService->DataSourcesUsingDriver(Name);
    });
    if (!Location) {
        ShowErrorBox(tr("Neither odbcinst.ini holds a section for the driver \"%1\".").arg(Name));
        return;
    }
    QString Text = tr("Are you sure you want to remove the driver \"%1\" from the %2 (%3)?")
                       .arg(Name, DriverFileName(*Location), DriverFilePath(*Location));
    if (!Users.isEmpty())
        Text +=
            tr("\n\nThese data sources use it and will not work without it:\n%1").arg(Users.join(QLatin1Char('\n')));
    if (ShowMessage({ActionCaption(), Text, QMessageBox::Question, QMessageBox::Yes | QMessageBox::No})
        != QMessageBox::Yes)
        return;
    if (WithRelease([&] { return DataService->RemoveDriver(Name, *Location); })) {
        // The stored check result goes with the driver, so a later driver of the same name starts
        // unchecked.
        FChecks.erase(Name);
        Refresh();
    }
}

// ---------------------------------------------------------------------------
// Check

void TDriverListFrame::CheckSelected()
{
    const int Index = GetItemIndex();
    if (Index < 0)
        return;
    // Loading runs an event loop; the row must not be read away meanwhile.
    const TFileWatchHold Hold(*FWatch);
    // Taken before the check so the status lands on the row that was checked.
    QTreeWidgetItem *Row = Grid()->currentItem();
    TODBCDriver Driver;
    Driver.Name = GetDriverName();
    Driver.FileName = GetFileName();
    Driver.Registered = SelectedIsRegistered();
    // SetupFileName comes from the FRows record with the same name; when the name is in both files
    // the last one in FRows wins.
    for (const auto &Record : FRows)
        if (Record->Name == Driver.Name)
            Driver.SetupFileName = Record->SetupFileName;
    // A library that hangs while loading gets the progress box with Cancel
    // that Test Connection has; clicks meanwhile go nowhere.
    const TDriverCheck Check =
        CheckDriver(Driver, TDataService::ConnectionTestProgram(), 10, [this, &Driver](TIsolatedChild &Child) {
            TConnectionTestProgress::Wait(Child, Driver.Name, this,
                                          tr("Checking the driver \"%1\"...").arg(Driver.Name));
        });
    // A cancelled check leaves FChecks and the row's status as they were.
    if (Check.Cancelled)
        return;
    // Stored by name, so InitRecord shows it again after any reload.
    FChecks[Driver.Name] = Check;
    ShowStatus(Row, Check);
}

void TDriverListFrame::ShowCheckDetails()
{
    // One hold covers the check and the message box.
    const TFileWatchHold Hold(*FWatch);
    if (GetItemIndex() < 0)
        return;
    // Not checked yet: the check runs first, and its findings are shown.
    if (!FChecks.count(GetDriverName()))
        CheckSelected();
    const auto Found = FChecks.find(GetDriverName());
    // Still unchecked here means the check was cancelled: no box is shown.
    if (Found == FChecks.end())
        return;
    // A warning icon when the check found the driver unable to work, an information icon
    // otherwise.
    ShowMessage({ActionCaption(), CheckDetailsText(),
                 Found->second.IsFault() ? QMessageBox::Warning : QMessageBox::Information, QMessageBox::Ok});
}

QString TDriverListFrame::CheckDetailsText() const
{
    const QTreeWidgetItem *Row = Grid()->currentItem();
    if (GetItemIndex() < 0 || !Row)
        return QString();
    // A stored check gives its text and details, one per line.
    if (const auto Found = FChecks.find(GetDriverName()); Found != FChecks.end())
        return tr("%1: %2\n\n%3")
            .arg(GetDriverName(), Found->second.Text, Found->second.Details.join(QLatin1Char('\n')));
    // Not checked yet: what the row says without a check (not registered,
    // library not found).
    if (Row->text(dcStatus).isEmpty())
        return QString();
    return tr("%1: %2\n\n%3").arg(GetDriverName(), Row->text(dcStatus), Row->toolTip(dcStatus));
}

void TDriverListFrame::CopyCheckDetails()
{
    if (GetItemIndex() < 0)
        return;
    // Runs the check first when needed; if it is cancelled, the row's status or an empty text is
    // copied.
    if (!FChecks.count(GetDriverName()))
        CheckSelected();
    QGuiApplication::clipboard()->setText(CheckDetailsText());
}
