#include "TempODBCEnv.h"
#include "odbc/IODBCIniModel.h"
#include "odbc/ODBC_Classes.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTest>

namespace {

constexpr uint32_t UserMode = 1;
const QByteArray OraclePad = ";oracle-pad";

// What iODBC itself did with one write, run in a process of its own.
struct TProbeRun
{
    bool Crashed = false;
    int ExitCode = -1;
    QByteArray File;   // the file afterwards
};

TProbeRun Probe(const QString &File, const QByteArray &Content, const QStringList &Arguments)
{
    TTempODBCEnv::writeFile(File, Content);
    QProcess Child;
    Child.start(QStringLiteral(QUORIN_IODBC_WRITE_PROBE), Arguments);
    TProbeRun Run;
    if (!Child.waitForFinished(20000)) {
        Child.kill();
        Child.waitForFinished();
        Run.Crashed = true;
    } else {
        Run.Crashed = Child.exitStatus() == QProcess::CrashExit;
        Run.ExitCode = Child.exitCode();
    }
    Run.File = TTempODBCEnv::readFile(File);
    return Run;
}

// The file iODBC writes for Arguments when the table is not near its fault:
// the same write on the file with Count comment lines at its end, those
// lines taken out again. Two different counts must agree, so that neither
// can have met the fault by chance.
QByteArray Oracle(const QString &File, const QByteArray &Content, const QStringList &Arguments, QString &Problem)
{
    QByteArray Results[2];
    const int Counts[2] = {3, 7};
    for (int Index = 0; Index < 2; ++Index) {
        QByteArray Padded = Content;
        for (int Line = 0; Line < Counts[Index]; ++Line)
            Padded += "\n" + OraclePad + "\n";
        const TProbeRun Run = Probe(File, Padded, Arguments);
        if (Run.Crashed || Run.ExitCode != 0) {
            Problem = QStringLiteral("the oracle's write failed");
            return {};
        }
        QList<QByteArray> Lines = Run.File.split('\n');
        Lines.removeAll(OraclePad);
        Results[Index] = Lines.join('\n');
    }
    if (Results[0] != Results[1])
        Problem = QStringLiteral("the oracle's two writes disagree");
    return Results[0];
}

struct TShape
{
    int DataSources = 1;
    int Keys = 1;       // per data source, Driver included
    int Comments = 0;   // comment lines at the top
};

QByteArray MakeFile(const TShape &Shape)
{
    QByteArray Text;
    for (int Index = 0; Index < Shape.Comments; ++Index)
        Text += "; generated file, note " + QByteArray::number(Index) + "\n";
    Text += "[ODBC Data Sources]\n";
    for (int Index = 1; Index <= Shape.DataSources; ++Index)
        Text += QStringLiteral("DS%1 = SQLite3\n").arg(Index, 3, 10, QLatin1Char('0')).toUtf8();
    for (int Index = 1; Index <= Shape.DataSources; ++Index) {
        Text += QStringLiteral("\n[DS%1]\nDriver = %2\n")
                    .arg(Index, 3, 10, QLatin1Char('0'))
                    .arg(TTempODBCEnv::sqliteDriverPath())
                    .toUtf8();
        for (int Key = 2; Key <= Shape.Keys; ++Key)
            Text += "Key" + QByteArray::number(Key) + " = value " + QByteArray::number(Key) + "\n";
    }
    return Text;
}

int EntriesOf(const TShape &Shape)
{
    return Shape.Comments + 1 + Shape.DataSources * (2 + Shape.Keys);
}

// The table sizes at which an insertion meets the fault, up to Limit.
QList<int> FaultySizes(int Limit)
{
    QList<int> Sizes;
    for (int Count = 1; Count <= Limit; ++Count)
        if (IODBCIni::InsertionMeetsFault(Count))
            Sizes.append(Count);
    return Sizes;
}

// Files of 1 to 300 data sources with 1 to 6 keys each; where a few comment
// lines put the table on a faulty size, they are added, so that every
// faulty size the shapes can reach is among them.
std::vector<TShape> SweepShapes()
{
    QRandomGenerator Random(20261217);
    const QList<int> Faulty = FaultySizes(4000);
    std::vector<TShape> Shapes;
    for (int DataSources = 1; DataSources <= 300; ++DataSources) {
        TShape Shape{DataSources, 1 + int(Random.bounded(6)), int(Random.bounded(3))};
        const int Base = EntriesOf({DataSources, Shape.Keys, 0});
        for (int Size : Faulty)
            if (Size >= Base && Size - Base <= 8)
                Shape.Comments = Size - Base;
        Shapes.push_back(Shape);
    }
    return Shapes;
}

struct TWrite
{
    const char *Name;
    QStringList ProbeArguments;
    std::function<bool(TODBCInst &)> ThroughTheClient;
};

std::vector<TWrite> WritesFor(const TShape &Shape)
{
    const QString Middle = QStringLiteral("DS%1").arg(Shape.DataSources / 2 + 1, 3, 10, QLatin1Char('0'));
    return {
        {"add a data source",
         {"dsn", "NEW", "SQLite3"},
         [](TODBCInst &Inst) { return Inst.SQLSetConfigMode(UserMode) && Inst.CreateDSN("NEW", "SQLite3"); }},
        {"add a key",
         {"key", Middle, "Added", "yes"},
         [Middle](TODBCInst &Inst) {
             return Inst.SQLSetConfigMode(UserMode) && Inst.SetDNSString(Middle, "Added", "yes");
         }},
    };
}

}   // namespace

class TestIODBCWriteFault : public QObject
{
    Q_OBJECT

private slots:
    // The table grows as iODBC grows it, and only the sizes one short of its
    // room and at its room meet the fault.
    void tableRoomAndFaultySizes();
    // Each kind of line is counted as iODBC keeps it: with the count put
    // one short of the table's room, iODBC itself fails the insertion; one
    // entry fewer, it does not. A wrong count shows as a wrong guess.
    void entriesAreCountedAsIODBCKeepsThem_data();
    void entriesAreCountedAsIODBCKeepsThem();
    // Which writes insert: only a new key in a section that has another
    // section after it.
    void onlyAnInsertBeforeAnotherSectionIsAtRisk_data();
    void onlyAnInsertBeforeAnotherSectionIsAtRisk();
    // The sweep: iODBC on its own crashes or writes a wrong file for some of
    // these shapes (each one predicted); the installer client, through the
    // writer child, writes every one of them exactly as iODBC writes a file
    // off the fault.
    void sweepOfGeneratedFiles();
    // Removing a section with nothing but loose comments above it makes
    // iODBC read before its table; the client removes it through a padded
    // copy and the file is what removing it means.
    void removingTheFirstSectionStaysInsideTheTable_data();
    void removingTheFirstSectionStaysInsideTheTable();
    // The smallest file found by hand, as it was reported.
    void reportedFileIsWrittenWhole();
    // An installer that dies while writing (here a fake that empties the
    // file first, as iODBC can) ends only the writer child: the write
    // fails with a message naming the file and the fault, the file is put
    // back, and the next write starts a new child.
    void crashOfTheInstallerEndsOnlyTheWriter();
    // The model of a section header iODBC reads only in part ("[A]B]" is
    // [A]) says which headers iODBC itself cuts when it next writes the
    // file, and which it keeps (a comment after "]" is no part of a name);
    // the installer client writes no file that holds one.
    void headerDropsTextIsWhatIODBCWrites_data();
    void headerDropsTextIsWhatIODBCWrites();
};

void TestIODBCWriteFault::tableRoomAndFaultySizes()
{
    QCOMPARE(IODBCIni::TableRoom(0), 0);
    QCOMPARE(IODBCIni::TableRoom(1), 103);
    QCOMPARE(IODBCIni::TableRoom(103), 103);
    QCOMPARE(IODBCIni::TableRoom(104), 155);
    QCOMPARE(IODBCIni::TableRoom(156), 233);
    QCOMPARE(FaultySizes(800), (QList<int>{102, 103, 154, 155, 232, 233, 349, 350, 525, 526, 789, 790}));
}

void TestIODBCWriteFault::entriesAreCountedAsIODBCKeepsThem_data()
{
    QTest::addColumn<QByteArray>("lines");   // put inside [a], before the filler keys
    QTest::newRow("blank lines") << QByteArray("\n\n\r\n");
    QTest::newRow("blank-only lines") << QByteArray("   \n\t\n");
    QTest::newRow("comments") << QByteArray("; one\n# two\n;; three\n");
    QTest::newRow("continuation line") << QByteArray("long = first part\n   second part\n");
    QTest::newRow("key without =") << QByteArray("nonsense\n");
    QTest::newRow("broken headers") << QByteArray("[unclosed\n[ ]\n");
    QTest::newRow("carriage returns") << QByteArray("k1 = a\r\nk2 = b\r\n");
    QTest::newRow("end-of-file character") << QByteArray("k1 = a\x1a"
                                                         "k2 = b\n");
    QTest::newRow("empty key") << QByteArray("= value\n");
}

void TestIODBCWriteFault::entriesAreCountedAsIODBCKeepsThem()
{
    QFETCH(QByteArray, lines);
    TTempODBCEnv Env;
    const auto FileOf = [&lines](int Entries) {
        const QByteArray Head = "[a]\n" + lines;
        const QByteArray Tail = "[b]\nx = 1\n";
        const int Known = int(IODBCIni::Parse(Head + Tail).size());
        QByteArray Text = Head;
        for (int Index = Known; Index < Entries; ++Index)
            Text += "filler" + QByteArray::number(Index) + " = v\n";
        return Text + Tail;
    };
    const QStringList Insert = {"key", "a", "newkey", "v"};
    for (int Entries : {101, 102}) {
        const QByteArray Text = FileOf(Entries);
        QCOMPARE(int(IODBCIni::Parse(Text).size()), Entries);
        const TProbeRun Run = Probe(Env.userIni(), Text, Insert);
        const bool Faulted = Run.Crashed || Run.ExitCode != 0 || !Run.File.contains("newkey");
        QVERIFY2(Faulted == (Entries == 102),
                 qPrintable(QStringLiteral("%1 entries: %2").arg(Entries).arg(Faulted ? "faulted" : "wrote")));
    }
}

void TestIODBCWriteFault::onlyAnInsertBeforeAnotherSectionIsAtRisk_data()
{
    QTest::addColumn<QByteArray>("section");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<int>("kind");   // IODBCIni::TKeyWrite
    using enum IODBCIni::TKeyWrite;
    QTest::newRow("new key in a middle section") << QByteArray("a") << QByteArray("new") << int(Insert);
    QTest::newRow("section found ignoring case") << QByteArray("A") << QByteArray("new") << int(Insert);
    QTest::newRow("existing key, other case") << QByteArray("a") << QByteArray("KEY") << int(Update);
    QTest::newRow("new key in the last section") << QByteArray("b") << QByteArray("new") << int(Append);
    QTest::newRow("new section") << QByteArray("c") << QByteArray("new") << int(NewSection);
}

void TestIODBCWriteFault::onlyAnInsertBeforeAnotherSectionIsAtRisk()
{
    QFETCH(QByteArray, section);
    QFETCH(QByteArray, key);
    QFETCH(int, kind);
    const auto Entries = IODBCIni::Parse("[a]\nkey = 1\n; note\n[b]\nx = 2\n");
    QCOMPARE(int(IODBCIni::KindOfKeyWrite(Entries, section, key)), kind);
}

void TestIODBCWriteFault::sweepOfGeneratedFiles()
{
    TTempODBCEnv Env;
    Env.registerSQLiteDriver();
    TODBCInst Inst;
    Inst.SetWriterProgram(QStringLiteral(QUORIN_INSTALLER_WRITER));
    int Observed = 0;
    int Predicted = 0;
    for (const TShape &Shape : SweepShapes()) {
        const QByteArray Content = MakeFile(Shape);
        QCOMPARE(int(IODBCIni::Parse(Content).size()), EntriesOf(Shape));
        for (const TWrite &Write : WritesFor(Shape)) {
            const QString Case = QStringLiteral("%1 data sources, %2 keys, %3 comments: %4")
                                     .arg(Shape.DataSources)
                                     .arg(Shape.Keys)
                                     .arg(Shape.Comments)
                                     .arg(Write.Name);
            QString Problem;
            const QByteArray Expected = Oracle(Env.userIni(), Content, Write.ProbeArguments, Problem);
            QVERIFY2(Problem.isEmpty(), qPrintable(Case + ": " + Problem));

            const TProbeRun Alone = Probe(Env.userIni(), Content, Write.ProbeArguments);
            const bool Faulted = Alone.Crashed || Alone.ExitCode != 0 || Alone.File != Expected;
            const bool Foreseen = IODBCIni::InsertionMeetsFault(EntriesOf(Shape))
                               && (Write.ProbeArguments[0] == "dsn" || Shape.DataSources / 2 + 1 < Shape.DataSources);
            QVERIFY2(!Faulted || Foreseen, qPrintable(Case + ": iODBC faulted where no fault was foreseen"));
            Observed += Faulted;
            Predicted += Foreseen;

            TTempODBCEnv::writeFile(Env.userIni(), Content);
            QVERIFY2(Write.ThroughTheClient(Inst), qPrintable(Case + ": the client's write failed"));
            QVERIFY2(TTempODBCEnv::readFile(Env.userIni()) == Expected, qPrintable(Case + ": wrong file"));
        }
    }
    // The sweep reaches the fault, both for a new data source and a new key.
    QVERIFY2(Observed >= 12, qPrintable(QStringLiteral("only %1 faults seen").arg(Observed)));
    qInfo("%d writes met iODBC's fault on their own; %d were foreseen", Observed, Predicted);
}

void TestIODBCWriteFault::removingTheFirstSectionStaysInsideTheTable_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QByteArray>("section");
    QTest::addColumn<bool>("walksOff");
    QTest::addColumn<QByteArray>("expected");
    const QByteArray Rest = "[B]\ny = 2\n";
    QTest::newRow("first section") << "[A]\nx = 1\n\n" + Rest << QByteArray("A") << true << Rest;
    QTest::newRow("first section after loose comments")
        << "; about A\n;; more\n#\n[A]\nx = 1\n" + Rest << QByteArray("a") << true << Rest;
    QTest::newRow("a comment that stays stops the walk")
        << "#keep\n; about A\n[A]\nx = 1\n" + Rest << QByteArray("A") << false << ";keep\n" + Rest;
    QTest::newRow("a later section") << "[A]\nx = 1\n; about B\n" + Rest << QByteArray("B") << false
                                     << QByteArray("[A]\nx = 1\n");
}

void TestIODBCWriteFault::removingTheFirstSectionStaysInsideTheTable()
{
    QFETCH(QByteArray, content);
    QFETCH(QByteArray, section);
    QFETCH(bool, walksOff);
    QFETCH(QByteArray, expected);
    using enum IODBCIni::TStep::TKind;
    QCOMPARE(IODBCIni::StepsMeetFault(content, {{RemoveSection, section, {}}}), walksOff);

    TTempODBCEnv Env;
    TTempODBCEnv::writeFile(Env.userIni(), content);
    TODBCInst Inst;
    Inst.SetWriterProgram(QStringLiteral(QUORIN_INSTALLER_WRITER));
    QVERIFY(Inst.SQLSetConfigMode(UserMode));
    QVERIFY(Inst.RemoveDSN(QString::fromUtf8(section)));
    QCOMPARE(TTempODBCEnv::readFile(Env.userIni()), expected);

    // What iODBC does on its own, as valgrind sees it: a read before its
    // table exactly where the walk runs off.
    const QString Valgrind = QStandardPaths::findExecutable("valgrind");
    if (Valgrind.isEmpty() || QTest::currentDataTag() != QLatin1String("first section"))
        return;
    TTempODBCEnv::writeFile(Env.userIni(), content);
    QProcess Checked;
    Checked.start(Valgrind, {"-q", "--error-exitcode=99", QStringLiteral(QUORIN_IODBC_WRITE_PROBE), "remove",
                             QString::fromUtf8(section)});
    QVERIFY(Checked.waitForFinished(120000));
    QCOMPARE(Checked.exitCode(), 99);
    QVERIFY2(Checked.readAllStandardError().contains("Invalid read"), "valgrind saw no read before the table");
}

void TestIODBCWriteFault::reportedFileIsWrittenWhole()
{
    TTempODBCEnv Env;
    Env.registerSQLiteDriver();
    QFile Fixture(QStringLiteral(QUORIN_CRASH_FIXTURE));
    QVERIFY(Fixture.open(QIODevice::ReadOnly));
    const QByteArray Content = Fixture.readAll();
    const QStringList Add = {"dsn", "X", "SQLite3"};
    const TProbeRun Alone = Probe(Env.userIni(), Content, Add);
    QVERIFY2(Alone.Crashed, "iODBC 3.52.9 itself no longer crashes on this file");
    QString Problem;
    const QByteArray Expected = Oracle(Env.userIni(), Content, Add, Problem);
    QVERIFY2(Problem.isEmpty(), qPrintable(Problem));
    // [ODBC Data Sources] aligns its "=" after its longest name, "abc".
    QVERIFY(Expected.contains("\nX   = SQLite3\n"));
    QVERIFY(Expected.endsWith("[X]\nDriver = " + TTempODBCEnv::sqliteDriverPath().toUtf8() + "\n"));

    for (const QString &Writer : {QString(), QStringLiteral(QUORIN_INSTALLER_WRITER)}) {
        TTempODBCEnv::writeFile(Env.userIni(), Content);
        TODBCInst Inst;
        Inst.SetWriterProgram(Writer);
        QVERIFY(Inst.SQLSetConfigMode(UserMode));
        QVERIFY(Inst.CreateDSN("X", "SQLite3"));
        QCOMPARE(TTempODBCEnv::readFile(Env.userIni()), Expected);
    }
}

void TestIODBCWriteFault::crashOfTheInstallerEndsOnlyTheWriter()
{
    TTempODBCEnv Env;
    const QByteArray Content = "[ODBC Data Sources]\nA = SQLite3\n\n[A]\nDriver = x\n";
    TTempODBCEnv::writeFile(Env.userIni(), Content);
    qputenv("QUORIN_FAKE_INST_CRASH", "SQLWriteDSNToIni");
    TODBCInst Inst;
    Inst.SetLibraryName(QStringLiteral(FIXTURE_FAKE_INST_LIB));
    Inst.SetWriterProgram(QStringLiteral(QUORIN_INSTALLER_WRITER));
    const bool Written = Inst.CreateDSN("B", "SQLite3");
    qunsetenv("QUORIN_FAKE_INST_CRASH");
    QVERIFY(!Written);
    uint32_t Code = 0;
    QString Message;
    QVERIFY(Inst.GetInstallerError(1, Code, Message));
    QVERIFY2(Message.contains("crashed while writing " + Env.userIni() + " (signal 6, SIGABRT)")
                 && Message.contains("a fault of iODBC") && Message.contains("put back as it was before"),
             qPrintable(Message));
    QCOMPARE(TTempODBCEnv::readFile(Env.userIni()), Content);
    QVERIFY(Inst.CreateDSN("B", "SQLite3"));
    QVERIFY(!Inst.GetInstallerError(1, Code, Message) || Message.isEmpty());
}

void TestIODBCWriteFault::headerDropsTextIsWhatIODBCWrites_data()
{
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<QByteArray>("kept");   // what of it is the name, and must stay
    QTest::addColumn<bool>("drops");
    QTest::newRow("plain") << QByteArray("[Model]") << QByteArray("[Model]") << false;
    QTest::newRow("second bracket") << QByteArray("[Model]Name]") << QByteArray("[Model]Name]") << true;
    QTest::newRow("word after the bracket") << QByteArray("[Model] x") << QByteArray("[Model] x") << true;
    QTest::newRow("semicolon comment") << QByteArray("[Model] ; note") << QByteArray("[Model]") << false;
    QTest::newRow("hash comment") << QByteArray("[Model] # note") << QByteArray("[Model]") << false;
    QTest::newRow("blanks after") << QByteArray("[Model]   ") << QByteArray("[Model]") << false;
}

void TestIODBCWriteFault::headerDropsTextIsWhatIODBCWrites()
{
    QFETCH(QByteArray, header);
    QFETCH(QByteArray, kept);
    QFETCH(bool, drops);
    TTempODBCEnv Env;
    Env.registerSQLiteDriver();
    const QByteArray Text = header + "\nK = v\n\n[Other]\nA = 1\n";
    QCOMPARE(IODBCIni::HeaderDropsText(Text, "Model"), drops);
    QCOMPARE(IODBCIni::HeaderLosingText(Text).isEmpty(), !drops);
    // Any write makes iODBC set out the whole file again.
    const TProbeRun Run = Probe(Env.userIni(), Text, {"key", "Other", "B", "2"});
    QVERIFY2(!Run.Crashed && Run.ExitCode == 0, Run.File.constData());
    QVERIFY2(Run.File.contains("B = 2"), Run.File.constData());
    // The header as iODBC wrote it: kept when the line still holds all that
    // counts of it, maybe followed by a comment.
    QByteArray Line;
    for (const QByteArray &Each : Run.File.split('\n'))
        if (Each.startsWith("[Model"))
            Line = Each;
    const bool Kept =
        Line.startsWith(kept) && (Line.size() == kept.size() || QByteArray(" \t;").contains(Line.at(kept.size())));
    QVERIFY2(Kept != drops, Run.File.constData());

    // The client refuses the file that iODBC would cut, naming the line.
    TTempODBCEnv::writeFile(Env.userIni(), Text);
    TODBCInst Inst;
    QVERIFY(Inst.SQLSetConfigMode(UserMode));
    QCOMPARE(Inst.SetDNSString(QStringLiteral("Other"), QStringLiteral("B"), QStringLiteral("2")), !drops);
    if (drops)
        QCOMPARE(TTempODBCEnv::readFile(Env.userIni()), Text);
}

QTEST_GUILESS_MAIN(TestIODBCWriteFault)
#include "tst_iodbcwritefault.moc"
