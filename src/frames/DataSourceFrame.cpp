#include "frames/DataSourceFrame.h"
#include "frames/SlicedFiller.h"
#include "odbc/DriverManager.h"

#include "configfiles/ConfigFiles.h"
#include "dataservice/DSDrivers.h"
#include "dataservice/DSRules.h"
#include "dataservice/DSText.h"
#include "dataservice/DataServiceRelease.h"
#include "dialogs/ConnectionTestProgress.h"
#include "isolation/LibraryCheck.h"
#include "odbc/Exception.h"
#include "widgets/ActionButton.h"

#include <QBoxLayout>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QStyle>
#include <QTreeWidget>
#include <QUndoStack>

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

// Where the selection and the scroll position were before the rows changed.
struct TViewPlace
{
    QString Selected;
    int Scroll = 0;
};

}   // namespace

TDataSourceFrame::TDataSourceFrame(QWidget *Owner) : TGridDataFrame(Owner)
{
    InitGrid();
    Grid()->header()->setStretchLastSection(true);
    KeepSelectionVisible(Grid());
    CreateFileLine();
    CreateRefreshAction();
    CreateFiller();
    BuildMoreMenu();
    // The list and its buttons come first; the file line last.
    setTabOrder(findChild<QPushButton *>(QStringLiteral("MoreButton")), FlaFile);
    SetListName(tr("Data sources"), tr("Name, description and driver of each data source"));
    FacTestConnection = new QAction(tr("&Test Connection"), this);
    FacTestConnection->setObjectName(QStringLiteral("acTestConnection"));
    connect(FacTestConnection, &QAction::triggered, this, &TDataSourceFrame::TestConnection);
    FWatch = new TFileWatch([this] { return QStringList{DataSourceFilePath(ConfigLocation)}; },
                            this);   // owned by the frame
    connect(FWatch, &TFileWatch::Changed, this, &TDataSourceFrame::FileChanged);
}

TDataSourceFrame::~TDataSourceFrame() = default;

void TDataSourceFrame::CreateRefreshAction()
{
    auto *Layout = qobject_cast<QBoxLayout *>(ActionPanel()->layout());
    const int AfterButtons = Layout->indexOf(ConfigureButton()) + 1;
    FActRefresh = AddRefreshAction(AfterButtons);
    findChild<QPushButton *>(QStringLiteral("RefreshButton"))->setFixedHeight(25);
}

// The bar of the sliced filling stands under the Refresh button.
void TDataSourceFrame::CreateFiller()
{
    FFiller = new TSlicedFiller(
        ActionPanel(), tr("Reading the descriptions: %1 of %2"),
        [this](std::size_t Index, const TDataSourceName &DataSource) { ShowFilledRow(Index, DataSource); },
        this);   // owned by the frame
    connect(FFiller, &TSlicedFiller::Finished, this, &TDataSourceFrame::RowsFilled);
    auto *Layout = qobject_cast<QBoxLayout *>(ActionPanel()->layout());
    Layout->insertWidget(Layout->indexOf(ActionPanel()->findChild<QPushButton *>(QStringLiteral("RefreshButton"))) + 1,
                         FFiller->Bar());
}

// The file this page edits sits in a line above the list; the action panel
// stays on the right as on the other pages.
void TDataSourceFrame::CreateFileLine()
{
    FlaFile = new QLabel(this);   // owned by the frame
    FlaFile->setObjectName(QStringLiteral("laFile"));
    // Reached by Tab too, so that the path can be read out and copied.
    FlaFile->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    FlaFile->setFocusPolicy(Qt::StrongFocus);
    FlaFile->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    GridColumnLayout()->insertWidget(0, FlaFile);
}

void TDataSourceFrame::ShowFile()
{
    const QString File = DataSourceFilePath(ConfigLocation);
    FlaFile->setText(tr("File: %1").arg(DisplayPath(File)));
    FlaFile->setToolTip(File);
}

void TDataSourceFrame::TestConnection()
{
    if (!SelectedRowReady() || BlockedByDamagedFiles())
        return;
    TActionScope Scope(*this);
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
    ShowFile();
    FFiller->Stop();
    FWatch->Rearm();
    if (BlockedByDamagedFiles())
        return;
    const TViewPlace Place{GetDSN(), Grid()->verticalScrollBar()->value()};
    // Taken before reading: a change made while the page loads reloads it.
    NoteFileAsSeen();
    LoadDriverLibraries();
    TDataSourceList List;
    std::size_t FilledAtOnce = 0;
    WithRelease([&] {
        const TDataService::TSingleCheck SingleCheck(*DataService);
        DataService->LoadDataSourceNames(ConfigLocation, List);
        FilledAtOnce = std::min<std::size_t>(List.size(),
                                             DataService->ListsReadFromFiles() ? FillAtOnceFromFiles : FillAtOnceLimit);
        if (List.size() == FilledAtOnce) {
            for (const auto &DataSource : List)
                DataService->LoadDataSourceSummary(*DataSource);
            InternalLoad(List);
            return;
        }
        // A long list shows every name now, its first rows filled in.
        {
            const QScopedValueRollback<bool> ShowingNamesOnly(FShowingNamesOnly, true);
            InternalLoad(List);
        }
        for (std::size_t Index = 0; Index < FilledAtOnce; ++Index) {
            DataService->LoadDataSourceSummary(*List[Index]);
            InitRecord(Grid()->topLevelItem(static_cast<int>(Index)), List[Index].get());
        }
    });
    if (const int Row = RowOf(Place.Selected); Row >= 0)
        SetItemIndex(Row);
    Grid()->verticalScrollBar()->setValue(Place.Scroll);
    if (List.size() == FilledAtOnce) {
        emit RowsFilled();
        return;
    }
    FFiller->Start(std::move(List), FilledAtOnce);
}

bool TDataSourceFrame::IsFilling() const
{
    return FFiller->IsFilling();
}

QProgressBar *TDataSourceFrame::FillProgress() const
{
    return FFiller->Bar();
}

bool TDataSourceFrame::RowReady(int Index) const
{
    return FFiller->IsFilled(static_cast<std::size_t>(Index));
}

void TDataSourceFrame::ShowFilledRow(std::size_t Index, const TDataSourceName &DataSource)
{
    if (QTreeWidgetItem *Row = Grid()->topLevelItem(static_cast<int>(Index)))
        InitRecord(Row, &DataSource);
}

int TDataSourceFrame::RowOf(const QString &Name) const
{
    if (Name.isEmpty())
        return -1;
    for (int Index = 0; Index < Grid()->topLevelItemCount(); ++Index)
        if (SameDataSourceName(Grid()->topLevelItem(Index)->text(dsName), Name))
            return Index;
    return -1;
}

void TDataSourceFrame::PlaceRow(const TDataSourceName &DataSource)
{
    int Index = 0;
    while (Index < Grid()->topLevelItemCount()
           && CompareNamesASCIIFolded(Grid()->topLevelItem(Index)->text(dsName), DataSource.Name) <= 0)
        ++Index;
    auto *Row = new QTreeWidgetItem();
    InitRecord(Row, &DataSource);
    Grid()->insertTopLevelItem(Index, Row);   // owned by Grid
}

void TDataSourceFrame::UpdateRows(const QStringList &Names)
{
    if (IsFilling() || ShowsDamagedFiles()) {
        Init();
        return;
    }
    FLibraryMissing.clear();
    TDataSourceList Present;
    const auto AlreadyRead = [&Present](const QString &Name) {
        return std::any_of(Present.cbegin(), Present.cend(),
                           [&Name](const auto &Read) { return SameDataSourceName(Read->Name, Name); });
    };
    WithRelease([&] {
        const TDataService::TSingleCheck SingleCheck(*DataService);
        for (const QString &Name : Names) {
            if (Name.isEmpty() || AlreadyRead(Name) || !DataService->DataSourceExists(Name, ConfigLocation))
                continue;
            TDataSourceName &DataSource = *Present.emplace_back(std::make_unique<TDataSourceName>());
            DataSource.Name = Name;
            DataSource.Location = ConfigLocation;
            DataService->LoadDataSourceSummary(DataSource);
        }
    });
    const TViewPlace Place{GetDSN(), Grid()->verticalScrollBar()->value()};
    for (const QString &Name : Names)
        for (int Row = RowOf(Name); Row >= 0; Row = RowOf(Name))
            delete Grid()->takeTopLevelItem(Row);
    for (const auto &DataSource : Present)
        PlaceRow(*DataSource);
    Grid()->verticalScrollBar()->setValue(Place.Scroll);
    // The row the user was on, or else the one the step brought.
    int Selected = RowOf(Place.Selected);
    if (Selected < 0 && Present.size() == 1)
        Selected = RowOf(Present.front()->Name);
    SetItemIndex(Selected);
    if (Selected >= 0)
        Grid()->scrollToItem(Grid()->topLevelItem(Selected));
}

void TDataSourceFrame::NoteChange(std::vector<TDataSourceState> Before, std::vector<TDataSourceState> After)
{
    FChangeBefore = std::move(Before);
    FChangeAfter = std::move(After);
    FChangeNoted = true;
}

void TDataSourceFrame::PushChange(const QString &Verb, const QString &Name)
{
    if (!FUndoStack)
        return;
    QPointer<TDataSourceFrame> Frame(this);
    FUndoStack->push(new TDataSourceChangeCommand(tr("%1 \"%2\"", "undo step: verb and data source").arg(Verb, Name),
                                                  ConfigLocation, std::move(FChangeBefore), std::move(FChangeAfter),
                                                  [Frame](const QStringList &Names) {
                                                      if (!Frame)
                                                          return;
                                                      Frame->UpdateRows(Names);
                                                      Frame->NoteFileAsSeen();
                                                  }));
}

void TDataSourceFrame::FinishStep(const QString &Verb, const QString &Name, const QStringList &Names)
{
    QStringList Changed = Names;
    if (FChangeNoted) {
        Changed.clear();
        for (const auto *States : {&FChangeBefore, &FChangeAfter})
            for (const TDataSourceState &State : *States)
                Changed.append(State.Name);
        PushChange(Verb, Name);
        FChangeNoted = false;
    }
    if (Changed.isEmpty())
        Init();
    else
        UpdateRows(Changed);
    NoteFileAsSeen();
}

// --- the file, watched -----------------------------------------------------

void TDataSourceFrame::FileChanged()
{
    Init();
    emit ReloadedAfterExternalChange();
}

void TDataSourceFrame::NoteFileAsSeen()
{
    FWatch->NoteAsSeen();
}

TDataSourceFrame::TActionScope::TActionScope(TDataSourceFrame &Frame) : FFrame(Frame)
{
    // Not under an open editor or a running step: after it.
    FFrame.FWatch->Hold();
    FFrame.FFiller->Hold();
    FFrame.FChangeNoted = false;
}

TDataSourceFrame::TActionScope::~TActionScope()
{
    FFrame.FFiller->EndHold();
    FFrame.FWatch->EndHold();
}

// --- columns and rows ------------------------------------------------------

QString TDataSourceFrame::GetDSN() const
{
    return SelectedText(dsName);
}
QString TDataSourceFrame::GetDescription() const
{
    return SelectedText(dsDescription);
}
QString TDataSourceFrame::GetDriverName() const
{
    return SelectedText(dsDriver);
}

void TDataSourceFrame::ConfigureColumn(int Index)
{
    switch (Index) {
    case dsName:
        Grid()->setColumnWidth(Index, 200);
        break;
    case dsDescription:
        Grid()->setColumnWidth(Index, 160);
        break;
    case dsDriver:
        Grid()->setColumnWidth(Index, 240);
        break;
    default:
        break;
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
    // A row shown by its name alone has no driver name to judge yet; a row
    // filled in later loses the mark it may have had.
    const QString Problem = FShowingNamesOnly ? QString() : DriverProblem(DataSource.DriverName);
    Row->setIcon(dsDriver, Problem.isEmpty() ? QIcon() : style()->standardIcon(QStyle::SP_MessageBoxWarning));
    Row->setToolTip(dsDriver,
                    Problem.isEmpty() ? QString() : tr("%1 Configure opens the generic editor.").arg(Problem));
}

// The page lists its data sources from the installer alone; without the
// driver manager it cannot tell which drivers are installed, and says nothing
// about them rather than calling every one missing.
void TDataSourceFrame::LoadDriverLibraries()
{
    FDriverLibraries.clear();
    FLibraryMissing.clear();
    FDriversKnown = false;
    try {
        WithRelease([&] {
            for (const auto &[Name, Library] : DataService->DriverLibraries())
                FDriverLibraries[DSText::AsciiUpper(Name)] = Library;
        });
        FDriversKnown = true;
    } catch (const Exception &) { }
}

QString TDataSourceFrame::DriverProblem(const QString &DriverName) const
{
    if (!FDriversKnown)
        return QString();
    // Names compare as the installer compares them: ASCII letters folded.
    const auto Found = FDriverLibraries.find(DSText::AsciiUpper(DriverName));
    if (Found == FDriverLibraries.end())
        return tr("The driver \"%1\" is not installed.").arg(DriverName);
    // Many rows name the same driver: its library is looked for once a load.
    auto [Known, Missing] = FLibraryMissing.try_emplace(Found->second, false);
    if (Missing)
        // A bare file name works only where the driver manager looks for it
        // itself (unixODBC); iODBC hands it to the loader, which does not
        // search the driver folder.
        Known->second = FindDriverLibrary(Found->second).isEmpty()
                     || !DriverManagerInUse().ResolveLibrary(Found->second).contains(QLatin1Char('/'));
    if (Known->second)
        return tr("The library of the driver \"%1\", %2, is missing.").arg(DriverName, Found->second);
    return QString();
}

int TDataSourceFrame::CompareItems(const void *Record1, const void *Record2) const
{
    return CompareNamesASCIIFolded(AsDataSource(Record1).Name, AsDataSource(Record2).Name);
}

const QString *TDataSourceFrame::SortName(const void *Record) const
{
    return &AsDataSource(Record).Name;
}
