#include "dataservice/DSText.h"

namespace {

QChar AsciiUpperChar(QChar C)
{
    return (C >= QLatin1Char('a') && C <= QLatin1Char('z')) ? QChar(C.unicode() - ('a' - 'A')) : C;
}

bool IsBlankOrControl(QChar C)
{
    return C.unicode() <= 32;
}

} // namespace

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
    while (Last > First && IsBlankOrControl(Text[Last - 1]))
        --Last;
    return Text.sliced(First, Last - First);
}

QStringList SplitNameList(const QString &List)
{
    QStringList Names;
    for (const QString &Segment : List.split(QChar(u'\0'))) {
        const QString Name = TrimBlanksAndControls(Segment);
        if (!Name.isEmpty())
            Names << Name;
    }
    return Names;
}

bool EntryQualifies(const QString &Entry)
{
    const QString Upper = AsciiUpper(Entry);
    return !Upper.contains(QLatin1String("DSN=")) && !Upper.contains(QLatin1String("DRIVER="));
}

} // namespace DSText
