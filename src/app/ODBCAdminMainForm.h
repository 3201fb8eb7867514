#pragma once

#include <QMainWindow>
#include <memory>

class QLabel;
class QStatusBar;
class QTabWidget;
class TDataSourceFrame;
class TDriverListFrame;
class TFileDSNFrame;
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
    QTabWidget *PageControl1() const;
    QStatusBar *StatusBar1() const;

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
    bool FListsLoaded = false;
};

// Gives Control a border of 4 pixels on every side inside its page.
void SetupMargins(QWidget *Control);
