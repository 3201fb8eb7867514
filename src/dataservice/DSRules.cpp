#include "dataservice/DSRules.h"

#include "dataservice/DSDrivers.h"

#include "dataservice/DSText.h"

#include <algorithm>
#include <QCoreApplication>

namespace {

// Translated whole with its subject would be better; the subject is joined
// in front so the English texts stay as they were.
QString ControlCharacterTail()
{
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

} // namespace

bool SameDataSourceName(const QString &Name1, const QString &Name2)
{
    return DSText::SameTextAscii(Name1, Name2);
}

QString ParamKeyword(const QString &Entry)
{
    const qsizetype Pos = Entry.indexOf(QLatin1Char('='));
    return Pos < 0 ? Entry : Entry.left(Pos);
}

QString ParamValue(const QString &Entry)
{
    const qsizetype Pos = Entry.indexOf(QLatin1Char('='));
    return Pos < 0 ? QString() : Entry.mid(Pos + 1);
}

bool IsDriverKeyword(const QString &Keyword)
{
    return DSText::SameTextAscii(Keyword, QStringLiteral("DRIVER"));
}

bool ContainsControlCharacter(const QString &Text)
{
    return std::any_of(Text.cbegin(), Text.cend(),
                       [](QChar C) { return C.unicode() < 32 || C.unicode() == 127; });
}

bool StartsSection(const QString &Keyword)
{
    return Keyword.trimmed().startsWith(QLatin1Char('['));
}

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
    return DSText::SameTextAscii(Key, QStringLiteral("PWD"))
           || DSText::SameTextAscii(Key, QStringLiteral("Password"));
}

bool HoldsPassword(const TDataSourceName &Record)
{
    return std::any_of(Record.Params.cbegin(), Record.Params.cend(), [](const QString &Entry) {
        return IsPasswordKeyword(ParamKeyword(Entry)) && !ParamValue(Entry).isEmpty();
    });
}

QString FindUnwritableText(const TDataSourceName &Record)
{
    if (ContainsControlCharacter(Record.Name))
        return QCoreApplication::translate("DSRules", "The data source name") + ControlCharacterTail();
    if (Record.Name.toUtf8().size() > MaxDataSourceNameBytes)
        return TooLongNameText();
    if (ContainsControlCharacter(Record.Description))
        return QCoreApplication::translate("DSRules", "The description") + ControlCharacterTail();
    for (const QString &Entry : Record.Params) {
        const QString Keyword = ParamKeyword(Entry);
        if (ContainsControlCharacter(Keyword) || StartsSection(Keyword))
            return QCoreApplication::translate("DSRules", "The keyword \"%1\" cannot be written to the configuration file.")
                .arg(Keyword.simplified());
        if (IsMisreadKeyword(Keyword) && !IsDriverKeyword(Keyword))
            return MisreadKeywordText(QCoreApplication::translate("DSRules", "The keyword \"%1\"").arg(Keyword));
        if (ContainsControlCharacter(ParamValue(Entry)))
            return QCoreApplication::translate("DSRules", "The value of the keyword \"%1\"").arg(Keyword) + ControlCharacterTail();
    }
    return QString();
}

QString FindUnwritableDriverText(const TDriverSection &Section)
{
    const QString &Name = Section.Name;
    if (Name.isEmpty())
        return QCoreApplication::translate("DSRules", "The driver needs a name.");
    if (ContainsControlCharacter(Name))
        return QCoreApplication::translate("DSRules", "The driver name") + ControlCharacterTail();
    if (Name.contains(QLatin1Char('[')) || Name.contains(QLatin1Char(']')) || IsMisreadKeyword(Name))
        return QCoreApplication::translate("DSRules", "The driver name \"%1\" cannot be written: it names a section and a key "
                              "of [ODBC Drivers], so it may hold no \"[\", \"]\" or \"=\", start "
                              "with no \";\" or \"#\" and have no blanks at either end.")
            .arg(Name);
    if (IsReservedDriverSection(Name))
        return QCoreApplication::translate("DSRules", "\"%1\" is the name of a section that holds no driver.").arg(Name);
    for (const QString &Entry : Section.Params) {
        const QString Keyword = ParamKeyword(Entry);
        if (ContainsControlCharacter(Keyword) || StartsSection(Keyword))
            return QCoreApplication::translate("DSRules", "The keyword \"%1\" cannot be written to the configuration file.")
                .arg(Keyword.simplified());
        if (IsMisreadKeyword(Keyword))
            return MisreadKeywordText(QCoreApplication::translate("DSRules", "The keyword \"%1\"").arg(Keyword));
        if (ContainsControlCharacter(ParamValue(Entry)))
            return QCoreApplication::translate("DSRules", "The value of the keyword \"%1\"").arg(Keyword) + ControlCharacterTail();
    }
    if (Section.Value(QStringLiteral("Driver")).isEmpty())
        return QCoreApplication::translate("DSRules", "The driver needs a driver library (the Driver key).");
    return QString();
}

QString FindUnwritableRow(const QString &Keyword, const QString &Value, int Row, int &Column)
{
    Column = 0;
    if (ContainsControlCharacter(Keyword))
        return QCoreApplication::translate("DSRules", "The keyword in row %1").arg(Row) + ControlCharacterTail();
    Column = 1;
    if (ContainsControlCharacter(Value))
        return QCoreApplication::translate("DSRules", "The value in row %1").arg(Row) + ControlCharacterTail();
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

QString FindUnusableFileDSNName(const QString &Name)
{
    if (DSText::TrimBlanksAndControls(Name).isEmpty())
        return QCoreApplication::translate("DSRules", "The file data source needs a name.");
    if (Name.contains(QLatin1Char('/')))
        return QCoreApplication::translate("DSRules", "The name \"%1\" contains \"/\", which a file name cannot hold.").arg(Name);
    if (ContainsControlCharacter(Name))
        return QCoreApplication::translate("DSRules", "The name contains a line break or other control character.");
    if (Name == QStringLiteral(".") || Name == QStringLiteral(".."))
        return QCoreApplication::translate("DSRules", "\"%1\" names a folder, not a file.").arg(Name);
    if (Name.contains(QLatin1Char(';')))
        return QCoreApplication::translate("DSRules", "The name \"%1\" contains \";\", which a connection string cannot "
                              "pass on as FILEDSN=.").arg(Name);
    // The longest file name the file systems in use take, with ".dsn".
    if (Name.toUtf8().size() + 4 > 255)
        return QCoreApplication::translate("DSRules", "The name is too long for a file name.");
    return QString();
}

TCataloguePart CataloguePartOf(TODBCConfigLocation Location)
{
    return Location == clSystem ? TCataloguePart::SystemDataSources
                                : TCataloguePart::UserDataSources;
}

TCataloguePart CataloguePartOfRequest(uint16_t Request)
{
    const bool System = Request == ODBC_ADD_SYS_DSN || Request == ODBC_CONFIG_SYS_DSN
                     || Request == ODBC_REMOVE_SYS_DSN;
    return System ? TCataloguePart::SystemDataSources : TCataloguePart::UserDataSources;
}
