/*
 * Lists the .dsn file data sources of one folder in a grid and lets the user change that folder
 * and add, edit and remove them. Init asks the data service for the folder (FFolder, including
 * whether the environment fixes it), loads its files through InternalLoad and InitRecord, and
 * ShowFolder labels it. Adding picks a driver through the driver chooser built on
 * TDriverListFrame; EditAndSave then keeps the editor open until an acceptable name is saved.
 * Editing loads the file's parameters and keeps a copy as Before, so saving under a changed name
 * is told apart from replacing another file. The folder chooser can be swapped out and defaults to
 * a directory dialog.
 */
#include "frames/FileDSNFrame.h"
#include "ui_FileDSNFrame.h"

#include "dataservice/DSRules.h"
#include "dataservice/DataServiceRelease.h"
#include "dialogs/DataSourceEditor.h"
#include "dialogs/SelectDriverForm.h"
#include "frames/DriverListFrame.h"
#include "widgets/ActionButton.h"
#include "widgets/IdleActions.h"
#include "widgets/MessageDialog.h"
#include "widgets/ProductTexts.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

namespace {

// Grid column indexes; GetColumns gives the headers in this order.
enum TFileDSNColumn { fdName, fdDriver, fdDescription };
// Both roles are stored on the fdName column: the .dsn file's path and, for a file that could not
// be read, its problem text.
constexpr int FileNameRole = Qt::UserRole;
constexpr int ProblemRole = Qt::UserRole + 1;

const QString ActionCaption = QStringLiteral(QUORIN_PRODUCT_NAME);

const TFileDataSource &AsFileDataSource(const void *Record)
{
    return *static_cast<const TFileDataSource *>(Record);
}

// Default folder chooser; QFileDialog returns an empty string when the dialog is cancelled.
QString ChooseFolderWithDialog(QWidget *Parent, const QString &Current)
{
    return QFileDialog::getExistingDirectory(
        Parent, QCoreApplication::translate("TFileDSNFrame", "Folder of file data sources"), Current);
}

bool AskYesNo(const QString &Text)
{
    return ShowMessage({ActionCaption, Text, QMessageBox::Question, QMessageBox::Yes | QMessageBox::No})
        == QMessageBox::Yes;
}

void ShowProblem(const QString &Text)
{
    ShowMessage({ActionCaption, Text, QMessageBox::Warning, QMessageBox::Ok});
}

}   // namespace

TFileDSNFrame::TFileDSNFrame(QWidget *Owner) : TGridDataFrame(Owner), ui(std::make_unique<Ui::TFileDSNFrame>())
{
    InitGrid();
    // The Description column takes whatever width is left.
    Grid()->header()->setStretchLastSection(true);
    SetListName(tr("File data sources"), tr("Name, driver and description of each .dsn file"));
    // Must run before the bindings below, since the ui's widgets exist only after setupUi inside
    // CreateFolderBar.
    CreateFolderBar();
    BindButtonToAction(ui->buChangeFolder, ui->acChangeFolder);
    connect(ui->acChangeFolder, &QAction::triggered, this, &TFileDSNFrame::acChangeFolderExecute);
    IdleActions::Register(ui->acChangeFolder, [this] { return acChangeFolderUpdate(); });
    // Passing null selects the default dialog.
    SetFolderChooser(nullptr);
}

TFileDSNFrame::~TFileDSNFrame() = default;

// The folder sits above the list, beside the button that changes it; the
// action panel stays on the right as on the other pages.
void TFileDSNFrame::CreateFolderBar()
{
    // The grid is taken out of the frame's layout and put into the ui's column under the folder
    // bar; the column then takes the grid's old index with stretch 1, so the action panel keeps
    // its place.
    auto *Column = new QWidget(this);
    ui->setupUi(Column);
    // Selectable text gets click focus only; Tab stops at the folder too.
    ui->laFolder->setFocusPolicy(Qt::StrongFocus);
    auto *FrameLayout = static_cast<QBoxLayout *>(layout());
    const int GridIndex = FrameLayout->indexOf(Grid());
    FrameLayout->removeWidget(Grid());
    ui->FolderAndListLayout->addWidget(Grid(), 1);
    FrameLayout->insertWidget(GridIndex, Column, 1);
}

QLabel *TFileDSNFrame::laFolder() const
{
    return ui->laFolder;
}
QPushButton *TFileDSNFrame::buChangeFolder() const
{
    return ui->buChangeFolder;
}
QAction *TFileDSNFrame::acChangeFolder() const
{
    return ui->acChangeFolder;
}

void TFileDSNFrame::SetFolderChooser(TFolderChooser Chooser)
{
    // An empty chooser, such as the constructor's nullptr, falls back to the directory dialog.
    FFolderChooser = Chooser ? std::move(Chooser) : TFolderChooser(ChooseFolderWithDialog);
}

void TFileDSNFrame::Init()
{
    TFileDataSourceList List;
    WithRelease([&] {
        FFolder = GetFileDSNFolder(*DataService);
        // The folder is read again on each Init, so a changed FileDSNPath or environment shows
        // after Refresh.
        LoadFileDataSources(*DataService, FFolder.Path, List);
        InternalLoad(List);
    });
    ShowFolder();
}

void TFileDSNFrame::ShowFolder()
{
    QString Text = tr("Folder: ") + FFolder.Path;
    bool Missing = false;
    // Called only for its Missing flag; the problem text it returns is not used here.
    FindFileDSNFolderProblem(FFolder.Path, Missing);
    if (Missing)
        Text += tr(" (does not exist yet)");
    ui->laFolder->setText(Text);
    ui->laFolder->setToolTip(FFolder.Path);
    // The tooltip says where the folder comes from: the environment or the user's odbcinst.ini.
    ui->buChangeFolder->setToolTip(FFolder.FixedByEnvironment
                                       ? tr("The environment variable FILEDSNPATH sets the folder.")
                                       : tr("Saved as FileDSNPath in the [ODBC] section of your odbcinst.ini."));
}

bool TFileDSNFrame::acChangeFolderUpdate() const
{
    // FILEDSNPATH wins over whatever odbcinst.ini says.
    return !FFolder.FixedByEnvironment;
}

void TFileDSNFrame::acChangeFolderExecute()
{
    // Checked again because this is also callable directly.
    if (!acChangeFolderUpdate())
        return;
    const QString Chosen = FFolderChooser(this, FFolder.Path);
    // A cancelled dialog (empty) or the same folder changes nothing.
    if (Chosen.isEmpty() || Chosen == FFolder.Path)
        return;
    const QString Question = tr("Keep file data sources in \"%1\"?\n\nThe folder is saved as FileDSNPath in "
                                "the [ODBC] section of your odbcinst.ini, where iODBC and every program "
                                "using it look for file data sources.")
                                 .arg(Chosen);
    if (!AskYesNo(Question))
        return;
    // Refresh runs whether or not saving worked; a failure is shown first.
    ShowIfFailed(WithRelease([&] { return SetFileDSNFolder(*DataService, Chosen); }));
    Refresh();
}

QString TFileDSNFrame::GetDSN() const
{
    return SelectedText(fdName);
}
QString TFileDSNFrame::GetDriverName() const
{
    return SelectedText(fdDriver);
}
QString TFileDSNFrame::GetDescription() const
{
    return SelectedText(fdDescription);
}
QString TFileDSNFrame::GetFileName() const
{
    return SelectedData(FileNameRole);
}
QString TFileDSNFrame::GetProblem() const
{
    return SelectedData(ProblemRole);
}

QString TFileDSNFrame::SelectedData(int Role) const
{
    const int Index = GetItemIndex();
    // Empty without a selection; both roles live on the fdName column.
    return Index < 0 ? QString() : Grid()->topLevelItem(Index)->data(fdName, Role).toString();
}

void TFileDSNFrame::ConfigureColumn(int Index)
{
    switch (Index) {
    case fdName:
        Grid()->setColumnWidth(Index, 200);
        break;
    case fdDriver:
        Grid()->setColumnWidth(Index, 160);
        break;
    case fdDescription:
        Grid()->setColumnWidth(Index, 240);
        break;
    default:
        break;
    }
}

QStringList TFileDSNFrame::GetColumns() const
{
    return {tr("Name"), tr("Driver"), tr("Description")};
}

void TFileDSNFrame::InitRecord(QTreeWidgetItem *Row, const void *Record)
{
    const TFileDataSource &Source = AsFileDataSource(Record);
    Row->setText(fdName, Source.Name);
    Row->setText(fdDriver, Source.DriverName);
    Row->setText(fdDescription, Source.Description);
    Row->setData(fdName, FileNameRole, Source.FileName);
    Row->setData(fdName, ProblemRole, Source.Problem);
    // A readable file shows its path as tooltip; an unreadable one shows its problem and is greyed
    // in every column.
    const QString Tip = Source.Problem.isEmpty() ? Source.FileName : Source.Problem;
    const QBrush Grey = palette().brush(QPalette::Disabled, QPalette::Text);
    for (int Column = 0; Column < Grid()->columnCount(); ++Column) {
        Row->setToolTip(Column, Tip);
        if (!Source.Problem.isEmpty())
            Row->setForeground(Column, Grey);
    }
}

int TFileDSNFrame::CompareItems(const void *Record1, const void *Record2) const
{
    // Names compared folded to ASCII; negative puts Record1 first.
    return CompareNamesASCIIFolded(AsFileDataSource(Record1).Name, AsFileDataSource(Record2).Name);
}

const QString *TFileDSNFrame::SortName(const void *Record) const
{
    // Points into the record itself, so it is valid only while the record lives.
    return &AsFileDataSource(Record).Name;
}

// A missing folder is offered to be made (iODBC's own default usually does
// not exist); one that cannot take files is named.
bool TFileDSNFrame::EnsureFolderWritable(bool OfferToCreate)
{
    bool Missing = false;
    const QString Problem = FindFileDSNFolderProblem(FFolder.Path, Missing);
    // An empty problem text means the folder can take files.
    if (Problem.isEmpty())
        return true;
    if (!Missing || !OfferToCreate) {
        ShowProblem(Problem);
        return false;
    }
    if (!AskYesNo(Problem + tr(" Create it?")))
        return false;
    // After creating, the folder is checked again with no offer, so a folder that still cannot
    // take files is named instead of offered again.
    return ShowIfFailed(CreateFileDSNFolder(FFolder.Path)) && EnsureFolderWritable(false);
}

bool TFileDSNFrame::SelectDriver(QString &DriverName)
{
    // An empty driver name counts as no choice, like cancelling.
    TSelectDriverForm Chooser(this, &TDriverListFrame::MakeChoiceList);
    if (!Chooser.Execute())
        return false;
    DriverName = Chooser.GetDriverName();
    return !DriverName.isEmpty();
}

bool TFileDSNFrame::ReplacesAnother(const TDataSourceName &Record, const TDataSourceName *Before) const
{
    const QString Target = FileDSNPath(FFolder.Path, Record.Name);
    // Editing under a name that maps to the same path as before only rewrites its own file, which
    // is not a replacement.
    if (Before && FileDSNPath(FFolder.Path, Before->Name) == Target)
        return false;
    return FileDataSourceExists(FFolder.Path, Record.Name);
}

// The editor stays open (shown again) until the content can be saved under a
// name that replaces nothing the user did not agree to, or is cancelled.
bool TFileDSNFrame::EditAndSave(TDataSourceName &Record, const TDataSourceName *Before)
{
    TDataSourceEditor Editor(this);
    Editor.SetInstance(&Record);
    // Edit returning false (cancel) ends with false. An unusable name or a declined replacement
    // shows the editor again with Record still holding the user's input.
    while (Editor.Edit()) {
        if (const QString Problem = FindUnusableFileDSNName(Record.Name); !Problem.isEmpty()) {
            ShowProblem(Problem);
            continue;
        }
        if (ReplacesAnother(Record, Before)
            && !AskYesNo(tr("A file data source named \"%1\" already exists. Replace it?").arg(Record.Name)))
            continue;
        // The save's outcome is the result; a failure is shown to the user first.
        return ShowIfFailed(
            WithRelease([&] { return SaveFileDataSource(*DataService, FFolder.Path, Before, Record); }));
    }
    return false;
}

void TFileDSNFrame::AddRecord()
{
    // Adding may create a missing folder; editing does not.
    if (!EnsureFolderWritable(true))
        return;
    QString DriverName;
    if (!SelectDriver(DriverName))
        return;
    TDataSourceName Record;
    Record.DriverName = DriverName;
    if (EditAndSave(Record, nullptr))
        Refresh();
}

void TFileDSNFrame::EditRecord()
{
    if (GetItemIndex() < 0)
        return;
    // A file that could not be read is refused with its path and problem rather than opened.
    if (const QString Problem = GetProblem(); !Problem.isEmpty()) {
        ShowProblem(tr("\"%1\" cannot be opened. %2").arg(GetFileName(), Problem));
        return;
    }
    if (!EnsureFolderWritable(false))
        return;
    TDataSourceName Record;
    if (const TOutcome Loaded =
            WithRelease([&] { return LoadFileDataSourceParams(*DataService, GetFileName(), Record); });
        !Loaded) {
        ShowProblem(Loaded.Message());
        return;
    }
    TDataSourceName Before;
    // Before keeps the loaded values so saving can tell a rename from replacing another file.
    Before.Assign(Record);
    if (EditAndSave(Record, &Before))
        Refresh();
}

void TFileDSNFrame::RemoveRecord()
{
    if (GetItemIndex() < 0)
        return;
    const QString FileName = GetFileName();
    // The question names the file path because removing deletes the file itself.
    if (!AskYesNo(tr("Are you sure you want to remove the file data source \"%1\"?\n\n"
                     "The file %2 is deleted.")
                      .arg(GetDSN(), FileName)))
        return;
    ShowIfFailed(WithRelease([&] { return DeleteFileDataSource(FileName); }));
    Refresh();
}
