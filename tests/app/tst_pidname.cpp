#include "AsUser.h"
#include "app/PidName.h"

#include <QProcess>
#include <QTest>

#include <csignal>
#include <pwd.h>
#include <unistd.h>

// The owner name of the caption: the user database's name of the effective
// user, whole, for an unprivileged user; "root" at once for root.

namespace {

volatile std::sig_atomic_t ChildrenEnded = 0;

void CountChild(int)
{
    ChildrenEnded = ChildrenEnded + 1;
}

// A user id that no account of the machine has.
uid_t UnusedUid()
{
    uid_t Uid = 54321;
    while (::getpwuid(Uid) != nullptr)
        ++Uid;
    return Uid;
}

}   // namespace

class TestPidName : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    // Names come whole from the user database, a long one too; a user id
    // without an account has the empty name, not "root".
    void namesComeFromTheUserDatabase_data();
    void namesComeFromTheUserDatabase();

    // Root needs no lookup: "root" without starting any process.
    void rootIsAnsweredWithoutAProcess();

    // Any other user is named, in a real process running as that user; a
    // name longer than eight characters is not cut.
    void otherUsersAreNamedWhole_data();
    void otherUsersAreNamedWhole();
};

void TestPidName::initTestCase()
{
    // Counts every child that ends, chained in front of whatever Qt's process
    // handling installs later.
    struct sigaction Action
    {
    };
    Action.sa_handler = CountChild;
    sigemptyset(&Action.sa_mask);
    Action.sa_flags = SA_RESTART | SA_NOCLDSTOP;
    QVERIFY(::sigaction(SIGCHLD, &Action, nullptr) == 0);
}

void TestPidName::namesComeFromTheUserDatabase_data()
{
    QTest::addColumn<uint>("uid");
    QTest::addColumn<QString>("expected");

    QTest::newRow("root") << 0u << "root";
    if (const passwd *Nobody = ::getpwnam("nobody"))
        QTest::newRow("nobody") << uint(Nobody->pw_uid) << "nobody";
    const TAccount Long = AccountWithLongName();
    if (const passwd *Account = ::getpwnam(Long.User.toLocal8Bit().constData()))
        QTest::newRow("a name longer than eight characters") << uint(Account->pw_uid) << Long.User;
    QTest::newRow("no account") << uint(UnusedUid()) << "";
}

void TestPidName::namesComeFromTheUserDatabase()
{
    QFETCH(uint, uid);
    QFETCH(QString, expected);
    QCOMPARE(UserNameOf(uid_t(uid)), expected);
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

void TestPidName::otherUsersAreNamedWhole_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("group");

    QTest::newRow("nobody") << "nobody"
                            << "nogroup";
    QTest::newRow("daemon") << "daemon"
                            << "daemon";
    const TAccount Long = AccountWithLongName();
    QTest::newRow("a name longer than eight characters") << Long.User << Long.Group;
}

void TestPidName::otherUsersAreNamedWhole()
{
    QFETCH(QString, user);
    QFETCH(QString, group);
    if (!CanSwitchUser())
        QSKIP("needs root to run a child as another user");
    if (user.isEmpty())
        QSKIP("the user database has no name longer than eight characters");

    const TProbeRun Run = RunProbeAs(user, group, {"pidname"});
    QVERIFY2(Run.ExitCode == 0, Run.Errors.constData());
    QCOMPARE(QString::fromUtf8(Run.Output), user + '\n');
}

QTEST_GUILESS_MAIN(TestPidName)
#include "tst_pidname.moc"
