#include "frames/DataSourceFrame.h"

#include "dataservice/DSRules.h"
#include "dataservice/DataServiceRelease.h"
#include "dialogs/ConnectionTestProgress.h"

#include <QHeaderView>
#include <QTreeWidget>

namespace {

enum TDataSourceColumn { dsName, dsDescription, dsDriver };

const TDataSourceName &AsDataSource(const void *Record)
{
    return *static_cast<const TDataSourceName *>(Record);
}

// The selected row stays highlighted when the list loses the focus or the
// window is inactive, so the user sees what "Configure" will act on.
void KeepSelectionVisible(QTreeWidget *Grid)
{
    QPalette Palette = Grid->palette();
    for (const QPalette::ColorRole Role : {QPalette::Highlight, QPalette::HighlightedText})
        Palette.setColor(QPalette::Inactive, Role, Palette.color(QPalette::Active, Role));
    Grid->setPalette(Palette);
}

} // namespace

TDataSourceFrame::TDataSourceFrame(QWidget *Owner) : TGridDataFrame(Owner)
{
    InitGrid();
    Grid()->header()->setStretchLastSection(true);
    KeepSelectionVisible(Grid());
    SetListName(tr("Data sources"), tr("Name, description and driver of each data source"));
    FacTestConnection = new QAction(tr("&Test Connection"), this);
    FacTestConnection->setObjectName(QStringLiteral("acTestConnection"));
    connect(FacTestConnection, &QAction::triggered, this, &TDataSourceFrame::TestConnection);
}

void TDataSourceFrame::TestConnection()
{
    if (GetItemIndex() < 0 || BlockedByDamagedFiles())
        return;
    TDataSourceName Record;
    Record.Name = GetDSN();
    Record.DriverName = GetDriverName();
    Record.Location = ConfigLocation;
    WithRelease([&] { DataService->LoadDataSourceParams(Record); });
    TConnectionTestProgress::RunAndReport(Record, this);
}

bool TDataSourceFrame::BlockedByDamagedFiles()
{
    return ShowDamagedFiles(DataService->DamagedFiles(CataloguePartOf(ConfigLocation)));
}

void TDataSourceFrame::Init()
{
    if (BlockedByDamagedFiles())
        return;
    TDataSourceList List;
    WithRelease([&] {
        // The rows show name, description and driver only, and the records go
        // once shown; configuring a data source reads its keys afresh.
        DataService->LoadDataSources(ConfigLocation, List, TDataSourceLoad::Description);
        InternalLoad(List);
    });
}

QString TDataSourceFrame::GetDSN() const { return SelectedText(dsName); }
QString TDataSourceFrame::GetDescription() const { return SelectedText(dsDescription); }
QString TDataSourceFrame::GetDriverName() const { return SelectedText(dsDriver); }

void TDataSourceFrame::ConfigureColumn(int Index)
{
    switch (Index) {
    case dsName: Grid()->setColumnWidth(Index, 200); break;
    case dsDescription: Grid()->setColumnWidth(Index, 160); break;
    case dsDriver: Grid()->setColumnWidth(Index, 240); break;
    default: break;
    }
}

QStringList TDataSourceFrame::GetColumns() const
{
    return {tr("Name"), tr("Description"), tr("Driver")};
}

void TDataSourceFrame::InitRecord(QTreeWidgetItem *Row, const void *Record)
{
    const TDataSourceName &DataSource = AsDataSource(Record);
    Row->setText(dsName, DataSource.Name);
    Row->setText(dsDescription, DataSource.Description);
    Row->setText(dsDriver, DataSource.DriverName);
}

int TDataSourceFrame::CompareItems(const void *Record1, const void *Record2) const
{
    return CompareNamesASCIIFolded(AsDataSource(Record1).Name, AsDataSource(Record2).Name);
}
