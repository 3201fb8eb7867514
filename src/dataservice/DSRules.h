#pragma once

#include "dataservice/DSClasses.h"

#include <QString>
#include <cstdint>

// The rules a data source obeys, in one place: how names compare, how an
// entry of Params splits, what the configuration file cannot hold, and the
// installer's request codes. The editor, the actions and the service all ask
// here.

// The names the installer knows the two files by, and their list sections.
inline const QString DataSourceIniFile = QStringLiteral("odbc.ini");
inline const QString DriverIniFile = QStringLiteral("odbcinst.ini");
inline const QString DataSourceListSection = QStringLiteral("ODBC Data Sources");
inline const QString DriverListSection = QStringLiteral("ODBC Drivers");
inline const QString DescriptionKey = QStringLiteral("Description");

// The installer finds sections by name without regard to ASCII letter case
// (writing "ABC" replaces "[Abc]"); no other letters are folded.
bool SameDataSourceName(const QString &Name1, const QString &Name2);

// Sections of an odbcinst.ini that hold no driver.
bool IsReservedDriverSection(const QString &Name);
// "DRIVER" compared without regard to ASCII letter case.
bool IsDriverKeyword(const QString &Keyword);

// True when Text holds a character below code 32 or code 127. The installer
// writes text as it stands, so a line break in a name, keyword or value would
// become a line of the file of its own (a smuggled "Driver = ..." key).
bool ContainsControlCharacter(const QString &Text);
// True when a keyword, once written as a line "keyword = value", would be read
// back as a section header: its first non-blank character is "[".
bool StartsSection(const QString &Keyword);

// A keyword iODBC would read back as something else: one holding "=" (the
// rest would become the value), one starting with ";" or "#" (a comment), one
// with blanks at either end (iODBC trims them), or an empty one.
bool IsMisreadKeyword(const QString &Keyword);

// The longest data source name, in UTF-8 bytes, that iODBC lists back whole:
// it enumerates names through a list of 4,096 bytes.
constexpr int MaxDataSourceNameBytes = 4095;

// Why iODBC would take Name for a data source of odbc.ini but read it back
// as something else, as the message shown; empty when it would not. iODBC
// lists a data source as the key "Name = driver" of [ODBC Data Sources]: a
// name starting with "#" is a comment there (never listed, and rewritten as
// ";..."), one with blanks at either end comes back without them (a leading
// blank even makes the line part of the line above).
QString FindMisreadDataSourceName(const QString &Name);
// The same, and also a name iODBC's SQLWriteDSNToIni refuses ("invalid
// DSN": any of RefusedNameCharacters), an empty one and one with a control
// character: every name that cannot come in as a data source of odbc.ini.
QString FindUnusableDataSourceName(const QString &Name);
// The characters SQLWriteDSNToIni refuses in a data source name.
inline const QString RefusedNameCharacters = QStringLiteral("[]{}(),;?*=!@\\");

// The longest value, in UTF-8 bytes, the program writes or imports. iODBC
// keeps a long value 900 bytes to a line and rewrites the whole file for
// every line, so a value of some megabytes would take minutes to write.
constexpr int MaxValueBytes = 65536;   // the messages say "65,536"

// How a value stands in its file: odbc.ini's values are spread over
// continuation keys of TODBCInst::LongValueChunkSize bytes; odbcinst.ini's
// and a file data source's stand on one line.
enum class TValueLayout : uint8_t { Chunked, OneLine };

// Why Value would not read back as it was typed, Subject naming whose value
// it is ("The value of the keyword \"PWD\""); empty when it would. Refused:
// a value longer than MaxValueBytes, and one iODBC reads back cut (a ";" or
// "#" after a blank starts a comment) or with a blank lost where a long
// value is split. Blanks at either end are not refused: iODBC drops them as
// it reads, and the read-back ignores them. The message never repeats the
// value (it may be a password).
QString FindMisreadValue(const QString &Subject, const QString &Value, TValueLayout Layout = TValueLayout::Chunked);

// "PWD" or "Password" in any letter case: values the editor masks and that
// make the file holding them worth protecting.
bool IsPasswordKeyword(const QString &Keyword);
bool HoldsPassword(const TDataSourceName &Record);

// What the configuration file cannot take from a data source, as the message
// that names the field; empty when all of it can be written. The name is
// checked only for what no file can hold (FindUnusableDataSourceName has the
// rules of odbc.ini).
QString FindUnwritableText(const TDataSourceName &Record, TValueLayout Layout = TValueLayout::Chunked);
// What an odbcinst.ini file cannot take from a driver section: a name that
// is empty, has blanks at either end, holds a control character, "[", "]"
// or "=" (the name is also a key of [ODBC Drivers]), or is one of the
// sections that hold no driver; a keyword or value as for data sources; no
// Driver key. Empty when all of it can be written.
QString FindUnwritableDriverText(const TDriverSection &Section);
// The name part of that: why Name cannot name a driver section.
QString FindUnusableDriverName(const QString &Name);

// The same for one row of the editor's grid, named by its row as the user
// sees it (Row counts from 1); Column tells the cell at fault (0 keyword,
// 1 value).
QString FindUnwritableRow(const QString &Keyword, const QString &Value, int Row, int &Column,
                          TValueLayout Layout = TValueLayout::Chunked);

bool IsAddRequest(uint16_t Request);
bool IsConfigRequest(uint16_t Request);
uint16_t AddRequest(TODBCConfigLocation Location);
uint16_t ConfigRequest(TODBCConfigLocation Location);
uint16_t RemoveRequest(TODBCConfigLocation Location);

// Why Name cannot name a file data source (the file "<Name>.dsn" in the
// folder), as the message shown to the user; empty when it can. The name is
// a file name: no "/", no NUL or other control character, not "." or "..";
// and no ";", which a connection string's FILEDSN= cannot carry.
QString FindUnusableFileDSNName(const QString &Name);

// The catalogue part a list or request of Location reads and writes; a
// request code names its location by being a system one or not.
TCataloguePart CataloguePartOf(TODBCConfigLocation Location);
TCataloguePart CataloguePartOfRequest(uint16_t Request);
