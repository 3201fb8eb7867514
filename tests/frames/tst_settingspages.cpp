#include "IniSection.h"
#include "MessageRecorder.h"
#include "ScopedDataService.h"
#include "TempODBCEnv.h"
#include "TestSupport.h"
#include "dialogs/TraceViewer.h"
#include "frames/ConfigFilesPanel.h"
#include "frames/DataSourceFrame.h"
#include "frames/PoolingFrame.h"
#include "frames/TracingFrame.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

// The Tracing and Connection Pooling pages, the configuration files panel
// and the file line of the data-source pages, over the real iODBC in a
// private ODBC world, with buttons pressed as a user would.

using namespace TestSupport;

namespace {

void Append(const QString &Path, const QByteArray &Bytes)
{
    QFile File(Path);
    if (File.open(QIODevice::Append))
        File.write(Bytes);
}

}   // namespace

class TestSettingsPages : public QObject
{
    Q_OBJECT

private slots:
    // Turning tracing on with a file writes exactly those two keys into the
    // chosen odbc.ini, and the file is made before any program traces.
    void tracingPageSavesWhatWasChanged();
    // Open follows the file while it grows; Clear asks and does nothing on No.
    void viewerFollowsTheTraceAndClearAsks();
    // A trace file no program can trace into (a folder, a FIFO, one in a
    // folder that does not exist) is refused before anything is saved: no
    // Trace = 1 is left behind. The page says tracing slows programs down.
    void tracingPageRefusesAFileNoProgramCanTraceInto_data();
    void tracingPageRefusesAFileNoProgramCanTraceInto();
    // A trace file that is a FIFO or a device is named as such in the
    // viewer, which never waits on it nor reads it without end.
    void viewerNeverReadsAFIFOOrDevice_data();
    void viewerNeverReadsAFIFOOrDevice();
    // A time-out iODBC would misread is refused with a message; a valid one
    // is written where iODBC reads it.
    void poolingPageRefusesInvalidNumbers();
    // The panel lists the files of this world; each data-source page names
    // the file it edits.
    void filesAreShownWhereIODBCFindsThem();
};

void TestSettingsPages::tracingPageSavesWhatWasChanged()
{
    TTempODBCEnv Env;
    TTempODBCEnv::writeFile(Env.systemIni(), "[ODBC]\nTrace = 0\n");
    TScopedDataService Service;
    TMessageRecorder Messages;
    TTracingFrame Frame(nullptr);
    Frame.Init();
    QCOMPARE(Frame.Location(), clUser);
    QVERIFY(!Frame.cbTrace()->isChecked());
    QVERIFY(!Frame.buSave()->isEnabled());
    QVERIFY(Frame.laEffective()->text().contains("do not trace"));

    const QString TraceFile = Env.path() + "/trace.log";
    Frame.cbTrace()->setChecked(true);
    QTest::keyClicks(Frame.edTraceFile(), TraceFile);
    QVERIFY(Frame.buSave()->isEnabled());
    QTest::mouseClick(Frame.buSave(), Qt::LeftButton);
    QVERIFY2(Messages.Shown.isEmpty(), Messages.Shown.isEmpty() ? "" : qPrintable(Messages.Shown.first().Text));

    const TIniSection User = ReadSection(Env.userIni(), "ODBC");
    QCOMPARE(ValueOf(User, "Trace"), QString("1"));
    QCOMPARE(ValueOf(User, "TraceFile"), TraceFile);
    QCOMPARE(TTempODBCEnv::readFile(Env.systemIni()), QByteArray("[ODBC]\nTrace = 0\n"));
    QVERIFY(Frame.laEffective()->text().contains(TraceFile));
    QVERIFY(!Frame.buSave()->isEnabled());
    // Running as root (as here) the file is left for iODBC to make, since a
    // root program does not trace into an existing one.
    QCOMPARE(QFile::exists(TraceFile), !RunningAsRoot());

    // The system's page shows the system's own keys.
    Frame.SetLocation(clSystem);
    QVERIFY(!Frame.cbTrace()->isChecked());
    QCOMPARE(Frame.edTraceFile()->text(), QString());
}

void TestSettingsPages::viewerFollowsTheTraceAndClearAsks()
{
    TTempODBCEnv Env;
    const QString TraceFile = Env.path() + "/trace.log";
    TTempODBCEnv::writeFile(Env.userIni(), "[ODBC]\nTrace = 1\nTraceFile = " + TraceFile.toUtf8() + "\n");
    TTempODBCEnv::writeFile(TraceFile, "** iODBC Trace file\n");
    TScopedDataService Service;
    TMessageRecorder Messages;
    TTracingFrame Frame(nullptr);
    Frame.Init();
    QCOMPARE(Frame.TraceFileName(), TraceFile);

    QTest::mouseClick(Frame.buOpen(), Qt::LeftButton);
    auto *Viewer = Frame.findChild<TTraceViewer *>();
    QVERIFY(Viewer);
    QTRY_VERIFY(Viewer->edTrace()->toPlainText().contains("iODBC Trace file"));
    Append(TraceFile, "ENTER SQLDriverConnect\n");
    QTRY_VERIFY_WITH_TIMEOUT(Viewer->edTrace()->toPlainText().contains("ENTER SQLDriverConnect"), 3000);
    QVERIFY(Viewer->laStatus()->text().contains(TraceFile));
    QVERIFY(Viewer->edTrace()->isReadOnly());

    Messages.Answers << QMessageBox::No;
    QTest::mouseClick(Frame.buClear(), Qt::LeftButton);
    QCOMPARE(Messages.Shown.size(), 1);
    QVERIFY(Messages.Shown.first().Text.contains(TraceFile));
    QVERIFY(QFileInfo(TraceFile).size() > 0);

    Messages.Answers << QMessageBox::Yes;
    QTest::mouseClick(Frame.buClear(), Qt::LeftButton);
    QVERIFY(!QFile::exists(TraceFile) || QFileInfo(TraceFile).size() == 0);
    Append(TraceFile, "new trace\n");
    QTRY_VERIFY_WITH_TIMEOUT(Viewer->edTrace()->toPlainText() == "new trace\n", 3000);
    Viewer->close();
}

void TestSettingsPages::tracingPageRefusesAFileNoProgramCanTraceInto_data()
{
    QTest::addColumn<QString>("file");   // below the test's folder
    QTest::addColumn<QString>("problem");
    QTest::newRow("a folder") << ""
                              << "is a folder";
    QTest::newRow("a FIFO") << "/trace.fifo"
                            << "not a plain file";
    QTest::newRow("folder missing") << "/none/trace.log"
                                    << "does not exist";
}

void TestSettingsPages::tracingPageRefusesAFileNoProgramCanTraceInto()
{
    QFETCH(QString, file);
    QFETCH(QString, problem);
    TTempODBCEnv Env;
    QVERIFY(MakeSpecialFile(Env.path() + "/trace.fifo", "fifo"));
    const QByteArray UserBefore = TTempODBCEnv::readFile(Env.userIni());
    TScopedDataService Service;
    TMessageRecorder Messages;
    TTracingFrame Frame(nullptr);
    Frame.Init();
    QVERIFY(Frame.findChild<QLabel *>("laWarning")->text().contains("slows down every ODBC program"));
    Frame.cbTrace()->setChecked(true);
    QTest::keyClicks(Frame.edTraceFile(), Env.path() + file);
    QTest::mouseClick(Frame.buSave(), Qt::LeftButton);
    QCOMPARE(Messages.Shown.size(), 1);
    QVERIFY2(Messages.Shown.first().Text.contains(problem), qPrintable(Messages.Shown.first().Text));
    QCOMPARE(TTempODBCEnv::readFile(Env.userIni()), UserBefore);
    QVERIFY(Frame.laEffective()->text().contains("do not trace"));
}

void TestSettingsPages::viewerNeverReadsAFIFOOrDevice_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("problem");
    QTest::newRow("FIFO") << "fifo"
                          << "FIFO";
    QTest::newRow("device") << "device"
                            << "device";
}

void TestSettingsPages::viewerNeverReadsAFIFOOrDevice()
{
    QFETCH(QString, kind);
    QFETCH(QString, problem);
    TTempODBCEnv Env;
    const QString TraceFile = Env.path() + "/trace.log";
    QVERIFY(MakeSpecialFile(TraceFile, kind));
    TTempODBCEnv::writeFile(Env.userIni(), "[ODBC]\nTrace = 1\nTraceFile = " + TraceFile.toUtf8() + "\n");
    TScopedDataService Service;
    TMessageRecorder Messages;
    TTracingFrame Frame(nullptr);
    Frame.Init();
    const THangGuard Guard(20);
    QTest::mouseClick(Frame.buOpen(), Qt::LeftButton);
    auto *Viewer = Frame.findChild<TTraceViewer *>();
    QVERIFY(Viewer);
    QTRY_VERIFY2_WITH_TIMEOUT(Viewer->laStatus()->text().contains(problem), qPrintable(Viewer->laStatus()->text()),
                              3000);
    QVERIFY(Viewer->edTrace()->toPlainText().isEmpty());
    Viewer->close();
}

void TestSettingsPages::poolingPageRefusesInvalidNumbers()
{
    TTempODBCEnv Env;
    Env.registerSQLiteDriver();
    const QByteArray Before = TTempODBCEnv::readFile(Env.systemInstIni());
    TScopedDataService Service;
    TMessageRecorder Messages;
    TPoolingFrame Frame(nullptr);
    Frame.Init();
    QCOMPARE(Frame.Grid()->rowCount(), 1);
    QCOMPARE(Frame.Grid()->item(0, TPoolingFrame::pcDriver)->text(), QString("SQLite3"));
    QVERIFY(!Frame.buSave()->isEnabled());

    Frame.Grid()->item(0, TPoolingFrame::pcTimeout)->setText("1 minute");
    QVERIFY(Frame.buSave()->isEnabled());
    QTest::mouseClick(Frame.buSave(), Qt::LeftButton);
    QCOMPARE(Messages.Shown.size(), 1);
    QVERIFY(Messages.Shown.first().Text.contains("\"1 minute\" is not a number of seconds"));
    QCOMPARE(TTempODBCEnv::readFile(Env.systemInstIni()), Before);
    QCOMPARE(Frame.Grid()->item(0, TPoolingFrame::pcTimeout)->text(), QString("1 minute"));

    Frame.Grid()->item(0, TPoolingFrame::pcTimeout)->setText("60");
    QTest::keyClicks(Frame.edRetryWait(), "10");
    QTest::mouseClick(Frame.buSave(), Qt::LeftButton);
    QCOMPARE(Messages.Shown.size(), 1);
    QCOMPARE(ValueOf(ReadSection(Env.systemInstIni(), "SQLite3"), "CPTimeout"), QString("60"));
    QCOMPARE(ValueOf(ReadSection(Env.systemInstIni(), "ODBC Connection Pooling"), "Retry Wait"), QString("10"));
    QCOMPARE(Frame.Settings().Drivers.front().Timeout.Value, QString("60"));
    QVERIFY(!Frame.buSave()->isEnabled());
}

void TestSettingsPages::filesAreShownWhereIODBCFindsThem()
{
    TTempODBCEnv Env;
    TTempODBCEnv::writeFile(Env.userIni(), "[ODBC Data Sources]\n");
    TScopedDataService Service;
    TConfigFilesPanel Panel(nullptr);
    QString Opened;
    Panel.SetFolderOpener([&](const QString &Folder) {
        Opened = Folder;
        return true;
    });
    Panel.Init();
    QCOMPARE(Panel.Grid()->topLevelItemCount(), 5);
    QCOMPARE(Panel.Grid()->topLevelItem(0)->text(TConfigFilesPanel::cfPath), Env.userIni());
    QCOMPARE(Panel.Grid()->topLevelItem(0)->text(TConfigFilesPanel::cfExists), QString("yes"));
    QCOMPARE(Panel.Grid()->topLevelItem(3)->text(TConfigFilesPanel::cfPath), Env.systemInstIni());
    QVERIFY(Panel.laVersion()->text().startsWith("Driver manager: iODBC 3."));
    QVERIFY(!Panel.buOpenFolder()->isEnabled());
    Panel.Grid()->setCurrentItem(Panel.Grid()->topLevelItem(0));
    QTest::mouseClick(Panel.buOpenFolder(), Qt::LeftButton);
    QCOMPARE(Opened, QFileInfo(Env.userIni()).absolutePath());

    TDataSourceFrame User(nullptr);
    User.ConfigLocation = clUser;
    User.Init();
    QVERIFY(User.laFile()->text().endsWith(QFileInfo(Env.userIni()).fileName()));
    QCOMPARE(User.laFile()->toolTip(), Env.userIni());
    TDataSourceFrame System(nullptr);
    System.ConfigLocation = clSystem;
    System.Init();
    QCOMPARE(System.laFile()->toolTip(), Env.systemIni());
}

QTEST_MAIN(TestSettingsPages)
#include "tst_settingspages.moc"
