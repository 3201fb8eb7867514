#pragma once

#include "dataservice/DSFileDSN.h"
#include "frames/GridDataFrame.h"

#include <functional>
#include <memory>

class QLabel;
namespace Ui {
class TFileDSNFrame;
}

// The file data sources: the ".dsn" files of the folder iODBC reads them
// from, shown above the list with "Change folder...", and the add, configure
// and remove actions on them. A file that is no file data source is listed
// greyed, its reason in the row's tooltip.
class TFileDSNFrame final : public TGridDataFrame
{
    Q_OBJECT

public:
    explicit TFileDSNFrame(QWidget *Owner);
    ~TFileDSNFrame() override;

    void Init() override;

    const TFileDSNFolder &Folder() const { return FFolder; }
    QString GetDSN() const;
    QString GetDriverName() const;
    QString GetDescription() const;
    QString GetFileName() const;
    // Why the selected file is no file data source; empty when it is one.
    QString GetProblem() const;

    QLabel *laFolder() const;
    QPushButton *buChangeFolder() const;
    QAction *acChangeFolder() const;
    bool acChangeFolderUpdate() const;

    // Asks for a folder, starting at Current; empty when the user cancels.
    using TFolderChooser = std::function<QString(QWidget *Parent, const QString &Current)>;
    // Replaces the folder dialog (tests answer it); empty restores it.
    void SetFolderChooser(TFolderChooser Chooser);

protected:
    void ConfigureColumn(int Index) override;
    QStringList GetColumns() const override;
    void InitRecord(QTreeWidgetItem *Row, const void *Record) override;
    void AddRecord() override;
    void EditRecord() override;
    void RemoveRecord() override;
    int CompareItems(const void *Record1, const void *Record2) const override;
    const QString *SortName(const void *Record) const override;

private:
    void CreateFolderBar();
    void ShowFolder();
    void acChangeFolderExecute();
    bool EnsureFolderWritable(bool OfferToCreate);
    bool SelectDriver(QString &DriverName);
    bool EditAndSave(TDataSourceName &Record, const TDataSourceName *Before);
    bool ReplacesAnother(const TDataSourceName &Record, const TDataSourceName *Before) const;
    QString SelectedData(int Role) const;

    std::unique_ptr<Ui::TFileDSNFrame> ui;
    TFileDSNFolder FFolder;
    TFolderChooser FFolderChooser;
};
