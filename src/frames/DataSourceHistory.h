#pragma once

#include "dataservice/DSClasses.h"

#include <QStringList>
#include <QUndoCommand>
#include <functional>
#include <vector>

// One data source's section as it stood at a moment: absent, or the record
// with every key as the file held it.
struct TDataSourceState
{
    QString Name;
    bool Exists = false;
    TDataSourceName Record;
};

// The states of Names in Location's file, read now (inside the caller's
// action: no release here).
std::vector<TDataSourceState> CaptureDataSourceStates(const QStringList &Names, TODBCConfigLocation Location);

enum class TRestoreOutcome : uint8_t {
    Done,
    Failed,     // the user has been told why
    Declined,   // the sections were changed elsewhere and the user kept that
};

// Makes the file hold Target for each name again, through the installer and
// with its usual rules: a section that is gone is written whole, a section
// that stays gets only what differs, a section that must go is removed. A
// backup of the file is taken first. With Expected (the states the file held
// when this program last left it), a section that is no longer so was
// changed by another program: the user is asked before that change is
// written over, as the editor's OK asks.
TRestoreOutcome RestoreDataSourceStates(const std::vector<TDataSourceState> &Target, TODBCConfigLocation Location,
                                        const std::vector<TDataSourceState> *Expected = nullptr);

// One undoable step on the data sources of one file: the states of the
// sections it touched before and after. Undo and redo each write the other
// state back, reading the sections first; a section another program changed
// in between is written over only when the user agrees. When the user keeps
// that change, nothing is written and the step leaves the history (it could
// no longer be taken back as it was done). Pushed after the step was done:
// the first redo (QUndoStack::push) writes nothing.
class TDataSourceChangeCommand : public QUndoCommand
{
public:
    // Applied is told which names changed after each undo or redo, so the
    // page shows them.
    using TApplied = std::function<void(const QStringList &Names)>;

    TDataSourceChangeCommand(const QString &Text, TODBCConfigLocation Location, std::vector<TDataSourceState> Before,
                             std::vector<TDataSourceState> After, TApplied Applied);

    void undo() override;
    void redo() override;

    TODBCConfigLocation Location() const { return FLocation; }

private:
    void Apply(const std::vector<TDataSourceState> &Target, const std::vector<TDataSourceState> &Expected);

    TODBCConfigLocation FLocation;
    std::vector<TDataSourceState> FBefore;
    std::vector<TDataSourceState> FAfter;
    TApplied FApplied;
    bool FDone = true;
};
