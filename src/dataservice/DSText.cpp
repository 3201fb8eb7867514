/*
 * Locale-free ASCII text rules: upper-casing, case-blind comparison, trimming of every character
 * up to code 32, and splitting of NUL-separated name lists. The QString overloads forward to the
 * QStringView ones, so trimming and splitting work on views and copy only the names that are kept.
 */
#include "dataservice/DSText.h"

namespace {

QChar AsciiUpperChar(QChar C)
{
    // Only a to z move, by 32 each, so 'q' (113) becomes 'Q' (81); accented letters and 'ſ' stay
    // as they are.
    return (C >= QLatin1Char('a') && C <= QLatin1Char('z')) ? QChar(C.unicode() - ('a' - 'A')) : C;
}

bool IsBlankOrControl(QChar C)
{
    // Space, tab and every other code below 32 count, NUL included; DEL (127) does not.
    return C.unicode() <= 32;
}

}   // namespace

namespace DSText {

QString AsciiUpper(const QString &Text)
{
    QString Result = Text;
    for (QChar &C : Result)
        C = AsciiUpperChar(C);
    return Result;
}

bool SameTextAscii(const QString &A, const QString &B)
{
    return SameTextAscii(QStringView(A), QStringView(B));
}

bool SameTextAscii(QStringView A, QStringView B)
{
    // Different lengths can never match, since no character is folded into two.
    if (A.size() != B.size())
        return false;
    for (qsizetype I = 0; I < A.size(); ++I) {
        if (AsciiUpperChar(A[I]) != AsciiUpperChar(B[I]))
            return false;
    }
    return true;
}

QString TrimBlanksAndControls(const QString &Text)
{
    return TrimBlanksAndControls(QStringView(Text)).toString();
}

QStringView TrimBlanksAndControls(QStringView Text)
{
    qsizetype First = 0;
    qsizetype Last = Text.size();
    while (First < Last && IsBlankOrControl(Text[First]))
        ++First;
    // Last > First stops this loop where the first one ended, so an all-blank text gives an empty
    // slice, not a negative length.
    while (Last > First && IsBlankOrControl(Text[Last - 1]))
        --Last;
    // The view shares Text's storage and must not outlive the string it looks at; the QString
    // overload copies it.
    return Text.sliced(First, Last - First);
}

QStringList SplitNameList(const QString &List)
{
    // A page splits the list of a thousand names: each is copied once.
    QStringList Names;
    const QStringView Whole(List);
    for (qsizetype Start = 0; Start < Whole.size();) {
        // Without a further NUL the last name runs to the end: "A\0B" gives End 1 for "A", then
        // Start 2 and End 3 for "B", and Start 4 ends the loop.
        qsizetype End = Whole.indexOf(QChar(u'\0'), Start);
        if (End < 0)
            End = Whole.size();
        // Names of blanks alone, and the empty ones between two NULs, are dropped.
        if (const QStringView Name = TrimBlanksAndControls(Whole.sliced(Start, End - Start)); !Name.isEmpty())
            Names << Name.toString();
        Start = End + 1;
    }
    return Names;
}

bool EntryQualifies(const QString &Entry)
{
    // Upper-cased once, so "dsn=" and "Dsn=" match too, as does a substring such as "MyDSN=x".
    const QString Upper = AsciiUpper(Entry);
    return !Upper.contains(QLatin1String("DSN=")) && !Upper.contains(QLatin1String("DRIVER="));
}

}   // namespace DSText
