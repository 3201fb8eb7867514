// WithRelease, the guard every frame action ends with: what the action
// returns comes through, both libraries are closed afterwards, and of two
// failures the user sees the one that matters.

#include "DSTestSupport.h"
#include "ScopedDataService.h"
#include "TempODBCEnv.h"
#include "dataservice/DSClasses.h"
#include "dataservice/DataServiceRelease.h"
#include "odbc/Exception.h"

#include <QtTest>
#include <functional>
#include <memory>

namespace {

const QString MissingDriverManager = QStringLiteral("/nonexistent/libiodbc.so.2");

using TestSupport::RaisedMessage;

// Opens an environment in the fake driver manager, then points the client at
// a library that is not there: freeing that environment, as the release
// does, now raises "... can't be loaded".
void BreakTheRelease()
{
    DataService->ODBCClient().InitEnvironment();
    DataService->ODBCClient().SetLibraryName(MissingDriverManager);
}

}   // namespace

class TestRelease : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    // The action's result comes back unchanged, whatever its type.
    void resultIsPassedThrough();

    // After an action that used both libraries, both clients are gone and the
    // libraries closed, with or without a result.
    void releaseFollowsASuccessfulAction_data();
    void releaseFollowsASuccessfulAction();

    // A failing action's error reaches the caller even when the release fails
    // too; a failing release after a successful action reaches the caller
    // itself. Either way nothing is left open.
    void theErrorThatMattersReachesTheCaller_data();
    void theErrorThatMattersReachesTheCaller();

private:
    std::unique_ptr<TTempODBCEnv> FEnv;
    std::unique_ptr<TestSupport::TScopedDataService> FService;
};

void TestRelease::init()
{
    FEnv = std::make_unique<TTempODBCEnv>();
    FService = std::make_unique<TestSupport::TScopedDataService>();
    FService->Service().SetLibraryNamesForTesting(QStringLiteral(FIXTURE_FAKE_DM_LIB),
                                                  QStringLiteral(FIXTURE_FAKE_INST_LIB));
}

void TestRelease::cleanup()
{
    FService.reset();
    FEnv.reset();
}

void TestRelease::resultIsPassedThrough()
{
    QCOMPARE(WithRelease([] { return 42; }), 42);
    QCOMPARE(WithRelease([] { return QStringLiteral("Sales"); }), QStringLiteral("Sales"));
    auto Owned = WithRelease([] { return std::make_unique<int>(7); });
    QVERIFY(Owned);
    QCOMPARE(*Owned, 7);
    int Runs = 0;
    WithRelease([&] { ++Runs; });
    QCOMPARE(Runs, 1);
}

void TestRelease::releaseFollowsASuccessfulAction_data()
{
    QTest::addColumn<bool>("returnsAValue");
    QTest::newRow("action with a result") << true;
    QTest::newRow("action without a result") << false;
}

void TestRelease::releaseFollowsASuccessfulAction()
{
    QFETCH(bool, returnsAValue);
    bool OpenInside = false;
    const auto UseBoth = [&] {
        DataService->ODBCClient().InitEnvironment();
        DataService->ODBCInst();
        OpenInside = DataService->HasODBCClient() && DataService->HasODBCInst()
                  && DSTest::IsLoaded(QStringLiteral(FIXTURE_FAKE_DM_LIB));
    };
    if (returnsAValue)
        QCOMPARE(WithRelease([&] {
                     UseBoth();
                     return true;
                 }),
                 true);
    else
        WithRelease(UseBoth);

    QVERIFY(OpenInside);
    QVERIFY(!DataService->HasODBCClient());
    QVERIFY(!DataService->HasODBCInst());
    QVERIFY(!DSTest::IsLoaded(QStringLiteral(FIXTURE_FAKE_DM_LIB)));
}

void TestRelease::theErrorThatMattersReachesTheCaller_data()
{
    QTest::addColumn<bool>("actionFails");
    QTest::addColumn<bool>("releaseFails");
    QTest::addColumn<QString>("message");

    const QString ActionError = QStringLiteral("Invalid DSN");
    const QString ReleaseError = MissingDriverManager + QStringLiteral(" can't be loaded");
    QTest::newRow("action fails, release works") << true << false << ActionError;
    QTest::newRow("action fails, release fails too") << true << true << ActionError;
    QTest::newRow("action works, release fails") << false << true << ReleaseError;
}

void TestRelease::theErrorThatMattersReachesTheCaller()
{
    QFETCH(bool, actionFails);
    QFETCH(bool, releaseFails);
    QFETCH(QString, message);

    bool ActionRan = false;
    const QString Raised = RaisedMessage([&] {
        WithRelease([&] {
            DataService->ODBCClient().InitEnvironment();
            if (releaseFails)
                BreakTheRelease();
            ActionRan = true;
            if (actionFails)
                throw Exception(QStringLiteral("Invalid DSN"));
        });
    });

    QVERIFY(ActionRan);
    QCOMPARE(Raised, message);
    QVERIFY(!DataService->HasODBCClient());
    QVERIFY(!DataService->HasODBCInst());
    QVERIFY(!DSTest::IsLoaded(QStringLiteral(FIXTURE_FAKE_DM_LIB)));
}

QTEST_GUILESS_MAIN(TestRelease)
#include "tst_release.moc"
