#pragma once

#include "dataservice/DSClasses.h"
#include "frames/GridDataFrame.h"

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

    // The native handle of the application's main window, handed to setup
    // libraries as their parent window.
    static uintptr_t MainWindowHandle();

    // Tests a connection with the selected data source as its file holds it.
    QAction *acTestConnection() const { return FacTestConnection; }
    void TestConnection();

protected:
    void ConfigureColumn(int Index) override;
    QStringList GetColumns() const override;
    void InitRecord(QTreeWidgetItem *Row, const void *Record) override;
    void AddRecord() override;
    void EditRecord() override;
    void RemoveRecord() override;
    int CompareItems(const void *Record1, const void *Record2) const override;
    QList<QAction *> RowMenuActions() const override { return {FacTestConnection}; }

private:
    QAction *FacTestConnection = nullptr;
};
