/*
 * Converts text between QString and the wide-character forms ODBC entry points use: 4-byte code
 * points or 2-byte UTF-16 units, chosen per object by a character size. Outgoing text goes through
 * StringToUCS4 or TWideText, which keep embedded NULs and a closing 0. Incoming text lands in a
 * zeroed TWideBuffer, is read element by element with At, and becomes either plain text (Text) or
 * a diagnostic (Diagnostic). Diagnostics go through DecodeUCS4Text, which drops and counts
 * elements that are no readable character, and DescribeReadable, which adds a translated note
 * giving that count. UndoBytewiseWidening separately reverses byte-by-byte widening of UTF-8.
 */
#include "odbc/ODBCWide.h"

#include <QCoreApplication>
#include <QList>
#include <QStringDecoder>

#include <algorithm>
#include <cstring>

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
        // Example: U+1F600 gives Offset 0xF600, so the high unit is 0xD800 | 0x3D = 0xD83D and the
        // low unit is 0xDC00 | 0x200 = 0xDE00.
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
    // Range and surrogate checks run before the category lookup. Tab, newline and carriage return
    // are Other_Control, so they are accepted before the category test would reject them.
    if (Value > 0x10FFFF || QChar::isSurrogate(Value) || QChar::isNonCharacter(Value))
        return false;
    if (Value == U'\t' || Value == U'\n' || Value == U'\r')
        return true;
    const QChar::Category Category = QChar::category(Value);
    return Category != QChar::Other_Control && Category != QChar::Other_NotAssigned;
}

}   // namespace

TUCS4Text DecodeUCS4Text(const UCS4Char *Buf, int32_t Len)
{
    TUCS4Text Result;
    if (Len <= 0)
        return Result;
    // Only trailing zeros are stripped. A 0 inside the text is a control character and is counted.
    // Example: {'A', 0, 'B', 0, 0} leaves Len 3, Text "AB" and Unreadable 1.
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

namespace {

QString DescribeReadable(const TUCS4Text &Decoded)
{
    if (Decoded.Unreadable == 0)
        return Decoded.Text;
    // Trimming happens only when something was dropped. A message left with nothing but whitespace
    // gets the "none of its characters" sentence instead.
    const QString Text = Decoded.Text.trimmed();
    if (Text.isEmpty())
        return QCoreApplication::translate("ODBCWide",
                                           "The message could not be read: none of its %n character(s) "
                                           "is valid text.",
                                           nullptr, Decoded.Unreadable);
    return Text + QStringLiteral("\n\n")
         + QCoreApplication::translate("ODBCWide",
                                       "(%n character(s) of the message could not be read and are "
                                       "left out.)",
                                       nullptr, Decoded.Unreadable);
}

}   // namespace

QString ReadableDiagnostic(const UCS4Char *Buf, int32_t Len)
{
    return DescribeReadable(DecodeUCS4Text(Buf, Len));
}

TWideText::TWideText(const QString &Text, int CharSize) : FCharSize(CharSize)
{
    if (CharSize == 2) {
        // Through UTF-32 so that a lone surrogate is replaced the same way
        // in both forms.
        const UCS4String Points = StringToUCS4(Text);
        FUTF16 = QString::fromUcs4(Points.data(), qsizetype(Points.size())).toStdU16String();
    } else {
        FUTF32 = StringToUCS4(Text);
    }
}

const void *TWideText::Data() const
{
    // The pointer refers to this object's own string, so it is valid only while this TWideText
    // lives. c_str supplies the closing 0.
    return FCharSize == 2 ? static_cast<const void *>(FUTF16.c_str()) : static_cast<const void *>(FUTF32.c_str());
}

int32_t TWideText::Length() const
{
    return int32_t(FCharSize == 2 ? FUTF16.size() : FUTF32.size());
}

TWideBuffer::TWideBuffer(int32_t Capacity, int CharSize)
    : FCapacity(Capacity), FCharSize(CharSize), FBytes(size_t(Capacity) * size_t(CharSize), '\0')
{ }

uint32_t TWideBuffer::At(int32_t I) const
{
    if (FCharSize == 2) {
        char16_t Unit = 0;
        // memcpy reads a unit from the char storage without an aligned cast. Text, LengthUpToZero
        // and Diagnostic clamp Len to FCapacity before calling At.
        std::memcpy(&Unit, FBytes.data() + size_t(I) * 2, 2);
        return Unit;
    }
    char32_t Value = 0;
    std::memcpy(&Value, FBytes.data() + size_t(I) * 4, 4);
    return Value;
}

namespace {

std::u16string UnitsOf(const TWideBuffer &Buffer, int32_t Len)
{
    // std::max keeps a negative Len from turning into a huge size_t.
    std::u16string Units(size_t(std::max(Len, 0)), u'\0');
    for (int32_t I = 0; I < Len; ++I)
        Units[size_t(I)] = char16_t(Buffer.At(I));
    return Units;
}

UCS4String PointsOf(const TWideBuffer &Buffer, int32_t Len)
{
    UCS4String Points(size_t(std::max(Len, 0)), U'\0');
    for (int32_t I = 0; I < Len; ++I)
        Points[size_t(I)] = char32_t(Buffer.At(I));
    return Points;
}

}   // namespace

QString TWideBuffer::Text(int32_t Len) const
{
    // A driver may report the full length of a cut text. Example: capacity 512 and Len 600 read
    // only 512 characters.
    Len = std::min(Len, FCapacity);
    if (Len <= 0)
        return QString();
    if (FCharSize == 2)
        return UTF16ToString(UnitsOf(*this, Len).data(), Len);
    return PUCS4CharToWideString(PointsOf(*this, Len).data(), Len);
}

int32_t TWideBuffer::LengthUpToZero(int32_t Len) const
{
    Len = std::min(Len, FCapacity);
    for (int32_t I = 0; I < Len; ++I)
        if (At(I) == 0)
            return I;
    // With no 0 inside Len, the answer is Len itself; a negative Len gives 0.
    return std::max(Len, 0);
}

QString TWideBuffer::Diagnostic(int32_t Len) const
{
    Len = std::min(Len, FCapacity);
    if (FCharSize == 2)
        return DescribeReadable(DecodeUTF16Text(UnitsOf(*this, std::max(Len, 0)).data(), Len));
    return ReadableDiagnostic(PointsOf(*this, std::max(Len, 0)).data(), Len);
}

QString UTF16ToString(const char16_t *Buf, int32_t Len)
{
    if (Len <= 0)
        return QString();
    // QString holds UTF-16 as it is: pairs stay pairs, a lone surrogate a
    // lone unit.
    return QString(reinterpret_cast<const QChar *>(Buf), Len);
}

TUCS4Text DecodeUTF16Text(const char16_t *Buf, int32_t Len)
{
    UCS4String Points;
    for (int32_t I = 0; I < Len; ++I) {
        const char16_t Unit = Buf[I];
        // A pair is joined only when both units lie within Len. A high surrogate in the last
        // position is kept as a lone value, which then counts as unreadable.
        if (QChar::isHighSurrogate(Unit) && I + 1 < Len && QChar::isLowSurrogate(Buf[I + 1])) {
            Points.push_back(QChar::surrogateToUcs4(Unit, Buf[I + 1]));
            ++I;
        } else {
            // A lone surrogate stays a surrogate value, which is no character.
            Points.push_back(Unit);
        }
    }
    return DecodeUCS4Text(Points.data(), int32_t(Points.size()));
}

QString UndoBytewiseWidening(const QString &Text)
{
    QByteArray Bytes;
    Bytes.reserve(Text.size());
    bool Wide = false;
    for (const QChar C : Text) {
        // A character above U+00FF cannot come from byte-wise widening, so the text is returned
        // unchanged.
        if (C.unicode() > 0xFF)
            return Text;
        Wide = Wide || C.unicode() >= 0x80;
        Bytes.append(char(C.unicode()));
    }
    // Text that is pure ASCII reads the same either way, so it is not decoded.
    if (!Wide)
        return Text;
    QStringDecoder Decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString Decoded = Decoder.decode(Bytes);
    // A stateless decoder flags an incomplete or invalid sequence through hasError, and the
    // original text is kept in that case.
    return Decoder.hasError() ? Text : Decoded;
}
