/*
 * Writes four configuration files into a private ODBC environment and puts the same questions to
 * the iODBC installer (FInst, FClient) and to TConfigReader, returning the first question they
 * answer differently together with both answers. FirstServiceDifference does the same for the data
 * service's list loads, with one TDataService held off the file reader and one on it. Write must
 * come before every round of questions, because both sides read what is on disk. Shrink and Report
 * then cut failing files down, piece by piece, while a chosen comparison still differs, and print
 * the result. FQuestions counts every comparison made, equal or not.
 */
#include "ReaderDifferential.h"

#include "dataservice/DSClasses.h"
#include "dataservice/DSDrivers.h"
#include "dataservice/DSPooling.h"
#include "odbc/Exception.h"

#include <QFile>
#include <QSet>

namespace {

const QString DataSourceIni = QStringLiteral("odbc.ini");
const QString DriverIni = QStringLiteral("odbcinst.ini");

// Splits a name list as the profile readers return it: "A\0B\0" gives A and B, and an empty string
// gives an empty list, because its single empty piece is dropped.
QStringList SplitList(const QString &List)
{
    QStringList Names = List.split(QChar(u'\0'));
    // Every name is followed by a NUL: the last piece is what follows the last.
    if (!Names.isEmpty())
        Names.removeLast();
    return Names;
}

// Only characters below 0x80 change case, so the variants differ from the name in ASCII letters
// alone and non-ASCII text stays as it is.
QString AsciiCase(const QString &Text, bool Upper)
{
    QString Result = Text;
    for (QChar &C : Result)
        if (C.unicode() < 0x80)
            C = Upper ? C.toUpper() : C.toLower();
    return Result;
}

// The names to ask: those either side listed, and, for a file of few names,
// the same in other letter cases, with a blank, quoted, cut short and (keys)
// as a continuation key.
QStringList NamesToAsk(const QStringList &Listed, bool Keys)
{
    // Seen drops duplicates while Names keeps the order of first appearance. A variant equal to
    // the name, such as the upper-case form of a name already in capitals, is therefore asked
    // once.
    QStringList Names;
    QSet<QString> Seen;
    const auto Add = [&](const QString &Name) {
        if (!Seen.contains(Name)) {
            Seen.insert(Name);
            Names << Name;
        }
    };
    for (const QString &Name : Listed)
        Add(Name);
    // Past 40 names only the listed ones are asked; below that, each name adds up to six variants.
    if (Listed.size() > 40)
        return Names;
    for (const QString &Name : Listed) {
        Add(AsciiCase(Name, true));
        Add(AsciiCase(Name, false));
        Add(QLatin1Char('"') + Name + QLatin1Char('"'));
        Add(Name + QLatin1Char(' '));
        // Half the length, rounded down: "Driver" gives "Dri", and a one-character name gives the
        // empty string, which is then asked as a name.
        Add(Name.left(Name.size() / 2));
        if (Keys)
            Add(Name + QStringLiteral("_1#"));
    }
    // The well-known section and key names of odbc.ini and odbcinst.ini are asked even when the
    // files do not list them.
    for (const char *Name : {"ODBC Data Sources", "ODBC Drivers", "Description", "Driver"})
        Add(QString::fromLatin1(Name));
    return Names;
}

// Any mode other than user or system, ODBC_BOTH_DSN included, is named "both".
QString ModeName(uint32_t Mode)
{
    switch (Mode) {
    case ODBC_USER_DSN:
        return QStringLiteral("user");
    case ODBC_SYSTEM_DSN:
        return QStringLiteral("system");
    default:
        return QStringLiteral("both");
    }
}

// One line per data source, with fields joined by '|' and parameters by 0x1f. Two lists give the
// same string only when every field matches and the order matches too.
QString DescribeDataSources(const TDataSourceList &List)
{
    QStringList Lines;
    for (const auto &DataSource : List)
        Lines << QStringList{DataSource->Name, DataSource->DriverName, DataSource->Description,
                             DataSource->Params.join(QChar(u'\x1f'))}
                     .join(QLatin1Char('|'));
    return Lines.join(QLatin1Char('\n'));
}

// One line per driver, with Registered and Location written as numbers so they take part in the
// string comparison.
QString DescribeDrivers(const TDriverList &List)
{
    QStringList Lines;
    for (const auto &Driver : List)
        Lines << QStringList{Driver->Name,
                             Driver->FileName,
                             Driver->SetupFileName,
                             Driver->Version,
                             QString::number(Driver->Registered),
                             QString::number(int(Driver->Location))}
                     .join(QLatin1Char('|'));
    return Lines.join(QLatin1Char('\n'));
}

// The first line is the retry wait value, followed by '@' and its location. Then comes one line
// per driver, with its timeout and probe values and their locations.
QString DescribePooling(const TPoolingSettings &Settings)
{
    QStringList Lines{Settings.RetryWait.Value + QLatin1Char('@') + QString::number(int(Settings.RetryWait.Location))};
    for (const TDriverPooling &Driver : Settings.Drivers)
        Lines << QStringList{Driver.DriverName, Driver.Timeout.Value, QString::number(int(Driver.Timeout.Location)),
                             Driver.Probe.Value, QString::number(int(Driver.Probe.Location))}
                     .join(QLatin1Char('|'));
    return Lines.join(QLatin1Char('\n'));
}

// What Load gives, or the message it raised.
QString Answer(const std::function<QString()> &Load)
{
    // Only Exception is caught. Its message becomes the answer, so a load that raises on one side
    // only shows up as a difference. Other exceptions propagate.
    try {
        return Load();
    } catch (const Exception &Error) {
        return QStringLiteral("raised: ") + Error.Message();
    }
}

}   // namespace

TReaderDifferential::TReaderDifferential()
{
    // AskDrivers enumerates drivers through FClient, so its environment is set up once, here.
    FClient.InitEnvironment();
}

// Returns a reference into Files, so callers can read or replace a file by its role. Asking for
// UserInst when there is none first gives Files an empty one.
QByteArray &TReaderDifferential::FileOf(TFiles &Files, TRole Role)
{
    switch (Role) {
    case TRole::UserIni:
        return Files.UserIni;
    case TRole::SystemIni:
        return Files.SystemIni;
    case TRole::UserInst:
        if (!Files.UserInst)
            Files.UserInst.emplace();
        return *Files.UserInst;
    case TRole::SystemInst:
        return Files.SystemInst;
    }
    // Reached only with a value outside the four roles.
    return Files.UserIni;
}

// Works on bytes, not characters: a UTF-8 'é' shows as \xc3\xa9 and byte 7 as \x07. A backslash is
// doubled, so each escape reads one way only.
QString TReaderDifferential::Escaped(const QByteArray &Text)
{
    QString Result;
    for (const char C : Text) {
        const auto Byte = static_cast<unsigned char>(C);
        if (C == '\n')
            Result += QStringLiteral("\\n");
        else if (C == '\r')
            Result += QStringLiteral("\\r");
        else if (C == '\t')
            Result += QStringLiteral("\\t");
        else if (C == '\\')
            Result += QStringLiteral("\\\\");
        else if (Byte < 0x20 || Byte >= 0x7f)
            Result += QStringLiteral("\\x%1").arg(Byte, 2, 16, QLatin1Char('0'));
        else
            Result += QLatin1Char(C);
    }
    return QLatin1Char('"') + Result + QLatin1Char('"');
}

namespace {

// Not TTempODBCEnv::writeFile: these files are made from the corpus or at
// random, and none of them is to be gathered into the corpus.
void WriteFile(const QString &Path, const QByteArray &Content)
{
    QFile File(Path);
    // A failed open or a short write aborts the test process through qFatal.
    if (!File.open(QIODevice::WriteOnly | QIODevice::Truncate) || File.write(Content) != Content.size())
        qFatal("cannot write %s", qPrintable(Path));
}

}   // namespace

void TReaderDifferential::Write(const TFiles &Files)
{
    WriteFile(FEnv.userIni(), Files.UserIni);
    WriteFile(FEnv.systemIni(), Files.SystemIni);
    // A missing UserInst removes the user odbcinst.ini instead of writing it empty, so "no file"
    // and "empty file" stay two different cases.
    if (Files.UserInst)
        WriteFile(FEnv.userInstIni(), *Files.UserInst);
    else
        QFile::remove(FEnv.userInstIni());
    WriteFile(FEnv.systemInstIni(), Files.SystemInst);
}

QString TReaderDifferential::Compare(const QString &Question, const QString &ByIODBC, const QString &ByReader)
{
    // Every call counts toward QuestionsAsked. An empty result means the two answers agree.
    ++FQuestions;
    if (ByIODBC == ByReader)
        return QString();
    return Question + QStringLiteral("\n  iODBC:  ") + Escaped(ByIODBC.toUtf8()) + QStringLiteral("\n  reader: ")
         + Escaped(ByReader.toUtf8());
}

QString TReaderDifferential::AskFile(const QString &FileName, uint32_t Mode, TConfigReader &Reader)
{
    // A prefix such as "odbc.ini, user: " tells in a report which file and mode a question was
    // asked in.
    const QString Where = FileName + QStringLiteral(", ") + ModeName(Mode) + QStringLiteral(": ");
    const auto Ask = [&](const QString &Question, const std::function<QString(TProfileReader &)> &Read,
                         QString *ByIODBC) {
        // Each side gets Mode set just before its own read, so both read under the same mode.
        FInst.SQLSetConfigMode(Mode);
        const QString Installer = Read(FInst);
        Reader.SQLSetConfigMode(Mode);
        const QString Own = Read(Reader);
        // Used only when the two agree. Then "A\0B\0" on each side joins to "A\0B\0\0A\0B\0",
        // which SplitList turns into A, B, an empty name, A, B, and NamesToAsk cuts down to A, B
        // and the empty name.
        if (ByIODBC)
            *ByIODBC = Installer + QChar(u'\0') + Own;
        return Compare(Where + Question, Installer, Own);
    };
    QString Sections;
    if (QString Difference = Ask(
            QStringLiteral("section list"), [&](TProfileReader &R) { return R.GetSectionList(FileName); }, &Sections);
        !Difference.isEmpty())
        return Difference;
    // Because of that joining, the split list holds each name twice plus the empty one. The
    // 40-name limit in NamesToAsk is therefore passed at 20 listed names per side.
    for (const QString &Section : NamesToAsk(SplitList(Sections), false)) {
        QString KeyLists;
        if (QString Difference = Ask(
                QStringLiteral("keys of [%1]").arg(Section),
                [&](TProfileReader &R) { return R.GetParamList(Section, FileName); }, &KeyLists);
            !Difference.isEmpty())
            return Difference;
        // A value of the empty section is the section list, for every
        // continuation key too: a read that would never end.
        if (Section.isEmpty())
            continue;
        const QStringList Listed = SplitList(KeyLists);
        for (const QString &Key : NamesToAsk(Listed, true)) {
            if (QString Difference = Ask(
                    QStringLiteral("[%1] %2").arg(Section, Key),
                    [&](TProfileReader &R) { return R.GetParamValue(Section, Key, FileName); }, nullptr);
                !Difference.isEmpty())
                return Difference;
            // The key-list form of GetParamValue is asked only for keys that are really listed.
            // Variants get the plain read alone.
            if (!Listed.contains(Key))
                continue;
            if (QString Difference = Ask(
                    QStringLiteral("[%1] %2 with its key list").arg(Section, Key),
                    [&](TProfileReader &R) { return R.GetParamValue(Section, Key, FileName, Listed); }, nullptr);
                !Difference.isEmpty())
                return Difference;
        }
    }
    return QString();
}

QString TReaderDifferential::AskDrivers(TConfigReader &Reader)
{
    // Collects names from SQL_FETCH_FIRST, then SQL_FETCH_NEXT until no name is delivered. The
    // names are compared in order, joined by newlines, with the reader's Drivers().
    QStringList Enumerated;
    QString Name;
    for (bool Delivered = FClient.SQLDrivers(SQL_FETCH_FIRST, Name); Delivered;
         Delivered = FClient.SQLDrivers(SQL_FETCH_NEXT, Name))
        Enumerated << Name;
    return Compare(QStringLiteral("the driver manager's driver list"), Enumerated.join(QLatin1Char('\n')),
                   Reader.Drivers().join(QLatin1Char('\n')));
}

QString TReaderDifferential::FirstDifference(const TFiles &Files)
{
    // The files are written first; then the reader is given what Check.Check() returns.
    Write(Files);
    TConfigurationCheck Check;
    TConfigReader Reader;
    Reader.SetFiles(Check.Check());
    // Six passes, odbc.ini then odbcinst.ini, each in user, system and both modes; the first
    // difference ends the run before the driver list is asked.
    for (const QString &File : {DataSourceIni, DriverIni})
        for (const uint32_t Mode : {ODBC_USER_DSN, ODBC_SYSTEM_DSN, ODBC_BOTH_DSN})
            if (QString Difference = AskFile(File, Mode, Reader); !Difference.isEmpty())
                return Difference;
    return AskDrivers(Reader);
}

QString TReaderDifferential::FirstServiceDifference(const TFiles &Files)
{
    Write(Files);
    TDataService ByIODBC;
    // ByIODBC is taken off the file reader. ByReader is checked below to be reading from the
    // files, so the comparison is reader against installer.
    ByIODBC.SetFileReaderForTesting(false);
    TDataService ByReader;
    const bool ReaderUsed = ByReader.ListsReadFromFiles();
    ByReader.Release();
    if (!ReaderUsed)
        return QStringLiteral("the data service does not read the lists from the files");
    // Loads on the installer side first, then on the reader side, releasing each service right
    // after its load. A raised Exception becomes that side's answer.
    const auto Both = [&](const QString &What, const std::function<QString(TDataService &)> &Load) {
        const QString Installer = Answer([&] { return Load(ByIODBC); });
        ByIODBC.Release();
        const QString Own = Answer([&] { return Load(ByReader); });
        ByReader.Release();
        return Compare(What, Installer, Own);
    };
    // Four data-source questions, user and system each with a full and a description load; then
    // drivers, unregistered drivers and pooling.
    for (const TODBCConfigLocation Location : {clUser, clSystem}) {
        for (const TDataSourceLoad Load : {TDataSourceLoad::Full, TDataSourceLoad::Description}) {
            const QString What = QStringLiteral("%1 data sources, %2 load")
                                     .arg(Location == clUser ? "user" : "system",
                                          Load == TDataSourceLoad::Full ? "full" : "description");
            if (QString Difference = Both(What,
                                          [&](TDataService &Service) {
                                              TDataSourceList List;
                                              Service.LoadDataSources(Location, List, Load);
                                              return DescribeDataSources(List);
                                          });
                !Difference.isEmpty())
                return Difference;
        }
    }
    if (QString Difference = Both(QStringLiteral("drivers"),
                                  [](TDataService &Service) {
                                      Service.LoadDrivers();
                                      return DescribeDrivers(Service.Drivers);
                                  });
        !Difference.isEmpty())
        return Difference;
    if (QString Difference = Both(QStringLiteral("unregistered drivers"),
                                  [](TDataService &Service) {
                                      TDriverList List;
                                      Service.LoadUnregisteredDrivers(List);
                                      return DescribeDrivers(List);
                                  });
        !Difference.isEmpty())
        return Difference;
    return Both(QStringLiteral("pooling"),
                [](TDataService &Service) { return DescribePooling(LoadPoolingSettings(Service)); });
}

namespace {

// The pieces of Text (each line with its line end, or each byte) that Differs
// still needs, tried out in ever smaller runs.
QByteArray ShrinkPieces(QList<QByteArray> Pieces, const std::function<bool(const QByteArray &)> &Differs)
{
    // Runs start at half the pieces and halve down to 1; 8 pieces try runs of 4, 2 and 1. An empty
    // list starts at 1 and tries nothing.
    for (qsizetype Run = std::max<qsizetype>(Pieces.size() / 2, 1); Run >= 1; Run /= 2) {
        for (qsizetype At = 0; At + Run <= Pieces.size();) {
            QList<QByteArray> Fewer = Pieces;
            Fewer.remove(At, Run);
            // A run is dropped whenever Differs still holds without it. At stays put then, because
            // the following pieces slide into its place.
            if (Differs(Fewer.join()))
                Pieces = Fewer;
            else
                At += Run;
        }
    }
    return Pieces.join();
}

// Each piece keeps its '\n', and a last line without one is a piece of its own. "a\nb" gives "a\n"
// and "b", so joining the pieces gives back Text exactly.
QList<QByteArray> Lines(const QByteArray &Text)
{
    QList<QByteArray> Pieces;
    qsizetype Start = 0;
    while (Start < Text.size()) {
        qsizetype End = Text.indexOf('\n', Start);
        End = End < 0 ? Text.size() : End + 1;
        Pieces << Text.mid(Start, End - Start);
        Start = End;
    }
    return Pieces;
}

QList<QByteArray> Bytes(const QByteArray &Text)
{
    QList<QByteArray> Pieces;
    // One piece per byte, so ShrinkPieces can take out single characters.
    for (const char C : Text)
        Pieces << QByteArray(1, C);
    return Pieces;
}

}   // namespace

QString TReaderDifferential::RoleName(TRole Role)
{
    switch (Role) {
    case TRole::UserIni:
        return QStringLiteral("user odbc.ini");
    case TRole::SystemIni:
        return QStringLiteral("system odbc.ini");
    case TRole::UserInst:
        return QStringLiteral("user odbcinst.ini");
    case TRole::SystemInst:
        return QStringLiteral("system odbcinst.ini");
    }
    return QString();
}

TReaderDifferential::TFiles TReaderDifferential::Shrink(TFiles Files, TRole Role,
                                                        const std::function<bool(const TFiles &)> &Differs)
{
    // Role's file is shrunk first, then the others in the fixed role order.
    std::vector<TRole> Order{Role};
    for (const TRole Other : {TRole::UserIni, TRole::SystemIni, TRole::UserInst, TRole::SystemInst})
        if (Other != Role && (Other != TRole::UserInst || Files.UserInst))
            Order.push_back(Other);
    for (const TRole Shrunk : Order) {
        // Each candidate changes only the file being shrunk, inside the current Files, which
        // already hold every file shrunk so far.
        const auto Differs1 = [&](const QByteArray &Text) {
            TFiles Candidate = Files;
            FileOf(Candidate, Shrunk) = Text;
            return Differs(Candidate);
        };
        FileOf(Files, Shrunk) = ShrinkPieces(Lines(FileOf(Files, Shrunk)), Differs1);
        // Byte shrinking calls Differs many times per byte, so it is tried only on files of at
        // most 2000 bytes left after line shrinking.
        if (FileOf(Files, Shrunk).size() <= 2000)
            FileOf(Files, Shrunk) = ShrinkPieces(Bytes(FileOf(Files, Shrunk)), Differs1);
    }
    return Files;
}

QString TReaderDifferential::Report(const TFiles &Files, TRole Role, const QString &Difference, bool Service)
{
    // Check reruns the same kind of comparison that found the difference, either the service loads
    // or the reader questions.
    const auto Check = [this, Service](const TFiles &Candidate) {
        return !(Service ? FirstServiceDifference(Candidate) : FirstDifference(Candidate)).isEmpty();
    };
    TFiles Smallest = Shrink(Files, Role, Check);
    QString Shown;
    // Files left empty are not printed; if all four are empty, only that fact is said.
    for (const TRole Each : {TRole::UserIni, TRole::SystemIni, TRole::UserInst, TRole::SystemInst})
        if (!FileOf(Smallest, Each).isEmpty())
            Shown += QStringLiteral("\n  ") + RoleName(Each) + QStringLiteral(": ") + Escaped(FileOf(Smallest, Each));
    if (Shown.isEmpty())
        Shown = QStringLiteral(" all four empty");
    // The comparison is run once more on the smallest files, so the message ends with the
    // difference they show.
    return Difference + QStringLiteral("\nThe smallest files that show a difference:") + Shown
         + QStringLiteral("\nwhere ") + (Service ? FirstServiceDifference(Smallest) : FirstDifference(Smallest));
}
