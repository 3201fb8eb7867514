#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

// The installer's reads of odbc.ini and odbcinst.ini as the data service makes
// them, whoever answers: the installer library (TODBCInst), or the program's
// own reader of the files, which answers alike from one read of each file.
// Like iODBC, every read falls back to the "both" configuration after it.
class TProfileReader
{
public:
    virtual ~TProfileReader() = default;

    virtual bool SQLSetConfigMode(uint32_t Mode) = 0;
    // The whole value of Key, continuation keys joined; empty when absent.
    virtual QString GetParamValue(const QString &Section, const QString &Key, const QString &FileName) = 0;
    // The same for a caller that already holds the section's key list:
    // a continuation key SectionKeys does not name is not read.
    virtual QString GetParamValue(const QString &Section, const QString &Key, const QString &FileName,
                                  const QStringList &SectionKeys) = 0;
    // The section's key names, each followed by a NUL character.
    virtual QString GetParamList(const QString &Section, const QString &FileName) = 0;
    // The names of the sections of FileName, each followed by a NUL character.
    virtual QString GetSectionList(const QString &FileName) = 0;
};

namespace ProfileValue {

// "Key_<Number>#": where the installer client keeps the bytes of a long
// value beyond its first chunk.
QByteArray ContinuationKey(const QByteArray &Key, int Number);

// Key's whole value: ReadChunk's answers for Key, Key_1#, Key_2#, ... joined
// as bytes (a chunk may end inside a UTF-8 character), until an answer is
// empty or, with Listed, until the next continuation key is not among Listed
// (ASCII letter case ignored, as the installer finds keys).
QByteArray Join(const QByteArray &Key, const QStringList *Listed,
                const std::function<QByteArray(const QByteArray &Entry)> &ReadChunk);

}   // namespace ProfileValue
