#include "TestSupport.h"
#include "frames/GridDataFrame.h"

#include <QHeaderView>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>
#include <stdexcept>

// The record list base, shown through a small frame whose records are a sort
// key and a tag that tells records with equal keys apart.

namespace {

struct TKeyRecord
{
    QString Key;
    QString Tag;
};

using TKeyList = std::vector<std::unique_ptr<TKeyRecord>>;

class TKeyFrame final : public TGridDataFrame
{
public:
    explicit TKeyFrame(QWidget *Owner = nullptr) : TGridDataFrame(Owner) { InitGrid(); }

    TKeyList Records;
    int Comparisons = 0;
    int Adds = 0;
    int Edits = 0;
    int Removes = 0;
    int Inits = 0;
    QString FailOnKey;           // InitRecord throws for this key
    bool FailInColumn = false;   // ConfigureColumn throws
    QList<bool> UpdatesEnabledWhileFilling;
    bool SortsByName = false;   // SortName gives the key: names folded once

    void Init() override
    {
        ++Inits;
        InternalLoad(Records);
    }
    void SortOnly(TKeyList &List) { Sort(List); }
    void RebuildColumns() { InitGrid(); }

protected:
    void ConfigureColumn(int Index) override
    {
        if (FailInColumn)
            throw std::runtime_error("column");
        Grid()->setColumnWidth(Index, 100 + Index);
    }
    QStringList GetColumns() const override { return {"Key", "Tag"}; }
    void InitRecord(QTreeWidgetItem *Row, const void *Record) override
    {
        const auto &R = *static_cast<const TKeyRecord *>(Record);
        UpdatesEnabledWhileFilling << Grid()->updatesEnabled();
        if (R.Key == FailOnKey)
            throw std::runtime_error("record");
        Row->setText(0, R.Key);
        Row->setText(1, R.Tag);
    }
    void AddRecord() override { ++Adds; }
    void EditRecord() override { ++Edits; }
    void RemoveRecord() override { ++Removes; }
    int CompareItems(const void *Record1, const void *Record2) const override
    {
        ++const_cast<TKeyFrame *>(this)->Comparisons;
        return CompareNamesASCIIFolded(static_cast<const TKeyRecord *>(Record1)->Key,
                                       static_cast<const TKeyRecord *>(Record2)->Key);
    }
    const QString *SortName(const void *Record) const override
    {
        return SortsByName ? &static_cast<const TKeyRecord *>(Record)->Key : nullptr;
    }
};

// "B:1" -> key B, tag 1
TKeyList MakeRecords(const QStringList &Entries)
{
    TKeyList List;
    for (const QString &KeyTag : Entries) {
        const QStringList Parts = KeyTag.split(':');
        List.push_back(std::make_unique<TKeyRecord>(TKeyRecord{Parts[0], Parts.value(1)}));
    }
    return List;
}

QStringList KeyTags(const TKeyList &List)
{
    QStringList Result;
    for (const auto &R : List)
        Result << R->Key + ':' + R->Tag;
    return Result;
}

QStringList RowKeyTags(const TKeyFrame &Frame)
{
    QStringList Result;
    for (int I = 0; I < Frame.GetCount(); ++I) {
        const QTreeWidgetItem *Row = Frame.Grid()->topLevelItem(I);
        Result << Row->text(0) + ':' + Row->text(1);
    }
    return Result;
}

// The frame as a user meets it: shown at a usable size, on screen, with
// Entries ("Key:Tag") loaded. False when the window never came up.
[[nodiscard]] bool ShowLoaded(TKeyFrame &Frame, const QStringList &Entries)
{
    Frame.resize(400, 300);
    Frame.show();
    if (!QTest::qWaitForWindowExposed(&Frame))
        return false;
    Frame.Records = MakeRecords(Entries);
    Frame.Init();
    return true;
}

void DoubleClickRow(TKeyFrame &Frame, int Row)
{
    QTreeWidget *Grid = Frame.Grid();
    const QPoint Where =
        Row >= 0 ? Grid->visualItemRect(Grid->topLevelItem(Row)).center() : QPoint(5, Grid->viewport()->height() - 5);
    // A real double-click: the first click selects, the second arrives as a
    // double-click event.
    QTest::mouseClick(Grid->viewport(), Qt::LeftButton, {}, Where);
    QTest::mouseDClick(Grid->viewport(), Qt::LeftButton, {}, Where);
}

}   // namespace

class TestGridDataFrame : public QObject
{
    Q_OBJECT

private slots:
    // Users have always seen equal names in the order this exact exchange sort
    // leaves them, so any other algorithm would reorder their lists.
    void sortIsTheExactExchangeSort_data();
    void sortIsTheExactExchangeSort();

    // Names folded once before the sort leave the records exactly where the
    // exchange sort through CompareItems leaves them, equal names included.
    void sortByFoldedNamesKeepsTheExchangeSortOrder_data();
    void sortByFoldedNamesKeepsTheExchangeSortOrder();

    // The list order rule: byte order with only a-z folded, so "_" sorts after
    // letters and non-ASCII bytes are left alone.
    void compareNamesFoldsOnlyASCIILetters_data();
    void compareNamesFoldsOnlyASCIILetters();

    // Concrete frames have their columns as soon as they are constructed.
    void columnsComeFromTheConcreteHooks();

    // A load shows every record in sorted order and leaves the caller's list in
    // display order; nothing is selected afterwards.
    void loadShowsSortedRowsWithoutSelection();

    // "Configure" and "Remove" need a selected row; the buttons follow the
    // actions at idle time without any explicit call.
    void actionsFollowTheSelectionAtIdleTime_data();
    void actionsFollowTheSelectionAtIdleTime();

    // A reload drops the selection, so a stale row cannot be configured.
    void refreshClearsTheSelection();

    // Buttons are bound to the actions: a click runs the frame's hook.
    void buttonClickRunsTheActionsHook_data();
    void buttonClickRunsTheActionsHook();

    // Double-click means "Configure", but only when a row is selected.
    void doubleClickEditsOnlyWithASelectedRow_data();
    void doubleClickEditsOnlyWithASelectedRow();

    // The driver chooser replaces the double-click with its own handler.
    void replacedDoubleClickHandlerRunsInstead();

    // Read-only hides the panel and nothing else.
    void readOnlyHidesOnlyTheActionPanel();

    // A failing hook must not leave the list frozen; rows added before the
    // failure stay visible.
    void failingRecordKeepsEarlierRowsAndRepainting();
    void failingColumnHookReopensTheHeader();

    // ItemIndex is how owners (the driver chooser) pick and read rows.
    void itemIndexSelectsAndClearsTheRow();
};

void TestGridDataFrame::sortIsTheExactExchangeSort_data()
{
    QTest::addColumn<QStringList>("input");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<int>("comparisons");

    QTest::newRow("empty") << QStringList{} << QStringList{} << 0;
    QTest::newRow("one record, no comparison") << QStringList{"A:1"} << QStringList{"A:1"} << 0;
    QTest::newRow("B, B', A ends A, B', B")
        << QStringList{"B:1", "B:2", "A:3"} << QStringList{"A:3", "B:2", "B:1"} << 3;
    QTest::newRow("equal keys in other case are equal")
        << QStringList{"b:1", "B:2", "a:3"} << QStringList{"a:3", "B:2", "b:1"} << 3;
    QTest::newRow("sorted input still costs n(n-1)/2")
        << QStringList{"A:1", "B:2", "C:3", "D:4"} << QStringList{"A:1", "B:2", "C:3", "D:4"} << 6;
    QTest::newRow("reversed") << QStringList{"D:1", "C:2", "B:3", "A:4"} << QStringList{"A:4", "B:3", "C:2", "D:1"}
                              << 6;
    QTest::newRow("three equal after a smaller one")
        << QStringList{"C:1", "C:2", "C:3", "A:4"} << QStringList{"A:4", "C:2", "C:3", "C:1"} << 6;
}

void TestGridDataFrame::sortIsTheExactExchangeSort()
{
    QFETCH(QStringList, input);
    QFETCH(QStringList, expected);
    QFETCH(int, comparisons);

    TKeyFrame Frame;
    TKeyList List = MakeRecords(input);
    Frame.SortOnly(List);
    QCOMPARE(KeyTags(List), expected);
    QCOMPARE(Frame.Comparisons, comparisons);
}

void TestGridDataFrame::sortByFoldedNamesKeepsTheExchangeSortOrder_data()
{
    QTest::addColumn<QStringList>("input");

    QTest::newRow("equal in other case, after a smaller one") << QStringList{"b:1", "B:2", "a:3", "b:4", "A:5"};
    QTest::newRow("a long shared start, numbers after it")
        << QStringList{"User Source 100:1", "User Source 11:2", "User Source 1000:3",
                       "user source 01:4",  "User Source 1:5",  "User Source 10:6"};
    QTest::newRow("names within and past eight bytes")
        << QStringList{"abcdefgh:1", "ABCDEFGHI:2", "abcdefg:3", "abcdefgh:4", "abcdefghij:5", "ab:6", ":7"};
    QTest::newRow("underscore, digits and letters") << QStringList{"_x:1", "z:2", "Z:3", "0:4", "a_:5", "A0:6"};
    QTest::newRow("not ASCII") << QStringList{QString::fromUtf8("\xc3\xa9t\xc3\xa9:1"), "E:2",
                                              QString::fromUtf8("\xc3\x89T\xc3\x89:3"), "ez:4",
                                              QString::fromUtf8("\xc3\xa9:5"),          "e\x7f:6"};
    QTest::newRow("reversed, shared start only") << QStringList{"DS D:1", "DS C:2", "DS B:3", "DS A:4", "DS :5"};
    // Long enough for every way through the sort, many names alike.
    const QStringList Parts{"a", "A", "b", "Source 1", "source 10", "SOURCE 01", "_", QString::fromUtf8("\xc3\xa9"),
                            "9"};
    QStringList Many;
    quint32 Seed = 7;
    for (int Tag = 0; Tag < 300; ++Tag) {
        QString Name;
        for (int Part = 0; Part <= Tag % 3; ++Part) {
            Seed = Seed * 1103515245U + 12345U;
            Name += Parts[int((Seed >> 16) % quint32(Parts.size()))];
        }
        Many << Name + ':' + QString::number(Tag);
    }
    QTest::newRow("three hundred names, many alike") << Many;
}

void TestGridDataFrame::sortByFoldedNamesKeepsTheExchangeSortOrder()
{
    QFETCH(QStringList, input);

    TKeyFrame Frame;
    TKeyList ThroughCompareItems = MakeRecords(input);
    Frame.SortOnly(ThroughCompareItems);
    const int N = int(input.size());
    QCOMPARE(Frame.Comparisons, N * (N - 1) / 2);

    Frame.SortsByName = true;
    Frame.Comparisons = 0;
    TKeyList ByFoldedNames = MakeRecords(input);
    Frame.SortOnly(ByFoldedNames);
    QCOMPARE(KeyTags(ByFoldedNames), KeyTags(ThroughCompareItems));
    QCOMPARE(Frame.Comparisons, 0);
}

void TestGridDataFrame::compareNamesFoldsOnlyASCIILetters_data()
{
    QTest::addColumn<QString>("name1");
    QTest::addColumn<QString>("name2");
    QTest::addColumn<int>("expected");

    QTest::newRow("abc before ABD") << "abc"
                                    << "ABD" << int('C' - 'D');
    QTest::newRow("ABD before Ab_") << "ABD"
                                    << "Ab_" << int('D' - '_');
    QTest::newRow("A before b") << "A"
                                << "b" << int('A' - 'B');
    QTest::newRow("case alone is equal") << "odbc"
                                         << "ODBC" << 0;
    QTest::newRow("underscore after letters") << "_"
                                              << "z" << int('_' - 'Z');
    QTest::newRow("prefix first, by length") << "ab"
                                             << "abcd" << -2;
    QTest::newRow("longer after prefix") << "abcd"
                                         << "AB" << 2;
    QTest::newRow("non-ASCII byte not folded") << QString::fromUtf8("\xc3\xa9") << "E" << 0xC3 - 'E';
    QTest::newRow("empty names equal") << ""
                                       << "" << 0;
}

void TestGridDataFrame::compareNamesFoldsOnlyASCIILetters()
{
    QFETCH(QString, name1);
    QFETCH(QString, name2);
    QFETCH(int, expected);
    QCOMPARE(CompareNamesASCIIFolded(name1, name2), expected);
}

void TestGridDataFrame::columnsComeFromTheConcreteHooks()
{
    TKeyFrame Frame;
    QTreeWidget *Grid = Frame.Grid();
    QCOMPARE(Grid->columnCount(), 2);
    QCOMPARE(Grid->headerItem()->text(0), QString("Key"));
    QCOMPARE(Grid->headerItem()->text(1), QString("Tag"));
    QCOMPARE(Grid->columnWidth(0), 100);
    QCOMPARE(Grid->columnWidth(1), 101);
    QCOMPARE(Frame.GetCount(), 0);

    // Building again replaces the columns rather than adding to them.
    Frame.RebuildColumns();
    QCOMPARE(Grid->columnCount(), 2);
}

void TestGridDataFrame::loadShowsSortedRowsWithoutSelection()
{
    TKeyFrame Frame;
    Frame.Records = MakeRecords({"b:1", "A:2", "c:3"});
    Frame.Init();
    QCOMPARE(RowKeyTags(Frame), (QStringList{"A:2", "b:1", "c:3"}));
    QCOMPARE(KeyTags(Frame.Records), (QStringList{"A:2", "b:1", "c:3"}));
    QCOMPARE(Frame.GetCount(), 3);
    QCOMPARE(Frame.GetItemIndex(), -1);
    QVERIFY(Frame.Grid()->selectedItems().isEmpty());
    QVERIFY(Frame.Grid()->updatesEnabled());
    // Every row was filled inside the bracket, with repainting held off.
    QCOMPARE(Frame.UpdatesEnabledWhileFilling, (QList<bool>{false, false, false}));
}

void TestGridDataFrame::actionsFollowTheSelectionAtIdleTime_data()
{
    QTest::addColumn<QStringList>("records");
    QTest::addColumn<int>("select");
    QTest::addColumn<bool>("rowActionsEnabled");

    QTest::newRow("empty list") << QStringList{} << -1 << false;
    QTest::newRow("rows, none selected") << QStringList{"A", "B"} << -1 << false;
    QTest::newRow("first row selected") << QStringList{"A", "B"} << 0 << true;
    QTest::newRow("last row selected") << QStringList{"A", "B"} << 1 << true;
}

void TestGridDataFrame::actionsFollowTheSelectionAtIdleTime()
{
    QFETCH(QStringList, records);
    QFETCH(int, select);
    QFETCH(bool, rowActionsEnabled);

    TKeyFrame Frame;
    QVERIFY(ShowLoaded(Frame, records));
    // Start from the opposite state so the idle update has to change it.
    Frame.actConfigureRecord()->setEnabled(!rowActionsEnabled);
    Frame.actRemoveRecord()->setEnabled(!rowActionsEnabled);
    Frame.actAddRecord()->setEnabled(false);
    Frame.SetItemIndex(select);
    TestSupport::waitForIdle();

    QVERIFY(Frame.actAddRecord()->isEnabled());
    QVERIFY(Frame.AddButton()->isEnabled());
    QCOMPARE(Frame.actConfigureRecord()->isEnabled(), rowActionsEnabled);
    QCOMPARE(Frame.actRemoveRecord()->isEnabled(), rowActionsEnabled);
    QCOMPARE(Frame.ConfigureButton()->isEnabled(), rowActionsEnabled);
    QCOMPARE(Frame.RemoveButton()->isEnabled(), rowActionsEnabled);
}

void TestGridDataFrame::refreshClearsTheSelection()
{
    TKeyFrame Frame;
    QVERIFY(ShowLoaded(Frame, {"A", "B", "C"}));
    Frame.SetItemIndex(1);
    TestSupport::waitForIdle();
    QVERIFY(Frame.ConfigureButton()->isEnabled());

    Frame.Refresh();
    TestSupport::waitForIdle();
    QCOMPARE(Frame.Inits, 2);
    QCOMPARE(Frame.GetItemIndex(), -1);
    QVERIFY(!Frame.ConfigureButton()->isEnabled());
    QVERIFY(!Frame.RemoveButton()->isEnabled());
}

void TestGridDataFrame::buttonClickRunsTheActionsHook_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("adds");
    QTest::addColumn<int>("removes");
    QTest::addColumn<int>("edits");

    QTest::newRow("Add...") << "AddButton" << 1 << 0 << 0;
    QTest::newRow("Remove") << "RemoveButton" << 0 << 1 << 0;
    QTest::newRow("Configure") << "ConfigureButton" << 0 << 0 << 1;
}

void TestGridDataFrame::buttonClickRunsTheActionsHook()
{
    QFETCH(QString, button);
    QFETCH(int, adds);
    QFETCH(int, removes);
    QFETCH(int, edits);

    TKeyFrame Frame;
    QVERIFY(ShowLoaded(Frame, {"A"}));
    Frame.SetItemIndex(0);
    TestSupport::waitForIdle();

    auto *Button = Frame.findChild<QPushButton *>(button);
    QVERIFY(Button);
    QTest::mouseClick(Button, Qt::LeftButton);
    QCOMPARE(Frame.Adds, adds);
    QCOMPARE(Frame.Removes, removes);
    QCOMPARE(Frame.Edits, edits);
}

void TestGridDataFrame::doubleClickEditsOnlyWithASelectedRow_data()
{
    QTest::addColumn<QStringList>("records");
    QTest::addColumn<int>("preselect");
    QTest::addColumn<int>("clickRow");
    QTest::addColumn<int>("edits");

    QTest::newRow("on a row") << QStringList{"A", "B"} << -1 << 1 << 1;
    QTest::newRow("empty list") << QStringList{} << -1 << -1 << 0;
    QTest::newRow("below the rows, nothing selected") << QStringList{"A"} << -1 << -1 << 0;
    QTest::newRow("below the rows, the click drops the selection") << QStringList{"A"} << 0 << -1 << 0;
}

void TestGridDataFrame::doubleClickEditsOnlyWithASelectedRow()
{
    QFETCH(QStringList, records);
    QFETCH(int, preselect);
    QFETCH(int, clickRow);
    QFETCH(int, edits);

    TKeyFrame Frame;
    QVERIFY(ShowLoaded(Frame, records));
    Frame.SetItemIndex(preselect);
    DoubleClickRow(Frame, clickRow);
    QCOMPARE(Frame.Edits, edits);
}

void TestGridDataFrame::replacedDoubleClickHandlerRunsInstead()
{
    TKeyFrame Frame;
    QVERIFY(ShowLoaded(Frame, {"A"}));
    int Replaced = 0;
    Frame.SetGridDoubleClickHandler([&Replaced] { ++Replaced; });
    DoubleClickRow(Frame, 0);
    QCOMPARE(Replaced, 1);
    QCOMPARE(Frame.Edits, 0);
}

void TestGridDataFrame::readOnlyHidesOnlyTheActionPanel()
{
    TKeyFrame Frame;
    QVERIFY(ShowLoaded(Frame, {"A"}));
    QVERIFY(!Frame.GetReadOnly());
    QCOMPARE(Frame.ActionPanel()->width(), 110);

    Frame.SetReadOnly(true);
    QVERIFY(Frame.GetReadOnly());
    QVERIFY(Frame.ActionPanel()->isHidden());
    QTRY_COMPARE(Frame.Grid()->width(), Frame.width());

    // The actions and the double-click are untouched.
    Frame.SetItemIndex(0);
    TestSupport::waitForIdle();
    QVERIFY(Frame.actConfigureRecord()->isEnabled());
    DoubleClickRow(Frame, 0);
    QCOMPARE(Frame.Edits, 1);

    Frame.SetReadOnly(false);
    QVERIFY(!Frame.GetReadOnly());
    QVERIFY(Frame.ActionPanel()->isVisible());
}

void TestGridDataFrame::failingRecordKeepsEarlierRowsAndRepainting()
{
    TKeyFrame Frame;
    Frame.Records = MakeRecords({"C", "A", "B"});
    Frame.FailOnKey = "B";
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, Frame.Init());
    QVERIFY(Frame.Grid()->updatesEnabled());
    QCOMPARE(Frame.GetCount(), 2);   // A filled, B's row added empty when it failed
    QCOMPARE(Frame.Grid()->topLevelItem(0)->text(0), QString("A"));
    QCOMPARE(Frame.GetItemIndex(), -1);
}

void TestGridDataFrame::failingColumnHookReopensTheHeader()
{
    TKeyFrame Frame;
    Frame.FailInColumn = true;
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, Frame.RebuildColumns());
    QVERIFY(Frame.Grid()->header()->updatesEnabled());
    QCOMPARE(Frame.Grid()->columnCount(), 1);
}

void TestGridDataFrame::itemIndexSelectsAndClearsTheRow()
{
    TKeyFrame Frame;
    Frame.Records = MakeRecords({"A", "B"});
    Frame.Init();
    Frame.SetItemIndex(1);
    QCOMPARE(Frame.GetItemIndex(), 1);
    QVERIFY(Frame.Grid()->topLevelItem(1)->isSelected());
    Frame.SetItemIndex(-1);
    QCOMPARE(Frame.GetItemIndex(), -1);
    Frame.SetItemIndex(5);
    QCOMPARE(Frame.GetItemIndex(), -1);
}

QTEST_MAIN(TestGridDataFrame)
#include "tst_griddataframe.moc"
