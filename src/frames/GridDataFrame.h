#pragma once

#include "configfiles/ConfigFileCheck.h"

#include <QAction>
#include <QKeyEvent>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

class QActionGroup;
class QBoxLayout;
class QMenu;
class QPushButton;
class QSettings;
class QTreeWidget;
class QTreeWidgetItem;
class TColumnShares;
class TDamagedFilePanel;
namespace Ui {
class TGridDataFrame;
}

// The base of every list: records shown as rows of a report-style list view,
// with "Add...", "Remove" and "Configure" in an action panel on the right.
// Concrete frames supply the records and the operations through the hooks.
//
// Records are passed to the hooks untyped, as the concrete frame's own record
// objects; the frame keeps no link from a row to its record.
class TGridDataFrame : public QWidget
{
    Q_OBJECT

public:
    explicit TGridDataFrame(QWidget *Owner);
    ~TGridDataFrame() override;

    int GetCount() const;
    // -1 when no row is selected.
    int GetItemIndex() const;
    // A negative index clears the selection.
    void SetItemIndex(int Index);
    // Read-only means exactly that the action panel is hidden.
    bool GetReadOnly() const;
    void SetReadOnly(bool Value);

    // While rows are still being filled in, no action is offered: what a row
    // shows is not yet all there is to it.
    void SetLoading(bool Value) { FLoading = Value; }
    bool IsLoading() const { return FLoading; }

    // Loads (or reloads) the list.
    virtual void Init() = 0;
    virtual void Refresh();

    // Shows Damaged in place of the list (the actions go off) and answers
    // true; with nothing damaged the list is back and the answer is false.
    // Every action that reads the configuration asks this first.
    bool ShowDamagedFiles(const std::vector<TFileCondition> &Damaged);
    bool ShowsDamagedFiles() const;
    TDamagedFilePanel *DamagedFilePanel() const { return FDamagedFilePanel; }

    QTreeWidget *Grid() const;
    QWidget *ActionPanel() const;
    QActionGroup *ActionList1() const;
    QAction *actAddRecord() const;
    QAction *actRemoveRecord() const;
    QAction *actConfigureRecord() const;
    QPushButton *AddButton() const;
    QPushButton *RemoveButton() const;
    QPushButton *ConfigureButton() const;

    QAction *acCopyName() const { return FacCopyName; }

    // Grid's double-click handler: EditRecord on the selected row. Return on
    // a row does the same; Delete on a row runs "Remove".
    void GridDblClick();
    // Replaces what a double-click on Grid does (the driver chooser accepts).
    void SetGridDoubleClickHandler(std::function<void()> Handler);

    // A row is selected, and it shows all there is to it: the actions on
    // rows may run.
    bool SelectedRowReady() const;
    // Whether each action is enabled right now; the idle-time update applies
    // these to the actions.
    bool actAddRecordUpdate() const;
    bool actRemoveRecordUpdate() const;
    bool actConfigureRecordUpdate() const;

    // The columns' shares of the list's width, kept between runs under the
    // frame's object name.
    void SaveColumns(QSettings &Settings) const;
    void RestoreColumns(QSettings &Settings);
    TColumnShares *ColumnShares() const { return FColumnShares; }

    // The row menu: "Configure", "Remove", what the concrete frame adds, and
    // "Copy name"; a read-only list offers only "Copy name". Built for the
    // selected row, so tests can look at it; null without a selected row.
    std::unique_ptr<QMenu> MakeRowMenu();

signals:
    // The user restored or repaired a damaged file from this frame.
    void ConfigurationFileReplaced();

protected:
    // Builds the columns from the concrete hooks. C++ does not dispatch to a
    // subclass during the base constructor, so each concrete frame calls this
    // first thing in its own constructor.
    void InitGrid();

    // Replaces all rows by the records of List, sorted in place first.
    template <class T>
    void InternalLoad(std::vector<std::unique_ptr<T>> &List);
    // Exchange sort with CompareItems, exactly as the list has always sorted.
    template <class T>
    void Sort(std::vector<std::unique_ptr<T>> &List);

    virtual void ConfigureColumn(int Index) = 0;
    virtual QStringList GetColumns() const = 0;
    virtual void InitRecord(QTreeWidgetItem *Row, const void *Record) = 0;
    virtual void AddRecord() = 0;
    virtual void EditRecord() = 0;
    virtual void RemoveRecord() = 0;
    virtual int CompareItems(const void *Record1, const void *Record2) const = 0;
    // The name CompareItems orders Record by, for a frame whose CompareItems
    // is CompareNamesASCIIFolded of that name alone: the sort then folds each
    // name once and compares the folded names. Null otherwise.
    virtual const QString *SortName(const void *Record) const
    {
        Q_UNUSED(Record);
        return nullptr;
    }

    // The column the list stands in, for lines above or below it; made on
    // first use.
    QBoxLayout *GridColumnLayout();

    // "Refresh" (F5 while the frame is on show) and its button, placed at
    // Index of the action panel's layout; it runs Refresh().
    QAction *AddRefreshAction(int Index);

    // Whether row Index shows all of its record yet, for a frame that fills
    // its rows in after showing them.
    virtual bool RowReady(int Index) const
    {
        Q_UNUSED(Index);
        return true;
    }

    // Actions of the concrete frame for the row menu, after "Remove".
    virtual QList<QAction *> RowMenuActions() const { return {}; }
    // Further "Copy ..." actions for the row menu, after "Copy name".
    virtual QList<QAction *> RowMenuCopyActions() const { return {}; }
    // Names the list for screen readers ("User data sources").
    void SetListName(const QString &Name, const QString &Description);

    // Text of column Column of the selected row; empty when none is selected.
    QString SelectedText(int Column) const;

    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    // Holds Grid's repainting off for one load; reopens it on every way out,
    // so a failing hook never leaves the list view frozen.
    class TLoadBracket
    {
    public:
        explicit TLoadBracket(TGridDataFrame &Frame);
        ~TLoadBracket();
        TLoadBracket(const TLoadBracket &) = delete;
        TLoadBracket &operator=(const TLoadBracket &) = delete;

    private:
        TGridDataFrame &FFrame;
    };

    // The exchange sort of records by Names (CompareNamesASCIIFolded), with
    // its comparisons on names folded once: where each record ends, as
    // indexes into Names in the sorted order.
    static std::vector<std::size_t> ExchangeSortedNames(const std::vector<const QString *> &Names);

    void BeginLoad();
    // InitRecord on a row not yet in Grid.
    void FillRow(QTreeWidgetItem &Row, const void *Record);
    // Rows into Grid at its end, taken over by Grid, in one insertion.
    void AddRows(std::vector<std::unique_ptr<QTreeWidgetItem>> &&Rows);
    void EndLoad();
    void ConnectActions();

    void GridKeyPress(QKeyEvent *Event, bool &Handled);
    void ShowRowMenu(const QPoint &Position);
    void acCopyNameExecute();
    void actAddRecordExecute();
    void actRemoveRecordExecute();
    void actConfigureRecordExecute();

    std::unique_ptr<Ui::TGridDataFrame> ui;
    std::function<void()> FDoubleClickHandler;
    TDamagedFilePanel *FDamagedFilePanel = nullptr;
    bool FLoading = false;
    TColumnShares *FColumnShares = nullptr;
    QAction *FacCopyName = nullptr;
    QBoxLayout *FGridColumnLayout = nullptr;
};

// Names compared byte by byte over their UTF-8 form, only "a" to "z" folded to
// upper case; the shorter name first when one is a prefix of the other.
int CompareNamesASCIIFolded(const QString &Name1, const QString &Name2);

template <class T>
void TGridDataFrame::Sort(std::vector<std::unique_ptr<T>> &List)
{
    // Not stable, and deliberately so: records that compare equal must land in
    // the order this exact procedure gives, as users have always seen them.
    const std::size_t N = List.size();
    std::vector<const QString *> Names;
    Names.reserve(N);
    for (const auto &Record : List)
        if (const QString *Name = SortName(Record.get()))
            Names.push_back(Name);
    if (N > 1 && Names.size() == N) {
        const std::vector<std::size_t> Order = ExchangeSortedNames(Names);
        std::vector<std::unique_ptr<T>> Sorted;
        Sorted.reserve(N);
        for (const std::size_t Index : Order)
            Sorted.push_back(std::move(List[Index]));
        List = std::move(Sorted);
        return;
    }
    for (std::size_t I = 0; I + 1 < N; ++I)
        for (std::size_t J = I + 1; J < N; ++J)
            if (CompareItems(List[I].get(), List[J].get()) > 0)
                std::swap(List[I], List[J]);
}

template <class T>
void TGridDataFrame::InternalLoad(std::vector<std::unique_ptr<T>> &List)
{
    TLoadBracket Bracket(*this);
    Sort(List);
    // The rows go into Grid together, filled: inserted and filled one by one,
    // a thousand rows cost Grid seven thousand change notices. A failing
    // record still leaves the rows before it, and its own.
    std::vector<std::unique_ptr<QTreeWidgetItem>> Rows;
    Rows.reserve(List.size());
    try {
        for (const auto &Record : List)
            FillRow(*Rows.emplace_back(std::make_unique<QTreeWidgetItem>()), Record.get());
    } catch (...) {
        AddRows(std::move(Rows));
        throw;
    }
    AddRows(std::move(Rows));
}
