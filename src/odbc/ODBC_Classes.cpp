#include "odbc/ODBC_Classes.h"

#include "odbc/ODBCPlatform.h"

#include <QByteArray>
#include <QCoreApplication>
#include <algorithm>
#include <limits>
#include <vector>

namespace {

// Capacities of the receive buffers, in characters for the wide calls and in
// bytes for the installer.
// iODBC enumerates names through a list of 4,096 bytes, so no name it can
// deliver is longer than 4,095 bytes; one size that holds that many
// characters is never too small, and a cut name cannot reach the caller.
constexpr int16_t DriverNameCapacity = 4096;
constexpr int16_t DriverAttributesCapacity = 256;
constexpr int16_t DataSourceTextCapacity = 4096;
constexpr int16_t DiagMessageCapacity = 8192;
constexpr int16_t DiagStateCapacity = 6;
constexpr int16_t InfoTextCapacity = 512;
constexpr uint16_t InstallerMessageCapacity = 2048;
constexpr int32_t FirstProfileBufferSize = 4096;
// Only a broken installer would keep filling buffers this large.
constexpr int32_t LargestProfileBufferSize = 64 * 1024 * 1024;
constexpr int16_t SQL_NTS = -3;

QString EnvironmentError(SQLRETURN Result)
{
    return QCoreApplication::translate("ODBC_Classes", "Can't initialize SQL environment. Error %1").arg(Result);
}

}   // namespace

bool IsODBCError(SQLRETURN Code)
{
    return Code != SQL_SUCCESS && Code != SQL_SUCCESS_WITH_INFO;
}

// ---------------------------------------------------------------------------
// TODBCClient

void TODBCClient::DoInitLibrary()
{
    const uint64_t Library = GetLibrary();
    BindCLIFunction(FSQLAllocHandle, Library, "SQLAllocHandle");
    BindCLIFunction(FSQLFreeHandle, Library, "SQLFreeHandle");
    BindCLIFunction(FSQLSetEnvAttr, Library, "SQLSetEnvAttr");
    BindCLIFunction(FSQLDisconnect, Library, "SQLDisconnect");
    BindCLIFunction(FSQLGetDiagRecW, Library, "SQLGetDiagRecW");
    BindCLIFunction(FSQLDriversW, Library, "SQLDriversW");
    BindCLIFunction(FSQLDataSourcesW, Library, "SQLDataSourcesW");
    BindCLIFunction(FSQLSetConnectAttrW, Library, "SQLSetConnectAttrW");
    BindCLIFunction(FSQLDriverConnectW, Library, "SQLDriverConnectW");
    BindCLIFunction(FSQLGetInfoW, Library, "SQLGetInfoW");
    BindCLIFunction(FSQLDriverConnect, Library, "SQLDriverConnect");
    BindCLIFunction(FSQLGetDiagRec, Library, "SQLGetDiagRec");
}

QString TODBCClient::DefaultLibraryName()
{
    const QString Current = GetLibraryName();
    return Current.isEmpty() ? FManager->DriverManagerLibrary() : Current;
}

QString TODBCClient::DefaultLibraryPath()
{
    return FManager->DriverManagerLibraryPath();
}

QString TODBCClient::FallbackLibraryFolder()
{
    return FManager->LibraryFallbackFolder();
}

QString TODBCClient::Received(const QString &Text) const
{
    return FManager->ConvertsBytewise ? UndoBytewiseWidening(Text) : Text;
}

TODBCClient::~TODBCClient()
{
    try {
        FreeEnvironment();
    } catch (const Exception &) {
        // An entry point missing from a broken library: nothing left to free.
    }
}

void TODBCClient::InitEnvironment()
{
    if (FEnvironmentHandle)
        return;
    const SQLRETURN Allocated = SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &FEnvironmentHandle);
    if (IsODBCError(Allocated))
        throw Exception(EnvironmentError(Allocated));
    try {
        const SQLRETURN Versioned = CallCLIFunction(FSQLSetEnvAttr, FEnvironmentHandle, SQL_ATTR_ODBC_VERSION,
                                                    intptr_t(SQL_OV_ODBC3), int32_t(0));
        if (IsODBCError(Versioned))
            throw Exception(EnvironmentError(Versioned));
    } catch (...) {
        // A half-made environment would be taken for a ready one next time.
        FreeEnvironment();
        throw;
    }
}

void TODBCClient::FreeEnvironment()
{
    if (!FEnvironmentHandle)
        return;
    SQLFreeHandle(SQL_HANDLE_ENV, FEnvironmentHandle);
    FEnvironmentHandle = nullptr;
}

SQLRETURN TODBCClient::GetErrorMessage(int16_t HandleType, SQLHANDLE Handle, QString &Msg)
{
    Msg.clear();
    LibraryOrRaise();
    TWideBuffer Message(DiagMessageCapacity, FManager->WideCharSize);
    TWideBuffer State(DiagStateCapacity, FManager->WideCharSize);
    int32_t NativeError = 0;
    int16_t TextLength = 0;
    const SQLRETURN Result =
        CallCLIFunction(FSQLGetDiagRecW, HandleType, Handle,
                        int16_t(1),   // first record only
                        State.Data(), &NativeError, Message.Data(), DiagMessageCapacity, &TextLength);
    if (!IsODBCError(Result))
        Msg = Received(Message.Diagnostic(std::min<int32_t>(TextLength, DiagMessageCapacity - 1)));
    return Result;
}

SQLRETURN TODBCClient::SQLAllocHandle(int16_t HandleType, SQLHANDLE InputHandle, SQLHANDLE *OutputHandle)
{
    LibraryOrRaise();
    return CallCLIFunction(FSQLAllocHandle, HandleType, InputHandle, OutputHandle);
}

SQLRETURN TODBCClient::SQLFreeHandle(int16_t HandleType, SQLHANDLE Handle)
{
    LibraryOrRaise();
    return CallCLIFunction(FSQLFreeHandle, HandleType, Handle);
}

SQLRETURN TODBCClient::SQLSetEnvAttr(SQLHANDLE Environment, int32_t Attribute, int32_t Value, int32_t StringLength)
{
    LibraryOrRaise();
    return CallCLIFunction(FSQLSetEnvAttr, Environment, Attribute, intptr_t(Value), StringLength);
}

SQLRETURN TODBCClient::SQLSetConnectAttr(SQLHANDLE Connection, int32_t Attribute, int32_t Value, int32_t StringLength)
{
    LibraryOrRaise();
    return CallCLIFunction(FSQLSetConnectAttrW, Connection, Attribute, intptr_t(Value), StringLength);
}

SQLRETURN TODBCClient::SQLDisconnect(SQLHANDLE Connection)
{
    LibraryOrRaise();
    return CallCLIFunction(FSQLDisconnect, Connection);
}

SQLRETURN TODBCClient::SQLDriverConnect(SQLHANDLE Connection, uintptr_t WindowHandle, const QString &ConnectionString)
{
    LibraryOrRaise();
    // unixODBC would cut every character to one byte for a driver without
    // wide entry points; UTF-8 through its 8-bit call reaches it unchanged.
    bool Ascii = true;
    for (const QChar C : ConnectionString)
        Ascii = Ascii && C.unicode() < 0x80;
    if (FManager->ConvertsBytewise && !Ascii)
        return DriverConnectNarrow(Connection, WindowHandle, ConnectionString);
    const TWideText Converted(ConnectionString, FManager->WideCharSize);
    // Beyond what a 16-bit length can say, the closing 0 tells the length.
    const int16_t Length =
        Converted.Length() <= int32_t(std::numeric_limits<int16_t>::max()) ? int16_t(Converted.Length()) : SQL_NTS;
    int16_t OutLength = 0;
    return CallCLIFunction(FSQLDriverConnectW, Connection, WindowHandle, Converted.Data(),
                           Length,   // characters, not UTF-8 bytes
                           static_cast<void *>(nullptr), int16_t(0), &OutLength,
                           SQL_DRIVER_NOPROMPT);   // never a driver-manager dialog
}

SQLRETURN TODBCClient::DriverConnectNarrow(SQLHANDLE Connection, uintptr_t WindowHandle,
                                           const QString &ConnectionString)
{
    const QByteArray Bytes = ConnectionString.toUtf8();
    const int16_t Length =
        Bytes.size() <= qsizetype(std::numeric_limits<int16_t>::max()) ? int16_t(Bytes.size()) : SQL_NTS;
    int16_t OutLength = 0;
    return CallCLIFunction(FSQLDriverConnect, Connection, WindowHandle, Bytes.constData(), Length,
                           static_cast<char *>(nullptr), int16_t(0), &OutLength, SQL_DRIVER_NOPROMPT);
}

SQLRETURN TODBCClient::SQLGetInfo(SQLHANDLE Connection, uint16_t InfoType, QString &Value)
{
    Value.clear();
    LibraryOrRaise();
    TWideBuffer Text(InfoTextCapacity, FManager->WideCharSize);
    int16_t LengthBytes = 0;
    const SQLRETURN Result = CallCLIFunction(FSQLGetInfoW, Connection, InfoType, Text.Data(),
                                             int16_t(Text.CapacityBytes()),   // bytes, not characters
                                             &LengthBytes);
    if (IsODBCError(Result))
        return Result;
    // The length counts bytes and, for a cut answer, the whole text; the
    // closing 0 within the buffer is the safer end.
    const int32_t Fits = std::min<int32_t>(LengthBytes / Text.CharSize(), InfoTextCapacity - 1);
    Value = Received(Text.Text(Text.LengthUpToZero(Fits)));
    return Result;
}

bool TODBCClient::SQLDrivers(uint16_t Direction, QString &DriverDescription)
{
    DriverDescription.clear();
    LibraryOrRaise();
    TWideBuffer Name(DriverNameCapacity, FManager->WideCharSize);
    // iODBC crashes on a null attribute buffer once a driver is installed,
    // so one is passed although its content is never used.
    TWideBuffer Attributes(DriverAttributesCapacity, FManager->WideCharSize);
    int16_t NameLength = 0;
    int16_t AttributesLength = 0;
    const SQLRETURN Result =
        CallCLIFunction(FSQLDriversW, FEnvironmentHandle, Direction, Name.Data(), DriverNameCapacity, &NameLength,
                        Attributes.Data(), DriverAttributesCapacity, &AttributesLength);
    if (IsODBCError(Result))
        return false;
    // iODBC reports the full length of a name it had to cut.
    DriverDescription = Received(Name.Text(std::min<int32_t>(NameLength, DriverNameCapacity - 1)));
    return true;
}

bool TODBCClient::IsIODBC()
{
    return FindFunction(LibraryOrRaise(), "iodbc_version") != nullptr;
}

bool TODBCClient::SQLDataSources(uint16_t Direction, QString &ServerName, QString &Description)
{
    ServerName.clear();
    Description.clear();
    LibraryOrRaise();
    TWideBuffer Name(DataSourceTextCapacity, FManager->WideCharSize);
    TWideBuffer DriverText(DataSourceTextCapacity, FManager->WideCharSize);
    int16_t NameLength = 0;
    int16_t DriverTextLength = 0;
    const SQLRETURN Result =
        CallCLIFunction(FSQLDataSourcesW, FEnvironmentHandle, Direction, Name.Data(), DataSourceTextCapacity,
                        &NameLength, DriverText.Data(), DataSourceTextCapacity, &DriverTextLength);
    // A cut name (SQL_SUCCESS_WITH_INFO) ends the list rather than showing a
    // data source under a name that does not exist.
    if (Result != SQL_SUCCESS)
        return false;
    ServerName = Received(Name.Text(std::min<int32_t>(NameLength, DataSourceTextCapacity - 1)));
    Description = Received(DriverText.Text(std::min<int32_t>(DriverTextLength, DataSourceTextCapacity - 1)));
    return true;
}

// ---------------------------------------------------------------------------
// TODBCInst

void TODBCInst::DoInitLibrary()
{
    const uint64_t Library = GetLibrary();
    FSQLSetConfigMode = reinterpret_cast<_SQLSetConfigMode>(FindFunction(Library, "SQLSetConfigMode"));
    FSQLInstallerError = reinterpret_cast<_SQLInstallerError>(FindFunction(Library, "SQLInstallerError"));
    BindCLIFunction(FSQLGetPrivateProfileString, Library, "SQLGetPrivateProfileString");
    BindCLIFunction(FSQLConfigDataSource, Library, "SQLConfigDataSource");
    FSQLValidDSN = reinterpret_cast<_SQLValidDSN>(FindFunction(Library, "SQLValidDSN"));
    FSQLWriteDSNToIni = reinterpret_cast<_SQLWriteDSNToIni>(FindFunction(Library, "SQLWriteDSNToIni"));
    FSQLRemoveDSNFromIni = reinterpret_cast<_SQLRemoveDSNFromIni>(FindFunction(Library, "SQLRemoveDSNFromIni"));
    FSQLWritePrivateProfileString =
        reinterpret_cast<_SQLWritePrivateProfileString>(FindFunction(Library, "SQLWritePrivateProfileString"));
    FSQLGetConfigMode = reinterpret_cast<_SQLGetConfigMode>(FindFunction(Library, "SQLGetConfigMode"));
    // The 8-bit forms, as for every other installer call: the wide ones only
    // convert to UTF-8 and call these.
    FSQLReadFileDSN = reinterpret_cast<_SQLReadFileDSN>(FindFunction(Library, "SQLReadFileDSN"));
    FSQLWriteFileDSN = reinterpret_cast<_SQLWriteFileDSN>(FindFunction(Library, "SQLWriteFileDSN"));
    // A library opened afresh has an empty cache.
    FFreshReads = false;
}

std::optional<uint32_t> TODBCInst::CurrentConfigMode()
{
    uint16_t Mode = 0;
    if (!FSQLGetConfigMode || !FSQLSetConfigMode || FSQLGetConfigMode(&Mode) == 0)
        return std::nullopt;
    return Mode;
}

bool TODBCInst::SelectConfigMode(std::optional<uint32_t> Mode)
{
    return !Mode || FSQLSetConfigMode(*Mode) != 0;
}

QString TODBCInst::DefaultLibraryName()
{
    const QString Current = GetLibraryName();
    return Current.isEmpty() ? FManager->InstallerLibrary() : Current;
}

QString TODBCInst::DefaultLibraryPath()
{
    return QString();
}

QString TODBCInst::FallbackLibraryFolder()
{
    return FManager->LibraryFallbackFolder();
}

void TODBCInst::ForgetCachedReads()
{
    FFreshReads = FManager->CachesReads;
}

QByteArray TODBCInst::NextFreshDefault()
{
    // A control character no value read back as text holds.
    return "\x1Fquorin-fresh-read-" + QByteArray::number(++FReadNumber);
}

bool TODBCInst::IsIODBC()
{
    return FindFunction(LibraryOrRaise(), "iodbcinst_version") != nullptr;
}

bool TODBCInst::SQLSetConfigMode(uint32_t Mode)
{
    LibraryOrRaise();
    return FSQLSetConfigMode && FSQLSetConfigMode(Mode) != 0;
}

bool TODBCInst::GetInstallerError(uint16_t iError, uint32_t &ErrorCode, QString &Msg)
{
    if (FWriteErrors) {
        Msg.clear();
        if (iError < 1 || iError > FWriteErrors->size())
            return false;
        ErrorCode = (*FWriteErrors)[iError - 1].Code;
        Msg = (*FWriteErrors)[iError - 1].Message;
        return true;
    }
    return ReadLibraryError(iError, ErrorCode, Msg);
}

bool TODBCInst::ReadLibraryError(uint16_t iError, uint32_t &ErrorCode, QString &Msg)
{
    Msg.clear();
    LibraryOrRaise();
    if (!FSQLInstallerError)
        return false;
    std::vector<char> Buffer(InstallerMessageCapacity, '\0');
    uint16_t Length = 0;
    const int16_t Result = FSQLInstallerError(iError, &ErrorCode, Buffer.data(), InstallerMessageCapacity, &Length);
    int MessageLength = std::min<int>(Length, InstallerMessageCapacity - 1);
    // iODBC answers a message longer than the buffer with
    // SQL_SUCCESS_WITH_INFO and a length of 0, yet fills the buffer.
    if (MessageLength == 0 && Result == SQL_SUCCESS_WITH_INFO)
        MessageLength = int(qstrnlen(Buffer.data(), InstallerMessageCapacity - 1));
    Msg = QString::fromUtf8(Buffer.data(), MessageLength);
    return !IsODBCError(Result);
}

QByteArray TODBCInst::ReadProfileString(const QByteArray &Section, const char *Entry, const QString &FileName,
                                        std::optional<uint32_t> Mode)
{
    return ReadProfileString(Section.constData(), Entry, FileName, Mode);
}

QByteArray TODBCInst::ReadProfileString(const char *Section, const char *Entry, const QString &FileName,
                                        std::optional<uint32_t> Mode)
{
    FWriteErrors.reset();
    const QByteArray File = FileName.toUtf8();
    const bool List = !Entry || !Section;
    for (int32_t Size = FirstProfileBufferSize;; Size *= 2) {
        // Cleared on purpose: iODBC leaves a cut value unterminated and then
        // counts it with strlen, so the last byte must already be 0.
        QByteArray Buffer(Size, '\0');
        // Only value reads are cached; a default of its own misses the cache.
        const QByteArray Default = FFreshReads && !List ? NextFreshDefault() : QByteArray("");
        // Reading on in another configuration would mix two files.
        if (!SelectConfigMode(Mode))
            return QByteArray();
        const int32_t Count = CallCLIFunction(FSQLGetPrivateProfileString, Section, Entry, Default.constData(),
                                              Buffer.data(), Size, File.constData());
        if (Count <= 0 || (!Default.isEmpty() && Buffer.startsWith(Default) && Count == Default.size()))
            return QByteArray();
        // A cut value comes back as Size - 1 bytes, a cut key list as Size
        // bytes (iODBC) or as the whole names that fit (unixODBC, which then
        // leaves less room than the longest name); a text that just fits
        // looks the same, and reading it once more with room to spare tells
        // them apart.
        const int32_t FilledAt = !List ? Size - 1 : Size - FManager->ListRoom;
        if (Count < FilledAt || Size >= LargestProfileBufferSize)
            return Buffer.left(std::min(Count, Size));
    }
}

QString TODBCInst::GetParamValue(const QString &Section, const QString &Key, const QString &FileName)
{
    return ReadParamValue(Section, Key, FileName, nullptr);
}

QString TODBCInst::GetParamValue(const QString &Section, const QString &Key, const QString &FileName,
                                 const QStringList &SectionKeys)
{
    return ReadParamValue(Section, Key, FileName, &SectionKeys);
}

QString TODBCInst::ReadParamValue(const QString &Section, const QString &Key, const QString &FileName,
                                  const QStringList *Listed)
{
    LibraryOrRaise();
    const std::optional<uint32_t> Mode = CurrentConfigMode();
    const QByteArray SectionBytes = Section.toUtf8();
    return QString::fromUtf8(ProfileValue::Join(Key.toUtf8(), Listed, [&](const QByteArray &Entry) {
        return ReadProfileString(SectionBytes, Entry.constData(), FileName, Mode);
    }));
}

QString TODBCInst::GetParamList(const QString &Section, const QString &FileName)
{
    LibraryOrRaise();
    const std::optional<uint32_t> Mode = CurrentConfigMode();
    return QString::fromUtf8(ReadProfileString(Section.toUtf8(), nullptr, FileName, Mode));
}

bool TODBCInst::SQLConfigDataSource(uintptr_t hwndParent, uint16_t fRequest, const QString &Driver,
                                    const QString &Attributes)
{
    LibraryOrRaise();
    FWriteErrors.reset();
    // toUtf8 keeps the NULs between the items and the closing double NUL.
    const QByteArray DriverBytes = Driver.toUtf8();
    const QByteArray AttributeBytes = Attributes.toUtf8();
    return CallCLIFunction(FSQLConfigDataSource, hwndParent, fRequest, DriverBytes.constData(),
                           AttributeBytes.constData())
        != 0;
}

bool TODBCInst::CheckDSN(const QString &DSN)
{
    LibraryOrRaise();
    FWriteErrors.reset();
    return FSQLValidDSN && FSQLValidDSN(DSN.toUtf8().constData()) != 0;
}

bool TODBCInst::CreateDSN(const QString &DSN, const QString &Driver)
{
    const QByteArray Name = DSN.toUtf8();
    const QByteArray DriverName = Driver.toUtf8();
    return RunWrite({TInstallerWriteKind::DSNToIni, {}, "odbc.ini", Name, {}, DriverName, {}})
        && (FManager->WritesLibraryPath || CompleteDSN(Name, DriverName));
}

bool TODBCInst::RemoveDSN(const QString &DSN)
{
    const QByteArray Name = DSN.toUtf8();
    return RunWrite({TInstallerWriteKind::RemoveDSN, {}, "odbc.ini", Name, {}, {}, {}})
        && (FManager->RemovesDataSourceListEntry || RemoveDataSourceListEntry(Name));
}

bool TODBCInst::CompleteDSN(const QByteArray &DSN, const QByteArray &Driver)
{
    // unixODBC wrote the name it was given. The library path serves both
    // driver managers (iODBC does not look a name up when it connects by
    // data source), and a bare library name is resolved as unixODBC does.
    const std::optional<uint32_t> Mode = CurrentConfigMode();
    const QString Library = FManager->ResolveLibrary(
        QString::fromUtf8(ReadProfileString(Driver, "Driver", QStringLiteral("odbcinst.ini"), Mode)));
    if (!Library.isEmpty()
        && !(SelectConfigMode(Mode) && WriteProfileString(DSN, "Driver", Library.toUtf8().constData())))
        return false;
    if (DSN.compare("Default", Qt::CaseInsensitive) == 0 || !(SelectConfigMode(Mode) && HasDataSourceList()))
        return true;
    return SelectConfigMode(Mode) && WriteProfileString("ODBC Data Sources", DSN, Driver.constData());
}

bool TODBCInst::RemoveDataSourceListEntry(const QByteArray &DSN)
{
    const std::optional<uint32_t> Mode = CurrentConfigMode();
    const QByteArray Listed =
        ReadProfileString(QByteArray("ODBC Data Sources"), DSN.constData(), QStringLiteral("odbc.ini"), Mode);
    return Listed.isEmpty() || (SelectConfigMode(Mode) && WriteProfileString("ODBC Data Sources", DSN, nullptr));
}

bool TODBCInst::HasDataSourceList()
{
    // unixODBC leaves [ODBC Data Sources] out of its section list; a
    // section with names in it is the one that matters.
    return !ReadProfileString(QByteArray("ODBC Data Sources"), nullptr, QStringLiteral("odbc.ini"), CurrentConfigMode())
                .isEmpty();
}

QString TODBCClient::DriverManagerVersion()
{
    // iodbc_version is a "char *" variable, not a function: the symbol's
    // address is where the pointer to the text is kept.
    const auto Address = reinterpret_cast<const char *const *>(FindFunction(LibraryOrRaise(), "iodbc_version"));
    if (Address && *Address)
        return QString::fromUtf8(*Address);
    // Others tell their release only through SQL_DM_VER, which needs a
    // connection handle but no connection: "03.52.0002.0003" is ODBC 3.52,
    // unixODBC 2.3.
    const bool OwnEnvironment = !FEnvironmentHandle;
    QString Answer;
    try {
        InitEnvironment();
        SQLHANDLE Connection = nullptr;
        if (!IsODBCError(SQLAllocHandle(SQL_HANDLE_DBC, FEnvironmentHandle, &Connection))) {
            SQLGetInfo(Connection, SQL_DM_VER, Answer);
            SQLFreeHandle(SQL_HANDLE_DBC, Connection);
        }
    } catch (const Exception &) {
        Answer.clear();
    }
    if (OwnEnvironment)
        FreeEnvironment();
    const QStringList Parts = Answer.split(QLatin1Char('.'));
    if (Parts.size() != 4)
        return QString();
    return QString::number(Parts[2].toInt()) + QLatin1Char('.') + QString::number(Parts[3].toInt());
}

bool TODBCInst::SetDNSString(const QString &Section, const QString &Key, const QString &Value)
{
    LibraryOrRaise();
    const std::optional<uint32_t> Mode = CurrentConfigMode();
    const QByteArray SectionBytes = Section.toUtf8();
    const QByteArray KeyBytes = Key.toUtf8();
    const QByteArray Bytes = Value.toUtf8();
    if (!FSQLWritePrivateProfileString)
        return false;
    // Where the driver manager cuts long lines, "Key_n#=chunk" must stay
    // within them.
    int ChunkSize = LongValueChunkSize;
    if (FManager->LongestLine > 0)
        ChunkSize = std::clamp(FManager->LongestLine - int(ProfileValue::ContinuationKey(KeyBytes, 99999).size()) - 3,
                               1, LongValueChunkSize);
    int Number = 0;
    for (qsizetype Offset = 0; Number == 0 || Offset < Bytes.size(); ++Number) {
        const QByteArray Entry = Number == 0 ? KeyBytes : ProfileValue::ContinuationKey(KeyBytes, Number);
        const QByteArray Chunk = Bytes.mid(Offset, ChunkSize);
        Offset += Chunk.size();
        if (!SelectConfigMode(Mode))
            return false;
        // Stop at the first failed chunk: a later successful write would
        // report the value as saved, and any further installer call clears
        // the error records the caller is about to show.
        if (!WriteProfileString(SectionBytes, Entry, Chunk.constData()))
            return false;
    }
    RemoveContinuationKeysFrom(SectionBytes, KeyBytes, Number, Mode);
    return true;
}

bool TODBCInst::RemoveDNSString(const QString &Section, const QString &Key)
{
    LibraryOrRaise();
    if (!FSQLWritePrivateProfileString)
        return false;
    const std::optional<uint32_t> Mode = CurrentConfigMode();
    const QByteArray SectionBytes = Section.toUtf8();
    const QByteArray KeyBytes = Key.toUtf8();
    if (!SelectConfigMode(Mode) || !WriteProfileString(SectionBytes, KeyBytes, nullptr))
        return false;
    RemoveContinuationKeysFrom(SectionBytes, KeyBytes, 1, Mode);
    return true;
}

bool TODBCInst::WriteProfileString(const QByteArray &Section, const QByteArray &Entry, const char *Text)
{
    return RunWrite({TInstallerWriteKind::ProfileString,
                     {},
                     "odbc.ini",
                     Section,
                     Entry,
                     Text ? std::optional<QByteArray>(Text) : std::nullopt,
                     {}});
}

void TODBCInst::RemoveContinuationKeysFrom(const QByteArray &Section, const QByteArray &Key, int Number,
                                           std::optional<uint32_t> Mode)
{
    // A shorter value written over a longer one would otherwise read back
    // with the old value's tail appended.
    if (!FSQLWritePrivateProfileString)
        return;
    for (;; ++Number) {
        const QByteArray Entry = ProfileValue::ContinuationKey(Key, Number);
        if (ReadProfileString(Section, Entry.constData(), QStringLiteral("odbc.ini"), Mode).isEmpty())
            return;
        if (!SelectConfigMode(Mode))
            return;
        WriteProfileString(Section, Entry, nullptr);
    }
}

std::optional<QString> TODBCInst::SQLReadFileDSN(const QString &FileName, const QString &Section, const QString &Key)
{
    LibraryOrRaise();
    FWriteErrors.reset();
    if (!FSQLReadFileDSN)
        return std::nullopt;
    const QByteArray File = FileName.toUtf8();
    const QByteArray SectionBytes = Section.toUtf8();
    const QByteArray KeyBytes = Key.toUtf8();
    // The length is a 16-bit count, so a file data source holds at most that
    // much in one key list or value.
    constexpr int32_t LargestFileDSNBuffer = std::numeric_limits<uint16_t>::max();
    for (int32_t Size = FirstProfileBufferSize;; Size = std::min(Size * 2, LargestFileDSNBuffer)) {
        QByteArray Buffer(Size, '\0');
        uint16_t Length = 0;
        const bool Read =
            FSQLReadFileDSN(File.constData(), SectionBytes.constData(), Key.isEmpty() ? nullptr : KeyBytes.constData(),
                            Buffer.data(), uint16_t(Size), &Length)
            != 0;
        // A full buffer answers false as well; only a larger one tells.
        const bool Filled = Length >= Size - 1;
        if (Filled && Size < LargestFileDSNBuffer)
            continue;
        if (!Read && !Filled)
            return std::nullopt;
        return QString::fromUtf8(Buffer.constData(), std::min<int32_t>(Length, Size - 1));
    }
}

bool TODBCInst::SQLWriteFileDSN(const QString &FileName, const QString &Section, const QString &Key,
                                const QString *Value)
{
    // A null Value removes the key.
    return RunWrite({TInstallerWriteKind::FileDSN,
                     {},
                     FileName.toUtf8(),
                     Section.toUtf8(),
                     Key.toUtf8(),
                     Value ? std::optional<QByteArray>(Value->toUtf8()) : std::nullopt,
                     {}});
}

bool TODBCInst::WriteInstallerString(const QString &Section, const QString &Key, const QString &Value)
{
    return RunWrite(
        {TInstallerWriteKind::ProfileString, {}, "odbcinst.ini", Section.toUtf8(), Key.toUtf8(), Value.toUtf8(), {}});
}

bool TODBCInst::RemoveInstallerString(const QString &Section, const QString &Key)
{
    // A null entry removes the section, a null string the entry.
    return RunWrite({TInstallerWriteKind::ProfileString,
                     {},
                     "odbcinst.ini",
                     Section.toUtf8(),
                     Key.isEmpty() ? std::nullopt : std::optional<QByteArray>(Key.toUtf8()),
                     std::nullopt,
                     {}});
}

QString TODBCInst::GetSectionList(const QString &FileName)
{
    LibraryOrRaise();
    const std::optional<uint32_t> Mode = CurrentConfigMode();
    return QString::fromUtf8(ReadProfileString(static_cast<const char *>(nullptr), nullptr, FileName, Mode));
}

// ---------------------------------------------------------------------------
// TODBCSetup

void TODBCSetup::DoInitLibrary()
{
    BindCLIFunction(FConfigDSNW, GetLibrary(), "ConfigDSNW");
}

QString TODBCSetup::DefaultLibraryName()
{
    return GetLibraryName();
}

QString TODBCSetup::DefaultLibraryPath()
{
    return QString();
}

bool TODBCSetup::ConfigDSN(uintptr_t hwndParent, uint16_t fRequest, const QString &Driver, const QString &Attributes)
{
    if (GetLibrary() == 0)
        return false;
    const TWideText WideAttributes(Attributes, FWideCharSize);
    const TWideText WideDriver(Driver, FWideCharSize);
    return CallCLIFunction(FConfigDSNW, hwndParent, fRequest, WideDriver.Data(), WideAttributes.Data()) != 0;
}
