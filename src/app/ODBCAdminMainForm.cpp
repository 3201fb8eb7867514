#include "app/ODBCAdminMainForm.h"
#include "ui_ODBCAdminMainForm.h"

#include "app/ConfigFilesDialog.h"
#include "app/DriverManagerChoice.h"
#include "app/HelpUtils.h"
#include "app/PidName.h"
#include "app/ProductInfo.h"
#include "dataservice/DSClasses.h"
#include "frames/ConfigFilesPanel.h"
#include "frames/DataSourceFrame.h"
#include "frames/DriverListFrame.h"
#include "frames/FileDSNFrame.h"
#include "frames/PoolingFrame.h"
#include "frames/TracingFrame.h"
#include "odbc/FileIO.h"
#include "widgets/MessageDialog.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionMenuItem>
#include <QTabBar>
#include <QTimer>
#include <QTreeWidget>
#include <QUndoStack>
#include <QVBoxLayout>

// The product picture lives in a static library's resources, which the linker
// would otherwise drop; registered once from outside any namespace.
static void RegisterProductAssets()
{
    Q_INIT_RESOURCE(quorin_assets);
}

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

// Passes Ctrl+Tab (Step 1) and Ctrl+Shift+Tab (Step -1) pressed anywhere in
// Window to Change, before the control with the focus sees them.
class TPageKeys final : public QObject
{
public:
    TPageKeys(QWidget *Window, std::function<void(int Step)> Change)
        : QObject(Window), FWindow(Window), FChange(std::move(Change))
    { }

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override
    {
        if (Event->type() != QEvent::KeyPress)
            return false;
        const auto *Target = qobject_cast<QWidget *>(Watched);
        const int Step = PageStep(*static_cast<QKeyEvent *>(Event));
        if (Step == 0 || !Target || Target->window() != FWindow)
            return false;
        FChange(Step);
        return true;
    }

private:
    // X11 sends Ctrl+Shift+Tab as Backtab.
    static int PageStep(const QKeyEvent &Key)
    {
        const Qt::KeyboardModifiers Modifiers = Key.modifiers() & ~Qt::KeypadModifier;
        if (!(Modifiers & Qt::ControlModifier) || (Modifiers & (Qt::AltModifier | Qt::MetaModifier)))
            return 0;
        if (Key.key() == Qt::Key_Backtab)
            return -1;
        if (Key.key() == Qt::Key_Tab)
            return (Modifiers & Qt::ShiftModifier) ? -1 : 1;
        return 0;
    }

    QWidget *FWindow;
    std::function<void(int)> FChange;
};

// Puts Frame on Page, filling it.
template <class TFrame>
TFrame *PlaceFrame(QWidget *Page, const QString &Name)
{
    auto *Frame = new TFrame(Page);   // owned by the page, so by the window
    Frame->setObjectName(Name);
    Page->layout()->addWidget(Frame);
    return Frame;
}

}   // namespace

void SetupMargins(QWidget *Control)
{
    Control->setContentsMargins(4, 4, 4, 4);
}

TMainForm::TMainForm(QWidget *Owner) : QMainWindow(Owner), ui(std::make_unique<Ui::TMainForm>())
{
    RegisterProductAssets();
    ui->setupUi(this);
    setFont(PixelFont(QStringLiteral("Tahoma"), 13));
    UpdateCaption();
    CreateConfigFilesButton();
    CreateUndoHistory();
    ReserveMenuBar();
    CreateDriverManagerChoice();
    DeclarePages();
    SetupAboutPage();
    // The About page's text waits for the page to be shown, as the other
    // pages' frames do: its fonts are not loaded for the first paint.
    ui->pnAbout->hide();
    ui->StatusBar1->showMessage(ProductCopyright);
    ui->PageControl1->setAccessibleName(tr("Pages"));
    // Every page's tab stays in sight: the window is at least as wide as
    // the tabs, rather than hiding some behind scroll arrows.
    ui->PageControl1->tabBar()->setUsesScrollButtons(false);
    ui->PageControl1->setCurrentWidget(ui->UserDataSourcesTab);
    // The page on show is part of the window from the start; the others
    // wait until they are shown. The layout brings back the last page shown.
    connect(ui->PageControl1, &QTabWidget::currentChanged, this, &TMainForm::PageShown);
    const bool Placed = RestoreLayout();
    BuildPage(ui->PageControl1->currentWidget());
    if (!isMaximized() && !isFullScreen())
        resize(size().expandedTo(minimumSizeHint()));
    if (!Placed)
        CentreOnScreen();
    // Ctrl+Tab must change the page wherever the focus is, also in controls
    // that would take the key for themselves (a combo box searches its items).
    qApp->installEventFilter(new TPageKeys(this, [this](int Step) { ChangePage(Step); }));
}

// Qt deletes the children in the order they were created: the driver frame,
// then the user frame, then the system frame. None of them touches the data
// service on the way out.
TMainForm::~TMainForm() = default;

QTabWidget *TMainForm::PageControl1() const
{
    return ui->PageControl1;
}
QStatusBar *TMainForm::StatusBar1() const
{
    return ui->StatusBar1;
}

void TMainForm::UpdateCaption()
{
    setWindowTitle(ProductCaption + QStringLiteral(" (") + GetPidName() + QStringLiteral(")"));
}

void TMainForm::DeclarePages()
{
    const auto DataSourcePage = [this](QWidget *Tab, const QString &Name, TODBCConfigLocation Location,
                                       const QString &ListName, TDataSourceFrame *&Field) {
        FPages[Tab] = {[=, this, &Field] {
                           Field = PlaceFrame<TDataSourceFrame>(Tab, Name);
                           Field->ConfigLocation = Location;
                           SetupMargins(Field);
                           Field->Grid()->setAccessibleName(ListName);
                           Field->SetUndoStack(FUndoStack);
                           ListFrameBuilt(Field);
                           return Field;
                       },
                       [&Field] { Field->Init(); }};
    };
    DataSourcePage(ui->UserDataSourcesTab, QStringLiteral("UserDataSourceFrame"), clUser, tr("User data sources"),
                   FUserDataSourceFrame);
    DataSourcePage(ui->SystemDataSourcesTab, QStringLiteral("SystemDataSourceFrame"), clSystem,
                   tr("System data sources"), FSystemDataSourceFrame);
    FPages[ui->FileDataSourcesTab] = {[this] {
                                          FFileDataSourceFrame = PlaceFrame<TFileDSNFrame>(
                                              ui->FileDataSourcesTab, QStringLiteral("FileDataSourceFrame"));
                                          SetupMargins(FFileDataSourceFrame);
                                          ListFrameBuilt(FFileDataSourceFrame);
                                          return FFileDataSourceFrame;
                                      },
                                      [this] { FFileDataSourceFrame->Init(); }};
    FPages[ui->DriversTab] = {[this] {
                                  FDriverListFrame =
                                      PlaceFrame<TDriverListFrame>(ui->DriversTab, QStringLiteral("DriverListFrame"));
                                  SetupMargins(FDriverListFrame);
                                  ListFrameBuilt(FDriverListFrame);
                                  return FDriverListFrame;
                              },
                              [this] { FDriverListFrame->Init(); }};
    FPages[ui->TracingTab] = {[this] {
                                  FTracingFrame =
                                      PlaceFrame<TTracingFrame>(ui->TracingTab, QStringLiteral("TracingFrame"));
                                  SetupMargins(FTracingFrame);
                                  return FTracingFrame;
                              },
                              [this] { FTracingFrame->Init(); }};
    // The About page names the driver manager's release, which takes
    // loading its library, and shows the product's picture: done when the
    // page is first shown.
    FPages[ui->AboutTab] = {[this] { return ui->pnAbout; },
                            [this] {
                                ui->imAboutImage->setPixmap(QPixmap(QStringLiteral(":/quorin/product.png")));
                                const QString DriverManager = DriverManagerText();
                                FlaDriverManager->setText(DriverManager);
                                ui->lbDriverManagerVersion->setText(DriverManager);
                            }};
    FPages[ui->PoolingTab] = {[this] {
                                  FPoolingFrame =
                                      PlaceFrame<TPoolingFrame>(ui->PoolingTab, QStringLiteral("PoolingFrame"));
                                  SetupMargins(FPoolingFrame);
                                  return FPoolingFrame;
                              },
                              [this] { FPoolingFrame->Init(); }};
}

void TMainForm::ListFrameBuilt(TGridDataFrame *Frame)
{
    FListFrames.push_back(Frame);
    QSettings Settings = LayoutSettings();
    Frame->RestoreColumns(Settings);
    if (FResized)
        Frame->Grid()->header()->setStretchLastSection(true);
    // A restored or repaired file may be read by every page.
    connect(Frame, &TGridDataFrame::ConfigurationFileReplaced, this, &TMainForm::ReloadLoadedPages);
}

TMainForm::TPage *TMainForm::PageOf(const QWidget *Tab)
{
    const auto Found = FPages.find(Tab);
    return Found == FPages.end() ? nullptr : &Found->second;
}

QWidget *TMainForm::BuildPage(const QWidget *Tab)
{
    TPage *Page = PageOf(Tab);
    if (!Page)
        return nullptr;
    if (!Page->Frame) {
        Page->Frame = Page->Build();
        // A layout shows a new child only when the event loop next turns;
        // shown now, the focus can go into the page as soon as it is on show.
        Page->Frame->setVisible(true);
        // A page made after the window took its size may need more room.
        if (isVisible())
            resize(size().expandedTo(minimumSizeHint()));
    }
    return Page->Frame;
}

void TMainForm::LoadPage(const QWidget *Tab)
{
    TPage *Page = PageOf(Tab);
    if (!Page || Page->Loaded)
        return;
    BuildPage(Tab);
    // Marked first: a page whose reading fails shows its error once, and
    // its Refresh reads it again.
    Page->Loaded = true;
    Page->Load();
}

bool TMainForm::IsPageBuilt(const QWidget *Page) const
{
    const auto Found = FPages.find(Page);
    return Found != FPages.end() && Found->second.Frame != nullptr;
}

bool TMainForm::IsPageLoaded(const QWidget *Page) const
{
    const auto Found = FPages.find(Page);
    return Found != FPages.end() && Found->second.Loaded;
}

void TMainForm::PageShown(int Index)
{
    const QWidget *Tab = ui->PageControl1->widget(Index);
    BuildPage(Tab);
    // Before the window is shown the data service may not exist yet.
    if (FListsLoaded)
        LoadPage(Tab);
}

void TMainForm::ReloadLoadedPages()
{
    const TDataService::TDriversReadOnce DriversReadOnce(*DataService);
    for (const QWidget *Tab : {ui->DriversTab, ui->SystemDataSourcesTab, ui->UserDataSourcesTab, ui->FileDataSourcesTab,
                               ui->TracingTab, ui->PoolingTab})
        if (TPage *Page = PageOf(Tab); Page && Page->Loaded)
            Page->Load();
}

TDriverListFrame *TMainForm::DriverListFrame()
{
    BuildPage(ui->DriversTab);
    return FDriverListFrame;
}

TDataSourceFrame *TMainForm::UserDataSourceFrame()
{
    BuildPage(ui->UserDataSourcesTab);
    return FUserDataSourceFrame;
}

TDataSourceFrame *TMainForm::SystemDataSourceFrame()
{
    BuildPage(ui->SystemDataSourcesTab);
    return FSystemDataSourceFrame;
}

TFileDSNFrame *TMainForm::FileDataSourceFrame()
{
    BuildPage(ui->FileDataSourcesTab);
    return FFileDataSourceFrame;
}

TTracingFrame *TMainForm::TracingFrame()
{
    BuildPage(ui->TracingTab);
    return FTracingFrame;
}

TPoolingFrame *TMainForm::PoolingFrame()
{
    BuildPage(ui->PoolingTab);
    return FPoolingFrame;
}

// The configuration files are one click away from every page, in the
// status bar.
void TMainForm::CreateConfigFilesButton()
{
    FbuConfigFiles = new QPushButton(tr("Configuration fi&les"), ui->StatusBar1);
    FbuConfigFiles->setObjectName(QStringLiteral("buConfigFiles"));
    FbuConfigFiles->setFlat(true);
    ui->StatusBar1->addPermanentWidget(FbuConfigFiles);
    connect(FbuConfigFiles, &QPushButton::clicked, this, &TMainForm::ShowConfigurationFiles);
}

void TMainForm::ShowConfigurationFiles()
{
    TConfigFilesDialog Dialog(this);
    connect(&Dialog, &TConfigFilesDialog::DriverManagerChosen, this, &TMainForm::ChooseDriverManager);
    Dialog.exec();
}

void TMainForm::CreateUndoHistory()
{
    FUndoStack = new QUndoStack(this);   // owned by the window
    FActUndo = FUndoStack->createUndoAction(this, tr("&Undo"));
    FActUndo->setObjectName(QStringLiteral("actUndo"));
    FActUndo->setShortcut(QKeySequence::Undo);
    FActRedo = FUndoStack->createRedoAction(this, tr("&Redo"));
    FActRedo->setObjectName(QStringLiteral("actRedo"));
    FActRedo->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence::Redo});
}

// Until the menu bar is made, a blank strip of its height holds its place,
// so the page does not move down when it comes. Where the menu bar is the
// system's own (macOS) the window has none to hold a place for.
void TMainForm::ReserveMenuBar()
{
    if (QGuiApplication::platformName() == QLatin1String("cocoa"))
        return;
    QStyleOptionMenuItem Item;
    Item.initFrom(this);
    Item.menuItemType = QStyleOptionMenuItem::Normal;
    Item.text = tr("&Edit");
    const int ItemHeight =
        style()
            ->sizeFromContents(QStyle::CT_MenuBarItem, &Item, fontMetrics().size(Qt::TextShowMnemonic, Item.text), this)
            .height();
    auto *StandIn = new QWidget(this);   // replaced, and deleted, by the menu bar
    StandIn->setObjectName(QStringLiteral("MenuBarStandIn"));
    StandIn->setFixedHeight(ItemHeight + 2 * style()->pixelMetric(QStyle::PM_MenuBarVMargin, nullptr, this)
                            + 2 * style()->pixelMetric(QStyle::PM_MenuBarPanelWidth, nullptr, this));
    setMenuWidget(StandIn);
}

// Made once the window is on screen: the menu bar loads the style's pictures,
// and with them every image plugin installed, which the first paint does not
// wait for.
void TMainForm::CreateMenus()
{
    if (FMenusCreated)
        return;
    FMenusCreated = true;
    QMenu *EditMenu = menuBar()->addMenu(tr("&Edit"));
    EditMenu->setObjectName(QStringLiteral("EditMenu"));
    EditMenu->addAction(FActUndo);
    EditMenu->addAction(FActRedo);
    if (!isMaximized() && !isFullScreen())
        resize(size().expandedTo(minimumSizeHint()));
}

QLabel *TMainForm::lbDriverManagerVersion() const
{
    return ui->lbDriverManagerVersion;
}

// The driver manager is chosen for a whole run: its rules shape every page.
// The menu remembers a choice for the next start.
void TMainForm::CreateDriverManagerChoice()
{
    const TDriverManager &InUse = DriverManagerInUse();
    FlaDriverManager = new QLabel(InUse.DisplayName(), ui->StatusBar1);
    FlaDriverManager->setObjectName(QStringLiteral("laDriverManager"));
    FlaDriverManager->setToolTip(tr("The driver manager this window works over."));
    ui->StatusBar1->addPermanentWidget(FlaDriverManager);
    ui->lbDriverManagerVersion->setText(InUse.DisplayName());
}

void TMainForm::ChooseDriverManager(TDriverManagerKind Kind)
{
    RememberDriverManager(Kind);
    const TDriverManager &Chosen = TDriverManager::Of(Kind);
    if (Kind == DriverManagerInUse().Kind)
        return;
    ShowMessage({tr("Driver manager"),
                 tr("The program works over %1 from its next start; this window stays with %2.")
                     .arg(Chosen.DisplayName(), DriverManagerInUse().DisplayName()),
                 QMessageBox::Information, QMessageBox::Ok});
}

void TMainForm::SaveLayout() const
{
    QSettings Settings = LayoutSettings();
    Settings.setValue(QStringLiteral("MainWindow/Geometry"), saveGeometry());
    Settings.setValue(QStringLiteral("MainWindow/Page"), ui->PageControl1->currentWidget()->objectName());
    // A page never shown keeps what was saved for it.
    for (const TGridDataFrame *Frame : FListFrames)
        Frame->SaveColumns(Settings);
    // Qt writes the file (and makes its folders) as this process: run as
    // root with a user's HOME, they are the user's.
    Settings.sync();
    FileIO::GiveToHomeOwner(Settings.fileName());
}

// A size saved with a smaller font or a shorter language may be too small
// now: the window is never smaller than its content. Qt puts a window saved
// on a screen that is gone back on one that is there.
bool TMainForm::RestoreLayout()
{
    QSettings Settings = LayoutSettings();
    const bool Placed = restoreGeometry(Settings.value(QStringLiteral("MainWindow/Geometry")).toByteArray());
    // Only the size was kept by earlier versions.
    const QSize Saved = Settings.value(QStringLiteral("MainWindow/Size")).toSize();
    if (!Placed && Saved.isValid())
        resize(Saved.expandedTo(minimumSize()));
    if (!isMaximized() && !isFullScreen())
        resize(size().expandedTo(minimumSizeHint()));
    for (TGridDataFrame *Frame : FListFrames)
        Frame->RestoreColumns(Settings);
    const QString PageName = Settings.value(QStringLiteral("MainWindow/Page")).toString();
    for (int Index = 0; Index < ui->PageControl1->count() && !PageName.isEmpty(); ++Index)
        if (ui->PageControl1->widget(Index)->objectName() == PageName)
            ui->PageControl1->setCurrentIndex(Index);
    return Placed;
}

void TMainForm::ChangePage(int Step)
{
    QTabWidget *Pages = ui->PageControl1;
    int Index = Pages->currentIndex();
    for (int Tried = 0; Tried < Pages->count(); ++Tried) {
        Index = (Index + Step + Pages->count()) % Pages->count();
        if (Pages->isTabEnabled(Index))
            break;
    }
    Pages->setCurrentIndex(Index);
    // The focus follows into the page (Qt takes it to the control last used
    // there) unless it is on the tabs themselves.
    const QWidget *Focus = QApplication::focusWidget();
    if (!Focus || (Focus != Pages->tabBar() && !Pages->currentWidget()->isAncestorOf(Focus)))
        FocusPage();
}

// The first control of the page on show that takes the focus by Tab.
void TMainForm::FocusPage()
{
    QWidget *Page = ui->PageControl1->currentWidget();
    for (QWidget *Candidate = Page->nextInFocusChain(); Candidate != Page; Candidate = Candidate->nextInFocusChain()) {
        if (Page->isAncestorOf(Candidate) && Candidate->isVisibleTo(Page) && Candidate->isEnabled()
            && (Candidate->focusPolicy() & Qt::TabFocus) && !Candidate->focusProxy()) {
            Candidate->setFocus(Qt::TabFocusReason);
            return;
        }
    }
    ui->PageControl1->tabBar()->setFocus(Qt::TabFocusReason);
}

void TMainForm::closeEvent(QCloseEvent *Event)
{
    SaveLayout();
    QMainWindow::closeEvent(Event);
}

void TMainForm::SetupAboutPage()
{
    // The links are reached by Tab (or Alt and the letter of their label)
    // and opened with Return or Space, as a click opens them.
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
        Link->setFocusPolicy(Qt::StrongFocus);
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
    FocusPage();
    // Loading from the show event keeps it inside Qt's event delivery, so a
    // library that cannot be loaded reaches the application's error handler
    // instead of ending the program.
    FormShow();
}

void TMainForm::paintEvent(QPaintEvent *Event)
{
    QMainWindow::paintEvent(Event);
    if (!FMenusCreated)
        QTimer::singleShot(0, this, &TMainForm::CreateMenus);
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
    case QEvent::FocusOut:
        if (!Label->hasFocus() && !Label->underMouse())
            lbUrlMouseLeave(Label);
        break;
    case QEvent::FocusIn:
        lbUrlMouseEnter(Label);
        break;
    case QEvent::KeyPress: {
        const int Key = static_cast<QKeyEvent *>(Event)->key();
        if (Key != Qt::Key_Return && Key != Qt::Key_Enter && Key != Qt::Key_Space)
            break;
        if (Label == ui->lbUrl)
            lbUrlClick();
        else
            lbMailClick();
        // The link keeps showing that it has the focus.
        lbUrlMouseEnter(Label);
        return true;
    }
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
    LoadPage(ui->PageControl1->currentWidget());
}

void TMainForm::FormResize()
{
    FResized = true;
    for (TGridDataFrame *Frame : FListFrames)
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

void TMainForm::lbUrlMouseEnter(QLabel *Label)
{
    SetFontColour(Label, HoverOrange);
}

void TMainForm::lbUrlMouseLeave(QLabel *Label)
{
    SetFontColour(Label, Blue);
}
