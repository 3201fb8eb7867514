/*
 * Records and restores the sections that data sources hold in one configuration's file, so that a
 * page step can be undone and redone. CaptureDataSourceStates reads each named section now.
 * RestoreDataSourceStates takes the file's write lock through PrepareWrite and can first check
 * that the sections still hold the states this program left. It then removes the sections that
 * must go, writes the ones that must exist, reads all of them back and confirms the change.
 * TDataSourceChangeCommand keeps the before and after states and calls RestoreDataSourceStates
 * with the opposite set as Expected. Its first redo writes nothing, because the step had already
 * been written.
 */
#include "frames/DataSourceHistory.h"

#include "configfiles/ConfigFiles.h"
#include "dataservice/DSRules.h"
#include "dataservice/DataServiceRelease.h"
#include "widgets/MessageDialog.h"
#include "widgets/ProductTexts.h"

#include <QCoreApplication>

#include <algorithm>

namespace {

// iODBC removes one section per call; a file written by hand may hold more.
constexpr int MaxSectionsOfOneName = 16;

TDataSourceState CaptureState(const QString &Name, TODBCConfigLocation Location)
{
    TDataSourceState State;
    State.Name = Name;
    State.Exists = DataService->DataSourceExists(Name, Location);
    if (!State.Exists)
        return State;
    State.Record.Name = Name;
    State.Record.Location = Location;
    DataService->LoadDataSourceSummary(State.Record);
    // A section written back whole keeps its own order of keys, the
    // description included.
    State.Record.Description.clear();
    // AmongKeys with a cleared Description puts the description back among the keys at its place
    // in the section.
    DataService->LoadDataSourceParams(State.Record, TDataService::TDescriptionPlace::AmongKeys);
    return State;
}

// Deletes one section per pass until the name is gone or MaxSectionsOfOneName passes have run. The
// last check decides the result, so a file holding more sections of the name than that returns
// false, with some of them already removed.
bool RemoveAll(const QString &Name, TODBCConfigLocation Location)
{
    for (int Section = 0; Section < MaxSectionsOfOneName && DataService->DataSourceExists(Name, Location); ++Section)
        if (!DataService->DeleteDataSource(Name, RemoveRequest(Location)))
            return false;
    return !DataService->DataSourceExists(Name, Location);
}

bool SameSection(const TDataSourceName &A, const TDataSourceName &B)
{
    // Location is not compared, and names are compared with QString equality, so a different
    // spelling counts as a different section.
    return A.Name == B.Name && A.DriverName == B.DriverName && A.Description == B.Description && A.Params == B.Params;
}

// Four cases. If Target is absent, any present section is removed. If the section is identical,
// nothing is written. If the name spelling and driver match, only the differences are updated.
// Otherwise the current section is removed and Target is written whole. For example, a section
// whose driver differs from Target's is removed first and then saved again under Target's driver.
bool Restore(const TDataSourceState &Current, const TDataSourceState &Target, TODBCConfigLocation Location)
{
    if (!Target.Exists)
        return !Current.Exists || RemoveAll(Target.Name, Location);
    if (Current.Exists && SameSection(Current.Record, Target.Record))
        return true;
    // The same spelling and driver: only what differs is written, so the
    // rest of the section stays as the file has it.
    if (Current.Exists && Current.Record.Name == Target.Record.Name
        && Current.Record.DriverName == Target.Record.DriverName)
        return DataService->UpdateDataSource(Current.Record, Target.Record);
    if (Current.Exists && !RemoveAll(Current.Name, Location))
        return false;
    return DataService->SaveDataSourceToSysInfo(Target.Record);
}

QStringList NamesOf(const std::vector<TDataSourceState> &States)
{
    // Order follows States; the caller joins two such lists, so a name can appear twice.
    QStringList Names;
    for (const TDataSourceState &State : States)
        Names.append(State.Name);
    return Names;
}

}   // namespace

std::vector<TDataSourceState> CaptureDataSourceStates(const QStringList &Names, TODBCConfigLocation Location)
{
    std::vector<TDataSourceState> States;
    for (const QString &Name : Names) {
        // A name that SameDataSourceName matches with one already captured is skipped, as is an
        // empty name, so each section is captured once, in the order of first appearance.
        const bool Seen = std::any_of(States.cbegin(), States.cend(),
                                      [&](const TDataSourceState &S) { return SameDataSourceName(S.Name, Name); });
        if (!Name.isEmpty() && !Seen)
            States.push_back(CaptureState(Name, Location));
    }
    return States;
}

namespace {

// Read back after the writes: what is not in the file was not done.
bool HoldsStates(const std::vector<TDataSourceState> &Target, TODBCConfigLocation Location)
{
    // Stops at the first section that does not hold, after showing one error box naming it.
    for (const TDataSourceState &State : Target) {
        const bool Holds = State.Exists ? DataService->DataSourceReadsBackAs(State.Record)
                                        : !DataService->DataSourceExists(State.Name, Location);
        if (!Holds) {
            ShowErrorBox(QCoreApplication::translate("TDataSourceFrame", "\"%1\" does not read back from %2 as it "
                                                                         "was written. Look at the file and try again.")
                             .arg(State.Name, DataSourceFilePath(Location)));
            return false;
        }
    }
    return true;
}

}   // namespace

namespace {

bool SameState(const TDataSourceState &A, const TDataSourceState &B)
{
    // Two absent states are equal whatever their Record holds.
    return A.Exists == B.Exists && (!A.Exists || SameSection(A.Record, B.Record));
}

bool SameStates(const std::vector<TDataSourceState> &A, const std::vector<TDataSourceState> &B)
{
    // Pairs are compared by position, so A and B must list the names in the same order.
    return A.size() == B.size() && std::equal(A.cbegin(), A.cend(), B.cbegin(), SameState);
}

bool UserAllowsOverwriting(const std::vector<TDataSourceState> &Current, const std::vector<TDataSourceState> &Expected,
                           TODBCConfigLocation Location)
{
    QStringList Changed;
    // Current was captured in Agreed's order, so index pairs refer to the same name.
    for (size_t Index = 0; Index < Current.size() && Index < Expected.size(); ++Index)
        if (!SameState(Current[Index], Expected[Index]))
            Changed.append(QStringLiteral("\"%1\"").arg(Current[Index].Name));
    const QString Text = QCoreApplication::translate("TDataSourceFrame", "%1 was changed in %2 by another program "
                                                                         "after this step. Write over that change?")
                             .arg(Changed.join(QStringLiteral(", ")), DataSourceFilePath(Location));
    return ShowMessage(
               {QStringLiteral(QUORIN_PRODUCT_NAME), Text, QMessageBox::Question, QMessageBox::Yes | QMessageBox::No})
        == QMessageBox::Yes;
}

}   // namespace

TRestoreOutcome RestoreDataSourceStates(const std::vector<TDataSourceState> &Target, TODBCConfigLocation Location,
                                        const std::vector<TDataSourceState> *Expected)
{
    // Agreed is what the file may hold before writing. Once the user accepts another program's
    // change, it becomes that change, so only a further change made later is asked about again.
    std::vector<TDataSourceState> Agreed = Expected ? *Expected : std::vector<TDataSourceState>();
    for (;;) {
        // Under the file's lock: each section is read again as it is now.
        TFileChange Change = DataService->PrepareWrite(Location);
        // A failed lock returns Failed before anything is read or written.
        if (!Change)
            return TRestoreOutcome::Failed;
        if (Expected) {
            std::vector<TDataSourceState> Current;
            for (const TDataSourceState &State : Agreed)
                Current.push_back(CaptureState(State.Name, Location));
            // The lock is released before the question so that the file is not held while a dialog
            // waits. The loop then takes the lock again and checks once more.
            if (!SameStates(Current, Agreed)) {
                // Never asked under the lock.
                Change.End();
                if (!UserAllowsOverwriting(Current, Agreed, Location))
                    return TRestoreOutcome::Declined;
                Agreed = std::move(Current);
                // Takes the lock again. A change that another program made during the dialog is
                // found on the next pass.
                continue;
            }
        }
        // Sections that go first: a rename taken back frees the old name's
        // section before the new one is written under it.
        for (const bool Removing : {true, false}) {
            // The first pass (Removing) handles only absent targets. The second pass handles the
            // sections that must exist.
            for (const TDataSourceState &State : Target) {
                if (State.Exists == Removing)
                    continue;
                // Read again right before each write, so earlier writes in this loop are seen.
                const TDataSourceState Current = CaptureState(State.Name, Location);
                if (!Restore(Current, State, Location)) {
                    // The write error is reported for Location before Failed is returned.
                    DataService->CheckLastWriteError(Location);
                    return TRestoreOutcome::Failed;
                }
            }
        }
        // Confirm runs only after every section has read back as intended; a failed read-back
        // leaves the change unconfirmed.
        return HoldsStates(Target, Location) && Change.Confirm() ? TRestoreOutcome::Done : TRestoreOutcome::Failed;
    }
}

TDataSourceChangeCommand::TDataSourceChangeCommand(const QString &Text, TODBCConfigLocation Location,
                                                   std::vector<TDataSourceState> Before,
                                                   std::vector<TDataSourceState> After, TApplied Applied)
    : FLocation(Location), FBefore(std::move(Before)), FAfter(std::move(After)), FApplied(std::move(Applied))
{
    setText(Text);
}

void TDataSourceChangeCommand::undo()
{
    // Undo writes FBefore and expects the file to hold FAfter; redo does the reverse.
    Apply(FBefore, FAfter);
}

void TDataSourceChangeCommand::redo()
{
    if (FDone) {
        // FDone starts true, so only the push's redo is skipped; any later redo writes FAfter.
        FDone = false;   // pushed after the step itself was written
        return;
    }
    Apply(FAfter, FBefore);
}

void TDataSourceChangeCommand::Apply(const std::vector<TDataSourceState> &Target,
                                     const std::vector<TDataSourceState> &Expected)
{
    const TRestoreOutcome Outcome = WithRelease([&] { return RestoreDataSourceStates(Target, FLocation, &Expected); });
    // QUndoStack drops an obsolete step from the history.
    if (Outcome == TRestoreOutcome::Declined)
        setObsolete(true);
    // Called after every undo or redo, even a failed or declined one, so the page always re-reads
    // the names involved.
    if (FApplied)
        FApplied(NamesOf(FBefore) + NamesOf(FAfter));
}
