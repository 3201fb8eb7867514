#pragma once

#include "odbc/DriverManager.h"

#include <QMainWindow>
#include <memory>

class QLabel;
class QStatusBar;
class QTabWidget;
class QUndoStack;
class TDataSourceFrame;
class TDriverListFrame;
class TFileDSNFrame;
class TPoolingFrame;
class TTracingFrame;
class QPushButton;
namespace Ui { class TMainForm; }

// The application's one window: user and system data sources, the installed
// drivers and an About page. It owns the three list frames, has them load
// their lists when it is first shown, and never calls the data service itself.
class TMainForm : public QMainWindow
{
    Q_OBJECT

public:
    explicit TMainForm(QWidget *Owner = nullptr);
    ~TMainForm() override;

    TDriverListFrame *DriverListFrame() const { return FDriverListFrame; }
    TDataSourceFrame *UserDataSourceFrame() const { return FUserDataSourceFrame; }
    TDataSourceFrame *SystemDataSourceFrame() const { return FSystemDataSourceFrame; }
    TFileDSNFrame *FileDataSourceFrame() const { return FFileDataSourceFrame; }
    TTracingFrame *TracingFrame() const { return FTracingFrame; }
    TPoolingFrame *PoolingFrame() const { return FPoolingFrame; }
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
    void SaveLayout() const;
    void RestoreLayout();

protected:
    void showEvent(QShowEvent *Event) override;
    void resizeEvent(QResizeEvent *Event) override;
    void closeEvent(QCloseEvent *Event) override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    void CreateFrames();
    void CreateSettingsPages();
    void CreateUndoHistory();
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
    bool FListsLoaded = false;
    QUndoStack *FUndoStack = nullptr;
    QAction *FActUndo = nullptr;
    QAction *FActRedo = nullptr;
};

// Gives Control a border of 4 pixels on every side inside its page.
void SetupMargins(QWidget *Control);
