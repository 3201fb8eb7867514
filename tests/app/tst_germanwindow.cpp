// The program in German, as a user whose environment says LANG=de_DE.UTF-8
// meets it (ctest runs this test so): the translation it ships is whole, it
// loads that and Qt's own, and no text of a page, dialog or message is left
// in English.

#include "DialogFixture.h"
#include "MainWindowFixture.h"
#include "MessageRecorder.h"
#include "TestSupport.h"
#include "WindowTour.h"
#include "app/ODBCAdminMainForm.h"
#include "app/ProductInfo.h"
#include "app/Translations.h"
#include "frames/DataSourceFrame.h"
#include "frames/DriverListFrame.h"
#include "frames/FileDSNFrame.h"
#include "frames/PoolingFrame.h"
#include "frames/TracingFrame.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>
#include <QXmlStreamReader>

#include <map>

using namespace TestSupport;

namespace {

// Texts that are the same in both languages, and rightly so.
const QStringList SameInGerman = {
    "OK",   "&OK", "Name",  "&Name:",   "Version", "Version:",  "Status", "&Web:", "Information",
    "ODBC", "DSN", "iODBC", "unixODBC", "&iODBC",  "&unixODBC", "param",  "value"};

// The values of the demo configuration and the product's own names: data,
// not texts of the program.
bool IsData(const QString &Text)
{
    // Exact texts that count as data. Entries such as "##.##" and "03.00" are compared whole, not
    // as patterns.
    static const QStringList Data = {"Sales",        "Stock",         "SQLite3", "Old SQLite", "Sales figures",
                                     "Stock levels", "ann",           "secret",  "Database",   "UID",
                                     "PWD",          "DriverODBCVer", "03.00",   "##.##"};
    // A path followed by what the locale makes of its size has nothing to translate.
    // A driver manager's name with its release is data as well.
    static const QRegularExpression Release(QStringLiteral("^(iODBC|unixODBC) [0-9.]+$"));
    return Data.contains(Text) || Release.match(Text).hasMatch() || Text.startsWith(QLatin1Char('/'))
        || Text.startsWith(ProductFullName) || Text == ProductCopyright || Text.contains(MakerWebHost)
        || Text.contains(QLatin1Char('@')) || (Text.contains(QLatin1Char('/')) && !Text.contains(QLatin1Char(' ')))
        || Text.contains(QStringLiteral(".so")) || !Text.contains(QRegularExpression(QStringLiteral("[A-Za-z]{2}")));
}

// True when the German tour shows the English text unchanged, and that text is not blank, not one
// German shares, and not data. "Cancel" in both tours is reported; "OK" is not.
bool IsEnglish(const QString &English, const QString &German)
{
    return English == German && !English.trimmed().isEmpty() && !SameInGerman.contains(English) && !IsData(English);
}

// Builds a key for Widget from the object names on its way up to Window, outermost first. An
// unnamed widget becomes its class and its index among its parent's direct child widgets, e.g.
// "QLabel#3", so both tours must build the same widget tree for keys to match. Window itself gives
// an empty path.
QString PathOf(const QWidget *Widget, const QWidget *Window)
{
    QStringList Parts;
    for (const QWidget *Part = Widget; Part && Part != Window; Part = Part->parentWidget()) {
        QString Name = Part->objectName();
        if (Name.isEmpty()) {
            const QWidget *Parent = Part->parentWidget();
            const QList<QWidget *> Siblings =
                Parent ? Parent->findChildren<QWidget *>(Qt::FindDirectChildrenOnly) : QList<QWidget *>();
            Name = QStringLiteral("%1#%2")
                       .arg(QString::fromLatin1(Part->metaObject()->className()))
                       .arg(Siblings.indexOf(const_cast<QWidget *>(Part)));
        }
        // Prepending while walking upward puts the outermost name first.
        Parts.prepend(Name);
    }
    return Parts.join(QLatin1Char('/'));
}

// Every text a user reads in Window: captions, labels, buttons, tabs, menus,
// column titles, list cells, tool tips, place holders and the names screen
// readers announce, by where they stand.
using TTexts = std::map<QString, QString>;

// Empty texts are skipped, so a place that is filled in English but empty in German turns up as
// missing rather than untranslated. A later text at the same key overwrites the earlier one.
void Add(TTexts &Texts, const QString &Where, const QString &Text)
{
    if (!Text.isEmpty())
        Texts[Where] = Text;
}

// Adds the headers, cells and cell tool tips of tree and table widgets, with cell keys of the form
// "path/row,column". For trees only top-level items are read.
void CollectItemView(TTexts &Texts, const QString &Path, const QWidget *Widget)
{
    if (const auto *Tree = qobject_cast<const QTreeWidget *>(Widget)) {
        for (int Column = 0; Column < Tree->columnCount(); ++Column) {
            Add(Texts, Path + QStringLiteral("/header%1").arg(Column), Tree->headerItem()->text(Column));
            for (int Row = 0; Row < Tree->topLevelItemCount(); ++Row) {
                const QString Cell = Path + QStringLiteral("/%1,%2").arg(Row).arg(Column);
                Add(Texts, Cell, Tree->topLevelItem(Row)->text(Column));
                Add(Texts, Cell + QStringLiteral("/tip"), Tree->topLevelItem(Row)->toolTip(Column));
            }
        }
    }
    if (const auto *Table = qobject_cast<const QTableWidget *>(Widget)) {
        for (int Column = 0; Column < Table->columnCount(); ++Column) {
            // A table column without a header item gets no header key, and a cell without an item
            // is passed over.
            if (const QTableWidgetItem *Header = Table->horizontalHeaderItem(Column)) {
                Add(Texts, Path + QStringLiteral("/header%1").arg(Column), Header->text());
                Add(Texts, Path + QStringLiteral("/header%1/tip").arg(Column), Header->toolTip());
            }
            for (int Row = 0; Row < Table->rowCount(); ++Row)
                if (const QTableWidgetItem *Item = Table->item(Row, Column)) {
                    const QString Cell = Path + QStringLiteral("/%1,%2").arg(Row).arg(Column);
                    Add(Texts, Cell, Item->text());
                    Add(Texts, Cell + QStringLiteral("/tip"), Item->toolTip());
                }
        }
    }
}

// Collects Window's caption and the texts of its visible widgets under keys that begin with Stop
// and a colon, e.g. "<Stop>:title" for the caption.
TTexts Collect(const QString &Stop, QWidget *Window)
{
    TTexts Texts;
    const QString Base = Stop + QLatin1Char(':');
    Add(Texts, Base + QStringLiteral("title"), Window->windowTitle());
    QList<QWidget *> Widgets = Window->findChildren<QWidget *>();
    // findChildren leaves out Window itself, so it is put first to collect its own tip, accessible
    // names and actions.
    Widgets.prepend(Window);
    for (const QWidget *Widget : Widgets) {
        // Hidden widgets and widgets in another top-level window, such as a dialog parented to
        // this one, are left to the stop that shows them.
        if (!Widget->isVisible() || Widget->window() != Window)
            continue;
        const QString Path = Base + PathOf(Widget, Window);
        Add(Texts, Path + QStringLiteral("/tip"), Widget->toolTip());
        Add(Texts, Path + QStringLiteral("/name"), Widget->accessibleName());
        Add(Texts, Path + QStringLiteral("/description"), Widget->accessibleDescription());
        if (const auto *Label = qobject_cast<const QLabel *>(Widget))
            Add(Texts, Path, Label->text());
        if (const auto *Button = qobject_cast<const QAbstractButton *>(Widget))
            Add(Texts, Path, Button->text());
        if (const auto *Edit = qobject_cast<const QLineEdit *>(Widget))
            Add(Texts, Path + QStringLiteral("/placeholder"), Edit->placeholderText());
        if (const auto *Combo = qobject_cast<const QComboBox *>(Widget))
            for (int Index = 0; Index < Combo->count(); ++Index)
                Add(Texts, Path + QStringLiteral("/item%1").arg(Index), Combo->itemText(Index));
        if (const auto *Tabs = qobject_cast<const QTabBar *>(Widget))
            for (int Index = 0; Index < Tabs->count(); ++Index)
                Add(Texts, Path + QStringLiteral("/tab%1").arg(Index), Tabs->tabText(Index));
        // Actions are keyed by object name rather than position.
        for (const QAction *Action : Widget->actions())
            Add(Texts, Path + QStringLiteral("/action:") + Action->objectName(), Action->text());
        CollectItemView(Texts, Path, Widget);
    }
    return Texts;
}

// Keys the menu's entries by Stop and position. Separators have empty text and are skipped by Add,
// though they still take up an index.
TTexts CollectMenu(const QString &Stop, QMenu *Menu)
{
    TTexts Texts;
    const QList<QAction *> Actions = Menu->actions();
    for (int Index = 0; Index < Actions.size(); ++Index)
        Add(Texts, Stop + QStringLiteral(":%1").arg(Index), Actions[Index]->text());
    return Texts;
}

// What the messages of a few actions say: questions, errors, the check's
// findings.
TTexts CollectMessages(TMainForm &Form)
{
    // Runs each action under a TMessageRecorder and keys every caption and text it shows by action
    // name and recorder index. An action that shows nothing is stored as "no message", which is
    // the same in both tours and so is reported as untranslated; each action here must therefore
    // show at least one message.
    TTexts Texts;
    TMessageRecorder Recorder;
    const auto Record = [&](const QString &Name, const std::function<void()> &Action) {
        // The recorder is shared by all actions, so Before marks where this action's messages
        // begin, and the indices keep counting across actions.
        const int Before = int(Recorder.Shown.size());
        Action();
        waitForIdle();
        for (int Index = Before; Index < Recorder.Shown.size(); ++Index) {
            Add(Texts, Name + QStringLiteral(":caption%1").arg(Index), Recorder.Shown[Index].Caption);
            Add(Texts, Name + QStringLiteral(":text%1").arg(Index), Recorder.Shown[Index].Text);
        }
        if (Before == Recorder.Shown.size())
            Texts[Name] = QStringLiteral("no message");
    };
    Record(QStringLiteral("remove a data source"), [&] {
        // The first user data source is selected before the action fires.
        Form.UserDataSourceFrame()->SetItemIndex(0);
        // The actions follow the selection when the event loop is idle.
        waitForIdle();
        Form.UserDataSourceFrame()->actRemoveRecord()->trigger();
    });
    Record(QStringLiteral("the check's details"), [&] {
        Form.DriverListFrame()->SetItemIndex(0);
        // Checks the first driver before asking for the check's details, so there are findings to
        // show.
        Form.DriverListFrame()->CheckSelected();
        Form.DriverListFrame()->ShowCheckDetails();
    });
    Record(QStringLiteral("remove a driver"), [&] {
        Form.DriverListFrame()->SetItemIndex(0);
        Form.DriverListFrame()->actRemoveRecord()->trigger();
    });
    Record(QStringLiteral("clear the trace"), [&] { Form.TracingFrame()->ClearTraceFile(); });
    Record(QStringLiteral("a retry wait that is no number"), [&] {
        // A non-number is typed and saved so that Save has something to refuse. Init then reloads
        // the page, so the bad text does not carry into later steps.
        Form.PoolingFrame()->edRetryWait()->setText(QStringLiteral("ten"));
        Form.PoolingFrame()->Save();
        Form.PoolingFrame()->Init();
    });
    Record(QStringLiteral("add a file data source without its folder"),
           [&] { Form.FileDataSourceFrame()->actAddRecord()->trigger(); });
    Record(QStringLiteral("test a connection"), [&] {
        Form.UserDataSourceFrame()->SetItemIndex(0);
        Form.UserDataSourceFrame()->acTestConnection()->trigger();
    });
    return Texts;
}

}   // namespace

class TestGermanWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    // Every text of the sources has its German, with the same place holders,
    // the same access-key marker and the same blanks at either end (texts
    // that are joined to others).
    void translationIsWhole();
    // The program chooses its language from the environment: German for
    // LANG=de_DE.UTF-8 or de_AT, English when LANGUAGE puts English first
    // or the environment names no language; the help follows.
    void helpFollowsTheEnvironment_data();
    void helpFollowsTheEnvironment();
    // Every page, menu, dialog and message, once in English and once in the
    // user's German: no text stays the English one.
    void everyTextIsGerman();

private:
    // Begin in init and End in cleanup wrap every test function, and every data row of a
    // data-driven one.
    TMainWindowFixture FWindow;
};

void TestGermanWindow::init()
{
    // Connection tests go to the test program named at build time rather than a real connection.
    TDataService::SetConnectionTestProgramForTesting(QStringLiteral(CONNECTION_TEST_PROGRAM));
    FWindow.Begin(WindowTour::WriteDemoConfiguration);
    ForgetWindowPlace();
}

void TestGermanWindow::cleanup()
{
    FWindow.End();
}

// Reads the German .ts file and checks every message. Each must be translated and finished, and
// each German form must have the same sorted place holders, the same number of access-key markers,
// and the same blanks at either end as its source.
void TestGermanWindow::translationIsWhole()
{
    QFile File(QStringLiteral(QUORIN_SOURCE_DIR "/translations/quorin_de.ts"));
    QVERIFY(File.open(QIODevice::ReadOnly));
    // Matches %n or % followed by one digit, so "%10" is seen as "%1".
    const QRegularExpression PlaceHolder(QStringLiteral("%(\\d|n)"));
    const auto PlaceHolders = [&](const QString &Text) {
        QStringList Found;
        for (const QRegularExpressionMatch &Match : PlaceHolder.globalMatch(Text))
            Found << Match.captured();
        Found.sort();
        return Found;
    };
    const auto Marker = [](const QString &Text) {
        // "&&" is a literal ampersand and is removed first, so only access-key markers are
        // counted: "Save && &Quit" counts 1.
        return QString(Text).remove(QStringLiteral("&&")).count(QLatin1Char('&'));
    };
    const auto Ends = [](const QString &Text) {
        const QString Trimmed = Text.trimmed();
        // Reduces a text to its outer blanks around a bar: " to " gives " | ", "Name" gives "|",
        // and an empty text gives an empty string, which differs from "|".
        return Text.isEmpty() ? QString()
                              : Text.left(Text.indexOf(Trimmed)) + QLatin1Char('|')
                                    + Text.mid(Text.indexOf(Trimmed) + Trimmed.size());
    };
    // Each message: its source, whether it has plural forms, the German
    // texts, and whether lupdate still marks it unfinished.
    struct TMessage
    {
        QString Source;
        QStringList Forms;
        bool Unfinished = false;
        bool Numerus = false;
    };
    std::vector<TMessage> Messages;
    QXmlStreamReader Reader(&File);
    while (!Reader.atEnd()) {
        if (Reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        // A message opens with each <message> element; numerus="yes" marks plural messages, whose
        // German comes in <numerusform> children.
        if (Reader.name() == QLatin1String("message"))
            Messages.push_back(
                {{}, {}, false, Reader.attributes().value(QStringLiteral("numerus")) == QLatin1String("yes")});
        else if (Reader.name() == QLatin1String("source") && !Messages.empty())
            Messages.back().Source = Reader.readElementText();
        else if (Reader.name() == QLatin1String("translation") && !Messages.empty()) {
            // Any type attribute, such as unfinished or vanished, counts as unfinished.
            Messages.back().Unfinished = Reader.attributes().hasAttribute(QStringLiteral("type"));
            // For a plural message the translation's text is not read here, since that would
            // consume its numerusform children; they are read as their own elements come.
            if (!Messages.back().Numerus)
                Messages.back().Forms << Reader.readElementText();
        } else if (Reader.name() == QLatin1String("numerusform") && !Messages.empty())
            Messages.back().Forms << Reader.readElementText();
    }
    QVERIFY2(!Reader.hasError(), qPrintable(Reader.errorString()));
    // More than 400 messages ensures the check ran over a whole file rather than a nearly empty
    // one.
    QVERIFY(Messages.size() > 400);
    QStringList Problems;
    for (const TMessage &Message : Messages) {
        const QString &Source = Message.Source;
        // An empty form, such as one plural form left blank, also counts as not translated.
        if (Message.Unfinished || Message.Forms.isEmpty() || Message.Forms.contains(QString()))
            Problems << QStringLiteral("not translated: ") + Source;
        for (const QString &German : Message.Forms) {
            // Sorting lets the German reorder place holders: "%1 of %2" may become "%2 ... %1".
            if (PlaceHolders(German) != PlaceHolders(Source))
                Problems << QStringLiteral("place holders differ: %1 / %2").arg(Source, German);
            if (Marker(German) != Marker(Source))
                Problems << QStringLiteral("access key marker differs: %1 / %2").arg(Source, German);
            if (Ends(German) != Ends(Source))
                Problems << QStringLiteral("blanks at the ends differ: \"%1\" / \"%2\"").arg(Source, German);
        }
    }
    QVERIFY2(Problems.isEmpty(), qPrintable(Problems.join(QLatin1Char('\n'))));
}

// Each row sets LANG and optionally LANGUAGE and gives the first word of --help: "Aufruf:" for
// German, "usage:" for English. LANGUAGE wins over LANG either way, and a language without a
// translation falls back to English.
void TestGermanWindow::helpFollowsTheEnvironment_data()
{
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("firstWord");
    QTest::newRow("LANG=de_DE.UTF-8") << "de_DE.UTF-8"
                                      << ""
                                      << "Aufruf:";
    QTest::newRow("LANG=de_AT.UTF-8") << "de_AT.UTF-8"
                                      << ""
                                      << "Aufruf:";
    QTest::newRow("LANGUAGE=de, LANG=en_GB") << "en_GB.UTF-8"
                                             << "de"
                                             << "Aufruf:";
    QTest::newRow("LANGUAGE=en:de, LANG=de_DE") << "de_DE.UTF-8"
                                                << "en:de"
                                                << "usage:";
    QTest::newRow("LANG=C.UTF-8") << "C.UTF-8"
                                  << ""
                                  << "usage:";
    QTest::newRow("LANG=fr_FR.UTF-8 (no translation)") << "fr_FR.UTF-8"
                                                       << ""
                                                       << "usage:";
}

void TestGermanWindow::helpFollowsTheEnvironment()
{
    QFETCH(QString, lang);
    QFETCH(QString, language);
    QFETCH(QString, firstWord);
    QProcess Program;
    QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
    // LC_ALL, LC_MESSAGES and LANGUAGE all outrank LANG, so they are cleared and only the row's
    // values decide.
    for (const char *Name : {"LC_ALL", "LC_MESSAGES", "LANGUAGE"})
        Environment.remove(QString::fromLatin1(Name));
    Environment.insert(QStringLiteral("LANG"), lang);
    if (!language.isEmpty())
        Environment.insert(QStringLiteral("LANGUAGE"), language);
    Program.setProcessEnvironment(Environment);
    Program.start(QStringLiteral(QUORIN_ADMIN_PROGRAM), {QStringLiteral("--help")});
    // The 30-second limit keeps a child that never exits from stalling the test.
    QVERIFY(Program.waitForFinished(30000));
    QCOMPARE(Program.exitCode(), 0);
    const QString Help = QString::fromUtf8(Program.readAllStandardOutput());
    QVERIFY2(Help.startsWith(firstWord + " quorin-odbc-admin"), qPrintable(Help.left(200)));
    // The synopsis lines stand under the program name, whatever the word.
    const QStringList Lines = Help.split(QLatin1Char('\n'));
    // The second line's program name must start in the same column as the first's, so the synopsis
    // lines move together with the width of "Aufruf:" or "usage:".
    QCOMPARE(Lines.value(1).indexOf(QStringLiteral("quorin-odbc-admin")),
             Lines.value(0).indexOf(QStringLiteral("quorin-odbc-admin")));
    // German help must also carry its translated option text and exit-status heading.
    if (firstWord == "Aufruf:")
        QVERIFY2(Help.contains("Gibt diese Hilfe aus und endet.") && Help.contains("Rückgabewert:"), qPrintable(Help));
}

// Runs the same tour twice in this process, first with no translation installed and then after
// InstallTranslations, and compares the two maps key by key.
void TestGermanWindow::everyTextIsGerman()
{
    const auto Tour = [this] {
        TTexts Texts;
        // std::map::merge does not move entries whose key is already present, so the first stop to
        // use a key keeps it.
        const auto Keep = [&](const QString &Name, QWidget *Window) { Texts.merge(Collect(Name, Window)); };
        TMainForm Form;
        Form.show();
        if (!QTest::qWaitForWindowExposed(&Form))
            qWarning("the window was not shown");
        waitForIdle();
        WindowTour::VisitPages(Form, Keep);
        WindowTour::VisitMenus(Form, [&](const QString &Name, QMenu *Menu) { Texts.merge(CollectMenu(Name, Menu)); });
        WindowTour::VisitDialogs(Form, *FWindow.Env, Keep);
        WindowTour::VisitDamagedFile(Form, *FWindow.Env, Keep);
        Texts.merge(CollectMessages(Form));
        return Texts;
    };
    // Precondition: no translation is installed yet, so the first tour collects the English texts.
    QCOMPARE(QCoreApplication::translate("TMainForm", "&Edit"), QString("&Edit"));
    const TTexts English = Tour();
    // As the program does at start, for this environment.
    QCOMPARE(InstallTranslations(), QString("de_DE"));
    const TTexts German = Tour();

    QStringList Missing;
    QStringList Untranslated;
    for (const auto &[Where, Text] : English) {
        const auto Found = German.find(Where);
        if (Found == German.end())
            Missing << Where;
        else if (IsEnglish(Text, Found->second))
            Untranslated << QStringLiteral("%1: \"%2\"").arg(Where, Text);
    }
    // More than 300 places ensures the tour reached most of the program.
    QVERIFY2(English.size() > 300, qPrintable(QString::number(English.size())));
    QVERIFY2(Untranslated.isEmpty(), qPrintable("\n" + Untranslated.join(QLatin1Char('\n'))));
    // Both tours met the same controls: nothing was left out of the comparison.
    QVERIFY2(Missing.isEmpty(), qPrintable("\n" + Missing.join(QLatin1Char('\n'))));

    // Qt's own texts come in German too.
    QMessageBox Box(QMessageBox::Question, QStringLiteral("Titel"), QStringLiteral("Frage"),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    // Qt's own button texts show that Qt's translation was installed along with the program's.
    QCOMPARE(Box.button(QMessageBox::Yes)->text(), QString("&Ja"));
    QCOMPARE(Box.button(QMessageBox::No)->text(), QString("&Nein"));
    QCOMPARE(Box.button(QMessageBox::Cancel)->text(), QString("Abbrechen"));
}

// QTEST_MAIN supplies the QApplication that the widget tours need.
QTEST_MAIN(TestGermanWindow)
#include "tst_germanwindow.moc"
