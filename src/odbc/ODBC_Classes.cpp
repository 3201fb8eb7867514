#include "odbc/ODBC_Classes.h"

#include "odbc/ODBCPlatform.h"

#include <QCoreApplication>
#include <QByteArray>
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

using UCS4Buffer = std::vector<UCS4Char>;

QString EnvironmentError(SQLRETURN Result)
{
    return QCoreApplication::translate("ODBC_Classes", "Can't initialize SQL environment. Error %1").arg(Result);
}


} // namespace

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
}

QString TODBCClient::DefaultLibraryName()
{
    const QString Current = GetLibraryName();
    return Current.isEmpty() ? ODBCPlatform::DriverManagerLibraryName() : Current;
}

QString TODBCClient::DefaultLibraryPath()
{
    return ODBCPlatform::DriverManagerLibraryPath();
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
        const SQLRETURN Versioned = CallCLIFunction(FSQLSetEnvAttr,
                                                    FEnvironmentHandle,
                                                    SQL_ATTR_ODBC_VERSION,
                                                    intptr_t(SQL_OV_ODBC3),
                                                    int32_t(0));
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
    UCS4Buffer Message(DiagMessageCapacity, 0);
    UCS4Buffer State(DiagStateCapacity, 0);
    int32_t NativeError = 0;
    int16_t TextLength = 0;
    const SQLRETURN Result = CallCLIFunction(FSQLGetDiagRecW,
                                             HandleType,
                                             Handle,
                                             int16_t(1),        // first record only
                                             State.data(),
                                             &NativeError,
                                             Message.data(),
                                             DiagMessageCapacity,
                                             &TextLength);
    if (!IsODBCError(Result))
        Msg = ReadableDiagnostic(Message.data(), std::min<int32_t>(TextLength, DiagMessageCapacity - 1));
    return Result;
}

SQLRETURN TODBCClient::SQLAllocHandle(int16_t HandleType, SQLHANDLE InputHandle,
                                      SQLHANDLE *OutputHandle)
{
    LibraryOrRaise();
    return CallCLIFunction(FSQLAllocHandle, HandleType, InputHandle, OutputHandle);
}

SQLRETURN TODBCClient::SQLFreeHandle(int16_t HandleType, SQLHANDLE Handle)
{
    LibraryOrRaise();
    return CallCLIFunction(FSQLFreeHandle, HandleType, Handle);
}

SQLRETURN TODBCClient::SQLSetEnvAttr(SQLHANDLE Environment, int32_t Attribute, int32_t Value,
                                     int32_t StringLength)
{
    LibraryOrRaise();
    return CallCLIFunction(FSQLSetEnvAttr, Environment, Attribute, intptr_t(Value), StringLength);
}

SQLRETURN TODBCClient::SQLSetConnectAttr(SQLHANDLE Connection, int32_t Attribute, int32_t Value,
                                         int32_t StringLength)
{
    LibraryOrRaise();
    return CallCLIFunction(FSQLSetConnectAttrW, Connection, Attribute, intptr_t(Value),
                           StringLength);
}

SQLRETURN TODBCClient::SQLDisconnect(SQLHANDLE Connection)
{
    LibraryOrRaise();
    return CallCLIFunction(FSQLDisconnect, Connection);
}

SQLRETURN TODBCClient::SQLDriverConnect(SQLHANDLE Connection, uintptr_t WindowHandle,
                                        const QString &ConnectionString)
{
    LibraryOrRaise();
    const UCS4String Converted = StringToUCS4(ConnectionString);
    // Beyond what a 16-bit length can say, the closing 0 tells the length.
    const int16_t Length = Converted.size() <= size_t(std::numeric_limits<int16_t>::max())
                               ? int16_t(Converted.size())
                               : SQL_NTS;
    int16_t OutLength = 0;
    return CallCLIFunction(FSQLDriverConnectW,
                           Connection,
                           WindowHandle,
                           Converted.data(),
                           Length,               // characters, not UTF-8 bytes
                           static_cast<UCS4Char *>(nullptr),
                           int16_t(0),
                           &OutLength,
                           SQL_DRIVER_NOPROMPT);  // never a driver-manager dialog
}

SQLRETURN TODBCClient::SQLGetInfo(SQLHANDLE Connection, uint16_t InfoType, QString &Value)
{
    Value.clear();
    LibraryOrRaise();
    UCS4Buffer Text(InfoTextCapacity, 0);
    constexpr int16_t CapacityBytes = InfoTextCapacity * int16_t(sizeof(UCS4Char));
    int16_t LengthBytes = 0;
    const SQLRETURN Result = CallCLIFunction(FSQLGetInfoW,
                                             Connection,
                                             InfoType,
                                             static_cast<void *>(Text.data()),
                                             CapacityBytes,   // bytes, not characters
                                             &LengthBytes);
    if (IsODBCError(Result))
        return Result;
    // The length counts bytes and, for a cut answer, the whole text; the
    // closing 0 within the buffer is the safer end.
    const int32_t Fits = std::min<int32_t>(LengthBytes / int32_t(sizeof(UCS4Char)), InfoTextCapacity - 1);
    const auto End = std::find(Text.begin(), Text.begin() + std::max(Fits, 0), UCS4Char(0));
    Value = UBufToString(Text.data(), int32_t(End - Text.begin()));
    return Result;
}

bool TODBCClient::SQLDrivers(uint16_t Direction, QString &DriverDescription)
{
    DriverDescription.clear();
    LibraryOrRaise();
    UCS4Buffer Name(DriverNameCapacity, 0);
    // iODBC crashes on a null attribute buffer once a driver is installed,
    // so one is passed although its content is never used.
    UCS4Buffer Attributes(DriverAttributesCapacity, 0);
    int16_t NameLength = 0;
    int16_t AttributesLength = 0;
    const SQLRETURN Result = CallCLIFunction(FSQLDriversW,
                                             FEnvironmentHandle,
                                             Direction,
                                             Name.data(),
                                             DriverNameCapacity,
                                             &NameLength,
                                             Attributes.data(),
                                             DriverAttributesCapacity,
                                             &AttributesLength);
    if (IsODBCError(Result))
        return false;
    // iODBC reports the full length of a name it had to cut.
    DriverDescription = UBufToString(Name.data(), std::min<int32_t>(NameLength, DriverNameCapacity - 1));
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
    UCS4Buffer Name(DataSourceTextCapacity, 0);
    UCS4Buffer DriverText(DataSourceTextCapacity, 0);
    int16_t NameLength = 0;
    int16_t DriverTextLength = 0;
    const SQLRETURN Result = CallCLIFunction(FSQLDataSourcesW,
                                             FEnvironmentHandle,
                                             Direction,
                                             Name.data(),
                                             DataSourceTextCapacity,
                                             &NameLength,
                                             DriverText.data(),
                                             DataSourceTextCapacity,
                                             &DriverTextLength);
    // A cut name (SQL_SUCCESS_WITH_INFO) ends the list rather than showing a
    // data source under a name that does not exist.
    if (Result != SQL_SUCCESS)
        return false;
    ServerName = UBufToString(Name.data(), std::min<int32_t>(NameLength, DataSourceTextCapacity - 1));
    Description = UBufToString(DriverText.data(),
                               std::min<int32_t>(DriverTextLength, DataSourceTextCapacity - 1));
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
    FSQLRemoveDSNFromIni =
        reinterpret_cast<_SQLRemoveDSNFromIni>(FindFunction(Library, "SQLRemoveDSNFromIni"));
    FSQLWritePrivateProfileString = reinterpret_cast<_SQLWritePrivateProfileString>(
        FindFunction(Library, "SQLWritePrivateProfileString"));
    FSQLGetConfigMode = reinterpret_cast<_SQLGetConfigMode>(FindFunction(Library, "SQLGetConfigMode"));
    // The 8-bit forms, as for every other installer call: the wide ones only
    // convert to UTF-8 and call these.
    FSQLReadFileDSN = reinterpret_cast<_SQLReadFileDSN>(FindFunction(Library, "SQLReadFileDSN"));
    FSQLWriteFileDSN = reinterpret_cast<_SQLWriteFileDSN>(FindFunction(Library, "SQLWriteFileDSN"));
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
    return Current.isEmpty() ? ODBCPlatform::InstallerLibraryName() : Current;
}

QString TODBCInst::DefaultLibraryPath()
{
    return QString();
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
    const int16_t Result = FSQLInstallerError(iError,
                                              &ErrorCode,
                                              Buffer.data(),
                                              InstallerMessageCapacity,
                                              &Length);
    int MessageLength = std::min<int>(Length, InstallerMessageCapacity - 1);
    // iODBC answers a message longer than the buffer with
    // SQL_SUCCESS_WITH_INFO and a length of 0, yet fills the buffer.
    if (MessageLength == 0 && Result == SQL_SUCCESS_WITH_INFO)
        MessageLength = int(qstrnlen(Buffer.data(), InstallerMessageCapacity - 1));
    Msg = QString::fromUtf8(Buffer.data(), MessageLength);
    return !IsODBCError(Result);
}

QByteArray TODBCInst::ReadProfileString(const QByteArray &Section, const char *Entry,
                                        const QString &FileName, std::optional<uint32_t> Mode)
{
    return ReadProfileString(Section.constData(), Entry, FileName, Mode);
}

QByteArray TODBCInst::ReadProfileString(const char *Section, const char *Entry,
                                        const QString &FileName, std::optional<uint32_t> Mode)
{
    FWriteErrors.reset();
    const QByteArray File = FileName.toUtf8();
    for (int32_t Size = FirstProfileBufferSize;; Size *= 2) {
        // Cleared on purpose: iODBC leaves a cut value unterminated and then
        // counts it with strlen, so the last byte must already be 0.
        QByteArray Buffer(Size, '\0');
        // Reading on in another configuration would mix two files.
        if (!SelectConfigMode(Mode))
            return QByteArray();
        const int32_t Count = CallCLIFunction(FSQLGetPrivateProfileString,
                                              Section,
                                              Entry,
                                              "",
                                              Buffer.data(),
                                              Size,
                                              File.constData());
        if (Count <= 0)
            return QByteArray();
        // A cut value comes back as Size - 1 bytes, a cut key list as Size
        // bytes; a text that just fits looks the same, and reading it once
        // more with room to spare tells them apart.
        const int32_t FilledAt = Entry || !Section ? Size - 1 : Size;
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

QString TODBCInst::ReadParamValue(const QString &Section, const QString &Key,
                                  const QString &FileName, const QStringList *Listed)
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
    return CallCLIFunction(FSQLConfigDataSource,
                           hwndParent,
                           fRequest,
                           DriverBytes.constData(),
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
    return RunWrite({TInstallerWriteKind::DSNToIni, {}, "odbc.ini", DSN.toUtf8(), {}, Driver.toUtf8(), {}});
}

bool TODBCInst::RemoveDSN(const QString &DSN)
{
    return RunWrite({TInstallerWriteKind::RemoveDSN, {}, "odbc.ini", DSN.toUtf8(), {}, {}, {}});
}

QString TODBCClient::DriverManagerVersion()
{
    // iodbc_version is a "char *" variable, not a function: the symbol's
    // address is where the pointer to the text is kept.
    const auto Address = reinterpret_cast<const char *const *>(FindFunction(LibraryOrRaise(), "iodbc_version"));
    if (!Address || !*Address)
        return QString();
    return QString::fromUtf8(*Address);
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
    int Number = 0;
    for (qsizetype Offset = 0; Number == 0 || Offset < Bytes.size(); ++Number) {
        const QByteArray Entry = Number == 0 ? KeyBytes : ProfileValue::ContinuationKey(KeyBytes, Number);
        const QByteArray Chunk = Bytes.mid(Offset, LongValueChunkSize);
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

bool TODBCInst::WriteProfileString(const QByteArray &Section, const QByteArray &Entry,
                                   const char *Text)
{
    return RunWrite({TInstallerWriteKind::ProfileString, {}, "odbc.ini", Section, Entry,
                     Text ? std::optional<QByteArray>(Text) : std::nullopt, {}});
}

void TODBCInst::RemoveContinuationKeysFrom(const QByteArray &Section, const QByteArray &Key,
                                           int Number, std::optional<uint32_t> Mode)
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

std::optional<QString> TODBCInst::SQLReadFileDSN(const QString &FileName, const QString &Section,
                                                  const QString &Key)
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
        const bool Read = FSQLReadFileDSN(File.constData(),
                                          SectionBytes.constData(),
                                          Key.isEmpty() ? nullptr : KeyBytes.constData(),
                                          Buffer.data(),
                                          uint16_t(Size),
                                          &Length)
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
    return RunWrite({TInstallerWriteKind::FileDSN, {}, FileName.toUtf8(), Section.toUtf8(), Key.toUtf8(),
                     Value ? std::optional<QByteArray>(Value->toUtf8()) : std::nullopt, {}});
}

bool TODBCInst::WriteInstallerString(const QString &Section, const QString &Key, const QString &Value)
{
    return RunWrite({TInstallerWriteKind::ProfileString, {}, "odbcinst.ini", Section.toUtf8(), Key.toUtf8(),
                     Value.toUtf8(), {}});
}

bool TODBCInst::RemoveInstallerString(const QString &Section, const QString &Key)
{
    // A null entry removes the section, a null string the entry.
    return RunWrite({TInstallerWriteKind::ProfileString, {}, "odbcinst.ini", Section.toUtf8(),
                     Key.isEmpty() ? std::nullopt : std::optional<QByteArray>(Key.toUtf8()), std::nullopt, {}});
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

bool TODBCSetup::ConfigDSN(uintptr_t hwndParent, uint16_t fRequest, const QString &Driver,
                           const QString &Attributes)
{
    if (GetLibrary() == 0)
        return false;
    const UCS4String WideAttributes = StringToUCS4(Attributes);
    const UCS4String WideDriver = StringToUCS4(Driver);
    return CallCLIFunction(FConfigDSNW, hwndParent, fRequest, WideDriver.data(),
                           WideAttributes.data())
           != 0;
}
