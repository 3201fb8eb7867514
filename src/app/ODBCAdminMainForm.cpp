#include "app/ODBCAdminMainForm.h"
#include "ui_ODBCAdminMainForm.h"

#include "frames/DataSourceFrame.h"
#include "frames/DriverListFrame.h"
#include "frames/ConfigFilesPanel.h"
#include "frames/FileDSNFrame.h"
#include "frames/PoolingFrame.h"
#include "frames/TracingFrame.h"
#include "dataservice/DSClasses.h"
#include "dataservice/MessageDialog.h"
#include "app/DriverManagerChoice.h"
#include "app/HelpUtils.h"
#include "app/PidName.h"
#include "app/ProductInfo.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QActionGroup>
#include <QMessageBox>
#include <QHeaderView>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>
#include <QMenuBar>
#include <QUndoStack>
#include <QMouseEvent>
#include <QScreen>
#include <QSettings>
#include <QTabBar>
#include <QTreeWidget>

// The product picture lives in a static library's resources, which the linker
// would otherwise drop; registered once from outside any namespace.
static void RegisterProductAssets() { Q_INIT_RESOURCE(quorin_assets); }

namespace {

const QColor Blue(0, 0, 255);
const QColor DarkBlue(0, 0, 160);
const QColor HoverOrange(255, 128, 64);

void SetFontColour(QLabel *Label, const QColor &Colour)
{
    QPalette Palette = Label->palette();
    Palette.setColor(QPalette::WindowText, Colour);
    Label->setPalette(Palette);
}

QFont PixelFont(const QString &Family, int PixelSize)
{
    QFont Font(Family);
    Font.setPixelSize(PixelSize);
    return Font;
}

QSettings LayoutSettings()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, MakerName, ProductFullName);
}

// Puts Frame on Page, filling it.
template <class TFrame> TFrame *PlaceFrame(QWidget *Page, const QString &Name)
{
    auto *Frame = new TFrame(Page);   // owned by the page, so by the window
    Frame->setObjectName(Name);
    Page->layout()->addWidget(Frame);
    return Frame;
}

} // namespace

void SetupMargins(QWidget *Control) { Control->setContentsMargins(4, 4, 4, 4); }

TMainForm::TMainForm(QWidget *Owner) : QMainWindow(Owner), ui(std::make_unique<Ui::TMainForm>())
{
    RegisterProductAssets();
    ui->setupUi(this);
    setFont(PixelFont(QStringLiteral("Tahoma"), 13));
    UpdateCaption();
    CreateFrames();
    CreateSettingsPages();
    CreateUndoHistory();
    CreateDriverManagerChoice();
    SetupAboutPage();
    ui->StatusBar1->showMessage(ProductCopyright);
    ui->PageControl1->setAccessibleName(tr("Pages"));
    // Every page's tab stays in sight: the window is at least as wide as
    // the tabs, rather than hiding some behind scroll arrows.
    ui->PageControl1->tabBar()->setUsesScrollButtons(false);
    ui->PageControl1->setCurrentWidget(ui->UserDataSourcesTab);
    RestoreLayout();
    CentreOnScreen();
}

// Qt deletes the children in the order they were created: the driver frame,
// then the user frame, then the system frame. None of them touches the data
// service on the way out.
TMainForm::~TMainForm() = default;

QTabWidget *TMainForm::PageControl1() const { return ui->PageControl1; }
QStatusBar *TMainForm::StatusBar1() const { return ui->StatusBar1; }

void TMainForm::UpdateCaption()
{
    setWindowTitle(ProductCaption + QStringLiteral(" (") + GetPidName() + QStringLiteral(")"));
}

void TMainForm::CreateFrames()
{
    FDriverListFrame = PlaceFrame<TDriverListFrame>(ui->DriversTab, QStringLiteral("DriverListFrame"));
    SetupMargins(FDriverListFrame);

    FUserDataSourceFrame =
        PlaceFrame<TDataSourceFrame>(ui->UserDataSourcesTab, QStringLiteral("UserDataSourceFrame"));
    FUserDataSourceFrame->ConfigLocation = clUser;
    SetupMargins(FUserDataSourceFrame);

    FSystemDataSourceFrame = PlaceFrame<TDataSourceFrame>(ui->SystemDataSourcesTab,
                                                          QStringLiteral("SystemDataSourceFrame"));
    FSystemDataSourceFrame->ConfigLocation = clSystem;
    SetupMargins(FSystemDataSourceFrame);

    FFileDataSourceFrame =
        PlaceFrame<TFileDSNFrame>(ui->FileDataSourcesTab, QStringLiteral("FileDataSourceFrame"));
    SetupMargins(FFileDataSourceFrame);

    FUserDataSourceFrame->Grid()->setAccessibleName(tr("User data sources"));
    FSystemDataSourceFrame->Grid()->setAccessibleName(tr("System data sources"));

    // A restored or repaired file may be read by every page.
    for (TGridDataFrame *Frame : std::initializer_list<TGridDataFrame *>{
             FDriverListFrame, FSystemDataSourceFrame, FUserDataSourceFrame, FFileDataSourceFrame})
        connect(Frame, &TGridDataFrame::ConfigurationFileReplaced, this, &TMainForm::FormShow);
}

// Tracing and pooling come before the About page; the configuration files
// are one click away from every page, in the status bar.
void TMainForm::CreateSettingsPages()
{
    const auto AddPage = [this](QWidget *Frame, const QString &PageName, const QString &Caption) {
        auto *Page = new QWidget;
        Page->setObjectName(PageName);
        auto *Layout = new QVBoxLayout(Page);
        Layout->setContentsMargins(0, 0, 0, 0);
        Frame->setParent(Page);
        Layout->addWidget(Frame);
        SetupMargins(Frame);
        ui->PageControl1->insertTab(ui->PageControl1->indexOf(ui->AboutTab), Page, Caption);
    };
    FTracingFrame = new TTracingFrame(nullptr);
    FTracingFrame->setObjectName(QStringLiteral("TracingFrame"));
    AddPage(FTracingFrame, QStringLiteral("TracingTab"), QStringLiteral("Tracing"));
    FPoolingFrame = new TPoolingFrame(nullptr);
    FPoolingFrame->setObjectName(QStringLiteral("PoolingFrame"));
    AddPage(FPoolingFrame, QStringLiteral("PoolingTab"), QStringLiteral("Connection Pooling"));

    FbuConfigFiles = new QPushButton(QStringLiteral("Configuration files"), ui->StatusBar1);
    FbuConfigFiles->setObjectName(QStringLiteral("buConfigFiles"));
    FbuConfigFiles->setFlat(true);
    ui->StatusBar1->addPermanentWidget(FbuConfigFiles);
    connect(FbuConfigFiles, &QPushButton::clicked, this, &TMainForm::ShowConfigurationFiles);
}

void TMainForm::ShowConfigurationFiles()
{
    QDialog Dialog(this);
    Dialog.setObjectName(QStringLiteral("ConfigFilesDialog"));
    Dialog.setWindowTitle(QStringLiteral("Configuration files"));
    auto *Layout = new QVBoxLayout(&Dialog);
    auto *Panel = new TConfigFilesPanel(&Dialog);
    Panel->setObjectName(QStringLiteral("ConfigFilesPanel"));
    auto *Buttons = new QDialogButtonBox(QDialogButtonBox::Close, &Dialog);
    Layout->addWidget(Panel, 1);
    Layout->addWidget(Buttons);
    connect(Buttons, &QDialogButtonBox::rejected, &Dialog, &QDialog::reject);
    Panel->Init();
    Dialog.resize(760, 260);
    Dialog.exec();
}

void TMainForm::CreateUndoHistory()
{
    FUndoStack = new QUndoStack(this);   // owned by the window
    FActUndo = FUndoStack->createUndoAction(this, QStringLiteral("Undo"));
    FActUndo->setObjectName(QStringLiteral("actUndo"));
    FActUndo->setShortcut(QKeySequence::Undo);
    FActRedo = FUndoStack->createRedoAction(this, QStringLiteral("Redo"));
    FActRedo->setObjectName(QStringLiteral("actRedo"));
    FActRedo->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence::Redo});
    QMenu *EditMenu = menuBar()->addMenu(QStringLiteral("&Edit"));
    EditMenu->setObjectName(QStringLiteral("EditMenu"));
    EditMenu->addAction(FActUndo);
    EditMenu->addAction(FActRedo);
    FUserDataSourceFrame->SetUndoStack(FUndoStack);
    FSystemDataSourceFrame->SetUndoStack(FUndoStack);
}

QLabel *TMainForm::lbDriverManagerVersion() const { return ui->lbDriverManagerVersion; }

// The driver manager is chosen for a whole run: its rules shape every page.
// The menu remembers a choice for the next start.
void TMainForm::CreateDriverManagerChoice()
{
    const TDriverManager &InUse = DriverManagerInUse();
    FlaDriverManager = new QLabel(InUse.DisplayName(), ui->StatusBar1);
    FlaDriverManager->setObjectName(QStringLiteral("laDriverManager"));
    FlaDriverManager->setToolTip(QStringLiteral("The driver manager this window works over."));
    ui->StatusBar1->addPermanentWidget(FlaDriverManager);
    ui->lbDriverManagerVersion->setText(InUse.DisplayName());

    QMenu *Menu = menuBar()->addMenu(QStringLiteral("&Driver manager"));
    Menu->setObjectName(QStringLiteral("DriverManagerMenu"));
    auto *Group = new QActionGroup(Menu);   // owned by the menu
    for (const TDriverManagerKind Kind : {TDriverManagerKind::IODBC, TDriverManagerKind::UnixODBC}) {
        const TDriverManager &Manager = TDriverManager::Of(Kind);
        QAction *Action = Menu->addAction(Manager.DisplayName());
        Action->setObjectName(QStringLiteral("act%1").arg(QString::fromLatin1(Manager.Id)));
        Action->setCheckable(true);
        Action->setChecked(Kind == InUse.Kind);
        Action->setActionGroup(Group);
        connect(Action, &QAction::triggered, this, [this, Kind] { ChooseDriverManager(Kind); });
    }
}

void TMainForm::ChooseDriverManager(TDriverManagerKind Kind)
{
    RememberDriverManager(Kind);
    const TDriverManager &Chosen = TDriverManager::Of(Kind);
    if (Kind == DriverManagerInUse().Kind)
        return;
    ShowMessage({QStringLiteral("Driver manager"),
                 QStringLiteral("The program works over %1 from its next start; this window stays with %2.")
                     .arg(Chosen.DisplayName(), DriverManagerInUse().DisplayName()),
                 QMessageBox::Information, QMessageBox::Ok});
}

void TMainForm::SaveLayout() const
{
    QSettings Settings = LayoutSettings();
    Settings.setValue(QStringLiteral("MainWindow/Size"), size());
    for (const TGridDataFrame *Frame : std::initializer_list<const TGridDataFrame *>{
             FDriverListFrame, FSystemDataSourceFrame, FUserDataSourceFrame, FFileDataSourceFrame})
        Frame->SaveColumns(Settings);
}

// A size saved with a smaller font or a shorter language may be too small
// now: the window is never smaller than its content.
void TMainForm::RestoreLayout()
{
    QSettings Settings = LayoutSettings();
    const QSize Saved = Settings.value(QStringLiteral("MainWindow/Size")).toSize();
    if (Saved.isValid())
        resize(Saved.expandedTo(minimumSize()));
    resize(size().expandedTo(minimumSizeHint()));
    for (TGridDataFrame *Frame : std::initializer_list<TGridDataFrame *>{
             FDriverListFrame, FSystemDataSourceFrame, FUserDataSourceFrame, FFileDataSourceFrame})
        Frame->RestoreColumns(Settings);
}

void TMainForm::closeEvent(QCloseEvent *Event)
{
    SaveLayout();
    QMainWindow::closeEvent(Event);
}

void TMainForm::SetupAboutPage()
{
    ui->lbProductName->setText(ProductFullName);
    ui->lbVersionNumber->setText(ProductVersion);
    ui->lbUrl->setText(MakerWebHost + QLatin1Char('/') + ProductShortURL);

    QFont TitleFont = PixelFont(QStringLiteral("Tahoma"), 15);
    TitleFont.setBold(true);
    ui->lbProductName->setFont(TitleFont);
    SetFontColour(ui->lbProductName, DarkBlue);

    for (QLabel *Label : {ui->lbUrl, ui->lbMail, ui->lbVersionNumber})
        SetFontColour(Label, Blue);
    for (QLabel *Link : {ui->lbUrl, ui->lbMail}) {
        QFont LinkFont = Link->font();
        LinkFont.setUnderline(true);
        Link->setFont(LinkFont);
        Link->setCursor(Qt::PointingHandCursor);
        Link->installEventFilter(this);
    }
}

void TMainForm::CentreOnScreen()
{
    if (const QScreen *Screen = screen())
        move(Screen->availableGeometry().center() - rect().center());
}

void TMainForm::showEvent(QShowEvent *Event)
{
    QMainWindow::showEvent(Event);
    if (FListsLoaded)
        return;
    FListsLoaded = true;
    // Loading from the show event keeps it inside Qt's event delivery, so a
    // library that cannot be loaded reaches the application's error handler
    // instead of ending the program.
    FormShow();
}

void TMainForm::resizeEvent(QResizeEvent *Event)
{
    QMainWindow::resizeEvent(Event);
    FormResize();
}

bool TMainForm::eventFilter(QObject *Watched, QEvent *Event)
{
    auto *Label = qobject_cast<QLabel *>(Watched);
    if (Label != ui->lbUrl && Label != ui->lbMail)
        return QMainWindow::eventFilter(Watched, Event);
    switch (Event->type()) {
    case QEvent::Enter:
        lbUrlMouseEnter(Label);
        break;
    case QEvent::Leave:
        lbUrlMouseLeave(Label);
        break;
    case QEvent::MouseButtonRelease: {
        const auto *Mouse = static_cast<QMouseEvent *>(Event);
        if (Mouse->button() != Qt::LeftButton || !Label->rect().contains(Mouse->position().toPoint()))
            break;
        if (Label == ui->lbUrl)
            lbUrlClick();
        else
            lbMailClick();
        break;
    }
    default:
        break;
    }
    return QMainWindow::eventFilter(Watched, Event);
}

void TMainForm::FormShow()
{
    const QString DriverManager = DriverManagerText();
    FlaDriverManager->setText(DriverManager);
    ui->lbDriverManagerVersion->setText(DriverManager);
    const TDataService::TDriversReadOnce DriversReadOnce(*DataService);
    FDriverListFrame->Init();
    FSystemDataSourceFrame->Init();
    FUserDataSourceFrame->Init();
    FFileDataSourceFrame->Init();
    FTracingFrame->Init();
    FPoolingFrame->Init();
}

void TMainForm::FormResize()
{
    if (!FDriverListFrame)   // a resize while the form is still being built
        return;
    for (TGridDataFrame *Frame : std::initializer_list<TGridDataFrame *>{
             FDriverListFrame, FSystemDataSourceFrame, FUserDataSourceFrame, FFileDataSourceFrame})
        Frame->Grid()->header()->setStretchLastSection(true);
}

void TMainForm::lbUrlClick()
{
    OpenURL(QStringLiteral("https://") + ui->lbUrl->text());
    SetFontColour(ui->lbUrl, Blue);
}

void TMainForm::lbMailClick()
{
    MailTo(ui->lbMail->text());
    SetFontColour(ui->lbMail, Blue);
}

void TMainForm::lbUrlMouseEnter(QLabel *Label) { SetFontColour(Label, HoverOrange); }

void TMainForm::lbUrlMouseLeave(QLabel *Label) { SetFontColour(Label, Blue); }
