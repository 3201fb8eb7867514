#include "AsUser.h"
#include "GridTexts.h"
#include "MainWindowFixture.h"
#include "MessageRecorder.h"
#include "TestSupport.h"
#include "URLCatcher.h"
#include "app/HelpUtils.h"
#include "app/ODBCAdminMainForm.h"
#include "app/ProductInfo.h"
#include "app/QuorinApplication.h"
#include "frames/DataSourceFrame.h"
#include "frames/DriverListFrame.h"
#include "frames/FileDSNFrame.h"
#include "odbc/Exception.h"

#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include <unistd.h>

// The main window over real iODBC, each test in its own ODBC world, with the
// application object whose general error handler shows escaping exceptions
// (that handler's own test is tst_application).

using TestSupport::ShowAndWait;
using TestSupport::TURLCatcher;

namespace {

const QColor Blue(0, 0, 255);
const QColor Orange(255, 128, 64);

QByteArray DataSourcesIni(const QStringList &Names)
{
    QByteArray Ini = "[ODBC Data Sources]\n";
    for (const QString &Name : Names)
        Ini += Name.toUtf8() + " = SQLite3\n";
    for (const QString &Name : Names)
        Ini += "\n[" + Name.toUtf8() + "]\nDriver = SQLite3\nDescription = " + Name.toUtf8() + "\n";
    return Ini;
}

// Drivers "SQLite3" and "A driver"; user data sources Zulu, alpha, Beta and
// system data sources Sys_b, SysA.
void WriteDemoConfiguration(const TTempODBCEnv &Env)
{
    TTempODBCEnv::writeFile(Env.systemInstIni(), "[ODBC Drivers]\nSQLite3 = Installed\nA driver = Installed\n\n"
                                                 "[SQLite3]\nDriver = "
                                                     + TTempODBCEnv::sqliteDriverPath().toUtf8()
                                                     + "\nDriverODBCVer = 03.00\n\n[A driver]\nDriver = "
                                                     + TTempODBCEnv::sqliteDriverPath().toUtf8() + "\n");
    TTempODBCEnv::writeFile(Env.userIni(), DataSourcesIni({"Zulu", "alpha", "Beta"}));
    TTempODBCEnv::writeFile(Env.systemIni(), DataSourcesIni({"Sys_b", "SysA"}));
}

QColor FontColour(const QLabel *Label)
{
    return Label->palette().color(QPalette::WindowText);
}

void Hover(QLabel *Label, bool Enter)
{
    if (Enter) {
        QEnterEvent Event(QPointF(2, 2), QPointF(2, 2), Label->mapToGlobal(QPointF(2, 2)));
        QApplication::sendEvent(Label, &Event);
    } else {
        QEvent Event(QEvent::Leave);
        QApplication::sendEvent(Label, &Event);
    }
}

}   // namespace

class TestMainForm : public QObject
{
    Q_OBJECT

private slots:
    // Every test gets its own ODBC world and a data service over it, as the
    // start-up provides before the window is first shown.
    void init();
    void cleanup();

    // The caption names the user who owns the process: root here, and the
    // unprivileged user in a real process run as that user, a name longer
    // than eight characters whole.
    void captionNamesTheProcessOwner();
    void captionOfAnUnprivilegedRunNamesThatUser_data();
    void captionOfAnUnprivilegedRunNamesThatUser();

    // Four pages in a fixed order, the user page active at start.
    void pagesComeInOrderWithUserDSNActive();

    // Size, fonts, status line and picture as the product looks.
    void windowHasItsSizesAndStatusLine();
    // The menu bar comes after the first paint into a place held at its
    // height, so nothing below it moves.
    void menuBarTakesAPlaceHeldAtItsHeight();

    // The About page texts and their looks.
    void aboutLabelsShowTheProductAndMaker_data();
    void aboutLabelsShowTheProductAndMaker();

    // The About labels stack from the top with their own spacing.
    void aboutLabelsStackWithTheirSpacing();

    // Only an address without "http" in front gets "http://"; the address is
    // passed on untrimmed. Mail addresses become mailto: links.
    void openURLAddsHttpOnlyWhenMissing_data();
    void openURLAddsHttpOnlyWhenMissing();
    void mailToMakesAMailtoLink();

    // Each frame sits on its page, filling it with a 4-pixel border; only the
    // driver list is read-only.
    void framesFillTheirPages();

    // Before the first paint only the page on show, the user page, is built
    // and read; every other page is built and read the first time it is
    // shown, and nothing is read before the window is shown.
    void pagesAreBuiltAndReadWhenFirstShown();

    // The lists load once; showing the window again does not reload them.
    void showingAgainDoesNotReload();

    // "Configure" and "Remove" on a page follow that page's own selection.
    void buttonsFollowTheSelectionOfTheirPage();

    // A resize stretches the last column of every list to the list's width.
    void resizeStretchesTheLastColumns();

    // The links open https:// + the web address (no second "http://") and
    // mailto: + the address, and are blue again after the click.
    void linksOpenTheirAddresses_data();
    void linksOpenTheirAddresses();

    // Hovering a link turns it orange, leaving turns it blue.
    void hoverColoursTheLinks_data();
    void hoverColoursTheLinks();

    // A driver manager that cannot be loaded: the data-source page, read
    // from its file, shows its rows; the Drivers page shows the error once
    // when first shown, and the program stays up and works once the library
    // is there again.
    void unloadableLibraryIsReportedAndTheProgramStaysUp();

    // The window's destruction never touches the data service, which is
    // already gone at shutdown.
    void windowOutlivesTheDataService();

private:
    TestSupport::TMainWindowFixture FWindow;
};

void TestMainForm::init()
{
    FWindow.Begin();
}

void TestMainForm::cleanup()
{
    FWindow.End();
}

void TestMainForm::captionNamesTheProcessOwner()
{
    if (::getuid() != 0)
        QSKIP("runs as root only");
    TMainForm Form;
    QCOMPARE(Form.windowTitle(), QString("Quorin ODBC Administrator (root)"));
}

void TestMainForm::captionOfAnUnprivilegedRunNamesThatUser_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("group");
    QTest::newRow("nobody") << "nobody"
                            << "nogroup";
    const TAccount Long = AccountWithLongName();
    QTest::newRow("a name longer than eight characters") << Long.User << Long.Group;
}

void TestMainForm::captionOfAnUnprivilegedRunNamesThatUser()
{
    QFETCH(QString, user);
    QFETCH(QString, group);
    if (!CanSwitchUser())
        QSKIP("needs root to run a child as another user");
    if (user.isEmpty())
        QSKIP("the user database has no name longer than eight characters");
    QVERIFY(ChangeOwner(FWindow.Env->home(), user, group));
    QProcessEnvironment Changes;
    Changes.insert("HOME", FWindow.Env->home());
    Changes.insert("QT_QPA_PLATFORM", "offscreen");
    Changes.insert("XDG_RUNTIME_DIR", FWindow.Env->home());
    const TProbeRun Run = RunProbeAs(user, group, {"caption"}, Changes);
    QVERIFY2(Run.ExitCode == 0, Run.Errors.constData());
    QCOMPARE(QString::fromUtf8(Run.Output), "Quorin ODBC Administrator (" + user + ")\n");
}

void TestMainForm::pagesComeInOrderWithUserDSNActive()
{
    TMainForm Form;
    QTabWidget *Pages = Form.PageControl1();
    QCOMPARE(Pages->objectName(), QString("PageControl1"));
    const QStringList Names{"UserDataSourcesTab",
                            "SystemDataSourcesTab",
                            "FileDataSourcesTab",
                            "DriversTab",
                            "TracingTab",
                            "PoolingTab",
                            "AboutTab"};
    const QStringList Captions{"User DSN", "System DSN",         "File DSN", "Drivers",
                               "Tracing",  "Connection Pooling", "About"};
    QCOMPARE(Pages->count(), Names.size());
    for (int I = 0; I < Names.size(); ++I) {
        QCOMPARE(Pages->widget(I)->objectName(), Names[I]);
        QCOMPARE(QString(Pages->tabText(I)).remove(QLatin1Char('&')), Captions[I]);
    }
    QCOMPARE(Pages->currentIndex(), 0);
}

void TestMainForm::windowHasItsSizesAndStatusLine()
{
    TMainForm Form;
    // The design size, widened only as far as every page's tab needs.
    QCOMPARE(Form.size(), QSize(607, 358).expandedTo(Form.minimumSizeHint()));
    QVERIFY(Form.width() <= 700);
    QCOMPARE(Form.minimumSize(), QSize(388, 278));
    QCOMPARE(Form.font().family(), QString("Tahoma"));
    QCOMPARE(Form.font().pixelSize(), 13);

    QVERIFY(ShowAndWait(Form));
    QStatusBar *Status = Form.StatusBar1();
    QCOMPARE(Status->objectName(), QString("StatusBar1"));
    QCOMPARE(Status->height(), 23);
    QCOMPARE(Status->currentMessage(), ProductCopyright);
    QVERIFY(Status->currentMessage().startsWith("Copyright (c) 2026 Quorin."));

    auto *Panel = Form.findChild<QWidget *>("pnAboutImage");
    auto *Image = Form.findChild<QLabel *>("imAboutImage");
    QVERIFY(Panel && Image);
    Form.PageControl1()->setCurrentWidget(Form.findChild<QWidget *>("AboutTab"));
    QTRY_COMPARE(Panel->width(), 124);
    QCOMPARE(Image->geometry(), QRect(24, 24, 64, 64));
    QCOMPARE(Image->pixmap().size(), QSize(64, 64));
}

void TestMainForm::menuBarTakesAPlaceHeldAtItsHeight()
{
    TMainForm Form;
    QWidget *StandIn = Form.menuWidget();
    QVERIFY(StandIn && !qobject_cast<QMenuBar *>(StandIn));
    const int HeldHeight = StandIn->minimumHeight();
    QVERIFY(HeldHeight > 0);
    const QPointer<QWidget> Held(StandIn);

    QVERIFY(ShowAndWait(Form));
    auto *Bar = qobject_cast<QMenuBar *>(Form.menuWidget());
    QVERIFY(Bar);
    QCOMPARE(Bar->height(), HeldHeight);
    QVERIFY(Bar->findChild<QMenu *>("EditMenu"));
    QTRY_VERIFY(Held.isNull());
}

void TestMainForm::aboutLabelsShowTheProductAndMaker_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("underlined");
    QTest::addColumn<bool>("handCursor");

    const QColor Plain = QApplication::palette().color(QPalette::WindowText);
    QTest::newRow("product") << "lbProductName"
                             << "Quorin ODBC Administrator" << QColor(0, 0, 160) << true << false << false;
    QTest::newRow("version caption") << "lbVersion"
                                     << "Version:" << Plain << false << false << false;
    QTest::newRow("version") << "lbVersionNumber"
                             << "1.0.0" << Blue << false << false << false;
    QTest::newRow("web caption") << "lbWeb"
                                 << "&Web:" << Plain << false << false << false;
    QTest::newRow("web") << "lbUrl"
                         << "www.quorin.example/odbcadmin" << Blue << false << true << true;
    QTest::newRow("mail caption") << "lbEmail"
                                  << "E-&mail:" << Plain << false << false << false;
    QTest::newRow("mail") << "lbMail"
                          << "support@quorin.example" << Blue << false << true << true;
}

void TestMainForm::aboutLabelsShowTheProductAndMaker()
{
    QFETCH(QString, label);
    QFETCH(QString, text);
    QFETCH(QColor, colour);
    QFETCH(bool, bold);
    QFETCH(bool, underlined);
    QFETCH(bool, handCursor);

    TMainForm Form;
    auto *Label = Form.findChild<QLabel *>(label);
    QVERIFY(Label);
    QCOMPARE(Label->text(), text);
    QCOMPARE(FontColour(Label), colour);
    QCOMPARE(Label->font().bold(), bold);
    QCOMPARE(Label->font().underline(), underlined);
    QCOMPARE(Label->cursor().shape() == Qt::PointingHandCursor, handCursor);
    if (label == "lbProductName")
        QCOMPARE(Label->font().pixelSize(), 15);
}

void TestMainForm::aboutLabelsStackWithTheirSpacing()
{
    TMainForm Form;
    Form.PageControl1()->setCurrentWidget(Form.findChild<QWidget *>("AboutTab"));
    QVERIFY(ShowAndWait(Form));
    const QList<QPair<QString, int>> Stack{{"lbProductName", 24},
                                           {"lbVersion", 24},
                                           {"lbVersionNumber", 8},
                                           {"lbDriverManager", 8},
                                           {"lbDriverManagerVersion", 8},
                                           {"lbWeb", 8},
                                           {"lbUrl", 8},
                                           {"lbEmail", 8},
                                           {"lbMail", 8}};
    auto *Panel = Form.findChild<QWidget *>("pnAbout");
    QVERIFY(Panel);
    int Bottom = 0;
    for (const auto &[Name, Space] : Stack) {
        auto *Label = Form.findChild<QLabel *>(Name);
        QVERIFY(Label);
        QCOMPARE(Label->parentWidget(), Panel);
        QCOMPARE(Label->y() - Bottom, Space);
        QCOMPARE(Label->width(), Panel->width());
        Bottom = Label->geometry().bottom() + 1;
    }
}

void TestMainForm::openURLAddsHttpOnlyWhenMissing_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("opened");

    QTest::newRow("bare host") << "www.quorin.example"
                               << "http://www.quorin.example";
    QTest::newRow("https kept") << "https://www.quorin.example"
                                << "https://www.quorin.example";
    QTest::newRow("upper-case scheme kept") << "HTTP://x.example"
                                            << "HTTP://x.example";
    QTest::newRow("leading blanks kept, no prefix") << "  http://x.example"
                                                    << "  http://x.example";
    QTest::newRow("other scheme gets the prefix") << "ftp://x.example"
                                                  << "http://ftp://x.example";
    QTest::newRow("empty") << ""
                           << "http://";
}

void TestMainForm::openURLAddsHttpOnlyWhenMissing()
{
    QFETCH(QString, url);
    QFETCH(QString, opened);
    TURLCatcher URLs;
    OpenURL(url);
    QCOMPARE(URLs.Opened, QStringList{opened});
}

void TestMainForm::mailToMakesAMailtoLink()
{
    TURLCatcher URLs;
    MailTo("someone@quorin.example");
    QCOMPARE(URLs.Opened, QStringList{"mailto:someone@quorin.example"});
}

void TestMainForm::framesFillTheirPages()
{
    TMainForm Form;
    QVERIFY(ShowAndWait(Form));
    const struct
    {
        TGridDataFrame *Frame;
        const char *Name;
        const char *Page;
        bool ReadOnly;
    } Expected[] = {
        // The Drivers page has its actions too (register, add, check...).
        {Form.DriverListFrame(), "DriverListFrame", "DriversTab", false},
        {Form.UserDataSourceFrame(), "UserDataSourceFrame", "UserDataSourcesTab", false},
        {Form.SystemDataSourceFrame(), "SystemDataSourceFrame", "SystemDataSourcesTab", false},
        {Form.FileDataSourceFrame(), "FileDataSourceFrame", "FileDataSourcesTab", false},
    };
    for (const auto &E : Expected) {
        QCOMPARE(E.Frame->objectName(), QString(E.Name));
        QCOMPARE(E.Frame->parentWidget()->objectName(), QString(E.Page));
        QCOMPARE(E.Frame->contentsMargins(), QMargins(4, 4, 4, 4));
        QCOMPARE(E.Frame->GetReadOnly(), E.ReadOnly);
        Form.PageControl1()->setCurrentWidget(E.Frame->parentWidget());
        QTRY_COMPARE(E.Frame->geometry(), E.Frame->parentWidget()->rect());
    }
    QCOMPARE(Form.UserDataSourceFrame()->ConfigLocation, clUser);
    QCOMPARE(Form.SystemDataSourceFrame()->ConfigLocation, clSystem);
}

void TestMainForm::pagesAreBuiltAndReadWhenFirstShown()
{
    WriteDemoConfiguration(*FWindow.Env);
    TestSupport::TScopedDataService &Service = *FWindow.Service;
    TMainForm Form;
    QTabWidget *Pages = Form.PageControl1();
    const auto Tab = [&Form](const char *Name) { return Form.findChild<QWidget *>(Name); };
    const QList<QWidget *> Others{Tab("SystemDataSourcesTab"), Tab("FileDataSourcesTab"), Tab("DriversTab"),
                                  Tab("TracingTab"), Tab("PoolingTab")};
    QVERIFY(Form.IsPageBuilt(Tab("UserDataSourcesTab")));
    for (const QWidget *Page : Others)
        QVERIFY2(!Form.IsPageBuilt(Page), qPrintable(Page->objectName()));

    // Switching pages before the window is shown reads nothing.
    Pages->setCurrentWidget(Tab("DriversTab"));
    QVERIFY(Form.IsPageBuilt(Tab("DriversTab")));
    QVERIFY(!Form.IsPageLoaded(Tab("DriversTab")));
    QCOMPARE(Form.DriverListFrame()->GetCount(), 0);
    Pages->setCurrentWidget(Tab("UserDataSourcesTab"));

    Form.show();
    QVERIFY(Form.IsPageLoaded(Tab("UserDataSourcesTab")));
    QCOMPARE(TestSupport::ColumnTexts(*Form.UserDataSourceFrame(), 0), (QStringList{"alpha", "Beta", "Zulu"}));
    for (const QWidget *Page : Others)
        QVERIFY2(!Form.IsPageLoaded(Page), qPrintable(Page->objectName()));
    QVERIFY(!Form.IsPageBuilt(Tab("SystemDataSourcesTab")));

    Pages->setCurrentWidget(Tab("DriversTab"));
    QVERIFY(Form.IsPageLoaded(Tab("DriversTab")));
    QCOMPARE(TestSupport::ColumnTexts(*Form.DriverListFrame(), 0), (QStringList{"A driver", "SQLite3"}));
    QCOMPARE(Form.DriverListFrame()->Grid()->topLevelItem(0)->text(1), QString("##.##"));
    QVERIFY(!Form.IsPageLoaded(Tab("SystemDataSourcesTab")));
    Pages->setCurrentWidget(Tab("SystemDataSourcesTab"));
    QCOMPARE(TestSupport::ColumnTexts(*Form.SystemDataSourceFrame(), 0), (QStringList{"SysA", "Sys_b"}));
    for (const QWidget *Page : Others)
        QVERIFY2(Form.IsPageBuilt(Page) == (Page == Tab("DriversTab") || Page == Tab("SystemDataSourcesTab")),
                 qPrintable(Page->objectName()));
    QVERIFY(!Service.Service().HasODBCClient());
}

void TestMainForm::showingAgainDoesNotReload()
{
    WriteDemoConfiguration(*FWindow.Env);
    TMainForm Form;
    Form.show();
    QCOMPARE(Form.UserDataSourceFrame()->GetCount(), 3);

    TTempODBCEnv::writeFile(FWindow.Env->userIni(), DataSourcesIni({"Only"}));
    Form.hide();
    Form.show();
    QCOMPARE(TestSupport::ColumnTexts(*Form.UserDataSourceFrame(), 0), (QStringList{"alpha", "Beta", "Zulu"}));
}

void TestMainForm::buttonsFollowTheSelectionOfTheirPage()
{
    WriteDemoConfiguration(*FWindow.Env);
    TMainForm Form;
    QVERIFY(ShowAndWait(Form));
    TDataSourceFrame *User = Form.UserDataSourceFrame();
    TDataSourceFrame *System = Form.SystemDataSourceFrame();
    TestSupport::waitForIdle();
    QVERIFY(User->AddButton()->isEnabled());
    QVERIFY(!User->ConfigureButton()->isEnabled());
    QVERIFY(!User->RemoveButton()->isEnabled());

    const QTreeWidget *Grid = User->Grid();
    const QPoint Row = Grid->visualItemRect(Grid->topLevelItem(1)).center();
    QTest::mouseClick(Grid->viewport(), Qt::LeftButton, {}, Row);
    TestSupport::waitForIdle();
    QCOMPARE(User->GetDSN(), QString("Beta"));
    QVERIFY(User->ConfigureButton()->isEnabled());
    QVERIFY(User->RemoveButton()->isEnabled());
    QVERIFY(!System->actConfigureRecord()->isEnabled());
    QVERIFY(!System->actRemoveRecord()->isEnabled());
}

void TestMainForm::resizeStretchesTheLastColumns()
{
    TMainForm Form;
    QVERIFY(!Form.DriverListFrame()->Grid()->header()->stretchLastSection());
    QVERIFY(ShowAndWait(Form));
    Form.resize(700, 400);
    for (TGridDataFrame *Frame : std::initializer_list<TGridDataFrame *>{
             Form.DriverListFrame(), Form.SystemDataSourceFrame(), Form.UserDataSourceFrame()})
        QTRY_VERIFY(Frame->Grid()->header()->stretchLastSection());
}

void TestMainForm::linksOpenTheirAddresses_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("url");

    QTest::newRow("web") << "lbUrl"
                         << "https://www.quorin.example/odbcadmin";
    QTest::newRow("mail") << "lbMail"
                          << "mailto:support@quorin.example";
}

void TestMainForm::linksOpenTheirAddresses()
{
    QFETCH(QString, label);
    QFETCH(QString, url);

    TURLCatcher URLs;
    TMainForm Form;
    Form.PageControl1()->setCurrentWidget(Form.findChild<QWidget *>("AboutTab"));
    QVERIFY(ShowAndWait(Form));
    auto *Link = Form.findChild<QLabel *>(label);
    QVERIFY(Link);
    Hover(Link, true);
    QCOMPARE(FontColour(Link), Orange);
    QTest::mouseClick(Link, Qt::LeftButton, {}, QPoint(3, 3));
    QCOMPARE(URLs.Opened, QStringList{url});
    // Blue at once, though the pointer is still over the link.
    QCOMPARE(FontColour(Link), Blue);

    // A click with another button opens nothing.
    QTest::mouseClick(Link, Qt::RightButton, {}, QPoint(3, 3));
    QCOMPARE(URLs.Opened.size(), 1);
}

void TestMainForm::hoverColoursTheLinks_data()
{
    QTest::addColumn<QString>("label");
    QTest::newRow("web") << "lbUrl";
    QTest::newRow("mail") << "lbMail";
}

void TestMainForm::hoverColoursTheLinks()
{
    QFETCH(QString, label);
    TMainForm Form;
    auto *Link = Form.findChild<QLabel *>(label);
    auto *Other = Form.findChild<QLabel *>(label == "lbUrl" ? "lbMail" : "lbUrl");
    QCOMPARE(FontColour(Link), Blue);
    Hover(Link, true);
    QCOMPARE(FontColour(Link), Orange);
    QCOMPARE(FontColour(Other), Blue);
    Hover(Link, false);
    QCOMPARE(FontColour(Link), Blue);

    // Plain labels do not react.
    auto *Caption = Form.findChild<QLabel *>("lbWeb");
    const QColor Before = FontColour(Caption);
    Hover(Caption, true);
    QCOMPARE(FontColour(Caption), Before);
}

void TestMainForm::unloadableLibraryIsReportedAndTheProgramStaysUp()
{
    WriteDemoConfiguration(*FWindow.Env);
    TestSupport::TScopedDataService &Service = *FWindow.Service;
    TestSupport::TMessageRecorder Messages;
    Service.Service().SetLibraryNamesForTesting("/nonexistent/libiodbc.so.2", QString());

    TMainForm Form;
    QVERIFY(ShowAndWait(Form));
    TestSupport::waitForIdle();
    QCOMPARE(TestSupport::ColumnTexts(*Form.UserDataSourceFrame(), 0), (QStringList{"alpha", "Beta", "Zulu"}));
    QCOMPARE(Messages.Shown.size(), 0);

    // Chosen with the mouse, as the user does: the error reaches the
    // application's handler.
    QTabBar *Tabs = Form.PageControl1()->tabBar();
    const int Drivers = Form.PageControl1()->indexOf(Form.findChild<QWidget *>("DriversTab"));
    QTest::mouseClick(Tabs, Qt::LeftButton, {}, Tabs->tabRect(Drivers).center());
    TestSupport::waitForIdle();
    QCOMPARE(Form.PageControl1()->currentIndex(), Drivers);
    QCOMPARE(Messages.Shown.size(), 1);
    QCOMPARE(Messages.Shown[0].Caption, QString("Error"));
    QCOMPARE(Messages.Shown[0].Icon, QMessageBox::Critical);
    QCOMPARE(Messages.Shown[0].Buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QVERIFY2(Messages.Shown[0].Text.contains("libiodbc"), qPrintable(Messages.Shown[0].Text));
    QVERIFY(Form.isVisible());
    QCOMPARE(Form.DriverListFrame()->GetCount(), 0);
    QVERIFY(!Service.Service().HasODBCClient());

    // Still running: once the library is there, the page reloads normally.
    Service.Service().SetLibraryNamesForTesting(QString(), QString());
    Form.DriverListFrame()->Refresh();
    QCOMPARE(TestSupport::ColumnTexts(*Form.DriverListFrame(), 0), (QStringList{"A driver", "SQLite3"}));
    QCOMPARE(Messages.Shown.size(), 1);
}

void TestMainForm::windowOutlivesTheDataService()
{
    WriteDemoConfiguration(*FWindow.Env);
    auto Form = std::make_unique<TMainForm>();
    Form->show();
    QCOMPARE(Form->UserDataSourceFrame()->GetCount(), 3);
    FWindow.Service.reset();
    QVERIFY(DataService == nullptr);
    Form.reset();
}

int main(int argc, char *argv[])
{
    TQuorinApplication Application(argc, argv);
    TestMainForm Test;
    return QTest::qExec(&Test, argc, argv);
}

#include "tst_mainform.moc"
