#pragma once

#include <QString>
#include <cstdint>
#include <string>
#include <vector>

// Text as the wide entry points of iODBC and of setup libraries take it on
// Linux and macOS: one 4-byte code point per character.
using UCS4Char = char32_t;
// size() is the character count; the string keeps its own closing 0, so
// data() can be handed to a wide entry point as is. Embedded NULs survive.
using UCS4String = std::u32string;

// Every code point of Text becomes one element, NULs inside Text included.
UCS4String StringToUCS4(const QString &Text);

// Exactly Len elements of Buf as UTF-16; elements of 0x10000 and above become
// a surrogate pair, smaller ones their low 16 bits.
QString PUCS4CharToWideString(const UCS4Char *Buf, int32_t Len);

// What a diagnostic's elements hold as text. Elements that are no character
// (above 0x10FFFF, surrogates, noncharacters, unassigned code points, control
// characters other than tab and line breaks) are left out and counted:
// shown, they would be empty boxes. A driver built for 2-byte wide characters
// answers in UTF-16, which read as 4-byte elements is nearly all such.
// NULs at the end are the text's terminator, not part of it.
struct TUCS4Text
{
    QString Text;
    int32_t Unreadable = 0;
};
TUCS4Text DecodeUCS4Text(const UCS4Char *Buf, int32_t Len);

// The readable part of a diagnostic, and a sentence that says how much of it
// could not be read when some could not.
QString ReadableDiagnostic(const UCS4Char *Buf, int32_t Len);

// Text for a wide entry point whose characters are CharSize bytes: UTF-32
// code points (4, iODBC on Linux and macOS) or UTF-16 code units (2,
// unixODBC), each with a closing 0 after them. NULs inside the text survive;
// a lone surrogate in the text becomes U+FFFD in either form, which is what a
// driver would make of it anyway.
class TWideText
{
public:
    TWideText(const QString &Text, int CharSize);
    const void *Data() const;
    // Characters before the closing 0: what the entry point's length counts.
    int32_t Length() const;
    int CharSize() const { return FCharSize; }

private:
    int FCharSize;
    std::u16string FUTF16;
    UCS4String FUTF32;
};

// A receive buffer for a wide entry point: Capacity characters of CharSize
// bytes, zeroed. Lengths handed to and received from the entry point count
// characters, except where the call counts bytes (SQLGetInfoW).
class TWideBuffer
{
public:
    TWideBuffer(int32_t Capacity, int CharSize);
    void *Data() { return FBytes.data(); }
    int32_t Capacity() const { return FCapacity; }
    int32_t CapacityBytes() const { return FCapacity * FCharSize; }
    int CharSize() const { return FCharSize; }
    // Element I as a number (a code point or a UTF-16 unit).
    uint32_t At(int32_t I) const;
    // The first Len characters as text (empty for Len <= 0; nothing read);
    // never beyond the buffer. Surrogate pairs of a 2-byte buffer are joined,
    // an unpaired surrogate stays as it is (as the 4-byte form keeps the low
    // 16 bits of such a value).
    QString Text(int32_t Len) const;
    // The characters up to the first 0, at most Len.
    int32_t LengthUpToZero(int32_t Len) const;
    // The readable part of a diagnostic (ReadableDiagnostic below).
    QString Diagnostic(int32_t Len) const;

private:
    int32_t FCapacity;
    int FCharSize;
    std::vector<char> FBytes;
};

// Exactly Len UTF-16 units of Buf as text.
QString UTF16ToString(const char16_t *Buf, int32_t Len);

// What a diagnostic of Len UTF-16 units holds as text, as DecodeUCS4Text
// does for 4-byte ones; an unpaired surrogate is no character.
TUCS4Text DecodeUTF16Text(const char16_t *Buf, int32_t Len);

// unixODBC widens the 8-bit text of a driver without wide entry points byte
// by byte, so UTF-8 "é" arrives as the two characters "Ã©". Text whose every
// character is below U+0100 and whose bytes, taken back, are UTF-8 with at
// least one multi-byte character is given back decoded; any other text is
// returned as it is (Latin-1 "é" alone is no such UTF-8).
QString UndoBytewiseWidening(const QString &Text);
