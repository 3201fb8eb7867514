#pragma once

#include "dataservice/DSClasses.h"
#include "frames/DataSourceHistory.h"
#include "frames/FileWatch.h"
#include "frames/GridDataFrame.h"

#include <QPointer>
#include <functional>
#include <map>

class QLabel;
class QMenu;
class QProgressBar;
class QUndoStack;
class TSlicedFiller;

// The data sources of one configuration (user or system) with their add,
// configure and remove actions.
class TDataSourceFrame final : public TGridDataFrame
{
    Q_OBJECT

public:
    explicit TDataSourceFrame(QWidget *Owner);
    ~TDataSourceFrame() override;

    // Reloads the page: the names at once, the rest in slices while the event
    // loop runs on (all at once for a short list). The selected row and the
    // scroll position stay where they were.
    void Init() override;
    // Shows Names as the file holds them now: a row added, changed, moved to
    // its new place or gone; the other rows stay as they are.
    void UpdateRows(const QStringList &Names);

    bool IsFilling() const;
    QAction *actRefresh() const { return FActRefresh; }
    QProgressBar *FillProgress() const;

    // Where the page's steps go to be undone; none, no history.
    void SetUndoStack(QUndoStack *Stack) { FUndoStack = Stack; }
    QUndoStack *UndoStack() const { return FUndoStack; }
    // Called by an action once it has written: the states of the sections it
    // touched before and after, for its undo step.
    void NoteChange(std::vector<TDataSourceState> Before, std::vector<TDataSourceState> After);

    QString GetDSN() const;
    QString GetDescription() const;
    QString GetDriverName() const;

    uint16_t GetRequest(const QString &DataSourceName) const;
    bool SaveDataSource(TDataSourceName &Record);
    bool InternalSaveDataSource(TDataSourceName &Record, uint16_t Request);
    bool SelectDriver(QString &DriverName, QString &DriverFile);
    // Shows the damaged files this page is read from instead of its list;
    // true when there are any, and the action must stop before iODBC.
    bool BlockedByDamagedFiles();

    // Duplicate, copy or move to the other configuration, export and import
    // (DataSourceTransfer.cpp); offered in the "More" menu of the page.
    void DuplicateRecord();
    void CopyRecordTo(TODBCConfigLocation Target, bool Move);
    void ExportRecords(bool SelectedOnly);
    void ImportRecords();
    // Writes Record, a data source not yet in the file, through the generic
    // editor opened on it; true when it was written.
    bool AddThroughEditor(TDataSourceName &Record);
    QMenu *MoreMenu() const { return FMoreMenu; }
    // Test seam: answers the file dialogs of export (ForSaving) and import.
    using TFileChooser = std::function<QString(bool ForSaving)>;
    static void SetFileChooserForTesting(TFileChooser Chooser);

    // The native handle of the application's main window, handed to setup
    // libraries as their parent window.
    static uintptr_t MainWindowHandle();

    // The line above the list naming the odbc.ini this page edits.
    QLabel *laFile() const { return FlaFile; }

    // Tests a connection with the selected data source as its file holds it.
    QAction *acTestConnection() const { return FacTestConnection; }
    void TestConnection();

    // Up to this many rows are read in full before the page is shown: with
    // the program's reader of the files, which answers every row from one
    // read of the file; with another installer library, which reads the
    // file again for every value. A longer list shows the rest by name and
    // fills it in while the event loop runs on.
    static constexpr int FillAtOnceFromFiles = 1000;
    static constexpr int FillAtOnceLimit = 100;
    // Changes of the file are read this long after the last one seen, so a
    // program that writes it in several steps causes one reload.
    static constexpr int FileSettleMilliseconds = TFileWatch::SettleMilliseconds;

    // The configuration the page shows; set before it is first loaded.
    TODBCConfigLocation ConfigLocation = clUser;

signals:
    // Every row shows all it shows; the actions are offered again.
    void RowsFilled();
    // The page was reloaded because its file changed elsewhere.
    void ReloadedAfterExternalChange();

protected:
    void ConfigureColumn(int Index) override;
    QStringList GetColumns() const override;
    void InitRecord(QTreeWidgetItem *Row, const void *Record) override;
    void AddRecord() override;
    void EditRecord() override;
    void RemoveRecord() override;
    int CompareItems(const void *Record1, const void *Record2) const override;
    const QString *SortName(const void *Record) const override;
    QList<QAction *> RowMenuActions() const override { return {FacTestConnection}; }
    // Rows are ready once filled in: actions on them work while later rows
    // still fill.
    bool RowReady(int Index) const override;

private:
    // Marks an action in progress: a change of the file seen meanwhile is
    // dealt with when the last one ends, and filling waits for it (a slice
    // would end its use of the data service); the undo step noted by the
    // action is pushed and the rows it changed shown.
    class TActionScope
    {
    public:
        explicit TActionScope(TDataSourceFrame &Frame);
        ~TActionScope();
        TActionScope(const TActionScope &) = delete;
        TActionScope &operator=(const TActionScope &) = delete;

    private:
        TDataSourceFrame &FFrame;
    };

    void CreateFileLine();
    void ShowFile();
    void CreateRefreshAction();
    void CreateFiller();
    void BuildMoreMenu();
    // Why a data source's driver cannot be used (not installed, library
    // missing), by driver name as iODBC lists it; empty when it can.
    QString DriverProblem(const QString &DriverName) const;
    void LoadDriverLibraries();
    void ShowFilledRow(std::size_t Index, const TDataSourceName &DataSource);
    int RowOf(const QString &Name) const;
    void PlaceRow(const TDataSourceName &DataSource);
    // After a step that wrote: its undo step pushed and the rows it touched
    // shown (Names when the step could not say which, all when none given).
    void FinishStep(const QString &Verb, const QString &Name, const QStringList &Names);
    void PushChange(const QString &Verb, const QString &Name);
    void FileChanged();
    void NoteFileAsSeen();

    QLabel *FlaFile = nullptr;
    QAction *FActRefresh = nullptr;
    QMenu *FMoreMenu = nullptr;
    QAction *FacTestConnection = nullptr;
    QPointer<QUndoStack> FUndoStack;
    TFileWatch *FWatch = nullptr;
    TSlicedFiller *FFiller = nullptr;
    // While a long list is first shown by name, before its rows are read.
    bool FShowingNamesOnly = false;

    bool FDriversKnown = false;
    // Registered drivers and their library, read with the list.
    std::map<QString, QString> FDriverLibraries;
    // Whether each library of FDriverLibraries is missing, once looked for.
    mutable std::map<QString, bool> FLibraryMissing;

    std::vector<TDataSourceState> FChangeBefore;
    std::vector<TDataSourceState> FChangeAfter;
    bool FChangeNoted = false;
};
