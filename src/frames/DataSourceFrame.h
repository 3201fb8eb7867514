#pragma once

#include "dataservice/DSClasses.h"
#include "frames/GridDataFrame.h"

#include <functional>

class QMenu;

// The data sources of one configuration (user or system) with their add,
// configure and remove actions.
class TDataSourceFrame final : public TGridDataFrame
{
    Q_OBJECT

public:
    explicit TDataSourceFrame(QWidget *Owner);

    TODBCConfigLocation ConfigLocation = clUser;

    void Init() override;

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

protected:
    void ConfigureColumn(int Index) override;
    QStringList GetColumns() const override;
    void InitRecord(QTreeWidgetItem *Row, const void *Record) override;
    void AddRecord() override;
    void EditRecord() override;
    void RemoveRecord() override;
    int CompareItems(const void *Record1, const void *Record2) const override;

private:
    void BuildMoreMenu();

    QMenu *FMoreMenu = nullptr;
};
