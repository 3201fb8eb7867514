// Runs one piece of the start-up in a process of its own, so that tests can
// run it as another (unprivileged) user:
//   quorin_app_probe bootstrap <folder> <file>   the per-user ODBC file bootstrap
//   quorin_app_probe pidname                     prints GetPidName()
//   quorin_app_probe caption                     prints the main window's caption
//   quorin_app_probe pages                       starts the program, prints what each
//                                                list page shows once loaded, and quits
//   quorin_app_probe filedsn                     starts the program, prints each row of
//                                                the File DSN page with why it is no
//                                                file data source, and quits
//   quorin_app_probe close                       starts the program and closes its
//                                                window as a user does (which saves
//                                                the window's layout)
//   quorin_app_probe rename <user|system> <name> <new name>
//                                                configures <name> on that page, types
//                                                the new name and presses OK; prints
//                                                every message, and the name the editor
//                                                shows if it opens again (then cancels)
#include "app/ApplicationRun.h"
#include "app/ODBCAdminMainForm.h"
#include "app/ODBCBootstrap.h"
#include "app/PidName.h"
#include "app/QuorinApplication.h"
#include "dataservice/DSClasses.h"
#include "dialogs/DataSourceEditor.h"
#include "frames/DamagedFilePanel.h"
#include "frames/DataSourceFrame.h"
#include "frames/DriverListFrame.h"
#include "frames/FileDSNFrame.h"
#include "widgets/MessageDialog.h"

#include <QApplication>
#include <QPushButton>
#include <QTabWidget>
#include <memory>

#include <QLabel>
#include <QTimer>
#include <QTreeWidget>

#include <QCoreApplication>
#include <QString>
#include <cstdio>

namespace {

int Print(const QString &Text)
{
    std::fputs(Text.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    return 0;
}

// One line per page: its rows, or what its damaged-file panel says.
void PrintPage(const char *Name, TGridDataFrame *Frame)
{
    QString Line = QString::fromLatin1(Name) + QStringLiteral(": ");
    if (Frame->ShowsDamagedFiles()) {
        QStringList Texts;
        for (const QLabel *Label : Frame->DamagedFilePanel()->findChildren<QLabel *>(QStringLiteral("laDamage")))
            Texts << Label->text();
        Print(Line + QStringLiteral("damaged: ") + Texts.join(QStringLiteral(" | ")));
        return;
    }
    QStringList Rows;
    for (int Row = 0; Row < Frame->GetCount(); ++Row)
        Rows << Frame->Grid()->topLevelItem(Row)->text(0);
    Print(Line + QStringLiteral("rows: ") + Rows.join(QLatin1Char(',')));
}

int RunPages(int argc, char *argv[])
{
    TQuorinApplication Application(argc, argv);
    SetMessageHook([](const TMessageRequest &Request) {
        Print(QStringLiteral("message: ") + Request.Text);
        return QMessageBox::Ok;
    });
    return RunAdministrator(Application, [](TMainForm &MainForm) {
        // The window opens on the page last shown, which an earlier run may
        // have left on another.
        MainForm.PageControl1()->setCurrentWidget(MainForm.findChild<QWidget *>(QStringLiteral("UserDataSourcesTab")));
        PrintPage("User DSN", MainForm.UserDataSourceFrame());
        // The other pages are read when first shown.
        MainForm.PageControl1()->setCurrentWidget(
            MainForm.findChild<QWidget *>(QStringLiteral("SystemDataSourcesTab")));
        PrintPage("System DSN", MainForm.SystemDataSourceFrame());
        MainForm.PageControl1()->setCurrentWidget(MainForm.findChild<QWidget *>(QStringLiteral("DriversTab")));
        PrintPage("Drivers", MainForm.DriverListFrame());
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    });
}

int RunFileDSNPage(int argc, char *argv[])
{
    TQuorinApplication Application(argc, argv);
    return RunAdministrator(Application, [](TMainForm &MainForm) {
        // A page is built and read when it is first shown.
        MainForm.PageControl1()->setCurrentWidget(MainForm.findChild<QWidget *>(QStringLiteral("FileDataSourcesTab")));
        TFileDSNFrame *Frame = MainForm.FileDataSourceFrame();
        for (int Row = 0; Row < Frame->GetCount(); ++Row) {
            Frame->SetItemIndex(Row);
            Print(Frame->Grid()->topLevelItem(Row)->text(0) + QStringLiteral(": ") + Frame->GetProblem());
        }
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    });
}

// Answers the data-source editor as a user would: the first showing gets
// the new name and OK, a second one is reported and cancelled.
void AnswerEditor(const QString &NewName)
{
    auto *Poll = new QTimer(qApp);
    auto Showings = std::make_shared<int>(0);
    QObject::connect(Poll, &QTimer::timeout, Poll, [Poll, Showings, NewName] {
        auto *Editor = qobject_cast<TDataSourceEditor *>(QApplication::activeModalWidget());
        if (!Editor || Editor->property("quorinProbeSeen").toInt() == *Showings + 1)
            return;
        Editor->setProperty("quorinProbeSeen", ++*Showings);
        if (*Showings == 1) {
            Editor->SetDSNName(NewName);
            Editor->buOK()->click();
            return;
        }
        Print(QStringLiteral("reopened: ") + Editor->GetDSNName());
        Editor->buCancel()->click();
        Poll->stop();
    });
    Poll->start(20);
}

int RunRename(int argc, char *argv[])
{
    TQuorinApplication Application(argc, argv);
    SetMessageHook([](const TMessageRequest &Request) {
        Print(QStringLiteral("message: ") + Request.Text);
        return QMessageBox::Ok;
    });
    const TBoxReports Reports;
    TDataService Service;
    DataService = &Service;
    TDataSourceFrame Frame(nullptr);
    Frame.ConfigLocation = QString::fromLocal8Bit(argv[2]) == QLatin1String("system") ? clSystem : clUser;
    Frame.Init();
    const QString Name = QString::fromLocal8Bit(argv[3]);
    for (int Row = 0; Row < Frame.GetCount(); ++Row)
        if (Frame.Grid()->topLevelItem(Row)->text(0) == Name)
            Frame.SetItemIndex(Row);
    AnswerEditor(QString::fromLocal8Bit(argv[4]));
    Frame.GridDblClick();
    DataService = nullptr;
    return 0;
}

}   // namespace

int main(int argc, char *argv[])
{
    const QString Mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (Mode == QLatin1String("bootstrap") && argc == 4) {
        EnsureUserODBCFile(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
        return 0;
    }
    if (Mode == QLatin1String("pidname")) {
        QCoreApplication Application(argc, argv);
        return Print(GetPidName());
    }
    if (Mode == QLatin1String("caption")) {
        TQuorinApplication Application(argc, argv);
        const TMainForm MainForm;
        return Print(MainForm.windowTitle());
    }
    if (Mode == QLatin1String("pages"))
        return RunPages(argc, argv);
    if (Mode == QLatin1String("filedsn"))
        return RunFileDSNPage(argc, argv);
    if (Mode == QLatin1String("close")) {
        TQuorinApplication Application(argc, argv);
        return RunAdministrator(Application,
                                [](TMainForm &MainForm) { QTimer::singleShot(0, &MainForm, &QWidget::close); });
    }
    if (Mode == QLatin1String("rename") && argc == 5)
        return RunRename(argc, argv);
    std::fputs("usage: quorin_app_probe bootstrap <folder> <file> | pidname | caption | pages | filedsn | close"
               " | rename <user|system> <name> <new name>\n",
               stderr);
    return 2;
}
