#pragma once

#include "TempODBCEnv.h"

#include "dataservice/ConfigReader.h"
#include "odbc/ODBC_Classes.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

// The program's reader of the configuration files (TConfigReader) set
// against what the access layer answers through iODBC for the same files,
// question by question: every section list, every section's key list and
// every key's value (whole, continuation keys joined, with and without the
// key list), in the user, system and "both" configurations, names asked
// also in other letter cases, quoted and as continuation keys; for
// odbcinst.ini also the driver manager's driver list. Then the data
// service's list loads with the reader against the same loads through the
// installer. Files are written into a private ODBC world (TTempODBCEnv).
class TReaderDifferential
{
public:
    // The four files; a user odbcinst.ini that is none is missing.
    struct TFiles
    {
        QByteArray UserIni;
        QByteArray SystemIni;
        std::optional<QByteArray> UserInst;
        QByteArray SystemInst;
    };
    enum class TRole : uint8_t { UserIni, SystemIni, UserInst, SystemInst };

    TReaderDifferential();

    // The first question the two answer differently, with both answers;
    // empty when they agree on every one.
    QString FirstDifference(const TFiles &Files);
    // The same for the data service's list loads (names, drivers,
    // descriptions, keys, the driver list, the unregistered drivers,
    // pooling), reader against installer.
    QString FirstServiceDifference(const TFiles &Files);

    // The smallest files that still show a difference to Differs: Role's
    // file first, then the others, each with lines taken out first, then
    // single bytes.
    static TFiles Shrink(TFiles Files, TRole Role, const std::function<bool(const TFiles &)> &Differs);
    // A failure message: the difference, then the smallest files that show
    // one (a file left empty is not printed) and the difference they show.
    QString Report(const TFiles &Files, TRole Role, const QString &Difference, bool Service);

    int QuestionsAsked() const { return FQuestions; }
    static QByteArray &FileOf(TFiles &Files, TRole Role);
    static QString Escaped(const QByteArray &Text);
    static QString RoleName(TRole Role);

private:
    void Write(const TFiles &Files);
    QString Compare(const QString &Question, const QString &ByIODBC, const QString &ByReader);
    QString AskFile(const QString &FileName, uint32_t Mode, TConfigReader &Reader);
    QString AskDrivers(TConfigReader &Reader);

    TTempODBCEnv FEnv;
    TODBCInst FInst;
    TODBCClient FClient;
    int FQuestions = 0;
};
