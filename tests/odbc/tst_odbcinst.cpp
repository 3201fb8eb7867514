#include "ODBCTestHelpers.h"
#include "TempODBCEnv.h"
#include "odbc/IODBCIniModel.h"
#include "odbc/ODBC_Classes.h"

#include <QTest>
#include <functional>
#include <memory>

using namespace ODBCTest;

namespace {

// The fake installer built with only the two entry points the client cannot
// do without.
const QString FakeInst = QStringLiteral(FIXTURE_FAKE_INST_TWO_ENTRY_POINTS_LIB);
// A library name that no test environment provides; every operation is expected to raise this name
// followed by " can't be loaded".
const QString MissingInst = QStringLiteral("libquorin-missing-inst.so.2");
// File name passed to GetParamValue and GetParamList to pick the data-source file rather than
// "odbcinst.ini".
const QString OdbcIni = QStringLiteral("odbc.ini");
// Code expected in the first installer error record after CreateDSN refuses a name.
constexpr uint32_t ODBC_ERROR_INVALID_DSN = 9;

using TEntries = QList<QPair<QByteArray, QByteArray>>;

// The keys of one section as they stand in the file, in order.
TEntries SectionEntries(const QString &File, const QByteArray &Section)
{
    // Reads the file raw, without going through the installer, so the tests see exactly which keys
    // were written and in what order.
    TEntries Entries;
    // Only entries after a matching header count; any later header switches collection off again,
    // and a second header with the same name switches it back on.
    bool Inside = false;
    for (const QByteArray &Line : TTempODBCEnv::readFile(File).split('\n')) {
        if (Line.startsWith('[')) {
            // Both the header and the trimmed line must match exactly, so the match is
            // case-sensitive and blanks around the brackets are ignored.
            Inside = Line.trimmed() == '[' + Section + ']';
        } else if (Inside && Line.contains('=')) {
            // The split is at the first '=', so "K = a=b" yields ("K", "a=b"), and both parts are
            // trimmed. Lines without '=' are skipped.
            const qsizetype Equals = Line.indexOf('=');
            Entries.append({Line.left(Equals).trimmed(), Line.mid(Equals + 1).trimmed()});
        }
    }
    return Entries;
}

// Drops the values so that a written section can be compared against an expected key sequence such
// as K, K_1#, K_2#.
QList<QByteArray> KeysOf(const TEntries &Entries)
{
    QList<QByteArray> Keys;
    for (const auto &Entry : Entries)
        Keys.append(Entry.first);
    return Keys;
}

// Key names adding up, each with its NUL, to exactly Total bytes of key list.
QStringList KeyNamesTotalling(int Total)
{
    // Builds names whose byte lengths, each plus its NUL, sum to Total; the key-list tests use
    // them to hit exact sizes around the read buffer.
    QStringList Names;
    int Remaining = Total;
    // Each filler name is "k" plus a four-digit index padded with 'x' to 15 characters, which is
    // 16 bytes with the NUL. The index keeps names distinct. For Total 4094 the loop runs 254
    // times and leaves 30 bytes.
    while (Remaining > 40) {
        Names.append(
            QStringLiteral("k%1").arg(Names.size(), 4, 10, QLatin1Char('0')).leftJustified(15, QLatin1Char('x')));
        Remaining -= 16;
    }
    // For a Total above 40, Remaining is now between 25 and 40, so each half is at least 12 bytes.
    // That stays above the 6 bytes of "k0000" plus NUL, which leftJustified cannot shrink. In the
    // 4094 example this gives two names of 15 bytes each.
    const int First = Remaining / 2;
    for (int Bytes : {First, Remaining - First}) {
        Names.append(QStringLiteral("k%1")
                         .arg(Names.size(), 4, 10, QLatin1Char('0'))
                         .leftJustified(Bytes - 1, QLatin1Char('y')));
    }
    return Names;
}

// Builds the NUL-separated form that GetParamList returns, each name followed by one NUL; {"a",
// "bc"} becomes "a\0bc\0".
QByteArray KeyList(const QStringList &Names)
{
    QByteArray List;
    for (const QString &Name : Names)
        List += Name.toUtf8() + '\0';
    return List;
}

}   // namespace

// Test object whose private slots QTest runs in declaration order. The _data slots supply rows to
// the test of the same name, and init/cleanup wrap every row.
class TestODBCInst : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void loadsTheSystemInstallerByItsBareName();
    void missingInstallerRaisesCantBeLoaded_data();
    void missingInstallerRaisesCantBeLoaded();
    void writesReadsBackAndRemovesADataSource_data();
    void writesReadsBackAndRemovesADataSource();
    void longValuesAreSpreadOverContinuationKeysAndJoinedAgain_data();
    void longValuesAreSpreadOverContinuationKeysAndJoinedAgain();
    void shorterValueRemovesTheOldContinuationKeys();
    void continuationKeysAreReadUpToTheFirstGap_data();
    void continuationKeysAreReadUpToTheFirstGap();
    void withTheKeyListOnlyListedContinuationKeysAreRead_data();
    void withTheKeyListOnlyListedContinuationKeysAreRead();
    void valueLongerThanTheReadBufferIsReadWhole_data();
    void valueLongerThanTheReadBufferIsReadWhole();
    void keyListLongerThanTheReadBufferIsReadWhole_data();
    void keyListLongerThanTheReadBufferIsReadWhole();
    void failedCreateDSNLeavesAnInstallerErrorRecord_data();
    void failedCreateDSNLeavesAnInstallerErrorRecord();
    void missingErrorRecordGivesFalseAndKeepsTheCallersCode();
    void installerMessageLongerThanTheBufferIsCutTo2047Bytes();
    void checkDSNTellsValidNamesFromInvalidOnes_data();
    void checkDSNTellsValidNamesFromInvalidOnes();
    void configDataSourceReportsTheInstallersAnswer_data();
    void configDataSourceReportsTheInstallersAnswer();
    void installerWithoutOptionalEntryPointsAnswersFalse();
    // The model of how iODBC reads back a value it wrote (comments after a
    // blank, quotes, blanks at either end) says what the real iODBC reads.
    void valueAsReadIsWhatIODBCReadsBack_data();
    void valueAsReadIsWhatIODBCReadsBack();

private:
    // The per-row temporary ODBC environment: created in init() and destroyed in cleanup().
    std::unique_ptr<TTempODBCEnv> FEnv;
};

void TestODBCInst::initTestCase()
{
    // Runs once before any test function.
    KeepODBCLibrariesLoadedForLeakReports();
}

void TestODBCInst::init()
{
    // A new environment for every row, so ini contents and installer state written by one row do
    // not reach the next.
    FEnv = std::make_unique<TTempODBCEnv>();
    // If this check fails in init(), QTest skips the test function that would follow.
    QVERIFY(FEnv->isValid());
    // CreateDSN with "SQLite3" and the Driver read-back in the save/remove test depend on this
    // registration.
    FEnv->registerSQLiteDriver();
}

void TestODBCInst::cleanup()
{
    // Resetting here destroys the environment before init() builds the next one.
    FEnv.reset();
}

// Debian has only the versioned file; the name kept is the one asked for.
void TestODBCInst::loadsTheSystemInstallerByItsBareName()
{
    TODBCInst Inst;
    // The handle is returned as an integer, and zero means the library was not loaded.
    QVERIFY(Inst.GetLibrary() != 0);
    QCOMPARE(Inst.GetLibraryName(), QStringLiteral("libiodbcinst.so.2"));
}

// Every operation names the installer library the user has to install.
void TestODBCInst::missingInstallerRaisesCantBeLoaded_data()
{
    QTest::addColumn<int>("operation");

    // The order must match the Operations array in the test, because each row stores only an index
    // into that array.
    const char *Names[] = {"SQLSetConfigMode", "GetInstallerError",   "GetParamValue",
                           "GetParamList",     "SQLConfigDataSource", "CheckDSN",
                           "CreateDSN",        "RemoveDSN",           "SetDNSString"};
    for (int I = 0; I < int(std::size(Names)); ++I)
        QTest::newRow(Names[I]) << I;
}

void TestODBCInst::missingInstallerRaisesCantBeLoaded()
{
    QFETCH(int, operation);

    TODBCInst Inst;
    Inst.SetLibraryName(MissingInst);
    uint32_t Code = 0;
    QString Text;
    const QString A = QStringLiteral("A");
    // The lambdas capture by reference and ignore results; only the message raised while trying to
    // reach the library matters.
    const std::function<void()> Operations[] = {
        [&] { Inst.SQLSetConfigMode(ODBC_USER_DSN); },
        [&] { Inst.GetInstallerError(1, Code, Text); },
        [&] { Inst.GetParamValue(A, A, OdbcIni); },
        [&] { Inst.GetParamList(A, OdbcIni); },
        [&] { Inst.SQLConfigDataSource(0, ODBC_ADD_DSN, A, A); },
        [&] { Inst.CheckDSN(A); },
        [&] { Inst.CreateDSN(A, A); },
        [&] { Inst.RemoveDSN(A); },
        [&] { Inst.SetDNSString(A, A, A); },
    };
    // The same text is expected for every operation, including GetInstallerError itself.
    QCOMPARE(RaisedMessage(Operations[operation]), MissingInst + QStringLiteral(" can't be loaded"));
}

// The data service's save and remove, call by call, in both configurations;
// nothing may land in the other configuration's file.
void TestODBCInst::writesReadsBackAndRemovesADataSource_data()
{
    QTest::addColumn<uint32_t>("mode");

    QTest::newRow("user") << ODBC_USER_DSN;
    QTest::newRow("system") << ODBC_SYSTEM_DSN;
}

void TestODBCInst::writesReadsBackAndRemovesADataSource()
{
    QFETCH(uint32_t, mode);

    // Own is the file the chosen mode must write; Other must stay free of the name throughout.
    const QString Own = mode == ODBC_USER_DSN ? FEnv->userIni() : FEnv->systemIni();
    const QString Other = mode == ODBC_USER_DSN ? FEnv->systemIni() : FEnv->userIni();
    // The non-ASCII name and path check that the wrapper round-trips UTF-8 through the installer.
    const QString Name = QString::fromUtf8("Daten-Zürich");
    const QString Database = QString::fromUtf8("/tmp/dätä.db");
    TODBCInst Inst;

    // The mode is set again before each installer call below, as the test of long values explains.
    QVERIFY(Inst.SQLSetConfigMode(mode));
    QVERIFY(Inst.CreateDSN(Name, QStringLiteral("SQLite3")));
    QVERIFY(Inst.SQLSetConfigMode(mode));
    QVERIFY(Inst.SetDNSString(Name, QStringLiteral("Database"), Database));
    QVERIFY(Inst.SQLSetConfigMode(mode));
    // The ';' and '=' sit inside the value with no blank before the ';', so the value reads back
    // unchanged (see the ValueAsRead rows).
    QVERIFY(Inst.SetDNSString(Name, QStringLiteral("Description"), QStringLiteral("a;b=c")));

    QVERIFY(Inst.SQLSetConfigMode(mode));
    // Driver comes first because CreateDSN writes it; the other two follow in the order they were
    // set.
    QCOMPARE(Inst.GetParamList(Name, OdbcIni), Nuls("Driver\0Database\0Description\0"));
    QVERIFY(Inst.SQLSetConfigMode(mode));
    QCOMPARE(Inst.GetParamValue(Name, QStringLiteral("Database"), OdbcIni), Database);
    QVERIFY(Inst.SQLSetConfigMode(mode));
    QCOMPARE(Inst.GetParamValue(Name, QStringLiteral("Description"), OdbcIni), QStringLiteral("a;b=c"));
    QVERIFY(Inst.SQLSetConfigMode(mode));
    // CreateDSN was given the name "SQLite3", but the record holds the registered driver's path.
    QCOMPARE(Inst.GetParamValue(Name, QStringLiteral("Driver"), OdbcIni), TTempODBCEnv::sqliteDriverPath());
    // Read raw, so a stray section in the other configuration's file would show even if the
    // installer ignored it.
    QVERIFY(!TTempODBCEnv::readFile(Other).contains(Name.toUtf8()));

    QVERIFY(Inst.SQLSetConfigMode(mode));
    QVERIFY(Inst.RemoveDSN(Name));
    QVERIFY(Inst.SQLSetConfigMode(mode));
    // After removal, the installer lists no keys and the own file no longer holds the name at all.
    QVERIFY(Inst.GetParamList(Name, OdbcIni).isEmpty());
    QVERIFY(!TTempODBCEnv::readFile(Own).contains(Name.toUtf8()));
}

// 900-byte chunks under K, K_1#, K_2#...; cut by bytes, so a character may
// straddle two keys and must come back whole. iODBC falls back to "both"
// after each call, so the system case shows every chunk staying in the
// system file.
void TestODBCInst::longValuesAreSpreadOverContinuationKeysAndJoinedAgain_data()
{
    QTest::addColumn<uint32_t>("mode");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QList<QByteArray>>("keys");
    QTest::addColumn<QList<int>>("chunkBytes");

    const QList<QByteArray> K{"K"};
    const QList<QByteArray> K1{"K", "K_1#"};
    const QList<QByteArray> K2{"K", "K_1#", "K_2#"};
    // An empty value still writes the base key, with zero bytes.
    QTest::newRow("empty") << ODBC_USER_DSN << QString() << K << QList<int>{0};
    QTest::newRow("10 bytes") << ODBC_USER_DSN << QString(10, u'a') << K << QList<int>{10};
    QTest::newRow("900 bytes") << ODBC_USER_DSN << QString(900, u'a') << K << QList<int>{900};
    // One byte over the 900-byte chunk size opens K_1# holding that one byte.
    QTest::newRow("901 bytes") << ODBC_USER_DSN << QString(901, u'a') << K1 << QList<int>{900, 1};
    QTest::newRow("1800 bytes") << ODBC_USER_DSN << QString(1800, u'a') << K1 << QList<int>{900, 900};
    QTest::newRow("2000 bytes") << ODBC_USER_DSN << QString(2000, u'a') << K2 << QList<int>{900, 900, 200};
    // 899 'a', then 'é' (two UTF-8 bytes), then 10 'b' make 911 bytes. Byte 900 is the first half
    // of 'é', so K_1# starts with its second half and holds 11 bytes.
    QTest::newRow("character split between chunks")
        << ODBC_USER_DSN << QString(899, u'a') + QString::fromUtf8("é") + QString(10, u'b') << K1
        << QList<int>{900, 11};
    // 2500 two-byte letters are 5000 bytes, which is five full chunks plus 500, so six keys.
    QTest::newRow("5000 bytes of two-byte letters")
        << ODBC_USER_DSN << QString(2500, QChar(0xE9)) << QList<QByteArray>{"K", "K_1#", "K_2#", "K_3#", "K_4#", "K_5#"}
        << QList<int>{900, 900, 900, 900, 900, 500};
    QTest::newRow("system, 2000 bytes") << ODBC_SYSTEM_DSN << QString(2000, u's') << K2 << QList<int>{900, 900, 200};
}

void TestODBCInst::longValuesAreSpreadOverContinuationKeysAndJoinedAgain()
{
    QFETCH(uint32_t, mode);
    QFETCH(QString, value);
    QFETCH(QList<QByteArray>, keys);
    QFETCH(QList<int>, chunkBytes);

    const QString Own = mode == ODBC_USER_DSN ? FEnv->userIni() : FEnv->systemIni();
    const QString Other = mode == ODBC_USER_DSN ? FEnv->systemIni() : FEnv->userIni();
    // Seeds the section with an unrelated entry so that it exists; mid(1) later drops that entry
    // from the comparison.
    TTempODBCEnv::writeFile(Own, "[S]\nOther = 1\n");
    TODBCInst Inst;

    QVERIFY(Inst.SQLSetConfigMode(mode));
    QVERIFY(Inst.SetDNSString(QStringLiteral("S"), QStringLiteral("K"), value));

    const TEntries Written = SectionEntries(Own, "S").mid(1);
    QCOMPARE(KeysOf(Written), keys);
    QByteArray Joined;
    for (int I = 0; I < Written.size(); ++I) {
        // Sizes are compared in bytes, because the chunks are cut by bytes and not by characters.
        QCOMPARE(int(Written[I].second.size()), chunkBytes[I]);
        Joined += Written[I].second;
    }
    // Joining the raw chunks must rebuild the exact UTF-8 bytes, so a split letter is reassembled
    // only by this join.
    QCOMPARE(Joined, value.toUtf8());
    // Neither the base key nor any continuation may appear in the other configuration's file.
    QVERIFY(SectionEntries(Other, "S").isEmpty());

    QVERIFY(Inst.SQLSetConfigMode(mode));
    // The read must join the chunks again into the original string.
    QCOMPARE(Inst.GetParamValue(QStringLiteral("S"), QStringLiteral("K"), OdbcIni), value);
}

// Writing a short value over a long one must not leave the long one's tail
// to be appended on the next read.
void TestODBCInst::shorterValueRemovesTheOldContinuationKeys()
{
    TTempODBCEnv::writeFile(FEnv->userIni(), "[S]\n");
    TODBCInst Inst;
    QVERIFY(Inst.SQLSetConfigMode(ODBC_USER_DSN));
    // 2000 bytes leave K, K_1# and K_2# in the section.
    QVERIFY(Inst.SetDNSString(QStringLiteral("S"), QStringLiteral("K"), QString(2000, u'x')));
    QVERIFY(Inst.SQLSetConfigMode(ODBC_USER_DSN));
    QVERIFY(Inst.SetDNSString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("short")));

    // The short write must have deleted K_1# and K_2#; otherwise the next read would append them.
    QCOMPARE(KeysOf(SectionEntries(FEnv->userIni(), "S")), QList<QByteArray>{"K"});
    QVERIFY(Inst.SQLSetConfigMode(ODBC_USER_DSN));
    QCOMPARE(Inst.GetParamValue(QStringLiteral("S"), QStringLiteral("K"), OdbcIni), QStringLiteral("short"));
}

// Continuation keys count only behind a non-empty first chunk and up to the
// first missing number.
void TestODBCInst::continuationKeysAreReadUpToTheFirstGap_data()
{
    QTest::addColumn<QByteArray>("section");
    QTest::addColumn<QString>("value");

    QTest::newRow("joined in order") << QByteArray("K = one\nK_1# = two\nK_2# = three\n")
                                     << QStringLiteral("onetwothree");
    // K_1# is missing, so K_2# is never reached.
    QTest::newRow("gap stops the reading") << QByteArray("K = one\nK_2# = three\n") << QStringLiteral("one");
    // K is empty, so K_1# is ignored and the result is empty.
    QTest::newRow("empty first chunk") << QByteArray("K =\nK_1# = two\n") << QString();
    // Without K itself, a lone continuation gives nothing.
    QTest::newRow("missing key") << QByteArray("L = x\nK_1# = two\n") << QString();
}

void TestODBCInst::continuationKeysAreReadUpToTheFirstGap()
{
    QFETCH(QByteArray, section);
    QFETCH(QString, value);

    TTempODBCEnv::writeFile(FEnv->userIni(), "[S]\n" + section);
    TODBCInst Inst;
    QVERIFY(Inst.SQLSetConfigMode(ODBC_USER_DSN));
    QCOMPARE(Inst.GetParamValue(QStringLiteral("S"), QStringLiteral("K"), OdbcIni), value);
}

// A caller holding the section's key list spares the reads of continuation
// keys the list does not name; what is listed is still joined up to the first
// empty chunk, and names match in any ASCII letter case, as iODBC finds them.
// "from file" takes the list the installer gives for the section.
void TestODBCInst::withTheKeyListOnlyListedContinuationKeysAreRead_data()
{
    QTest::addColumn<uint32_t>("mode");
    QTest::addColumn<QByteArray>("section");
    QTest::addColumn<bool>("listFromFile");
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<QString>("value");

    // The file supplies all three chunks, so any shorter result shows the list stopped the
    // reading.
    const QByteArray Three = "K = one\nK_1# = two\nK_2# = three\n";
    QTest::newRow("from file: three chunks joined")
        << ODBC_USER_DSN << Three << true << QStringList() << QStringLiteral("onetwothree");
    QTest::newRow("from file, system: three chunks joined")
        << ODBC_SYSTEM_DSN << Three << true << QStringList() << QStringLiteral("onetwothree");
    QTest::newRow("from file: other letter case in the file")
        << ODBC_USER_DSN << QByteArray("K = one\nk_1# = two\n") << true << QStringList() << QStringLiteral("onetwo");
    // "k_1#" still finds K_1# because names match regardless of ASCII letter case.
    QTest::newRow("listed in other letter case")
        << ODBC_USER_DSN << Three << false << QStringList{"k_1#", "K_2#"} << QStringLiteral("onetwothree");
    // An empty list means no continuation is read, even though the file holds them.
    QTest::newRow("continuations in the file, none listed")
        << ODBC_USER_DSN << Three << false << QStringList() << QStringLiteral("one");
    QTest::newRow("second continuation not listed")
        << ODBC_USER_DSN << Three << false << QStringList{"K_1#"} << QStringLiteral("onetwo");
    // K_2# is listed and present, but the empty K_1# ends the join first.
    QTest::newRow("from file: listed but empty first continuation stops")
        << ODBC_USER_DSN << QByteArray("K = one\nK_1# =\nK_2# = three\n") << true << QStringList()
        << QStringLiteral("one");
    QTest::newRow("from file: gap stops the reading")
        << ODBC_USER_DSN << QByteArray("K = one\nK_2# = three\n") << true << QStringList() << QStringLiteral("one");
    QTest::newRow("from file: empty first chunk")
        << ODBC_USER_DSN << QByteArray("K =\nK_1# = two\n") << true << QStringList() << QString();
    // KK_1#, K_1 and K_1#x only resemble continuation names, and the real K_1# is not listed, so
    // only "one" is read.
    QTest::newRow("another key's continuation does not count")
        << ODBC_USER_DSN << QByteArray("K = one\nK_1# = two\nKK_1# = x\n") << false
        << QStringList{"KK_1#", "K_1", "K_1#x"} << QStringLiteral("one");
}

void TestODBCInst::withTheKeyListOnlyListedContinuationKeysAreRead()
{
    QFETCH(uint32_t, mode);
    QFETCH(QByteArray, section);
    QFETCH(bool, listFromFile);
    QFETCH(QStringList, listed);
    QFETCH(QString, value);

    TTempODBCEnv::writeFile(mode == ODBC_USER_DSN ? FEnv->userIni() : FEnv->systemIni(),
                            "[S]\nBefore = 1\n" + section + "After = 2\n");
    TODBCInst Inst;
    if (listFromFile) {
        QVERIFY(Inst.SQLSetConfigMode(mode));
        // SkipEmptyParts drops the empty piece after the final NUL.
        listed = Inst.GetParamList(QStringLiteral("S"), OdbcIni).split(QChar(u'\0'), Qt::SkipEmptyParts);
        // At least Before, K and After must be listed for the list to be the file's own.
        QVERIFY(listed.size() >= 3);
    }
    QVERIFY(Inst.SQLSetConfigMode(mode));
    // The fourth argument is the caller's key list, which decides which continuation keys are
    // asked for.
    QCOMPARE(Inst.GetParamValue(QStringLiteral("S"), QStringLiteral("K"), OdbcIni, listed), value);
}

// A value written by hand or by another program sits under one key however
// long it is; iODBC cuts what does not fit the buffer without saying so.
void TestODBCInst::valueLongerThanTheReadBufferIsReadWhole_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("driverFile");

    // The lengths sit around the 4096-byte buffer named in the key-list comment below.
    QTest::newRow("4094 bytes") << QString(4094, u'v') << false;
    QTest::newRow("4095 bytes, fills the buffer") << QString(4095, u'v') << false;
    QTest::newRow("4096 bytes") << QString(4096, u'v') << false;
    // The distinct last character shows that the very end survives, not just the length.
    QTest::newRow("5000 bytes") << QString(4999, u'v') + u'!' << false;
    QTest::newRow("9000 bytes") << QString(8999, u'w') + u'!' << false;
    // 3000 two-byte letters are 6000 bytes in UTF-8, though only 3000 characters.
    QTest::newRow("6000 bytes of two-byte letters") << QString(3000, QChar(0xFC)) << false;
    // The same read from odbcinst.ini, through the user driver file.
    QTest::newRow("5000 bytes in odbcinst.ini") << QString(4999, u'd') + u'!' << true;
}

void TestODBCInst::valueLongerThanTheReadBufferIsReadWhole()
{
    QFETCH(QString, value);
    QFETCH(bool, driverFile);

    // The neighbours check that the long line is read as one value without spilling into the next
    // key.
    const QByteArray Section = "[S]\nBefore = 1\nK = " + value.toUtf8() + "\nAfter = 2\n";
    TTempODBCEnv::writeFile(driverFile ? FEnv->userInstIni() : FEnv->userIni(), Section);
    TODBCInst Inst;
    QVERIFY(Inst.SQLSetConfigMode(ODBC_USER_DSN));
    const QString Read = Inst.GetParamValue(QStringLiteral("S"), QStringLiteral("K"),
                                            driverFile ? QStringLiteral("odbcinst.ini") : OdbcIni);
    // Comparing sizes first gives a short failure message when the value was cut.
    QCOMPARE(Read.size(), value.size());
    QCOMPARE(Read, value);
}

// A cut key list loses keys, and the record written back would lose them
// for good; lengths around the 4096-byte buffer and a 400-key section.
void TestODBCInst::keyListLongerThanTheReadBufferIsReadWhole_data()
{
    QTest::addColumn<QStringList>("names");

    // Totals just below, at and just above 4096 bytes, and twice the buffer.
    for (int Total : {4094, 4095, 4096, 4097, 4098, 8192})
        QTest::addRow("key list of %d bytes", Total) << KeyNamesTotalling(Total);
    QStringList FourHundred;
    for (int I = 0; I < 400; ++I)
        FourHundred.append(QStringLiteral("Parameter_%1").arg(I, 3, 10, QLatin1Char('0')));
    QTest::newRow("400 keys") << FourHundred;
}

void TestODBCInst::keyListLongerThanTheReadBufferIsReadWhole()
{
    QFETCH(QStringList, names);

    QByteArray Section = "[S]\n";
    for (const QString &Name : names)
        Section += Name.toUtf8() + " = v\n";
    TTempODBCEnv::writeFile(FEnv->userIni(), Section);
    TODBCInst Inst;
    QVERIFY(Inst.SQLSetConfigMode(ODBC_USER_DSN));
    const QByteArray List = Inst.GetParamList(QStringLiteral("S"), OdbcIni).toUtf8();
    // One NUL per name shows no key was lost or merged.
    QCOMPARE(List.count('\0'), names.size());
    // The list must match byte for byte in file order.
    QCOMPARE(List, KeyList(names));
}

// iODBC refuses names with these characters; the caller reads why through
// the first error record, and there is no second one.
void TestODBCInst::failedCreateDSNLeavesAnInstallerErrorRecord_data()
{
    QTest::addColumn<QString>("name");

    QTest::newRow("brackets") << QStringLiteral("bad[name]");
    QTest::newRow("semicolon") << QStringLiteral("a;b");
    QTest::newRow("equals") << QStringLiteral("a=b");
}

void TestODBCInst::failedCreateDSNLeavesAnInstallerErrorRecord()
{
    QFETCH(QString, name);

    TODBCInst Inst;
    QVERIFY(Inst.SQLSetConfigMode(ODBC_USER_DSN));
    // The name is refused before anything is written.
    QVERIFY(!Inst.CreateDSN(name, QStringLiteral("SQLite3")));

    uint32_t Code = 0;
    QString Msg;
    QVERIFY(Inst.GetInstallerError(1, Code, Msg));
    QCOMPARE(Code, ODBC_ERROR_INVALID_DSN);
    QVERIFY(!Msg.isEmpty());

    // A preset code shows whether the next call touches it.
    Code = 77;
    // Asking for record 2 must return false, leave the code as it was and clear the message.
    QVERIFY(!Inst.GetInstallerError(2, Code, Msg));
    QCOMPARE(Code, 77u);
    QVERIFY(Msg.isEmpty());
    // The refused name must not reach the file.
    QVERIFY(!TTempODBCEnv::readFile(FEnv->userIni()).contains(name.toUtf8()));
}

// After a call that succeeded there is nothing to report, and the caller's
// code is left alone.
void TestODBCInst::missingErrorRecordGivesFalseAndKeepsTheCallersCode()
{
    TODBCInst Inst;
    QVERIFY(Inst.SQLSetConfigMode(ODBC_USER_DSN));
    // CreateDSN succeeds, so no error record follows it.
    QVERIFY(Inst.CreateDSN(QStringLiteral("Good"), QStringLiteral("SQLite3")));
    uint32_t Code = 77;
    QString Msg = QStringLiteral("left over");
    // With no record, the call returns false, Code keeps 77 and the old message is cleared.
    QVERIFY(!Inst.GetInstallerError(1, Code, Msg));
    QCOMPARE(Code, 77u);
    QVERIFY(Msg.isEmpty());
}

// A setup library may post any message. iODBC answers a message longer than
// the buffer with SQL_SUCCESS_WITH_INFO and no length; the user still gets
// what the buffer holds.
void TestODBCInst::installerMessageLongerThanTheBufferIsCutTo2047Bytes()
{
    TODBCInst Inst;
    // The loaded installer's handle lets the test post an error record itself.
    const uint64_t Library = Inst.GetLibrary();
    QVERIFY(Library != 0);
    using TPostInstallerError = int16_t (*)(uint32_t, const char *);
    // The integer handle is turned back into a pointer for dlsym.
    const auto Post = reinterpret_cast<TPostInstallerError>(
        dlsym(reinterpret_cast<void *>(uintptr_t(Library)), "SQLPostInstallerError"));
    QVERIFY(Post);
    // iODBC keeps the pointer, so the text has to outlive the read.
    const QByteArray Message = QByteArray(2999, 'm') + '!';
    // 3000 bytes, well past the buffer; the final '!' must not come back.
    Post(ODBC_ERROR_GENERAL_ERR, Message.constData());

    uint32_t Code = 77;
    QString Msg;
    QVERIFY(Inst.GetInstallerError(1, Code, Msg));
    // Only the first 2047 bytes are expected; the code is not compared here.
    QCOMPARE(Msg, QString::fromUtf8(Message.left(2047)));
}

// SQLValidDSN as the installer answers it.
void TestODBCInst::checkDSNTellsValidNamesFromInvalidOnes_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("valid");

    QTest::newRow("plain") << QStringLiteral("Sales") << true;
    QTest::newRow("blank inside") << QStringLiteral("My Data") << true;
    QTest::newRow("brackets") << QStringLiteral("bad[name]") << false;
    QTest::newRow("question mark") << QStringLiteral("what?") << false;
}

void TestODBCInst::checkDSNTellsValidNamesFromInvalidOnes()
{
    QFETCH(QString, name);
    QFETCH(bool, valid);

    // A temporary wrapper using the default installer library answers each name.
    QCOMPARE(TODBCInst().CheckDSN(name), valid);
}

// The wrapper passes the attribute list with its NULs and reports the
// installer's answer as it is.
void TestODBCInst::configDataSourceReportsTheInstallersAnswer_data()
{
    QTest::addColumn<QString>("library");
    QTest::addColumn<QString>("driver");
    QTest::addColumn<bool>("answer");

    QTest::newRow("fake installer accepts") << FakeInst << QStringLiteral("X") << true;
    // The fake installer refuses when the driver name is empty.
    QTest::newRow("fake installer refuses") << FakeInst << QString() << false;
    // An empty library keeps the default installer; the SQLite driver has no setup library, so the
    // installer refuses.
    QTest::newRow("real installer, driver without setup library") << QString() << QStringLiteral("SQLite3") << false;
}

void TestODBCInst::configDataSourceReportsTheInstallersAnswer()
{
    QFETCH(QString, library);
    QFETCH(QString, driver);
    QFETCH(bool, answer);

    TODBCInst Inst;
    // Overridden only when the row names a library.
    if (!library.isEmpty())
        Inst.SetLibraryName(library);
    // The attribute list is NUL-separated and ends with a second NUL.
    const QString Attributes = Nuls("DSN=A\0Database=x\0\0");
    QCOMPARE(Inst.SQLConfigDataSource(0, ODBC_ADD_DSN, driver, Attributes), answer);
}

// Only the two mandatory entry points exist: everything built on the six
// optional ones gives up with false, the caller's code untouched.
void TestODBCInst::installerWithoutOptionalEntryPointsAnswersFalse()
{
    // Sets this variable for the scope of the test; its value "FakeKey" is the key the fake is
    // expected to report below.
    const TScopedEnv Keys("QUORIN_FAKE_INST_KEYS", "FakeKey");
    TODBCInst Inst;
    Inst.SetLibraryName(FakeInst);
    const QString S = QStringLiteral("S");

    // Even setting the mode fails, and every following call is expected to return false on its
    // own.
    QVERIFY(!Inst.SQLSetConfigMode(ODBC_USER_DSN));
    QVERIFY(!Inst.CheckDSN(S));
    QVERIFY(!Inst.CreateDSN(S, QStringLiteral("SQLite3")));
    QVERIFY(!Inst.RemoveDSN(S));
    // A 2000-character value would need continuation keys, and it still fails without writing.
    QVERIFY(!Inst.SetDNSString(S, QStringLiteral("K"), QString(2000, u'x')));
    uint32_t Code = 77;
    QString Msg = QStringLiteral("left over");
    QVERIFY(!Inst.GetInstallerError(1, Code, Msg));
    QCOMPARE(Code, 77u);
    QVERIFY(Msg.isEmpty());

    // These two calls work, because they are answered by the two entry points the fake library
    // does have.
    QCOMPARE(Inst.GetParamValue(S, QStringLiteral("FakeKey"), OdbcIni), QStringLiteral("v-FakeKey"));
    QCOMPARE(Inst.GetParamList(S, OdbcIni), Nuls("FakeKey\0"));
}

void TestODBCInst::valueAsReadIsWhatIODBCReadsBack_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QByteArray>("read");
    QTest::newRow("plain") << QByteArray("abc123") << QByteArray("abc123");
    QTest::newRow("hash after a blank") << QByteArray("abc #123") << QByteArray("abc");
    QTest::newRow("semicolon after a blank") << QByteArray("abc ;123") << QByteArray("abc");
    // A hash at the very start cuts the whole value.
    QTest::newRow("hash first") << QByteArray("#abc") << QByteArray();
    // Without a blank before it, '#' or ';' is part of the value.
    QTest::newRow("no blank before") << QByteArray("abc#1;2") << QByteArray("abc#1;2");
    QTest::newRow("in double quotes") << QByteArray("\"a #1\" b") << QByteArray("\"a #1\" b");
    // The quoted part is kept whole, and the ';' after the closing quote and a blank starts a
    // comment.
    QTest::newRow("in single quotes") << QByteArray("x 'a ;1' ;c") << QByteArray("x 'a ;1'");
    // An unclosed quote protects the rest of the value.
    QTest::newRow("quote never closed") << QByteArray("\"a ;b") << QByteArray("\"a ;b");
    QTest::newRow("blanks at either end") << QByteArray("  mid dle  ") << QByteArray("mid dle");
}

void TestODBCInst::valueAsReadIsWhatIODBCReadsBack()
{
    QFETCH(QByteArray, value);
    QFETCH(QByteArray, read);
    // The model is checked first, and then the real installer must read back the same bytes.
    QCOMPARE(IODBCIni::ValueAsRead(value), read);
    TODBCInst Inst;
    QVERIFY(Inst.SQLSetConfigMode(ODBC_USER_DSN));
    // Each row has a fresh environment, so the data source is created anew.
    QVERIFY(Inst.CreateDSN(QStringLiteral("Model"), QStringLiteral("SQLite3")));
    QVERIFY(Inst.SQLSetConfigMode(ODBC_USER_DSN));
    QVERIFY(Inst.SetDNSString(QStringLiteral("Model"), QStringLiteral("K"), QString::fromUtf8(value)));
    QVERIFY(Inst.SQLSetConfigMode(ODBC_USER_DSN));
    QCOMPARE(Inst.GetParamValue(QStringLiteral("Model"), QStringLiteral("K"), OdbcIni).toUtf8(), read);
}

// Runs the tests with a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestODBCInst)
#include "tst_odbcinst.moc"
