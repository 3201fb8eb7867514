#include "AsUser.h"
#include "app/PidName.h"

#include <QProcess>
#include <QTest>

#include <csignal>
#include <unistd.h>

// The owner name of the caption: the process list's answer for an
// unprivileged user, "root" at once for root.

namespace {

volatile std::sig_atomic_t ChildrenEnded = 0;

void CountChild(int) { ChildrenEnded = ChildrenEnded + 1; }

} // namespace

class TestPidName : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    // The pipeline's output becomes one name: line breaks removed (several
    // lines run together), spaces and control characters trimmed, and no
    // output is the empty name, not "root".
    void outputBecomesOneName_data();
    void outputBecomesOneName();

    // The process list is filtered on this process's own id.
    void commandSelectsThisProcessLine();

    // Root needs no lookup: "root" without starting any process.
    void rootIsAnsweredWithoutAProcess();

    // Any other user is named by the process list, seen from a real process
    // running as that user.
    void otherUsersAreNamedByTheProcessList_data();
    void otherUsersAreNamedByTheProcessList();
};

void TestPidName::initTestCase()
{
    // Counts every child that ends, chained in front of whatever Qt's process
    // handling installs later.
    struct sigaction Action {};
    Action.sa_handler = CountChild;
    sigemptyset(&Action.sa_mask);
    Action.sa_flags = SA_RESTART | SA_NOCLDSTOP;
    QVERIFY(::sigaction(SIGCHLD, &Action, nullptr) == 0);
}

void TestPidName::outputBecomesOneName_data()
{
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<QString>("expected");

    QTest::newRow("name with line break") << QByteArray("nobody\n") << "nobody";
    QTest::newRow("CR LF") << QByteArray("nobody\r\n") << "nobody";
    QTest::newRow("two lines run together") << QByteArray("alice\nbob\n") << "alicebob";
    QTest::newRow("blanks and controls trimmed") << QByteArray(" \t\x01quorin \x02\n") << "quorin";
    QTest::newRow("inner blank kept") << QByteArray("a b\n") << "a b";
    QTest::newRow("no output is empty") << QByteArray() << "";
    QTest::newRow("only a line break is empty") << QByteArray("\n") << "";
    QTest::newRow("UTF-8 name") << QByteArray("j\xc3\xb6rg\n") << QString::fromUtf8("j\xc3\xb6rg");
}

void TestPidName::outputBecomesOneName()
{
    QFETCH(QByteArray, output);
    QFETCH(QString, expected);
    QCOMPARE(PidNameFromOutput(output), expected);
}

void TestPidName::commandSelectsThisProcessLine()
{
    QCOMPARE(PidNameCommand(4321), QString("ps aux | awk -v PID=4321 '$2 == PID { print $1 }'"));
}

void TestPidName::rootIsAnsweredWithoutAProcess()
{
    if (::getuid() != 0)
        QSKIP("runs as root only");
    // The counter does see children: one real process moves it.
    const std::sig_atomic_t Before = ChildrenEnded;
    QCOMPARE(QProcess::execute("/bin/true", {}), 0);
    QTRY_VERIFY(ChildrenEnded > Before);

    const std::sig_atomic_t BeforeLookup = ChildrenEnded;
    QCOMPARE(GetPidName(), QString("root"));
    QTest::qWait(50);
    QCOMPARE(ChildrenEnded, BeforeLookup);
}

void TestPidName::otherUsersAreNamedByTheProcessList_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("group");

    QTest::newRow("nobody") << "nobody" << "nogroup";
    QTest::newRow("daemon") << "daemon" << "daemon";
}

void TestPidName::otherUsersAreNamedByTheProcessList()
{
    QFETCH(QString, user);
    QFETCH(QString, group);
    if (!CanSwitchUser())
        QSKIP("needs root to run a child as another user");

    const TProbeRun Run = RunProbeAs(user, group, {"pidname"});
    QVERIFY2(Run.ExitCode == 0, Run.Errors.constData());
    QCOMPARE(QString::fromUtf8(Run.Output), user + '\n');
}

QTEST_GUILESS_MAIN(TestPidName)
#include "tst_pidname.moc"
