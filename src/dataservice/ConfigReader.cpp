#include "dataservice/ConfigReader.h"

#include "odbc/ODBC_Classes.h"

#include <QVarLengthArray>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <strings.h>
#include <utility>

namespace {

const IODBCIni::TFileImage &EmptyImage()
{
    static const IODBCIni::TFileImage Empty;
    return Empty;
}

constexpr const char *DriverListSection = "ODBC Drivers";
// SQLDrivers reads the list into 4,096 bytes and each value into 1,024, and
// keeps at most 512 drivers.
constexpr qsizetype DriverListBytes = 4096;
constexpr qsizetype DriverValueBytes = 1024;
constexpr qsizetype MostDrivers = 512;

// The names of a key list cut to a 4,096-byte buffer: those that fit whole,
// then the part of the next one that fits; an empty name ends the list, as
// the NUL it is.
std::vector<QByteArray> NamesOfCutList(QByteArray List)
{
    List.truncate(DriverListBytes);
    std::vector<QByteArray> Names;
    for (const QByteArray &Name : List.split('\0')) {
        if (Name.isEmpty())
            break;
        Names.push_back(Name);
    }
    return Names;
}

// iODBC's own comparison for sorting the drivers: toupper on each char as
// the platform's C library answers it, a shorter name first.
int DriverNameOrder(const QByteArray &First, const QByteArray &Second)
{
    const char *A = First.constData();
    const char *B = Second.constData();
    for (; *A != '\0'; ++A, ++B)
        if (const int Difference = std::toupper(*A) - std::toupper(*B); Difference != 0)
            return Difference;
    return *B != '\0' ? -1 : 0;
}

constexpr QByteArrayView DescriptionKeyName("Description");

// ASCII text without the blanks and control characters around it, as a page
// trims a name of a key list.
QByteArrayView TrimmedBlanksAndControls(QByteArrayView Text)
{
    const auto Blank = [](char C) { return static_cast<unsigned char>(C) <= ' '; };
    while (!Text.isEmpty() && Blank(Text.front()))
        Text = Text.sliced(1);
    while (!Text.isEmpty() && Blank(Text.back()))
        Text.chop(1);
    return Text;
}

bool SameAsciiFolded(QByteArrayView A, QByteArrayView B)
{
    const auto Fold = [](char C) { return C >= 'a' && C <= 'z' ? char(C - ('a' - 'A')) : C; };
    return A.size() == B.size()
        && std::equal(A.begin(), A.end(), B.begin(), [&](char X, char Y) { return Fold(X) == Fold(Y); });
}

// A name as the UTF-8 bytes the installer is handed, kept on the stack when
// short: a page converts three names a row.
class TUtf8Name
{
public:
    explicit TUtf8Name(const QString &Name)
    {
        const bool Ascii = std::all_of(Name.cbegin(), Name.cend(), [](QChar C) { return C.unicode() < 0x80; });
        if (Ascii) {
            FBytes.resize(Name.size());
            std::transform(Name.cbegin(), Name.cend(), FBytes.begin(), [](QChar C) { return char(C.unicode()); });
        } else {
            const QByteArray Bytes = Name.toUtf8();
            FBytes.append(Bytes.constData(), Bytes.size());
        }
        FBytes.append('\0');
    }
    QByteArrayView View() const { return QByteArrayView(FBytes.constData(), FBytes.size() - 1); }
    const char *CString() const { return FBytes.constData(); }
    // What the installer reads as a C string: empty, or beginning with a
    // NUL, asks for a list rather than a name.
    bool NamesNothing() const { return FBytes.front() == '\0'; }

private:
    QVarLengthArray<char, 256> FBytes;
};

}   // namespace

void TConfigReader::SetFiles(const std::vector<TFileCondition> &Conditions)
{
    FImages = {};
    FExists = {};
    for (const TFileCondition &Condition : Conditions) {
        const auto Role = size_t(Condition.File.Role);
        FImages[Role] = Condition.Image;
        FExists[Role] = Condition.File.Exists;
    }
}

bool TConfigReader::SQLSetConfigMode(uint32_t Mode)
{
    if (Mode > ODBC_SYSTEM_DSN)
        return false;
    FMode = Mode;
    return true;
}

uint32_t TConfigReader::TakeMode()
{
    const uint32_t Mode = FMode;
    FMode = ODBC_BOTH_DSN;
    return Mode;
}

TConfigReader::TFileKind TConfigReader::KindOf(const QString &FileName)
{
    // The names the data service reads by, asked thousands of times a page.
    if (FileName == QLatin1String("odbc.ini"))
        return TFileKind::DataSources;
    if (FileName == QLatin1String("odbcinst.ini"))
        return TFileKind::Drivers;
    // The installer's own test: the name contains one of the two.
    if (FileName.contains(QLatin1String("odbc.ini")) || FileName.contains(QLatin1String("ODBC.INI")))
        return TFileKind::DataSources;
    if (FileName.contains(QLatin1String("odbcinst.ini")) || FileName.contains(QLatin1String("ODBCINST.INI")))
        return TFileKind::Drivers;
    return TFileKind::None;
}

const IODBCIni::TFileImage *TConfigReader::ImageOf(TConfigFileRole Role) const
{
    const auto &Image = FImages[size_t(Role)];
    return Image ? Image.get() : &EmptyImage();
}

template <class TAsk>
auto TConfigReader::Resolve(uint32_t Mode, TFileKind Kind, const TAsk &Ask) const
{
    using TAnswer = decltype(Ask(std::declval<const IODBCIni::TFileImage &>()));
    const bool DataSources = Kind == TFileKind::DataSources;
    const auto UserAnswer = [&]() -> TAnswer {
        if (DataSources)
            return FExists[size_t(TConfigFileRole::UserDataSources)] ? Ask(*ImageOf(TConfigFileRole::UserDataSources))
                                                                     : TAnswer();
        // Without a user's odbcinst.ini iODBC reads the system's.
        const TConfigFileRole Role = FExists[size_t(TConfigFileRole::UserDrivers)] ? TConfigFileRole::UserDrivers
                                                                                   : TConfigFileRole::SystemDrivers;
        return Ask(*ImageOf(Role));
    };
    const auto SystemAnswer = [&] {
        return Ask(*ImageOf(DataSources ? TConfigFileRole::SystemDataSources : TConfigFileRole::SystemDrivers));
    };
    switch (Mode) {
    case ODBC_USER_DSN:
        return UserAnswer();
    case ODBC_SYSTEM_DSN:
        return SystemAnswer();
    default:
        if (TAnswer Answer = UserAnswer(); !Answer.isEmpty())
            return Answer;
        return SystemAnswer();
    }
}

QByteArray TConfigReader::ProfileString(uint32_t Mode, const QString &FileName, const char *Section,
                                        const char *Key) const
{
    const TFileKind Kind = KindOf(FileName);
    if (Kind == TFileKind::None)
        return QByteArray();
    return Resolve(Mode, Kind, [&](const IODBCIni::TFileImage &Image) { return Image.Answer(Section, Key); });
}

QByteArray TConfigReader::Read(const QString &FileName, const char *Section, const char *Key)
{
    return ProfileString(TakeMode(), FileName, Section, Key);
}

QString TConfigReader::ReadValue(const QString &Section, const QString &Key, const QString &FileName,
                                 const QStringList *Listed)
{
    // The installer client reads every chunk in the mode selected before it.
    const uint32_t Mode = TakeMode();
    const TUtf8Name SectionName(Section);
    const TUtf8Name KeyName(Key);
    const TFileKind Kind = KindOf(FileName);
    // With no continuation key listed the value is one read, taken where it
    // stands in the file: what a page asks of every row. An empty name, or
    // one that begins with a NUL, asks a list instead.
    if (Kind != TFileKind::None && !SectionName.NamesNothing() && !KeyName.NamesNothing() && Listed
        && Listed->isEmpty()) {
        const QByteArrayView Value = Resolve(Mode, Kind, [&](const IODBCIni::TFileImage &Image) {
            return Image.Value(SectionName.View(), KeyName.View()).value_or(QByteArrayView());
        });
        // Null when empty, as a value joined of no chunks is.
        return Value.isEmpty() ? QString() : QString::fromUtf8(Value);
    }
    return QString::fromUtf8(ProfileValue::Join(KeyName.View().toByteArray(), Listed, [&](const QByteArray &Entry) {
        return ProfileString(Mode, FileName, SectionName.CString(), Entry.constData());
    }));
}

QString TConfigReader::GetParamValue(const QString &Section, const QString &Key, const QString &FileName)
{
    return ReadValue(Section, Key, FileName, nullptr);
}

QString TConfigReader::GetParamValue(const QString &Section, const QString &Key, const QString &FileName,
                                     const QStringList &SectionKeys)
{
    return ReadValue(Section, Key, FileName, &SectionKeys);
}

QString TConfigReader::GetParamList(const QString &Section, const QString &FileName)
{
    const uint32_t Mode = TakeMode();
    const TUtf8Name SectionName(Section);
    const TFileKind Kind = KindOf(FileName);
    if (Kind == TFileKind::None || SectionName.NamesNothing())
        return QString::fromUtf8(ProfileString(Mode, FileName, SectionName.CString(), nullptr));
    // Put together in a buffer kept from list to list: a page asks the list
    // of every row.
    const QByteArrayView List = Resolve(Mode, Kind, [&](const IODBCIni::TFileImage &Image) {
        FListBuffer.clear();
        return Image.AppendKeyList(SectionName.View(), FListBuffer) ? QByteArrayView(FListBuffer) : QByteArrayView();
    });
    return List.isEmpty() ? QString() : QString::fromUtf8(List);
}

QString TConfigReader::GetSectionList(const QString &FileName)
{
    return QString::fromUtf8(Read(FileName, nullptr, nullptr));
}

TConfigReader::TDescription TConfigReader::ReadDescription(const QString &Section)
{
    const uint32_t Mode = TakeMode();
    const TUtf8Name SectionName(Section);
    if (Mode == ODBC_BOTH_DSN || SectionName.NamesNothing())
        return {};
    // The key list and the value come from the one file the mode reads; a
    // user without odbc.ini has neither.
    const bool User = Mode == ODBC_USER_DSN;
    if (User && !FExists[size_t(TConfigFileRole::UserDataSources)])
        return {true, std::nullopt};
    const IODBCIni::TFileImage &Image =
        *ImageOf(User ? TConfigFileRole::UserDataSources : TConfigFileRole::SystemDataSources);
    bool Plain = true;
    bool Described = false;
    const IODBCIni::TFileImage::TKeyVisit Visit =
        Image.VisitKeyNames(SectionName.View(), DescriptionKeyName, [&](QByteArrayView Name) {
            if (!std::all_of(Name.begin(), Name.end(), [](char C) { return static_cast<unsigned char>(C) < 0x80; })) {
                Plain = false;
                return;
            }
            const QByteArrayView Key = TrimmedBlanksAndControls(Name);
            if (Key.endsWith('#'))
                Plain = false;
            else if (SameAsciiFolded(Key, DescriptionKeyName))
                Described = true;
        });
    if (!Plain)
        return {};
    if (!Described)
        return {true, std::nullopt};
    // Read as the key list's reading reads it: the value of the first key
    // that matches the name, which need not be the one the list showed.
    const QByteArrayView Value = Visit.Value.value_or(QByteArrayView());
    // Null when empty, as a value read through the key list is.
    return {true, Value.isEmpty() ? QString() : QString::fromUtf8(Value)};
}

QStringList TConfigReader::Drivers()
{
    const QString File = QStringLiteral("odbcinst.ini");
    std::vector<QByteArray> Listed;
    for (const uint32_t Mode : {ODBC_USER_DSN, ODBC_SYSTEM_DSN}) {
        const size_t FromUser = Listed.size();
        SQLSetConfigMode(Mode);
        for (const QByteArray &Name : NamesOfCutList(Read(File, DriverListSection, nullptr))) {
            if (Mode == ODBC_SYSTEM_DSN
                && std::find(Listed.begin(), Listed.begin() + qsizetype(FromUser), Name)
                       != Listed.begin() + qsizetype(FromUser))
                continue;
            if (qsizetype(Listed.size()) >= MostDrivers)
                break;
            SQLSetConfigMode(Mode);
            const QByteArray Value = Read(File, DriverListSection, Name.constData()).left(DriverValueBytes - 1);
            if (::strcasecmp(Value.constData(), "Installed") == 0)
                Listed.push_back(Name);
        }
    }
    // glibc's qsort is a merge sort: names that compare alike keep their order.
    std::stable_sort(Listed.begin(), Listed.end(),
                     [](const QByteArray &A, const QByteArray &B) { return DriverNameOrder(A, B) < 0; });
    QStringList Names;
    for (const QByteArray &Name : Listed)
        Names << QString::fromUtf8(Name);
    return Names;
}
