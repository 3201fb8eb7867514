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
std::vector<TDataSourceState> CaptureDataSourceStates(const QStringList &Names,
                                                      TODBCConfigLocation Location);

// Makes the file hold Target for each name again, through the installer and
// with its usual rules: a section that is gone is written whole, a section
// that stays gets only what differs, a section that must go is removed. A
// backup of the file is taken first. False after a failure, which the user
// has been told of.
bool RestoreDataSourceStates(const std::vector<TDataSourceState> &Target,
                             TODBCConfigLocation Location);

// One undoable step on the data sources of one file: the states of the
// sections it touched before and after. Undo and redo each write the other
// state back, reading the sections first, so a change made elsewhere in
// between is not mistaken for the step's own. Pushed after the step was
// done: the first redo (QUndoStack::push) writes nothing.
class TDataSourceChangeCommand : public QUndoCommand
{
public:
    // Applied is told which names changed after each undo or redo, so the
    // page shows them.
    using TApplied = std::function<void(const QStringList &Names)>;

    TDataSourceChangeCommand(const QString &Text, TODBCConfigLocation Location,
                             std::vector<TDataSourceState> Before,
                             std::vector<TDataSourceState> After, TApplied Applied);

    void undo() override;
    void redo() override;

    TODBCConfigLocation Location() const { return FLocation; }

private:
    void Apply(const std::vector<TDataSourceState> &Target);

    TODBCConfigLocation FLocation;
    std::vector<TDataSourceState> FBefore;
    std::vector<TDataSourceState> FAfter;
    TApplied FApplied;
    bool FDone = true;
};
