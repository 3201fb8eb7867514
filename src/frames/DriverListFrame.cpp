#include "frames/DriverListFrame.h"

#include "dataservice/DSClasses.h"
#include "dataservice/DataServiceRelease.h"

#include <QTreeWidget>

namespace {

enum TDriverColumn { dcDriver, dcVersion, dcFile };

const TODBCDriver &AsDriver(const void *Record) { return *static_cast<const TODBCDriver *>(Record); }

} // namespace

TDriverListFrame::TDriverListFrame(QWidget *Owner) : TGridDataFrame(Owner)
{
    InitGrid();
    // Nothing here can be changed; the frame never shows its buttons.
    SetReadOnly(true);
    SetListName(tr("Installed drivers"), tr("Name, ODBC version and library file of each driver"));
}

void TDriverListFrame::Init()
{
    if (ShowDamagedFiles(DataService->DamagedFiles(TCataloguePart::Drivers)))
        return;
    WithRelease([&] {
        DataService->LoadDrivers();
        // Sorts the service's own list in place: it stays in display order.
        InternalLoad(DataService->Drivers);
    });
}

void TDriverListFrame::PrepareForChoice(std::function<void()> OnDoubleClick)
{
    SetReadOnly(true);
    SetGridDoubleClickHandler(std::move(OnDoubleClick));
    Init();
    // A keyboard user can accept at once with Return.
    if (GetCount() > 0)
        SetItemIndex(0);
}

QString TDriverListFrame::GetDriverName() const { return SelectedText(dcDriver); }
QString TDriverListFrame::GetVersion() const { return SelectedText(dcVersion); }
QString TDriverListFrame::GetFileName() const { return SelectedText(dcFile); }

void TDriverListFrame::ConfigureColumn(int Index)
{
    switch (Index) {
    case dcDriver: Grid()->setColumnWidth(Index, 250); break;
    case dcVersion: Grid()->setColumnWidth(Index, 60); break;
    case dcFile: Grid()->setColumnWidth(Index, 300); break;
    default: break;
    }
}

QStringList TDriverListFrame::GetColumns() const
{
    return {tr("Driver"), tr("Version"), tr("File")};
}

void TDriverListFrame::InitRecord(QTreeWidgetItem *Row, const void *Record)
{
    const TODBCDriver &Driver = AsDriver(Record);
    Row->setText(dcDriver, Driver.Name);
    Row->setText(dcVersion, Driver.Version);
    Row->setText(dcFile, Driver.FileName);
}

int TDriverListFrame::CompareItems(const void *Record1, const void *Record2) const
{
    return CompareNamesASCIIFolded(AsDriver(Record1).Name, AsDriver(Record2).Name);
}
