#include "odbc/ODBCWide.h"

#include <QCoreApplication>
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

namespace {

bool IsReadable(char32_t Value)
{
    if (Value > 0x10FFFF || QChar::isSurrogate(Value) || QChar::isNonCharacter(Value))
        return false;
    if (Value == U'\t' || Value == U'\n' || Value == U'\r')
        return true;
    const QChar::Category Category = QChar::category(Value);
    return Category != QChar::Other_Control && Category != QChar::Other_NotAssigned;
}

} // namespace

TUCS4Text DecodeUCS4Text(const UCS4Char *Buf, int32_t Len)
{
    TUCS4Text Result;
    if (Len <= 0)
        return Result;
    while (Len > 0 && Buf[Len - 1] == 0)
        --Len;
    Result.Text.reserve(Len);
    for (int32_t I = 0; I < Len; ++I) {
        if (!IsReadable(Buf[I])) {
            ++Result.Unreadable;
            continue;
        }
        const char32_t Value = Buf[I];
        Result.Text.append(QString::fromUcs4(&Value, 1));
    }
    return Result;
}

QString ReadableDiagnostic(const UCS4Char *Buf, int32_t Len)
{
    const TUCS4Text Decoded = DecodeUCS4Text(Buf, Len);
    if (Decoded.Unreadable == 0)
        return Decoded.Text;
    const QString Text = Decoded.Text.trimmed();
    if (Text.isEmpty())
        return QCoreApplication::translate("ODBCWide", "The message could not be read: none of its %n character(s) "
                                                       "is valid text.", nullptr, Decoded.Unreadable);
    return Text + QStringLiteral("\n\n")
           + QCoreApplication::translate("ODBCWide", "(%n character(s) of the message could not be read and are "
                                                     "left out.)", nullptr, Decoded.Unreadable);
}
