// The window and its dialogs from the keyboard alone, as a user without a
// mouse meets them: every key goes to the control that has the focus, over
// real iODBC and the SQLite3 driver in a private configuration.

#include "DialogFixture.h"
#include "IniSection.h"
#include "MainWindowFixture.h"
#include "MessageRecorder.h"
#include "TestSupport.h"
#include "URLCatcher.h"
#include "WidgetTree.h"
#include "WindowTour.h"
#include "app/HelpUtils.h"
#include "app/ODBCAdminMainForm.h"
#include "app/ProductInfo.h"
#include "app/Translations.h"
#include "dialogs/DriverEditor.h"
#include "frames/DataSourceFrame.h"
#include "frames/DriverListFrame.h"
#include "frames/PoolingFrame.h"
#include "frames/TracingFrame.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTranslator>

#include <map>
#include <set>

using namespace TestSupport;

namespace {

QString Describe(const QWidget *Widget)
{
    return QStringLiteral("%1 (%2)").arg(Widget->objectName(), QString::fromLatin1(Widget->metaObject()->className()));
}

// The controls of Part that Tab must reach: shown, enabled, taking the
// focus by Tab themselves (not through another).
std::set<QWidget *> TabStops(QWidget *Part)
{
    std::set<QWidget *> Stops;
    for (QWidget *Widget : Part->findChildren<QWidget *>())
        if (Widget->isVisible() && Widget->isEnabled() && (Widget->focusPolicy() & Qt::TabFocus)
            && !Widget->focusProxy() && !InsideItemView(Widget))
            Stops.insert(Widget);
    return Stops;
}

QStringList Names(const std::set<QWidget *> &Widgets)
{
    QStringList Result;
    for (const QWidget *Widget : Widgets)
        Result << Describe(Widget);
    Result.sort();
    return Result;
}

// Tab (or Shift+Tab) from the focus until it leaves Part; the controls it
// stopped at on the way. Fails when the focus stays inside longer than Part
// has controls: a trap.
std::set<QWidget *> Walk(QWidget *Part, bool Forward, int Limit, bool &Left)
{
    std::set<QWidget *> Visited{QApplication::focusWidget()};
    Left = false;
    for (int Presses = 0; Presses <= Limit; ++Presses) {
        Press(Forward ? Qt::Key_Tab : Qt::Key_Backtab, Forward ? Qt::NoModifier : Qt::ShiftModifier);
        QWidget *Focus = QApplication::focusWidget();
        if (!Focus || !Part->isAncestorOf(Focus)) {
            Left = true;
            break;
        }
        Visited.insert(Focus);
    }
    return Visited;
}

// The access key of Text: the letter after a single "&", lower case; empty
// without one.
QString AccessKey(const QString &Text)
{
    for (qsizetype I = 0; I + 1 < Text.size(); ++I) {
        if (Text[I] != QLatin1Char('&'))
            continue;
        if (Text[I + 1] == QLatin1Char('&')) {
            ++I;
            continue;
        }
        return Text.mid(I + 1, 1).toLower();
    }
    return QString();
}

// What is wrong with the access keys of one window: a button, tab, menu or
// labelled field without one, a field whose label has none, or one key used
// twice among the controls on show.
class TAccessKeys
{
public:
    void Use(const QString &Where, const QString &Text)
    {
        const QString Key = AccessKey(Text);
        if (Key.isEmpty())
            Problems << QStringLiteral("%1 \"%2\" has no access key").arg(Where, Text);
        else
            FUsers[Key] << QStringLiteral("%1 \"%2\"").arg(Where, Text);
    }

    void Window(QWidget *Window)
    {
        for (QWidget *Widget : Window->findChildren<QWidget *>()) {
            if (!Widget->isVisible() || Widget->window() != Window || InsideItemView(Widget))
                continue;
            if (auto *Button = qobject_cast<QAbstractButton *>(Widget); Button && !Button->text().isEmpty())
                Use(Describe(Button), Button->text());
            if (auto *Label = qobject_cast<QLabel *>(Widget); Label && Label->buddy())
                Use(Describe(Label), Label->text());
            if (auto *Tabs = qobject_cast<QTabBar *>(Widget))
                for (int Index = 0; Index < Tabs->count(); ++Index)
                    Use(QStringLiteral("tab"), Tabs->tabText(Index));
            if (auto *Bar = qobject_cast<QMenuBar *>(Widget))
                for (const QAction *Action : Bar->actions())
                    Use(QStringLiteral("menu"), Action->text());
            if (qobject_cast<QLineEdit *>(Widget) || qobject_cast<QComboBox *>(Widget))
                NeedLabel(Window, Widget);
        }
        for (const QFormLayout *Form : Window->findChildren<QFormLayout *>())
            for (int Row = 0; Row < Form->rowCount(); ++Row)
                if (const QLayoutItem *Item = Form->itemAt(Row, QFormLayout::LabelRole))
                    if (const auto *Label = qobject_cast<QLabel *>(Item->widget()); Label && !Label->buddy())
                        Problems << QStringLiteral("label \"%1\" leads to no field").arg(Label->text());
    }

    void Menu(QMenu *Menu)
    {
        for (const QAction *Action : Menu->actions())
            if (!Action->isSeparator())
                Use(QStringLiteral("menu item"), Action->text());
    }

    QStringList Failures() const
    {
        QStringList Result = Problems;
        for (const auto &[Key, Users] : FUsers)
            if (Users.size() > 1)
                Result << QStringLiteral("Alt+%1 for %2").arg(Key.toUpper(), Users.join(QStringLiteral(", ")));
        return Result;
    }

    QStringList Problems;

private:
    void NeedLabel(QWidget *Window, QWidget *Field)
    {
        for (const QLabel *Label : Window->findChildren<QLabel *>())
            if (Label->buddy() == Field && Label->isVisible())
                return;
        Problems << QStringLiteral("%1 has no label that leads to it").arg(Describe(Field));
    }

    std::map<QString, QStringList> FUsers;
};

}   // namespace

class TestKeyboardAccess : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    // From a page's first control, Tab stops at every enabled control of the
    // page once and then leaves it; Shift+Tab does the same backwards.
    void tabWalksEveryPage_data();
    void tabWalksEveryPage();
    // Tab in a cell being edited keeps the value and goes on to the next
    // control; it never opens the next cell.
    void tabLeavesACellBeingEdited_data();
    void tabLeavesACellBeingEdited();
    // Ctrl+Tab and Ctrl+Shift+Tab change the page whatever control has the
    // focus, a combo box and a grid included.
    void ctrlTabChangesThePageFromEveryControl();
    // Every button, labelled field, tab and menu item has an access key, and
    // no key is used twice in a window, in English and in German.
    void accessKeysAreThereAndUnique_data();
    void accessKeysAreThereAndUnique();
    // The keys do what they say: the Trace box and Save on Tracing, the
    // retry wait and Save on Connection Pooling, a page by its tab's key.
    void accessKeysRunTheSettingsPages();
    // The About page's links take the focus by their label's key and open
    // with Return or Space, through the program's own link routine.
    void aboutLinksOpenFromTheKeyboard_data();
    void aboutLinksOpenFromTheKeyboard();
    // Position, size and page come back in the next run; so does a
    // maximised window; a place off every screen is brought back onto one.
    void windowComesBackWhereItWas();
    void maximisedWindowComesBackMaximised();
    void placeOffTheScreenComesBackOntoIt();

private:
    TMainWindowFixture FWindow;
};

void TestKeyboardAccess::init()
{
    TDataService::SetConnectionTestProgramForTesting(QStringLiteral(CONNECTION_TEST_PROGRAM));
    FWindow.Begin(WindowTour::WriteDemoConfiguration);
    ForgetWindowPlace();
}

void TestKeyboardAccess::cleanup()
{
    FWindow.End();
    for (QTranslator *Translator : qApp->findChildren<QTranslator *>()) {
        QCoreApplication::removeTranslator(Translator);
        delete Translator;
    }
}

void TestKeyboardAccess::tabWalksEveryPage_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<bool>("rowSelected");
    for (const char *Page : {"UserDataSourcesTab", "SystemDataSourcesTab", "FileDataSourcesTab", "DriversTab"}) {
        QTest::addRow("%s", Page) << Page << false;
        QTest::addRow("%s, a row selected", Page) << Page << true;
    }
    for (const char *Page : {"TracingTab", "PoolingTab", "AboutTab"})
        QTest::addRow("%s", Page) << Page << false;
}

void TestKeyboardAccess::tabWalksEveryPage()
{
    QFETCH(QString, page);
    QFETCH(bool, rowSelected);
    QVERIFY(FWindow.ShowForm());
    auto *Page = FWindow.Form->findChild<QWidget *>(page);
    FWindow.Form->PageControl1()->setCurrentWidget(Page);
    if (rowSelected)
        for (TGridDataFrame *Frame : Page->findChildren<TGridDataFrame *>())
            Frame->SetItemIndex(0);
    FWindow.Form->FocusPage();
    waitForIdle();
    QWidget *First = QApplication::focusWidget();
    QVERIFY2(First && Page->isAncestorOf(First), "the focus is not on the page");
    const std::set<QWidget *> Expected = TabStops(Page);
    QVERIFY(Expected.count(First));

    bool Left = false;
    const std::set<QWidget *> Forward = Walk(Page, true, int(Expected.size()), Left);
    QVERIFY2(Left, qPrintable("Tab stays on the page: " + Names(Forward).join(", ")));
    QVERIFY2(Names(Forward) == Names(Expected),
             qPrintable(Names(Forward).join(", ") + " / " + Names(Expected).join(", ")));

    // Back from the last control reached, the other way round.
    QWidget *Last = First;
    for (QWidget *Widget = First->nextInFocusChain(); Widget != First; Widget = Widget->nextInFocusChain())
        if (Forward.count(Widget))
            Last = Widget;
    Last->setFocus(Qt::TabFocusReason);
    waitForIdle();
    const std::set<QWidget *> Backward = Walk(Page, false, int(Expected.size()), Left);
    QVERIFY2(Left, qPrintable("Shift+Tab stays on the page: " + Names(Backward).join(", ")));
    QCOMPARE(Names(Backward), Names(Expected));
}

void TestKeyboardAccess::tabLeavesACellBeingEdited_data()
{
    QTest::addColumn<QString>("grid");
    QTest::newRow("Connection Pooling") << "pooling";
    QTest::newRow("driver editor") << "driver editor";
}

void TestKeyboardAccess::tabLeavesACellBeingEdited()
{
    QFETCH(QString, grid);
    QVERIFY(FWindow.ShowForm());
    std::unique_ptr<TDriverEditor> Editor;
    QTableWidget *Table = nullptr;
    QString Next;
    if (grid == "pooling") {
        FWindow.Form->PageControl1()->setCurrentWidget(FWindow.Form->findChild<QWidget *>("PoolingTab"));
        Table = FWindow.Form->PoolingFrame()->Grid();
        Next = "edRetryWait";
    } else {
        TDriverSection Section;
        Section.Name = "SQLite3";
        Section.Params = QStringList{"Driver=/lib/x.so", "DriverODBCVer=03.00"};
        Editor = std::make_unique<TDriverEditor>(FWindow.Form.get(), Section, false);
        Editor->show();
        Editor->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(Editor.get()));
        Table = Editor->findChild<QTableWidget *>("Grid");
        Next = "buAddKey";
    }
    QVERIFY(Table->rowCount() > 0);
    Table->setFocus(Qt::TabFocusReason);
    Table->setCurrentCell(0, 1);
    waitForIdle();
    Press(Qt::Key_F2);
    Press(Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(QApplication::focusWidget(), "30");
    Press(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget()->objectName(), Next);
    QCOMPARE(Table->item(0, 1)->text(), QString("30"));
    QVERIFY(!Table->indexWidget(Table->currentIndex()));
}

void TestKeyboardAccess::ctrlTabChangesThePageFromEveryControl()
{
    QVERIFY(FWindow.ShowForm());
    QTabWidget *Pages = FWindow.Form->PageControl1();
    const int Count = Pages->count();
    for (int Index = 0; Index < Count; ++Index) {
        Pages->setCurrentIndex(Index);
        waitForIdle();
        const std::set<QWidget *> Controls = TabStops(Pages->widget(Index));
        QVERIFY(!Controls.empty());
        for (QWidget *Control : Controls) {
            const QString Where = Pages->widget(Index)->objectName() + ": " + Describe(Control);
            Control->setFocus(Qt::TabFocusReason);
            Press(Qt::Key_Tab, Qt::ControlModifier);
            QVERIFY2(Pages->currentIndex() == (Index + 1) % Count, qPrintable(Where + ", Ctrl+Tab"));
            QVERIFY2(Pages->currentWidget()->isAncestorOf(QApplication::focusWidget()),
                     qPrintable(Where + ", the focus did not follow"));
            Pages->setCurrentIndex(Index);
            Control->setFocus(Qt::TabFocusReason);
            // X11 sends Ctrl+Shift+Tab as Backtab; QTest as Tab with Shift.
            Press(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
            QVERIFY2(Pages->currentIndex() == (Index + Count - 1) % Count, qPrintable(Where + ", Ctrl+Shift+Tab"));
            Pages->setCurrentIndex(Index);
            Control->setFocus(Qt::TabFocusReason);
            Press(Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier);
            QVERIFY2(Pages->currentIndex() == (Index + Count - 1) % Count, qPrintable(Where + ", Ctrl+Shift+Tab"));
            Pages->setCurrentIndex(Index);
            waitForIdle();
        }
    }
}

void TestKeyboardAccess::accessKeysAreThereAndUnique_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("English") << "";
    QTest::newRow("German") << "de";
}

void TestKeyboardAccess::accessKeysAreThereAndUnique()
{
    QFETCH(QString, language);
    if (!language.isEmpty())
        QCOMPARE(InstallTranslations(QLocale(language)).left(2), language);
    QVERIFY(FWindow.ShowForm());
    QStringList Failures;
    QStringList Visited;
    const auto CheckWindow = [&](const QString &Name, QWidget *Window) {
        Visited << Name;
        TAccessKeys Keys;
        Keys.Window(Window);
        for (const QString &Failure : Keys.Failures())
            Failures << Name + ": " + Failure;
    };
    WindowTour::VisitPages(*FWindow.Form, CheckWindow);
    WindowTour::VisitMenus(*FWindow.Form, [&](const QString &Name, QMenu *Menu) {
        Visited << Name;
        TAccessKeys Keys;
        Keys.Menu(Menu);
        for (const QString &Failure : Keys.Failures())
            Failures << Name + ": " + Failure;
    });
    WindowTour::VisitDialogs(*FWindow.Form, *FWindow.Env, CheckWindow);
    WindowTour::VisitDamagedFile(*FWindow.Form, *FWindow.Env, CheckWindow);
    QVERIFY2(Failures.isEmpty(), qPrintable("\n" + Failures.join("\n")));
    // Every stop of the tour was looked at.
    QCOMPARE(Visited, (QStringList{"UserDataSourcesTab",
                                   "SystemDataSourcesTab",
                                   "FileDataSourcesTab",
                                   "DriversTab",
                                   "TracingTab",
                                   "PoolingTab",
                                   "AboutTab",
                                   "Edit menu",
                                   "More menu",
                                   "User DSN row menu",
                                   "Drivers row menu",
                                   "Data-source editor",
                                   "Driver chooser",
                                   "Driver editor",
                                   "Driver editor, adding",
                                   "Import preview",
                                   "Trace viewer",
                                   "Connection test",
                                   "Configuration files",
                                   "User DSN, file damaged",
                                   "Restore a backup",
                                   "Repair"}));
}

void TestKeyboardAccess::accessKeysRunTheSettingsPages()
{
    QVERIFY(FWindow.ShowForm());
    QTabWidget *Pages = FWindow.Form->PageControl1();
    Pages->setCurrentIndex(0);
    FWindow.Form->FocusPage();
    waitForIdle();
    // The Tracing tab's key, from a control of another page.
    Press(Qt::Key_T, Qt::AltModifier);
    QCOMPARE(Pages->currentWidget()->objectName(), QString("TracingTab"));
    TTracingFrame *Tracing = FWindow.Form->TracingFrame();
    QVERIFY(!Tracing->cbTrace()->isChecked());
    Press(Qt::Key_R, Qt::AltModifier);   // the Trace box
    QTRY_VERIFY(Tracing->cbTrace()->isChecked());
    QVERIFY(Tracing->buSave()->isEnabled());
    TMessageRecorder Messages;
    Press(Qt::Key_S, Qt::AltModifier);   // Save
    QTRY_COMPARE(ValueOf(ReadSection(FWindow.Env->userIni(), "ODBC"), "Trace"), QString("1"));
    QVERIFY2(Messages.Shown.isEmpty(), qPrintable(Messages.Shown.value(0).Text));

    Press(Qt::Key_P, Qt::AltModifier);
    QCOMPARE(Pages->currentWidget()->objectName(), QString("PoolingTab"));
    Press(Qt::Key_W, Qt::AltModifier);   // the retry wait
    QCOMPARE(QApplication::focusWidget(), FWindow.Form->PoolingFrame()->edRetryWait());
    Press(Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(QApplication::focusWidget(), "30");
    waitForIdle();
    Press(Qt::Key_S, Qt::AltModifier);   // Save
    QTRY_COMPARE(ValueOf(ReadSection(FWindow.Env->systemInstIni(), "ODBC Connection Pooling"), "Retry Wait"),
                 QString("30"));
    QVERIFY2(Messages.Shown.isEmpty(), qPrintable(Messages.Shown.value(0).Text));
}

void TestKeyboardAccess::aboutLinksOpenFromTheKeyboard_data()
{
    QTest::addColumn<int>("labelKey");
    QTest::addColumn<int>("openKey");
    QTest::addColumn<QString>("opened");
    const QString Web = "https://" + MakerWebHost + "/" + ProductShortURL;
    QTest::newRow("web, Return") << int(Qt::Key_W) << int(Qt::Key_Return) << Web;
    QTest::newRow("web, Space") << int(Qt::Key_W) << int(Qt::Key_Space) << Web;
    QTest::newRow("e-mail, Return") << int(Qt::Key_M) << int(Qt::Key_Return) << "mailto:support@quorin.example";
}

void TestKeyboardAccess::aboutLinksOpenFromTheKeyboard()
{
    QFETCH(int, labelKey);
    QFETCH(int, openKey);
    QFETCH(QString, opened);
    QVERIFY(FWindow.ShowForm());
    TURLCatcher Catcher;
    Press(Qt::Key_B, Qt::AltModifier);   // the About tab
    QCOMPARE(FWindow.Form->PageControl1()->currentWidget()->objectName(), QString("AboutTab"));
    Press(labelKey, Qt::AltModifier);
    QVERIFY(qobject_cast<QLabel *>(QApplication::focusWidget()));
    QVERIFY(Catcher.Opened.isEmpty());
    Press(openKey);
    QCOMPARE(Catcher.Opened, QStringList{opened});
    // Tab goes on from the link; the other keys do not open it.
    Press(Qt::Key_A);
    QCOMPARE(Catcher.Opened.size(), 1);
}

void TestKeyboardAccess::windowComesBackWhereItWas()
{
    QVERIFY(FWindow.ShowForm());
    const QRect Available = FWindow.Form->screen()->availableGeometry();
    const QPoint Place = Available.topLeft() + QPoint(31, 17);
    FWindow.Form->move(Place);
    FWindow.Form->resize(FWindow.Form->size() + QSize(37, 23));
    FWindow.Form->PageControl1()->setCurrentWidget(FWindow.Form->findChild<QWidget *>("TracingTab"));
    waitForIdle();
    const QRect Before = FWindow.Form->geometry();
    FWindow.Form->close();
    FWindow.Form.reset();

    TMainForm Again;
    QCOMPARE(Again.PageControl1()->currentWidget()->objectName(), QString("TracingTab"));
    QVERIFY(ShowAndWait(Again));
    QCOMPARE(Again.size(), Before.size());
    // Qt places a window by its frame, which a platform may round by a pixel.
    QVERIFY2(
        (Again.geometry().topLeft() - Before.topLeft()).manhattanLength() <= 2,
        qPrintable(
            QStringLiteral("%1,%2 instead of %3,%4").arg(Again.x()).arg(Again.y()).arg(Before.x()).arg(Before.y())));
    // The first control of that page has the keyboard.
    QVERIFY(Again.PageControl1()->currentWidget()->isAncestorOf(Again.focusWidget()));
}

void TestKeyboardAccess::maximisedWindowComesBackMaximised()
{
    QVERIFY(FWindow.ShowForm());
    FWindow.Form->showMaximized();
    QTRY_VERIFY(FWindow.Form->isMaximized());
    FWindow.Form->close();
    FWindow.Form.reset();
    TMainForm Again;
    QVERIFY(ShowAndWait(Again));
    QTRY_VERIFY(Again.isMaximized());
}

void TestKeyboardAccess::placeOffTheScreenComesBackOntoIt()
{
    QVERIFY(FWindow.ShowForm());
    const QRect Screen = FWindow.Form->screen()->availableGeometry();
    FWindow.Form->move(Screen.bottomRight() + QPoint(2000, 2000));
    waitForIdle();
    FWindow.Form->close();
    FWindow.Form.reset();
    TMainForm Again;
    QVERIFY(ShowAndWait(Again));
    QVERIFY2(Screen.intersects(Again.frameGeometry()),
             qPrintable(QStringLiteral("%1,%2").arg(Again.x()).arg(Again.y())));
}

QTEST_MAIN(TestKeyboardAccess)
#include "tst_keyboardaccess.moc"
