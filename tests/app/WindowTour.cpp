/*
 * Drives the main window and each dialog through a fixed series of states so one visitor callback
 * can inspect every one. WriteDemoConfiguration runs first: it fills the temporary environment's
 * driver, data-source and trace files that the later steps read. Each step makes something current
 * or opens it, waits for idle, calls the visitor and then tears it down. Scoped dialogs are
 * destroyed at the end of their block, and modal ones are rejected. VisitDamagedFile damages the
 * user data-source file, then writes the saved bytes back and reloads the page.
 */
#include "WindowTour.h"

#include "DialogFixture.h"
#include "TestSupport.h"
#include "app/ODBCAdminMainForm.h"
#include "dataservice/DSDrivers.h"
#include "configfiles/ConfigFiles.h"
#include "isolation/IsolatedChild.h"
#include "dialogs/ConnectionTestProgress.h"
#include "dialogs/DataSourceEditor.h"
#include "dialogs/DriverEditor.h"
#include "dialogs/ImportPreviewForm.h"
#include "dialogs/SelectDriverForm.h"
#include "dialogs/TraceViewer.h"
#include "frames/DamagedFilePanel.h"
#include "frames/DataSourceFrame.h"
#include "frames/DriverListFrame.h"

#include <QDialog>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

using namespace TestSupport;

namespace WindowTour {

namespace {

void Show(QWidget &Window)
{
    Window.show();
    // A window that is not exposed only warns, so the tour carries on; waiting for idle afterwards
    // lets pending updates run before the visitor looks.
    if (!QTest::qWaitForWindowExposed(&Window))
        qWarning("%s was not shown", qPrintable(Window.objectName()));
    waitForIdle();
}

// Runs Visit on the next modal dialog, which Open brings up, and closes it.
void VisitModal(const QString &Name, const TVisitor &Visit, const std::function<void()> &Open)
{
    // Visited records whether the callback ran by the time Open returns; if not, the warning names
    // the step that failed to open.
    bool Visited = false;
    OnNextModal<QDialog>([&](QDialog *Dialog) {
        waitForIdle();
        Visit(Name, Dialog);
        Visited = true;
        // Reject closes the dialog as Cancel does, so nothing it shows is applied to the
        // configuration.
        Dialog->reject();
    });
    Open();
    if (!Visited)
        qWarning("%s did not open", qPrintable(Name));
}

}   // namespace

QString TraceFile(const TTempODBCEnv &Env)
{
    // The same path is written as the user file's TraceFile value and created with one entry, so
    // the trace viewer opens a file that exists.
    return Env.path() + QStringLiteral("/trace.log");
}

void WriteDemoConfiguration(const TTempODBCEnv &Env)
{
    const QByteArray Driver = TTempODBCEnv::sqliteDriverPath().toUtf8();
    // The system driver file registers SQLite3 with the environment's driver path; the user driver
    // file holds a section not listed under ODBC Drivers.
    TTempODBCEnv::writeFile(Env.systemInstIni(), "[ODBC Drivers]\nSQLite3 = Installed\n\n[SQLite3]\nDriver = " + Driver
                                                     + "\nDriverODBCVer = 03.00\nCPTimeout = 60\n\n"
                                                       "[ODBC Connection Pooling]\nRetry Wait = 10\n");
    TTempODBCEnv::writeFile(Env.userInstIni(), "[Old SQLite]\nDriver = libsqlite3odbc.so\n");
    TTempODBCEnv::writeFile(Env.userIni(),
                            "[ODBC Data Sources]\nSales = SQLite3\n\n[Sales]\nDriver = " + Driver
                                + "\nDescription = Sales figures\nDatabase = " + Env.path().toUtf8()
                                + "/sales.db\n\n[ODBC]\nTrace = 0\nTraceFile = " + TraceFile(Env).toUtf8() + "\n");
    TTempODBCEnv::writeFile(Env.systemIni(), "[ODBC Data Sources]\nStock = SQLite3\n\n[Stock]\nDriver = " + Driver
                                                 + "\nDescription = Stock levels\n");
    TTempODBCEnv::writeFile(TraceFile(Env), "[000000.000]\nprogram  1234 ENTER SQLAllocHandle\n");
}

void VisitPages(TMainForm &Form, const TVisitor &Visit)
{
    QTabWidget *Pages = Form.PageControl1();
    for (int Index = 0; Index < Pages->count(); ++Index) {
        // Each page is made current before its visit, since a page is read when first shown; the
        // visitor gets the whole form.
        Pages->setCurrentIndex(Index);
        waitForIdle();
        Visit(Pages->widget(Index)->objectName(), &Form);
    }
}

void VisitMenus(TMainForm &Form, const TMenuVisitor &Visit)
{
    Visit(QStringLiteral("Edit menu"), Form.findChild<QMenu *>(QStringLiteral("EditMenu")));
    TDataSourceFrame *User = Form.UserDataSourceFrame();
    // A first row is selected so the More menu and row menu have something to act on; when
    // MakeRowMenu returns no menu, that stop is skipped.
    User->SetItemIndex(0);
    waitForIdle();
    // The texts that name the other file are set as the menu opens.
    emit User->MoreMenu()->aboutToShow();
    Visit(QStringLiteral("More menu"), User->MoreMenu());
    if (const std::unique_ptr<QMenu> Menu = User->MakeRowMenu())
        Visit(QStringLiteral("User DSN row menu"), Menu.get());
    TDriverListFrame *Drivers = Form.DriverListFrame();
    Drivers->SetItemIndex(0);
    waitForIdle();
    if (const std::unique_ptr<QMenu> Menu = Drivers->MakeRowMenu())
        Visit(QStringLiteral("Drivers row menu"), Menu.get());
}

void VisitDialogs(TMainForm &Form, const TTempODBCEnv &Env, const TVisitor &Visit)
{
    // One record serves both the data-source editor and the import preview, where it appears as a
    // new row.
    TDataSourceName Record;
    Record.Name = QStringLiteral("Sales");
    Record.DriverName = QStringLiteral("SQLite3");
    Record.Description = QStringLiteral("Sales figures");
    Record.Params = QStringList{"Database=/srv/sales.db", "UID=ann", "PWD=secret"};
    {
        TDataSourceEditor Editor(&Form);
        Editor.SetInstance(&Record);
        Show(Editor);
        Visit(QStringLiteral("Data-source editor"), &Editor);
    }
    {
        TSelectDriverForm Chooser(&Form, &TDriverListFrame::MakeChoiceList);
        Show(Chooser);
        Visit(QStringLiteral("Driver chooser"), &Chooser);
    }
    {
        TDriverSection Section;
        Section.Name = QStringLiteral("SQLite3");
        Section.Location = clSystem;
        Section.Params = QStringList{"Driver=" + TTempODBCEnv::sqliteDriverPath(), "DriverODBCVer=03.00"};
        TDriverEditor Editor(&Form, Section, false);
        Show(Editor);
        Visit(QStringLiteral("Driver editor"), &Editor);
    }
    {
        // An empty section with the adding flag set shows the editor as it appears for a new
        // driver.
        TDriverEditor Editor(&Form, TDriverSection(), true);
        Show(Editor);
        Visit(QStringLiteral("Driver editor, adding"), &Editor);
    }
    {
        TImportPreviewRow New;
        New.Record = Record;
        // As the page words it.
        New.UserState = QCoreApplication::translate("TDataSourceFrame", "new");
        New.SystemState = New.UserState;
        TImportPreviewForm Preview(&Form, {New}, clUser);
        Show(Preview);
        Visit(QStringLiteral("Import preview"), &Preview);
    }
    {
        TTraceViewer Viewer(TraceFile(Env), &Form);
        Show(Viewer);
        Visit(QStringLiteral("Trace viewer"), &Viewer);
    }
    {
        // Never started: the box shows as it does while a driver keeps the
        // test waiting.
        TIsolatedChild Test(QStringLiteral(CONNECTION_TEST_PROGRAM), QStringLiteral("DRIVER=SQLite3;"), QString(), 25);
        // The child process object is handed over without being started, so the progress box stays
        // in its waiting state.
        TConnectionTestProgress Progress(Test, QStringLiteral("SQLite3"), &Form);
        Show(Progress);
        Visit(QStringLiteral("Connection test"), &Progress);
    }
    // The configuration-files dialog is modal, so it is opened through the form's own command and
    // closed by VisitModal.
    VisitModal(QStringLiteral("Configuration files"), Visit, [&] { Form.ShowConfigurationFiles(); });
}

void VisitDamagedFile(TMainForm &Form, const TTempODBCEnv &Env, const TVisitor &Visit)
{
    // A backup to offer, then NUL bytes where a crash leaves them.
    QString Error;
    // The backup is taken from the intact file before damage, so the restore dialog has one to
    // offer; a failure only warns.
    if (!ConfigBackup::BackUp(Env.userIni(), Error))
        qWarning("no backup: %s", qPrintable(Error));
    const QByteArray Sound = TTempODBCEnv::readFile(Env.userIni());
    // Four NUL bytes appended to the intact contents make the page show its damaged-file panel
    // after Init.
    TTempODBCEnv::writeFile(Env.userIni(), Sound + QByteArray(4, '\0'));
    TDataSourceFrame *Frame = Form.UserDataSourceFrame();
    // The frame's parent is the tab page, so setting it current shows the User DSN page before the
    // reload.
    Form.PageControl1()->setCurrentWidget(Frame->parentWidget());
    Frame->Init();
    waitForIdle();
    Visit(QStringLiteral("User DSN, file damaged"), &Form);
    auto *Panel = Frame->DamagedFilePanel();
    VisitModal(QStringLiteral("Restore a backup"), Visit,
               [&] { Panel->findChild<QPushButton *>(QStringLiteral("buRestore"))->click(); });
    VisitModal(QStringLiteral("Repair"), Visit,
               [&] { Panel->findChild<QPushButton *>(QStringLiteral("buRepair"))->click(); });
    // Writing back the saved bytes and calling Init again returns the page to its normal list for
    // any later steps.
    TTempODBCEnv::writeFile(Env.userIni(), Sound);
    Frame->Init();
    waitForIdle();
}

}   // namespace WindowTour
