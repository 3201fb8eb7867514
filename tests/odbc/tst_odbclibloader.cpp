#include "ODBCTestHelpers.h"
#include "odbc/ODBC_DSN.h"

#include <QFileInfo>
#include <QTest>
#include <memory>

using namespace ODBCTest;

namespace {

// A loader whose name and folder the test chooses; it counts how often it is
// asked to bind entry points and asks for the handle while doing so, as the
// real clients do under the held lock.
class TProbeLoader : public TODBCLibLoader
{
public:
    QString Path;
    QString Name;
    int InitCount = 0;
    uint64_t LibraryDuringInit = 0;

    using TODBCLibLoader::LibraryOrRaise;

protected:
    void DoInitLibrary() override
    {
        ++InitCount;
        LibraryDuringInit = GetLibrary();
    }
    QString DefaultLibraryName() override
    {
        const QString Current = GetLibraryName();
        return Current.isEmpty() ? Name : Current;
    }
    QString DefaultLibraryPath() override { return Path; }
};

const QString FakeDM = QStringLiteral(FIXTURE_FAKE_DM_LIB);
const QString FakeInst = QStringLiteral(FIXTURE_FAKE_INST_LIB);

}   // namespace

class TestODBCLibLoader : public QObject
{
    Q_OBJECT

private slots:
    void newLoaderHasNothingOpenAndNoName();
    void loadSequenceTriesPathThenFallbackFolderAndKeepsFirstName_data();
    void loadSequenceTriesPathThenFallbackFolderAndKeepsFirstName();
    void failedLoadIsTriedAgainOnTheNextGetLibrary();
    void setLibraryNameKeepsTheLibraryOnlyForTheSameText_data();
    void setLibraryNameKeepsTheLibraryOnlyForTheSameText();
    void destroyingTheLoaderClosesItsLibrary();
    void getCLIFunctionBindsMissingNamesToCLIFunctionNotLinked();
    void callingAnUnlinkedEntryPointRaisesItsMessage();
    void guardNamesTheFileThatWasTried_data();
    void guardNamesTheFileThatWasTried();
};

// Construction must not touch the file system; destruction of a loader that
// never opened anything must be harmless.
void TestODBCLibLoader::newLoaderHasNothingOpenAndNoName()
{
    auto Loader = std::make_unique<TProbeLoader>();
    Loader->Name = FakeDM;
    QVERIFY(Loader->GetLibraryName().isEmpty());
    QVERIFY(!IsLoaded(FakeDM));
    QCOMPARE(Loader->InitCount, 0);
    Loader.reset();
    QVERIFY(!IsLoaded(FakeDM));
}

// First Path+Name, then the iODBC folder followed by that same text; the
// name kept is always the first one, whichever attempt opened the file.
void TestODBCLibLoader::loadSequenceTriesPathThenFallbackFolderAndKeepsFirstName_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("placedInFallback");
    QTest::addColumn<bool>("opens");

    const QFileInfo Fake(FakeDM);
    QTest::newRow("first attempt: folder and name")
        << Fake.path() + QLatin1Char('/') << Fake.fileName() << QString() << true;
    QTest::newRow("second attempt: bare name in the fallback folder")
        << QString() << QStringLiteral("libquorin-fallback-dm.so") << QStringLiteral("libquorin-fallback-dm.so")
        << true;
    QTest::newRow("second attempt: fallback folder followed by the whole first name")
        << QStringLiteral("nested/") << QStringLiteral("libquorin-nested-dm.so")
        << QStringLiteral("nested/libquorin-nested-dm.so") << true;
    QTest::newRow("nowhere") << QString() << QStringLiteral("libquorin-nowhere.so") << QString() << false;
}

void TestODBCLibLoader::loadSequenceTriesPathThenFallbackFolderAndKeepsFirstName()
{
    QFETCH(QString, path);
    QFETCH(QString, name);
    QFETCH(QString, placedInFallback);
    QFETCH(bool, opens);

    const TFallbackFolder Fallback;
    if (!placedInFallback.isEmpty())
        QVERIFY(Fallback.place(FakeDM, placedInFallback));
    TProbeLoader Loader;
    Loader.Path = path;
    Loader.Name = name;

    const uint64_t Library = Loader.GetLibrary();
    QCOMPARE(Library != 0, opens);
    QCOMPARE(Loader.GetLibraryName(), opens ? path + name : QString());
    QCOMPARE(Loader.InitCount, opens ? 1 : 0);
    QCOMPARE(Loader.LibraryDuringInit, Library);
    // Loaded once: a second call neither opens nor binds again.
    QCOMPARE(Loader.GetLibrary(), Library);
    QCOMPARE(Loader.InitCount, opens ? 1 : 0);
}

// Nothing about a failure is remembered: a library that appears later is
// found by the next call.
void TestODBCLibLoader::failedLoadIsTriedAgainOnTheNextGetLibrary()
{
    const TFallbackFolder Fallback;
    TProbeLoader Loader;
    Loader.Name = QStringLiteral("libquorin-appears-later.so");

    QCOMPARE(Loader.GetLibrary(), uint64_t(0));
    QCOMPARE(Loader.GetLibrary(), uint64_t(0));
    QVERIFY(Loader.GetLibraryName().isEmpty());

    QVERIFY(Fallback.place(FakeDM, Loader.Name));
    QVERIFY(Loader.GetLibrary() != 0);
    QCOMPARE(Loader.GetLibraryName(), Loader.Name);
    QCOMPARE(Loader.InitCount, 1);
}

// The same text keeps the open library; any other text (case counts) closes
// it at once, and the next GetLibrary opens and binds the new one.
void TestODBCLibLoader::setLibraryNameKeepsTheLibraryOnlyForTheSameText_data()
{
    QTest::addColumn<QString>("secondName");
    QTest::addColumn<bool>("staysOpen");

    QTest::newRow("same text") << FakeDM << true;
    QTest::newRow("other library") << FakeInst << false;
    QTest::newRow("same file, other case") << FakeDM.toUpper() << false;
}

void TestODBCLibLoader::setLibraryNameKeepsTheLibraryOnlyForTheSameText()
{
    QFETCH(QString, secondName);
    QFETCH(bool, staysOpen);

    TProbeLoader Loader;
    Loader.SetLibraryName(FakeDM);
    const uint64_t First = Loader.GetLibrary();
    QVERIFY(First != 0);
    QVERIFY(IsLoaded(FakeDM));

    Loader.SetLibraryName(secondName);
    QCOMPARE(IsLoaded(FakeDM), staysOpen);
    QCOMPARE(Loader.GetLibraryName(), secondName);

    const uint64_t Second = Loader.GetLibrary();
    const bool SecondExists = QFileInfo::exists(secondName);
    QCOMPARE(Second != 0, SecondExists);
    if (staysOpen)
        QCOMPARE(Second, First);
    QCOMPARE(Loader.InitCount, staysOpen || !SecondExists ? 1 : 2);
}

// Every action closes its libraries by destroying its clients.
void TestODBCLibLoader::destroyingTheLoaderClosesItsLibrary()
{
    auto Loader = std::make_unique<TProbeLoader>();
    Loader->SetLibraryName(FakeDM);
    QVERIFY(Loader->GetLibrary() != 0);
    QVERIFY(IsLoaded(FakeDM));
    Loader.reset();
    QVERIFY(!IsLoaded(FakeDM));
}

// A field is never empty: a missing name is bound to CLIFunctionNotLinked,
// and a null handle does not become a search of the whole process.
void TestODBCLibLoader::getCLIFunctionBindsMissingNamesToCLIFunctionNotLinked()
{
    // The fake driver manager built without SQLSetConnectAttrW.
    TProbeLoader Loader;
    Loader.SetLibraryName(QStringLiteral(FIXTURE_FAKE_DM_NO_CONNECT_ATTR_LIB));
    const uint64_t Library = Loader.GetLibrary();
    QVERIFY(Library != 0);
    void *Handle = reinterpret_cast<void *>(uintptr_t(Library));

    QVERIFY(GetCLIFunction(Library, "SQLAllocHandle")
            == reinterpret_cast<CLIFunctionAddress>(dlsym(Handle, "SQLAllocHandle")));
    QVERIFY(GetCLIFunction(Library, "SQLSetConnectAttrW") == &CLIFunctionNotLinked);
    QVERIFY(GetCLIFunction(0, "dlopen") == &CLIFunctionNotLinked);
}

// Whatever the caller passes, the unlinked routine only raises.
void TestODBCLibLoader::callingAnUnlinkedEntryPointRaisesItsMessage()
{
    using TTwoArguments = int (*)(int, const char *);
    const auto Unlinked = reinterpret_cast<TTwoArguments>(GetCLIFunction(0, "anything"));
    QCOMPARE(RaisedMessage([&] { CallCLIFunction(Unlinked, 1, "x"); }), QStringLiteral("CLI function is not linked"));
    QCOMPARE(RaisedMessage([] { CLIFunctionNotLinked(); }), QStringLiteral("CLI function is not linked"));
}

// The user reads which file could not be opened, also before any load has
// given the loader a name.
void TestODBCLibLoader::guardNamesTheFileThatWasTried_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("defaultName");
    QTest::addColumn<QString>("setName");
    QTest::addColumn<QString>("message");

    QTest::newRow("default name, never loaded") << QString() << QStringLiteral("libquorin-nowhere.so.2") << QString()
                                                << QStringLiteral("libquorin-nowhere.so.2 can't be loaded");
    QTest::newRow("default folder and name, never loaded")
        << QStringLiteral("/nonexistent/quorin/") << QStringLiteral("libx.so") << QString()
        << QStringLiteral("/nonexistent/quorin/libx.so can't be loaded");
    QTest::newRow("name set by the caller")
        << QString() << QStringLiteral("unused.so") << QStringLiteral("libquorin-set.so")
        << QStringLiteral("libquorin-set.so can't be loaded");
}

void TestODBCLibLoader::guardNamesTheFileThatWasTried()
{
    QFETCH(QString, path);
    QFETCH(QString, defaultName);
    QFETCH(QString, setName);
    QFETCH(QString, message);

    const TFallbackFolder Fallback;
    TProbeLoader Loader;
    Loader.Path = path;
    Loader.Name = defaultName;
    if (!setName.isEmpty())
        Loader.SetLibraryName(setName);
    QCOMPARE(RaisedMessage([&] { Loader.LibraryOrRaise(); }), message);
    QCOMPARE(Loader.GetLibraryName(), setName);
}

QTEST_APPLESS_MAIN(TestODBCLibLoader)
#include "tst_odbclibloader.moc"
