// The window and the dialogs fit their texts: no control is cut off, in
// English and in a pseudo-translation 40 % longer, at every scale ctest runs
// this at (QT_SCALE_FACTOR 1, 1.5 and 2); and a screen reader finds a name
// for every control.

#include "DialogFixture.h"
#include "ScopedDataService.h"
#include "TempODBCEnv.h"
#include "TestSupport.h"
#include "WidgetTree.h"
#include "app/ODBCAdminMainForm.h"
#include "dataservice/DSClasses.h"
#include "dialogs/DataSourceEditor.h"
#include "dialogs/SelectDriverForm.h"
#include "frames/DataSourceFrame.h"
#include "frames/DriverListFrame.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTranslator>
#include <QTreeWidget>
#include <cmath>

using namespace TestSupport;

namespace {

// Every text 40 % longer, as many languages are; mnemonics and place holders
// stay where they were.
class TPseudoTranslator final : public QTranslator
{
public:
    // Returns the source text with ceil(40 % of its length) tildes appended, e.g. "Cancel" (6
    // characters) gives 2.4, rounded up to 3: "Cancel~~~". Because the original text stays whole
    // at the front, mnemonic markers and placeholders keep their places. An empty source gives a
    // null string, so Qt keeps the source text.
    QString translate(const char *, const char *Source, const char *, int) const override
    {
        const QString Text = QString::fromUtf8(Source);
        if (Text.isEmpty())
            return QString();
        return Text + QString(qsizetype(std::ceil(Text.size() * 0.4)), QChar(u'~'));
    }
    // A QTranslator with no file loaded reports itself empty; this one translates without a file,
    // so it reports that it is not empty.
    bool isEmpty() const override { return false; }
};

// Gives "objectName (ClassName): problem", e.g. "buOK (QPushButton): text does not fit"; a widget
// with no object name shows an empty name before the class.
QString Describe(const QWidget *Widget, const QString &Problem)
{
    return QStringLiteral("%1 (%2): %3")
        .arg(Widget->objectName(), QString::fromLatin1(Widget->metaObject()->className()), Problem);
}

// What of Top is cut off: controls outside their parent, texts wider or
// taller than their control, tabs that do not all show.
QStringList FindClipped(const QWidget *Top)
{
    QStringList Clipped;
    // findChildren searches recursively, so every descendant of Top is checked, not only its
    // direct children.
    for (const QWidget *Widget : Top->findChildren<QWidget *>()) {
        // Widgets hidden relative to Top are skipped, such as those on tab pages that are not
        // current, so each page is checked only while it is shown. Separate windows and whatever
        // InsideItemView accepts are also skipped.
        if (!Widget->isVisibleTo(Top) || Widget->isWindow() || InsideItemView(Widget))
            continue;
        // Widget is a non-window descendant of Top, so it always has a parent widget.
        const QWidget *Parent = Widget->parentWidget();
        // geometry() is in the parent's coordinates, so it is compared with the parent's rect at
        // the origin; overhanging any edge by even one pixel counts.
        if (!Parent->rect().contains(Widget->geometry()))
            Clipped << Describe(Widget, QStringLiteral("outside its parent"));
        if (const auto *Button = qobject_cast<const QAbstractButton *>(Widget); Button && !Button->text().isEmpty()) {
            // Qt::TextShowMnemonic measures the text as drawn, without the width of the mnemonic
            // marker.
            const QSize Text = Button->fontMetrics().size(Qt::TextShowMnemonic, Button->text());
            // Allows 4 pixels of slack: a text 96 px wide needs a button at least 100 px wide.
            if (Text.width() + 4 > Button->width() || Text.height() > Button->height())
                Clipped << Describe(Widget, QStringLiteral("text does not fit"));
        }
        // Labels that wrap their words or ignore their horizontal size hint are skipped, because
        // their width does not follow their text.
        if (const auto *Label = qobject_cast<const QLabel *>(Widget);
            Label && !Label->text().isEmpty() && !Label->wordWrap()
            && Label->sizePolicy().horizontalPolicy() != QSizePolicy::Ignored) {
            // For a label that does not wrap, the width is compared with its minimum size hint,
            // and the height with the height of one line of its font.
            if (Label->width() < Label->minimumSizeHint().width() || Label->height() < Label->fontMetrics().height())
                Clipped << Describe(Widget, QStringLiteral("text does not fit"));
        }
        // Every visible line edit must be at least 100 px wide, whatever its content.
        if (const auto *Edit = qobject_cast<const QLineEdit *>(Widget); Edit && Edit->width() < 100)
            Clipped << Describe(Widget, QStringLiteral("too narrow to type into"));
        if (const auto *Tabs = qobject_cast<const QTabBar *>(Widget)) {
            // tabRect() is in the bar's own coordinates; each tab that reaches past the bar is
            // reported on its own, with its index.
            for (int Index = 0; Index < Tabs->count(); ++Index)
                if (!Tabs->rect().contains(Tabs->tabRect(Index)))
                    Clipped << Describe(Widget, QStringLiteral("tab %1 cut off").arg(Index));
        }
    }
    return Clipped;
}

// A list whose columns fit needs no horizontal scroll bar.
QStringList FindNeedlessScrollBars(const QWidget *Top)
{
    QStringList Found;
    // Only QTreeWidget lists are looked at; a list is reported when it is visible and its
    // horizontal scroll bar is showing.
    for (const QTreeWidget *List : Top->findChildren<QTreeWidget *>())
        if (List->isVisibleTo(Top) && List->horizontalScrollBar()->isVisible())
            Found << Describe(List, QStringLiteral("horizontal scroll bar"));
    return Found;
}

// Controls a screen reader would announce without a name.
void FindUnnamed(QAccessibleInterface *Node, QStringList &Unnamed)
{
    // queryAccessibleInterface and child() can give null, which ends this branch.
    if (!Node)
        return;
    // An accessible node need not stand for a widget; then Widget is null, nothing is reported for
    // the node and only its children are visited.
    auto *Widget = qobject_cast<QWidget *>(Node->object());
    // Only visible controls that take focus are checked, which are the ones a keyboard user
    // reaches.
    if (Widget && Widget->isVisible() && Widget->focusPolicy() != Qt::NoFocus) {
        if (Node->text(QAccessible::Name).trimmed().isEmpty())
            Unnamed << Describe(Widget, QStringLiteral("no accessible name"));
        // Item views must carry a description as well as a name.
        if (qobject_cast<QAbstractItemView *>(Widget) && Node->text(QAccessible::Description).trimmed().isEmpty())
            Unnamed << Describe(Widget, QStringLiteral("no accessible description"));
    }
    // Rows and cells are named by their own texts; only controls are looked at.
    if (Widget && qobject_cast<QAbstractItemView *>(Widget))
        return;
    // Depth-first walk over the accessible tree, in child order.
    for (int Index = 0; Index < Node->childCount(); ++Index)
        FindUnnamed(Node->child(Index), Unnamed);
}

QStringList FindUnnamed(QWidget *Top)
{
    QStringList Unnamed;
    // The walk starts at the accessible interface of the top widget itself.
    FindUnnamed(QAccessible::queryAccessibleInterface(Top), Unnamed);
    return Unnamed;
}

}   // namespace

// init gives each test function a fresh temporary ODBC setup. cleanup tears it down with the
// translator and any dialog watchers still waiting.
class TestUIFit : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void mainWindowShowsEveryControlWhole_data();
    void mainWindowShowsEveryControlWhole();
    void editorShowsEveryControlWhole_data();
    void editorShowsEveryControlWhole();
    void chooserShowsEveryControlWhole_data();
    void chooserShowsEveryControlWhole();
    void everyControlIsNamedForScreenReaders();
    void columnsKeepTheirSharesBetweenRuns();

private:
    void AddLanguages();
    void InstallLanguage();

    std::unique_ptr<TTempODBCEnv> FEnv;
    std::unique_ptr<TScopedDataService> FService;
    // Stays null in the English rows, where InstallLanguage installs nothing.
    std::unique_ptr<TPseudoTranslator> FTranslator;
};

void TestUIFit::init()
{
    // The environment comes first, so the data service started at the end of init works over its
    // files.
    FEnv = std::make_unique<TTempODBCEnv>();
    FEnv->registerSQLiteDriver(QStringLiteral("SQLite3"));
    // Gives the window one user data source, "Sales" on the SQLite3 driver, for its lists to show.
    TTempODBCEnv::writeFile(FEnv->userIni(),
                            "[ODBC Data Sources]\nSales = SQLite3\n\n[Sales]\nDriver = "
                                + TTempODBCEnv::sqliteDriverPath().toUtf8()
                                + "\nDescription = Sales figures by region\nDatabase = /srv/sales.db\n");
    FService = std::make_unique<TScopedDataService>();
}

void TestUIFit::cleanup()
{
    // Watchers go first, since their actions may refer to the finished test's locals.
    StopWatchers();
    // The translator is removed from the application before it is deleted, so no later lookup
    // reaches a destroyed object.
    if (FTranslator)
        QCoreApplication::removeTranslator(FTranslator.get());
    FTranslator.reset();
    // The service is torn down before the environment whose files it works over, the reverse of
    // the order in init.
    FService.reset();
    FEnv.reset();
}

void TestUIFit::AddLanguages()
{
    // Each test that uses this _data function runs twice, once per row.
    QTest::addColumn<bool>("longer");
    QTest::newRow("English") << false;
    QTest::newRow("40 % longer texts") << true;
}

void TestUIFit::InstallLanguage()
{
    QFETCH(bool, longer);
    // The English row installs no translator.
    if (!longer)
        return;
    FTranslator = std::make_unique<TPseudoTranslator>();
    // The translator is installed before the test builds its window, so the texts looked up while
    // the window is built pass through it.
    QCoreApplication::installTranslator(FTranslator.get());
}

void TestUIFit::mainWindowShowsEveryControlWhole_data()
{
    AddLanguages();
}

// Every page of the window at its opening size.
void TestUIFit::mainWindowShowsEveryControlWhole()
{
    InstallLanguage();
    TMainForm Form;
    Form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&Form));
    // Each page is made current in turn, because FindClipped skips controls on hidden pages.
    for (int Page = 0; Page < Form.PageControl1()->count(); ++Page) {
        Form.PageControl1()->setCurrentIndex(Page);
        waitForIdle();
        const QString Name = Form.PageControl1()->tabText(Page);
        // The message starts with the page's tab text, so a failure names the page.
        QVERIFY2(FindClipped(&Form).isEmpty(), qPrintable(Name + ": " + FindClipped(&Form).join("; ")));
        // The header lays itself out a moment later.
        QTRY_VERIFY2(FindNeedlessScrollBars(&Form).isEmpty(),
                     qPrintable(Name + ": " + FindNeedlessScrollBars(&Form).join("; ")));
    }
}

void TestUIFit::editorShowsEveryControlWhole_data()
{
    AddLanguages();
}

void TestUIFit::editorShowsEveryControlWhole()
{
    InstallLanguage();
    // Record is declared before Editor, so it is destroyed after the editor that holds its
    // address.
    TDataSourceName Record;
    Record.Name = QStringLiteral("Sales");
    Record.DriverName = QStringLiteral("SQLite3");
    Record.Params = QStringList{"Database=/srv/sales.db", "Timeout=2000"};
    TDataSourceEditor Editor(nullptr);
    Editor.SetInstance(&Record);
    Editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&Editor));
    waitForIdle();
    QVERIFY2(FindClipped(&Editor).isEmpty(), qPrintable(FindClipped(&Editor).join("; ")));
}

void TestUIFit::chooserShowsEveryControlWhole_data()
{
    AddLanguages();
}

void TestUIFit::chooserShowsEveryControlWhole()
{
    InstallLanguage();
    TSelectDriverForm Chooser(nullptr, &TDriverListFrame::MakeChoiceList);
    Chooser.show();
    QVERIFY(QTest::qWaitForWindowExposed(&Chooser));
    waitForIdle();
    QVERIFY2(FindClipped(&Chooser).isEmpty(), qPrintable(FindClipped(&Chooser).join("; ")));
    // QTRY_VERIFY2 retries for a while, since the list's header lays itself out a moment later.
    QTRY_VERIFY2(FindNeedlessScrollBars(&Chooser).isEmpty(), qPrintable(FindNeedlessScrollBars(&Chooser).join("; ")));
}

// Buttons, fields, lists and tabs of the window and both dialogs.
void TestUIFit::everyControlIsNamedForScreenReaders()
{
    // This test runs in English only; there is no _data function and no translator.
    TMainForm Form;
    Form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&Form));
    for (int Page = 0; Page < Form.PageControl1()->count(); ++Page) {
        Form.PageControl1()->setCurrentIndex(Page);
        waitForIdle();
        QVERIFY2(FindUnnamed(&Form).isEmpty(), qPrintable(FindUnnamed(&Form).join("; ")));
    }
    // The list of user data sources must carry this exact accessible name.
    QCOMPARE(QAccessible::queryAccessibleInterface(Form.UserDataSourceFrame()->Grid())->text(QAccessible::Name),
             QStringLiteral("User data sources"));

    TDataSourceName Record;
    // Only a driver is set: the names under test come from the editor's labels, not from the
    // record's values.
    Record.DriverName = QStringLiteral("SQLite3");
    TDataSourceEditor Editor(nullptr);
    Editor.SetInstance(&Record);
    Editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&Editor));
    QVERIFY2(FindUnnamed(&Editor).isEmpty(), qPrintable(FindUnnamed(&Editor).join("; ")));
    // The fields are named by their labels, without the mnemonic's marker.
    auto *Name = Editor.findChild<QLineEdit *>(QStringLiteral("edDataSourceName"));
    // The accessible name must equal the label's text with the mnemonic marker taken out.
    QCOMPARE(QAccessible::queryAccessibleInterface(Name)->text(QAccessible::Name),
             QStringLiteral("Data Source Name (DSN)"));

    TSelectDriverForm Chooser(nullptr, &TDriverListFrame::MakeChoiceList);
    Chooser.show();
    QVERIFY(QTest::qWaitForWindowExposed(&Chooser));
    QVERIFY2(FindUnnamed(&Chooser).isEmpty(), qPrintable(FindUnnamed(&Chooser).join("; ")));
}

// A column the user widened keeps its part of the width in the next run.
void TestUIFit::columnsKeepTheirSharesBetweenRuns()
{
    // Holds the width measured after the window was resized, not the width asked for, since
    // resizing the window may change the column again.
    int Widened = 0;
    {
        TMainForm Form;
        Form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&Form));
        QHeaderView *Header = Form.UserDataSourceFrame()->Grid()->header();
        // E.g. a first column of 150 px is asked to become 210 px.
        Widened = Header->sectionSize(0) + 60;
        Header->resizeSection(0, Widened);
        // The window grows by 40 × 30 px, so the check covers widths that were re-shared after the
        // column was widened.
        Form.resize(Form.width() + 40, Form.height() + 30);
        waitForIdle();
        Widened = Header->sectionSize(0);
        // The first form is closed, then destroyed at the end of the block, before the second one
        // is built, so the second opens after the first is gone.
        Form.close();
    }
    TMainForm Again;
    Again.show();
    QVERIFY(QTest::qWaitForWindowExposed(&Again));
    waitForIdle();
    // QTRY_COMPARE waits, because the header may reach its width only after a few events.
    QTRY_COMPARE(Again.UserDataSourceFrame()->Grid()->header()->sectionSize(0), Widened);
}

QTEST_MAIN(TestUIFit)
#include "tst_uifit.moc"
