#include "odbc/ProfileReader.h"

#include <algorithm>

namespace {

// The upper-case form of an ASCII letter, 0 for any other character.
char16_t FoldedAsciiLetter(char16_t C)
{
    if (C >= u'a' && C <= u'z')
        return char16_t(C - u'a' + u'A');
    return C >= u'A' && C <= u'Z' ? C : char16_t(0);
}

// The installer finds keys whatever their ASCII letter case, and only ASCII
// letters are folded: "k_1#" answers for "K_1#", "é" not for "É".
bool SameKeyName(const QString &A, const QString &B)
{
    if (A.size() != B.size())
        return false;
    for (qsizetype I = 0; I < A.size(); ++I) {
        const char16_t CA = A[I].unicode();
        const char16_t CB = B[I].unicode();
        if (CA != CB && (FoldedAsciiLetter(CA) == 0 || FoldedAsciiLetter(CA) != FoldedAsciiLetter(CB)))
            return false;
    }
    return true;
}

bool NamesKey(const QStringList &Keys, const QByteArray &Key)
{
    const QString Wanted = QString::fromUtf8(Key);
    return std::any_of(Keys.begin(), Keys.end(), [&](const QString &Listed) { return SameKeyName(Listed, Wanted); });
}

}   // namespace

namespace ProfileValue {

QByteArray ContinuationKey(const QByteArray &Key, int Number)
{
    return Key + '_' + QByteArray::number(Number) + '#';
}

QByteArray Join(const QByteArray &Key, const QStringList *Listed,
                const std::function<QByteArray(const QByteArray &Entry)> &ReadChunk)
{
    QByteArray Value;
    for (int Number = 0;; ++Number) {
        // Every read of the installer parses the whole file again; one that
        // can only answer "absent" is not worth it.
        if (Number > 0 && Listed && Listed->isEmpty())
            break;
        const QByteArray Entry = Number == 0 ? Key : ContinuationKey(Key, Number);
        if (Number > 0 && Listed && !NamesKey(*Listed, Entry))
            break;
        const QByteArray Chunk = ReadChunk(Entry);
        if (Chunk.isEmpty())
            break;
        Value += Chunk;
    }
    return Value;
}

}   // namespace ProfileValue
