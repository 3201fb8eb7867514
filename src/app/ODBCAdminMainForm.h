#pragma once

#include "odbc/DriverManager.h"

#include <QMainWindow>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class QBoxLayout;
class QComboBox;
class QDialog;
class QLabel;
class QStatusBar;
class QTabWidget;
class QUndoStack;
class TDataSourceFrame;
class TDriverListFrame;
class TGridDataFrame;
class TFileDSNFrame;
class TPoolingFrame;
class TTracingFrame;
class QPushButton;
namespace Ui {
class TMainForm;
}

// The application's one window: user and system data sources, the installed
// drivers and an About page. It owns the list frames and never calls the data
// service itself. A page's frame is made the first time it is needed, and
// reads its list the first time its page is shown: before the first paint
// only the page on show is built and read.
class TMainForm : public QMainWindow
{
    Q_OBJECT

public:
    explicit TMainForm(QWidget *Owner = nullptr);
    ~TMainForm() override;

    // Each page's frame, made (not loaded) on first use.
    TDriverListFrame *DriverListFrame();
    TDataSourceFrame *UserDataSourceFrame();
    TDataSourceFrame *SystemDataSourceFrame();
    TFileDSNFrame *FileDataSourceFrame();
    TTracingFrame *TracingFrame();
    TPoolingFrame *PoolingFrame();
    // Whether Page's frame exists, and whether it has read its list.
    bool IsPageBuilt(const QWidget *Page) const;
    bool IsPageLoaded(const QWidget *Page) const;
    // "Configuration files" in the status bar: where iODBC's files are.
    QPushButton *buConfigFiles() const { return FbuConfigFiles; }
    // The driver manager in use, in the status bar and on the About page.
    QLabel *laDriverManager() const { return FlaDriverManager; }
    QLabel *lbDriverManagerVersion() const;
    void ShowConfigurationFiles();
    QTabWidget *PageControl1() const;
    QStatusBar *StatusBar1() const;
    // The steps taken on the configuration while the program runs, to undo
    // and redo; any action that changes a file may push its step here.
    QUndoStack *UndoStack() const { return FUndoStack; }
    QAction *actUndo() const { return FActUndo; }
    QAction *actRedo() const { return FActRedo; }

    void UpdateCaption();

    // The window's size and the lists' column widths, kept between runs in
    // the program's own settings (not in any ODBC file).
    // Also where the window stands (on which screen, maximised or not) and
    // the page last shown. RestoreLayout answers whether a place was kept.
    void SaveLayout() const;
    bool RestoreLayout();

    // Shows the next (Step 1) or previous (Step -1) page, as Ctrl+Tab and
    // Ctrl+Shift+Tab do from anywhere in the window.
    void ChangePage(int Step);
    // Puts the focus on the first control of the page on show.
    void FocusPage();

protected:
    void showEvent(QShowEvent *Event) override;
    void paintEvent(QPaintEvent *Event) override;
    void resizeEvent(QResizeEvent *Event) override;
    void closeEvent(QCloseEvent *Event) override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    // How one page's frame is made, and its state.
    struct TPage
    {
        std::function<QWidget *()> Build;   // makes the frame, placed on its page
        std::function<void()> Load;         // reads the frame's list
        QWidget *Frame = nullptr;
        bool Loaded = false;
    };

    void DeclarePages();
    void CreateConfigFilesButton();
    TPage *PageOf(const QWidget *Tab);   // none for the About page
    QWidget *BuildPage(const QWidget *Tab);
    void LoadPage(const QWidget *Tab);
    void PageShown(int Index);
    void ReloadLoadedPages();
    // What every list frame gets once made: its saved columns, the stretch
    // of its last column after a resize, a reload after a file is replaced.
    void ListFrameBuilt(TGridDataFrame *Frame);
    void CreateUndoHistory();
    void ReserveMenuBar();
    void CreateMenus();
    void CreateDriverManagerChoice();
    void ChooseDriverManager(TDriverManagerKind Kind);
    void SetupAboutPage();
    void CentreOnScreen();

    void FormShow();
    void FormResize();
    void lbUrlClick();
    void lbMailClick();
    void lbUrlMouseEnter(QLabel *Label);
    void lbUrlMouseLeave(QLabel *Label);

    std::unique_ptr<Ui::TMainForm> ui;
    TDriverListFrame *FDriverListFrame = nullptr;
    TDataSourceFrame *FUserDataSourceFrame = nullptr;
    TDataSourceFrame *FSystemDataSourceFrame = nullptr;
    TFileDSNFrame *FFileDataSourceFrame = nullptr;
    TTracingFrame *FTracingFrame = nullptr;
    TPoolingFrame *FPoolingFrame = nullptr;
    QPushButton *FbuConfigFiles = nullptr;
    QLabel *FlaDriverManager = nullptr;
    std::map<const QWidget *, TPage> FPages;
    std::vector<TGridDataFrame *> FListFrames;   // the list frames made so far
    bool FListsLoaded = false;
    bool FResized = false;
    bool FMenusCreated = false;
    QUndoStack *FUndoStack = nullptr;
    QAction *FActUndo = nullptr;
    QAction *FActRedo = nullptr;
};

// Gives Control a border of 4 pixels on every side inside its page.
void SetupMargins(QWidget *Control);
