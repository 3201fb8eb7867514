#include "ReaderDifferential.h"

#include <QRandomGenerator>
#include <QtTest>

// Files made at random from what ini files hold (sections, keys, comments,
// continuation and blank lines, quotes, the names iODBC and the program look
// for in several letter cases, three kinds of line end), a few thousand a
// run: the program's reader answers every question about each as iODBC
// does, and every tenth file's list loads agree too. The run is seeded and
// reproducible; QUORIN_READER_SEED and QUORIN_READER_FILES change the seed
// and the number of files. A difference fails with the seed, the file's
// number and the smallest file that still shows it.

namespace {

using TRole = TReaderDifferential::TRole;

constexpr quint32 DefaultSeed = 20261224;
constexpr int DefaultFiles = 2500;

class TFileMaker
{
public:
    explicit TFileMaker(quint32 Seed) : FRandom(Seed) { }

    QByteArray File()
    {
        QByteArray Text;
        const int Lines = int(FRandom.bounded(16));
        for (int Line = 0; Line < Lines; ++Line)
            Text += this->Line() + (Line + 1 < Lines || FRandom.bounded(4) != 0 ? LineEnd() : QByteArray());
        return Text;
    }

    // A file shaped like odbc.ini, so that the list pages' loads find data
    // sources in it: [ODBC Data Sources] naming some of the sections that
    // follow, each section with lines as File makes them.
    QByteArray DataSourceFile()
    {
        static const std::array<QByteArray, 3> Sections{"A", "a", "B"};
        QByteArray Text = "[ODBC Data Sources]" + LineEnd();
        for (const QByteArray &Section : Sections)
            if (FRandom.bounded(3) != 0)
                Text += Section + Blanks() + "=" + Blanks() + Value() + LineEnd();
        const int Count = 1 + int(FRandom.bounded(3));
        for (int Number = 0; Number < Count; ++Number) {
            Text += "[" + Pick(Sections) + "]" + LineEnd();
            const int Lines = int(FRandom.bounded(8));
            for (int Line = 0; Line < Lines; ++Line)
                Text += this->Line() + LineEnd();
        }
        return Text;
    }

    TRole Role()
    {
        static const TRole Roles[] = {TRole::UserIni,  TRole::UserIni,    TRole::UserIni,   TRole::SystemIni,
                                      TRole::UserInst, TRole::SystemInst, TRole::SystemInst};
        return Roles[FRandom.bounded(int(std::size(Roles)))];
    }

private:
    template <size_t N>
    const QByteArray &Pick(const std::array<QByteArray, N> &Items)
    {
        return Items[FRandom.bounded(int(N))];
    }

    QByteArray Blanks() { return Pick(std::array<QByteArray, 5>{"", "", " ", "\t", "  "}); }

    QByteArray Name()
    {
        return Pick(std::array<QByteArray, 22>{"A",
                                               "a",
                                               "B",
                                               "ODBC Data Sources",
                                               "odbc data sources",
                                               "ODBC Drivers",
                                               "odbc drivers",
                                               "Description",
                                               "DESCRIPTION",
                                               "description",
                                               "Driver",
                                               "K",
                                               "\"K\"",
                                               "'K'",
                                               "K\"x",
                                               "Description_1#",
                                               "Description_2#",
                                               "\xc3\x89",
                                               "\xc3\xa9",
                                               "ODBC Connection Pooling",
                                               "CPTimeout",
                                               "Retry Wait"});
    }

    QByteArray Value()
    {
        if (FRandom.bounded(40) == 0)
            return QByteArray(int(FRandom.bounded(9000)), 'v');
        return Pick(std::array<QByteArray, 18>{"v", "Installed", "installed", "x;y", "x ;y", "\"q ;r\"", "it's ;x",
                                               "#h", " ", "", "SQLite3", "/opt/lib.so", "a b", "'", "\"", "x #y",
                                               "Installed ;c", "60"});
    }

    QByteArray Line()
    {
        switch (FRandom.bounded(10)) {
        case 0:
        case 1:
            return Blanks() + "[" + Blanks() + Name() + Blanks() + "]"
                 + (FRandom.bounded(5) == 0 ? QByteArray(" ;c") : QByteArray());
        case 2:
            return Pick(std::array<QByteArray, 4>{";", "#", " ;", "\t#"}) + Value();
        case 3:
            return Blanks() + (FRandom.bounded(2) ? QByteArray(" ") : QByteArray("\t")) + Value();
        case 4:
            return Blanks();
        case 5:
            return Name() + Blanks() + Value();
        default:
            return Name() + Blanks() + "=" + Blanks() + Value()
                 + (FRandom.bounded(6) == 0 ? Blanks() + Pick(std::array<QByteArray, 2>{";", "#"}) + "c"
                                            : QByteArray());
        }
    }

    QByteArray LineEnd() { return Pick(std::array<QByteArray, 6>{"\n", "\n", "\n", "\n", "\r\n", "\r"}); }

    QRandomGenerator FRandom;
};

quint32 Setting(const char *Name, quint32 Default)
{
    bool Valid = false;
    const quint32 Value = qEnvironmentVariable(Name).toUInt(&Valid);
    return Valid ? Value : Default;
}

}   // namespace

class TestReaderGenerated : public QObject
{
    Q_OBJECT

private slots:
    void generatedFilesAreReadAsIODBCReadsThem();
};

void TestReaderGenerated::generatedFilesAreReadAsIODBCReadsThem()
{
    const quint32 Seed = Setting("QUORIN_READER_SEED", DefaultSeed);
    const int Count = int(Setting("QUORIN_READER_FILES", DefaultFiles));
    qInfo("seed %u, %d files", Seed, Count);
    TReaderDifferential Differential;
    TFileMaker Maker(Seed);
    // The other files are made too, so that "both" has a second file to fall
    // back on; one role varies at a time, and the user's odbcinst.ini is
    // sometimes missing.
    for (int Number = 0; Number < Count; ++Number) {
        const TRole Role = Maker.Role();
        const bool Service = Number % 10 == 0;
        // The files the data service's loads are compared on are shaped like
        // odbc.ini, so that their lists have rows to compare.
        TReaderDifferential::TFiles Files{Service ? Maker.DataSourceFile() : Maker.File(),
                                          Service ? Maker.DataSourceFile() : Maker.File(), std::nullopt, Maker.File()};
        if (Role == TRole::UserInst || Number % 3 == 0)
            Files.UserInst = Maker.File();
        QString Difference = Differential.FirstDifference(Files);
        if (Difference.isEmpty() && Service)
            Difference = Differential.FirstServiceDifference(Files);
        if (!Difference.isEmpty())
            QFAIL(qPrintable(
                QStringLiteral("seed %1, file %2:\n").arg(Seed).arg(Number)
                + Differential.Report(Files, Role, Difference, Differential.FirstDifference(Files).isEmpty())));
    }
    QVERIFY2(Differential.QuestionsAsked() > Count * 10, qPrintable(QString::number(Differential.QuestionsAsked())));
}

QTEST_GUILESS_MAIN(TestReaderGenerated)
#include "tst_readergenerated.moc"
