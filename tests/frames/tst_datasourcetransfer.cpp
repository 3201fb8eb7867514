/*
 * Qt Test cases for three actions of the data source frame: Duplicate, Copy or Move to the system
 * file, and Import from a chosen file. Each case builds a temporary ODBC environment with the
 * SQLite driver registered and a user file holding one "Sales" source. It then starts a scoped
 * data service and a message recorder, and drives a TDataSourceFrame after Init. A modal dialog is
 * answered by a callback registered with OnNextModal before the action that opens it. Refused or
 * cancelled actions are shown to write nothing by comparing the file's bytes before and after.
 */
#include "DialogFixture.h"
#include "IniSection.h"
#include "MessageRecorder.h"
#include "ScopedDataService.h"
#include "TempODBCEnv.h"
#include "dataservice/DSClasses.h"
#include "dialogs/DataSourceEditor.h"
#include "dialogs/ImportPreviewForm.h"
#include "frames/DataSourceFrame.h"

#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

using namespace TestSupport;

namespace {

// 1500 'v' characters plus "end", 1503 in all, so that the value must be split over two keys.
const QString LongValue = QString(1500, 'v') + "end";

void WriteStartingFiles(const TTempODBCEnv &Env)
{
    // Options holds the first 900 bytes and Options_1# the remaining 603, ending in "end"; a copy
    // must carry both keys as written.
    TTempODBCEnv::writeFile(Env.userIni(), "[ODBC Data Sources]\nSales = SQLite3\n\n[Sales]\nDriver = "
                                               + TTempODBCEnv::sqliteDriverPath().toUtf8()
                                               + "\nDatabase = /srv/sales.db\nOptions = " + LongValue.toUtf8().left(900)
                                               + "\nOptions_1# = " + LongValue.toUtf8().mid(900)
                                               + "\nDescription = figures\n");
}

// Selects each row in turn to read its name, so the selection is left on the match, or on the last
// row when nothing matches; returns -1 for no match or an empty list.
int RowOf(TDataSourceFrame &Frame, const QString &Name)
{
    for (int Row = 0; Row < Frame.GetCount(); ++Row) {
        Frame.SetItemIndex(Row);
        if (Frame.GetDSN() == Name)
            return Row;
    }
    return -1;
}

}   // namespace

class TestDataSourceTransfer : public QObject
{
    Q_OBJECT

private slots:
    // Runs after every data row; clearing the chooser keeps the import template from answering a
    // later test's file choice.
    void cleanup()
    {
        StopWatchers();
        TDataSourceFrame::SetFileChooserForTesting({});
    }
    // Duplicate opens the editor on every key under the next free name and
    // writes only on OK; Cancel writes nothing.
    void duplicateWritesOnlyOnOK_data();
    void duplicateWritesOnlyOnOK();
    // Move writes the other file first, long value and all, then removes
    // the original; Copy keeps it.
    void copyAndMoveBetweenTheFiles_data();
    void copyAndMoveBetweenTheFiles();
    // Import shows the preview; a conflict answered No writes nothing.
    void importAsksBeforeReplacing_data();
    void importAsksBeforeReplacing();
};

void TestDataSourceTransfer::duplicateWritesOnlyOnOK_data()
{
    QTest::addColumn<bool>("accept");
    QTest::newRow("OK") << true;
    QTest::newRow("Cancel") << false;
}

void TestDataSourceTransfer::duplicateWritesOnlyOnOK()
{
    QFETCH(bool, accept);
    TTempODBCEnv Env;
    Env.registerSQLiteDriver();
    WriteStartingFiles(Env);
    TScopedDataService Service;
    TMessageRecorder Messages;
    TDataSourceFrame Frame(nullptr);
    Frame.Init();
    Frame.SetItemIndex(RowOf(Frame, "Sales"));
    QString ShownName;
    int ShownRows = 0;
    // Must be registered before DuplicateRecord, whose modal editor blocks until this callback
    // clicks a button.
    OnNextModal<TDataSourceEditor>([&](TDataSourceEditor *Editor) {
        ShownName = Editor->GetDSNName();
        ShownRows = Editor->Grid()->rowCount();
        QTest::mouseClick(accept ? Editor->buOK() : Editor->buCancel(), Qt::LeftButton);
    });
    TModalGuard Guard;
    // Snapshot taken before the action so that the Cancel row can be compared byte for byte.
    const QByteArray Before = TTempODBCEnv::readFile(Env.userIni());
    Frame.DuplicateRecord();
    QCOMPARE(ShownName, QStringLiteral("Sales copy"));
    QCOMPARE(ShownRows, 2);   // Database, Options; Driver hidden
    if (!accept) {
        QCOMPARE(TTempODBCEnv::readFile(Env.userIni()), Before);
        return;
    }
    const TIniSection Copy = ReadSection(Env.userIni(), "Sales copy");
    QCOMPARE(ValueOf(Copy, "Database"), QStringLiteral("/srv/sales.db"));
    QCOMPARE(ValueOf(Copy, "Description"), QStringLiteral("figures"));
    // Compared with the last 603 characters, which shows the continuation key is copied whole.
    QCOMPARE(ValueOf(Copy, "Options_1#"), LongValue.mid(900));
    QVERIFY(RowOf(Frame, "Sales copy") >= 0);
}

void TestDataSourceTransfer::copyAndMoveBetweenTheFiles_data()
{
    QTest::addColumn<bool>("move");
    QTest::newRow("copy") << false;
    QTest::newRow("move") << true;
}

void TestDataSourceTransfer::copyAndMoveBetweenTheFiles()
{
    QFETCH(bool, move);
    TTempODBCEnv Env;
    Env.registerSQLiteDriver();
    WriteStartingFiles(Env);
    TScopedDataService Service;
    TMessageRecorder Messages;
    TDataSourceFrame Frame(nullptr);
    Frame.Init();
    Frame.SetItemIndex(RowOf(Frame, "Sales"));
    const TIniSection Original = ReadSection(Env.userIni(), "Sales");
    Frame.CopyRecordTo(clSystem, move);
    // The first shown message is printed only when one exists, so the failure text names the
    // unexpected error.
    QVERIFY2(Messages.Shown.isEmpty(), Messages.Shown.isEmpty() ? "" : qPrintable(Messages.Shown[0].Text));
    QCOMPARE(ReadSection(Env.systemIni(), "Sales"), Original);
    // Copy leaves the user section in place (true); Move removes it (false).
    QCOMPARE(HasSection(Env.userIni(), "Sales"), !move);
    QCOMPARE(RowOf(Frame, "Sales") >= 0, !move);
}

void TestDataSourceTransfer::importAsksBeforeReplacing_data()
{
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::newRow("Yes replaces") << QMessageBox::Yes;
    QTest::newRow("No writes nothing") << QMessageBox::No;
}

void TestDataSourceTransfer::importAsksBeforeReplacing()
{
    QFETCH(QMessageBox::StandardButton, answer);
    TTempODBCEnv Env;
    Env.registerSQLiteDriver();
    WriteStartingFiles(Env);
    const QString Template = Env.path() + "/t.ini";
    // "Sales" clashes with the existing user source; "Other" names a driver that is not installed.
    TTempODBCEnv::writeFile(Template, "[Sales]\nDriver = SQLite3\nDatabase = /new.db\n\n"
                                      "[Other]\nDriver = Missing\n");
    // Returns the template whatever the flag, so no file dialog opens.
    TDataSourceFrame::SetFileChooserForTesting([Template](bool) { return Template; });
    TScopedDataService Service;
    TMessageRecorder Messages;
    // The single queued answer is consumed by the one replace question.
    Messages.Answers = {answer};
    TDataSourceFrame Frame(nullptr);
    QUndoStack History;
    Frame.SetUndoStack(&History);
    Frame.Init();
    QStringList States;
    bool MissingTickable = true;
    OnNextModal<TImportPreviewForm>([&](TImportPreviewForm *Preview) {
        for (int Row = 0; Row < Preview->Table()->rowCount(); ++Row)
            States.append(Preview->Table()->item(Row, 2)->text());
        // Row 1 is "Other"; it cannot be ticked, which is why it is never written.
        MissingTickable = Preview->Table()->item(1, 0)->flags().testFlag(Qt::ItemIsUserCheckable);
        QTest::mouseClick(Preview->buOK(), Qt::LeftButton);
    });
    TModalGuard Guard;
    const QByteArray Before = TTempODBCEnv::readFile(Env.userIni());
    // The pre-import file is saved under another name so that its old Database value
    // (/srv/sales.db) can still be read after the import rewrites the user file.
    TTempODBCEnv::writeFile(Env.path() + "/before.ini", Before);
    Frame.ImportRecords();
    QCOMPARE(States.size(), 2);
    QCOMPARE(States[0], QStringLiteral("replaces"));
    QVERIFY2(States[1].contains("not installed"), qPrintable(States[1]));
    QVERIFY(!MissingTickable);
    // Only the replace question is shown; the missing driver appears only in the preview, not as a
    // message.
    QCOMPARE(Messages.Shown.size(), 1);
    QVERIFY(Messages.Shown[0].Text.contains("Replace it?"));
    if (answer == QMessageBox::No) {
        QCOMPARE(TTempODBCEnv::readFile(Env.userIni()), Before);
        QCOMPARE(History.count(), 0);
        return;
    }
    QCOMPARE(ValueOf(ReadSection(Env.userIni(), "Sales"), "Database"), QStringLiteral("/new.db"));
    QVERIFY(!HasSection(Env.userIni(), "Other"));
    // The whole import is one step, and undoing it puts back what it replaced.
    QCOMPARE(History.count(), 1);
    QCOMPARE(History.undoText(), QStringLiteral("import \"Sales\""));
    const QString OldDatabase = ValueOf(ReadSection(Env.path() + "/before.ini", "Sales"), "Database");
    // Undo must restore the value the import replaced, not merely remove the new one.
    History.undo();
    QCOMPARE(ValueOf(ReadSection(Env.userIni(), "Sales"), "Database"), OldDatabase);
}

QTEST_MAIN(TestDataSourceTransfer)
#include "tst_datasourcetransfer.moc"
