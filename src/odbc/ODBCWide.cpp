#include "odbc/ODBCWide.h"

#include <QList>

UCS4String StringToUCS4(const QString &Text)
{
    // toUcs4 runs over the whole length, so NULs inside an attribute list
    // survive; std::u32string adds the closing 0 itself.
    const QList<uint> CodePoints = Text.toUcs4();
    return UCS4String(CodePoints.cbegin(), CodePoints.cend());
}

QString PUCS4CharToWideString(const UCS4Char *Buf, int32_t Len)
{
    // Hand-written rather than QString::fromUcs4: elements below 0x10000 keep
    // their low 16 bits and larger ones are split by arithmetic alone, where
    // Qt would replace values it considers invalid.
    QString Result;
    if (Len <= 0)
        return Result;
    Result.reserve(2 * Len);
    for (int32_t I = 0; I < Len; ++I) {
        const uint32_t Value = Buf[I];
        if (Value >= 0x10000) {
            const uint32_t Offset = Value - 0x10000;
            Result.append(QChar(char16_t(0xD800 | ((Offset >> 10) & 0x3FF))));
            Result.append(QChar(char16_t(0xDC00 | (Offset & 0x3FF))));
        } else {
            Result.append(QChar(char16_t(Value & 0xFFFF)));
        }
    }
    return Result;
}
