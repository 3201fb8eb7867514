#pragma once

#include "configfiles/ConfigFileCheck.h"
#include "odbc/ProfileReader.h"

#include <array>
#include <memory>
#include <optional>
#include <vector>

// The installer's reads of odbc.ini and odbcinst.ini answered by the program
// itself, from the images the configuration check made of the four files
// (one read and parse of each), as iODBC's installer answers them: the same
// file for each configuration mode (odbcinst.ini falls back to the system's
// file when the user has none; "both" asks the user's file, then the
// system's when that answer is empty), whole values and lists, the mode
// falling back to "both" after every read. Only iODBC's installer is known to
// answer so; a different installer library is asked itself (TDataService).
// Nothing here writes.
class TConfigReader final : public TProfileReader
{
public:
    // The four files as a check found them, in role order; a missing or
    // damaged one reads as empty (iODBC is handed an empty file for it).
    void SetFiles(const std::vector<TFileCondition> &Conditions);

    bool SQLSetConfigMode(uint32_t Mode) override;
    QString GetParamValue(const QString &Section, const QString &Key, const QString &FileName) override;
    QString GetParamValue(const QString &Section, const QString &Key, const QString &FileName,
                          const QStringList &SectionKeys) override;
    QString GetParamList(const QString &Section, const QString &FileName) override;
    QString GetSectionList(const QString &FileName) override;

    // A data source's description as a list page reads it in odbc.ini (the
    // key list, then the value of its first key named "Description", blanks
    // and controls around the name ignored), from one look at the section's
    // keys in the configuration mode selected (user or system). Value is
    // none when no key is so named. Not Answered when the keys need the
    // reading through the key list: a continuation key, a name not all
    // ASCII, or the "both" mode.
    struct TDescription
    {
        bool Answered = false;
        std::optional<QString> Value;
    };
    TDescription ReadDescription(const QString &Section);

    // The drivers iODBC's driver manager lists (SQLDriversW from
    // SQL_FETCH_FIRST on), in its order: the names of [ODBC Drivers] whose
    // value is "Installed" in any letter case, read from a list of 4,096
    // bytes in the user's odbcinst.ini and then in the system's (names it
    // listed already left out), at most 512, sorted with ASCII letters folded.
    QStringList Drivers();

    // What SQLGetPrivateProfileString answers, whole: one call in Mode on
    // FileName ("odbc.ini" or "odbcinst.ini"), Section and Key as it takes
    // them (null or empty lists sections or keys).
    QByteArray ProfileString(uint32_t Mode, const QString &FileName, const char *Section, const char *Key) const;

private:
    enum class TFileKind : uint8_t { None, DataSources, Drivers };
    static TFileKind KindOf(const QString &FileName);
    const IODBCIni::TFileImage *ImageOf(TConfigFileRole Role) const;
    // Ask's answer from the file each configuration mode reads, as iODBC
    // resolves it: in "both" the user's file, then the system's when that
    // answer is empty.
    template <class TAsk>
    auto Resolve(uint32_t Mode, TFileKind Kind, const TAsk &Ask) const;
    // The configuration a read runs in: the selected one, then "both".
    uint32_t TakeMode();
    QByteArray Read(const QString &FileName, const char *Section, const char *Key);
    QString ReadValue(const QString &Section, const QString &Key, const QString &FileName, const QStringList *Listed);

    std::array<std::shared_ptr<const IODBCIni::TFileImage>, 4> FImages;
    std::array<bool, 4> FExists{};
    uint32_t FMode = 0;   // ODBC_BOTH_DSN
    QByteArray FListBuffer;
};
