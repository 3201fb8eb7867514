/*
 * Checks whether data source names, driver names, keywords and values can be written to the
 * configuration files and read back unchanged, and maps locations to installer request codes and
 * catalogue parts. Each Find function returns the first fault as a translated message, or an empty
 * string when there is none. The record-level checks (FindUnwritableText,
 * FindUnwritableDriverText, FindUnwritableRow) run the same keyword tests and pass every value
 * through FindMisreadValue, which replays how IODBCIni reads each stored chunk back. No state is
 * shared; only IsReservedDriverSection consults the driver manager in use.
 */
#include "dataservice/DSRules.h"

#include "odbc/DriverManager.h"

#include "dataservice/DSText.h"
#include "odbc/IODBCIniModel.h"

#include <QCoreApplication>
#include <algorithm>

namespace {

// Translated whole with its subject would be better; the subject is joined
// in front so the English texts stay as they were.
QString ControlCharacterTail()
{
    // Starts with a space because callers prepend the subject, e.g. "The description" + this tail.
    return QCoreApplication::translate("DSRules", " contains a line break or other control character.");
}

QString TooLongNameText()
{
    return QCoreApplication::translate("DSRules", "The data source name is longer than 4,095 bytes (UTF-8), the most "
                                                  "iODBC can list back.");
}

QString MisreadKeywordText(const QString &Subject)
{
    return Subject
         + QCoreApplication::translate("DSRules", " is empty, holds \"=\", starts with \";\" or \"#\" (a comment) or "
                                                  "begins or ends with a blank: the configuration file would not read "
                                                  "it back as written.");
}

QString ValueSubject(const QString &Keyword)
{
    return QCoreApplication::translate("DSRules", "The value of the keyword \"%1\"").arg(Keyword);
}

// Trims only space, tab and form feed, not line breaks or other controls. Bytes is taken by value,
// so chop works on a copy: "  a b\t" becomes "a b".
QByteArray WithoutBlanksAtEnds(QByteArray Bytes)
{
    const auto Blank = [](char C) { return C == ' ' || C == '\t' || C == '\f'; };
    while (!Bytes.isEmpty() && Blank(Bytes.back()))
        Bytes.chop(1);
    qsizetype Start = 0;
    while (Start < Bytes.size() && Blank(Bytes[Start]))
        ++Start;
    return Bytes.mid(Start);
}

}   // namespace

// Empty names and names holding ";" or "=" get no message here; FindUnusableDataSourceName reports
// them earlier. What remains of IsMisreadKeyword is a leading "#" or a character at or below code
// 32 at either end.
QString FindMisreadDataSourceName(const QString &Name)
{
    if (Name.isEmpty() || Name.contains(QLatin1Char(';')) || Name.contains(QLatin1Char('=')) || !IsMisreadKeyword(Name))
        return QString();
    return QCoreApplication::translate("DSRules", "The data source name \"%1\" starts with \"#\" or has blanks at "
                                                  "either end: iODBC would read it back as a comment or without the "
                                                  "blanks, and could not find the data source again.")
        .arg(Name);
}

// The order fixes which message wins: empty after trimming, control character, UTF-8 length,
// refused character, then misread. Length counts bytes, so 2,048 two-byte characters make 4,096
// bytes and are refused.
QString FindUnusableDataSourceName(const QString &Name)
{
    if (DSText::TrimBlanksAndControls(Name).isEmpty())
        return QCoreApplication::translate("DSRules", "The data source needs a name.");
    if (ContainsControlCharacter(Name))
        return QCoreApplication::translate("DSRules", "The data source name") + ControlCharacterTail();
    if (Name.toUtf8().size() > MaxDataSourceNameBytes)
        return TooLongNameText();
    for (const QChar Character : Name)
        if (RefusedNameCharacters.contains(Character))
            return QCoreApplication::translate("DSRules", "iODBC refuses a data source name holding any of %1.")
                .arg(RefusedNameCharacters);
    return FindMisreadDataSourceName(Name);
}

QString FindMisreadValue(const QString &Subject, const QString &Value, TValueLayout Layout)
{
    const QByteArray Bytes = Value.toUtf8();
    // The size is checked on the whole value before any chunking, so an oversized value never
    // reaches the comment and split tests.
    if (Bytes.size() > MaxValueBytes)
        return Subject
             + QCoreApplication::translate("DSRules", " is longer than 65,536 bytes (UTF-8), the most this "
                                                      "program writes: iODBC rewrites the whole file for every "
                                                      "900 bytes of a value.");
    // Chunked values are cut at the installer's continuation size; OneLine treats the whole value
    // as a single part. The max keeps the step at least 1.
    const qsizetype Chunk =
        Layout == TValueLayout::Chunked ? TODBCInst::LongValueChunkSize : std::max<qsizetype>(Bytes.size(), 1);
    QByteArray Read;
    for (qsizetype Offset = 0; Offset < Bytes.size(); Offset += Chunk) {
        const QByteArray Part = Bytes.mid(Offset, Chunk);
        // Each part is trimmed as the reader would trim it; a non-negative CommentStart marks
        // where a comment would begin, so the value would read back cut.
        if (IODBCIni::CommentStart(WithoutBlanksAtEnds(Part)) >= 0)
            return Subject
                 + QCoreApplication::translate("DSRules", " holds \";\" or \"#\" at its start or after a "
                                                          "blank. iODBC reads that as the start of a comment, so "
                                                          "the value would read back cut there. Remove the blank "
                                                          "(or the character).");
        // The parts are read back one by one and joined, as the continuation keys would be.
        Read += IODBCIni::ValueAsRead(Part);
    }
    // The join is compared with the whole value trimmed only at its ends, so blanks at the value's
    // ends pass. If reading drops a blank at the edge of an inner part, the joined text no longer
    // matches and the split message is returned. An empty value skips the loop and compares empty
    // with empty, which passes.
    if (Read != WithoutBlanksAtEnds(Bytes))
        return Subject
             + QCoreApplication::translate("DSRules", " has a blank where iODBC splits a long value over "
                                                      "two lines (every %1 bytes); the blank would be lost.")
                   .arg(TODBCInst::LongValueChunkSize);
    return QString();
}

bool SameDataSourceName(const QString &Name1, const QString &Name2)
{
    return DSText::SameTextAscii(Name1, Name2);
}

// The two listed names match in any ASCII letter case; any other name is reserved when the driver
// manager in use does not count it as a driver section.
bool IsReservedDriverSection(const QString &Name)
{
    // The iODBC sections stay out of the driver list under either driver
    // manager: "ODBC Drivers" is only what unixODBC makes of iODBC's list.
    for (const char *Reserved : {"ODBC Drivers", "ODBC Driver"})
        if (DSText::SameTextAscii(Name, QString::fromLatin1(Reserved)))
            return true;
    return !DriverManagerInUse().IsDriverSection(Name);
}

bool IsDriverKeyword(const QString &Keyword)
{
    return DSText::SameTextAscii(Keyword, QStringLiteral("DRIVER"));
}

// Only codes 0 to 31 and 127 count; other Unicode control characters above 127 pass.
bool ContainsControlCharacter(const QString &Text)
{
    return std::any_of(Text.cbegin(), Text.cend(), [](QChar C) { return C.unicode() < 32 || C.unicode() == 127; });
}

// Leading whitespace is trimmed first, so "  [x" also counts as a section header.
bool StartsSection(const QString &Keyword)
{
    return Keyword.trimmed().startsWith(QLatin1Char('['));
}

// Code 32 or below covers both the blank and every control character, so a keyword ending in a tab
// or a line break is also misread. An empty keyword returns true.
bool IsMisreadKeyword(const QString &Keyword)
{
    if (Keyword.isEmpty() || Keyword.contains(QLatin1Char('=')))
        return true;
    const QChar First = Keyword.front();
    return First == QLatin1Char(';') || First == QLatin1Char('#') || First.unicode() <= 32
        || Keyword.back().unicode() <= 32;
}

bool IsPasswordKeyword(const QString &Keyword)
{
    const QString Key = Keyword.trimmed();
    return DSText::SameTextAscii(Key, QStringLiteral("PWD")) || DSText::SameTextAscii(Key, QStringLiteral("Password"));
}

// A password keyword whose value is empty does not count, so "PWD=" alone does not make the file
// worth protecting.
bool HoldsPassword(const TDataSourceName &Record)
{
    return std::any_of(Record.Params.cbegin(), Record.Params.cend(), [](const QString &Entry) {
        return IsPasswordKeyword(ParamKeyword(Entry)) && !ParamValue(Entry).isEmpty();
    });
}

// The name gets only the control-character and length checks; the description gets the control
// check and then the misread check.
QString FindUnwritableText(const TDataSourceName &Record, TValueLayout Layout)
{
    if (ContainsControlCharacter(Record.Name))
        return QCoreApplication::translate("DSRules", "The data source name") + ControlCharacterTail();
    if (Record.Name.toUtf8().size() > MaxDataSourceNameBytes)
        return TooLongNameText();
    if (ContainsControlCharacter(Record.Description))
        return QCoreApplication::translate("DSRules", "The description") + ControlCharacterTail();
    if (QString Problem =
            FindMisreadValue(QCoreApplication::translate("DSRules", "The description"), Record.Description, Layout);
        !Problem.isEmpty())
        return Problem;
    // Params are checked in order and the first faulty entry ends the check, so one message names
    // one keyword.
    for (const QString &Entry : Record.Params) {
        const QString Keyword = ParamKeyword(Entry);
        if (ContainsControlCharacter(Keyword) || StartsSection(Keyword))
            return QCoreApplication::translate("DSRules",
                                               "The keyword \"%1\" cannot be written to the configuration file.")
                .arg(Keyword.simplified());
        if (IsMisreadKeyword(Keyword) && !IsDriverKeyword(Keyword))
            return MisreadKeywordText(QCoreApplication::translate("DSRules", "The keyword \"%1\"").arg(Keyword));
        if (ContainsControlCharacter(ParamValue(Entry)))
            return QCoreApplication::translate("DSRules", "The value of the keyword \"%1\"").arg(Keyword)
                 + ControlCharacterTail();
        if (QString Problem = FindMisreadValue(ValueSubject(Keyword), ParamValue(Entry), Layout); !Problem.isEmpty())
            return Problem;
    }
    return QString();
}

// Unlike data source names, an all-blank name is not caught here as empty; it fails the
// misread-keyword test instead.
QString FindUnusableDriverName(const QString &Name)
{
    if (Name.isEmpty())
        return QCoreApplication::translate("DSRules", "The driver needs a name.");
    if (ContainsControlCharacter(Name))
        return QCoreApplication::translate("DSRules", "The driver name") + ControlCharacterTail();
    if (Name.contains(QLatin1Char('[')) || Name.contains(QLatin1Char(']')) || IsMisreadKeyword(Name))
        return QCoreApplication::translate("DSRules",
                                           "The driver name \"%1\" cannot be written: it names a section and a key "
                                           "of [ODBC Drivers], so it may hold no \"[\", \"]\" or \"=\", start "
                                           "with no \";\" or \"#\" and have no blanks at either end.")
            .arg(Name);
    if (IsReservedDriverSection(Name))
        return QCoreApplication::translate("DSRules", "\"%1\" is the name of a section that holds no driver.")
            .arg(Name);
    // Data sources name their driver as a value of [ODBC Data Sources].
    return FindMisreadValue(QCoreApplication::translate("DSRules", "The driver name \"%1\"").arg(Name), Name,
                            TValueLayout::OneLine);
}

// The name is checked first, then each entry with one-line values. The Driver key is required
// last, so a keyword fault is reported before a missing library.
QString FindUnwritableDriverText(const TDriverSection &Section)
{
    if (QString Problem = FindUnusableDriverName(Section.Name); !Problem.isEmpty())
        return Problem;
    for (const QString &Entry : Section.Params) {
        const QString Keyword = ParamKeyword(Entry);
        if (ContainsControlCharacter(Keyword) || StartsSection(Keyword))
            return QCoreApplication::translate("DSRules",
                                               "The keyword \"%1\" cannot be written to the configuration file.")
                .arg(Keyword.simplified());
        if (IsMisreadKeyword(Keyword))
            return MisreadKeywordText(QCoreApplication::translate("DSRules", "The keyword \"%1\"").arg(Keyword));
        if (ContainsControlCharacter(ParamValue(Entry)))
            return QCoreApplication::translate("DSRules", "The value of the keyword \"%1\"").arg(Keyword)
                 + ControlCharacterTail();
        if (QString Problem = FindMisreadValue(ValueSubject(Keyword), ParamValue(Entry), TValueLayout::OneLine);
            !Problem.isEmpty())
            return Problem;
    }
    if (Section.Value(QStringLiteral("Driver")).isEmpty())
        return QCoreApplication::translate("DSRules", "The driver needs a driver library (the Driver key).");
    return QString();
}

// Column is set before each group of checks so it names the cell of whichever check fires. Value
// checks run before the section and misread keyword checks: a row with keyword "#x" and value "a
// ;b" reports the value with Column 1.
QString FindUnwritableRow(const QString &Keyword, const QString &Value, int Row, int &Column, TValueLayout Layout)
{
    Column = 0;
    if (ContainsControlCharacter(Keyword))
        return QCoreApplication::translate("DSRules", "The keyword in row %1").arg(Row) + ControlCharacterTail();
    Column = 1;
    if (ContainsControlCharacter(Value))
        return QCoreApplication::translate("DSRules", "The value in row %1").arg(Row) + ControlCharacterTail();
    if (QString Problem = FindMisreadValue(
            QCoreApplication::translate("DSRules", "The value in row %1 (%2)").arg(Row).arg(Keyword), Value, Layout);
        !Problem.isEmpty())
        return Problem;
    // Reset to 0 because the remaining checks concern the keyword.
    Column = 0;
    if (StartsSection(Keyword))
        return QCoreApplication::translate("DSRules", "The keyword in row %1 begins with \"[\", which the "
                                                      "configuration file would read as a new section.")
            .arg(Row);
    if (IsMisreadKeyword(Keyword))
        return MisreadKeywordText(QCoreApplication::translate("DSRules", "The keyword in row %1").arg(Row));
    return QString();
}

bool IsAddRequest(uint16_t Request)
{
    return Request == ODBC_ADD_DSN || Request == ODBC_ADD_SYS_DSN;
}

bool IsConfigRequest(uint16_t Request)
{
    return Request == ODBC_CONFIG_DSN || Request == ODBC_CONFIG_SYS_DSN;
}

// Only clSystem selects the system codes; every other location gets the user code. ConfigRequest
// and RemoveRequest below follow the same rule.
uint16_t AddRequest(TODBCConfigLocation Location)
{
    return Location == clSystem ? ODBC_ADD_SYS_DSN : ODBC_ADD_DSN;
}

uint16_t ConfigRequest(TODBCConfigLocation Location)
{
    return Location == clSystem ? ODBC_CONFIG_SYS_DSN : ODBC_CONFIG_DSN;
}

uint16_t RemoveRequest(TODBCConfigLocation Location)
{
    return Location == clSystem ? ODBC_REMOVE_SYS_DSN : ODBC_REMOVE_DSN;
}

// Checks run in a fixed order: empty after trimming, "/", control character, "." or "..", ";",
// length. A name holding both "/" and a line break reports the "/".
QString FindUnusableFileDSNName(const QString &Name)
{
    if (DSText::TrimBlanksAndControls(Name).isEmpty())
        return QCoreApplication::translate("DSRules", "The file data source needs a name.");
    if (Name.contains(QLatin1Char('/')))
        return QCoreApplication::translate("DSRules", "The name \"%1\" contains \"/\", which a file name cannot hold.")
            .arg(Name);
    if (ContainsControlCharacter(Name))
        return QCoreApplication::translate("DSRules", "The name contains a line break or other control character.");
    if (Name == QStringLiteral(".") || Name == QStringLiteral(".."))
        return QCoreApplication::translate("DSRules", "\"%1\" names a folder, not a file.").arg(Name);
    if (Name.contains(QLatin1Char(';')))
        return QCoreApplication::translate("DSRules",
                                           "The name \"%1\" contains \";\", which a connection string cannot "
                                           "pass on as FILEDSN=.")
            .arg(Name);
    // The longest file name the file systems in use take, with ".dsn".
    if (Name.toUtf8().size() + 4 > 255)
        return QCoreApplication::translate("DSRules", "The name is too long for a file name.");
    return QString();
}

TCataloguePart CataloguePartOf(TODBCConfigLocation Location)
{
    return Location == clSystem ? TCataloguePart::SystemDataSources : TCataloguePart::UserDataSources;
}

TCataloguePart CataloguePartOfRequest(uint16_t Request)
{
    // Only the three system request codes give the system part; any other code, including an
    // unknown one, gives the user part.
    const bool System = Request == ODBC_ADD_SYS_DSN || Request == ODBC_CONFIG_SYS_DSN || Request == ODBC_REMOVE_SYS_DSN;
    return System ? TCataloguePart::SystemDataSources : TCataloguePart::UserDataSources;
}
