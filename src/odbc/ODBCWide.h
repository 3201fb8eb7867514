#pragma once

#include <QString>
#include <cstdint>
#include <string>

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
