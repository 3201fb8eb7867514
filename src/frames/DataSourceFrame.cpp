#include "frames/DataSourceFrame.h"

#include "dataservice/DSFiles.h"
#include "dataservice/DSDrivers.h"
#include "dataservice/DSRules.h"
#include "dataservice/DataServiceRelease.h"

#include <QBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QStyle>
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
    CreateFileLine();
}

// The file this page edits sits in a line above the list; the action panel
// stays on the right as on the other pages.
void TDataSourceFrame::CreateFileLine()
{
    auto *Column = new QWidget(this);
    auto *ColumnLayout = new QVBoxLayout(Column);
    ColumnLayout->setContentsMargins(0, 0, 0, 0);
    ColumnLayout->setSpacing(4);
    FlaFile = new QLabel(Column);
    FlaFile->setObjectName(QStringLiteral("laFile"));
    FlaFile->setTextInteractionFlags(Qt::TextSelectableByMouse);
    FlaFile->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto *FrameLayout = static_cast<QBoxLayout *>(layout());
    const int GridIndex = FrameLayout->indexOf(Grid());
    FrameLayout->removeWidget(Grid());
    ColumnLayout->addWidget(FlaFile);
    ColumnLayout->addWidget(Grid(), 1);
    FrameLayout->insertWidget(GridIndex, Column, 1);
}

void TDataSourceFrame::ShowFile()
{
    const QString File = DataSourceFilePath(ConfigLocation);
    FlaFile->setText(QStringLiteral("File: ") + DisplayPath(File));
    FlaFile->setToolTip(File);
}

bool TDataSourceFrame::BlockedByDamagedFiles()
{
    return ShowDamagedFiles(DataService->DamagedFiles(CataloguePartOf(ConfigLocation)));
}

void TDataSourceFrame::Init()
{
    ShowFile();
    if (BlockedByDamagedFiles())
        return;
    TDataSourceList List;
    WithRelease([&] {
        // The rows show name, description and driver only, and the records go
        // once shown; configuring a data source reads its keys afresh.
        DataService->LoadDataSources(ConfigLocation, List, TDataSourceLoad::Description);
        FDriverLibraries.clear();
        DataService->LoadDrivers();
        for (const auto &Driver : DataService->Drivers)
            FDriverLibraries[Driver->Name.toUpper()] = Driver->FileName;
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
    return {QStringLiteral("Name"), QStringLiteral("Description"), QStringLiteral("Driver")};
}

void TDataSourceFrame::InitRecord(QTreeWidgetItem *Row, const void *Record)
{
    const TDataSourceName &DataSource = AsDataSource(Record);
    Row->setText(dsName, DataSource.Name);
    Row->setText(dsDescription, DataSource.Description);
    Row->setText(dsDriver, DataSource.DriverName);
    if (const QString Problem = DriverProblem(DataSource.DriverName); !Problem.isEmpty()) {
        Row->setIcon(dsDriver, style()->standardIcon(QStyle::SP_MessageBoxWarning));
        Row->setToolTip(dsDriver, Problem + QStringLiteral(" Configure opens the generic editor."));
    }
}

QString TDataSourceFrame::DriverProblem(const QString &DriverName) const
{
    // Names compare as the installer compares them: ASCII letters folded.
    const auto Found = FDriverLibraries.find(DriverName.toUpper());
    if (Found == FDriverLibraries.end())
        return QStringLiteral("The driver \"%1\" is not installed.").arg(DriverName);
    if (FindDriverLibrary(Found->second).isEmpty() || !Found->second.contains(QLatin1Char('/')))
        return QStringLiteral("The library of the driver \"%1\", %2, is missing.").arg(DriverName, Found->second);
    return QString();
}

int TDataSourceFrame::CompareItems(const void *Record1, const void *Record2) const
{
    return CompareNamesASCIIFolded(AsDataSource(Record1).Name, AsDataSource(Record2).Name);
}
