#pragma once

#include "dataservice/DSClasses.h"
#include "dataservice/Outcome.h"

#include <QString>
#include <QStringDecoder>

// Tracing as iODBC reads it: Trace and TraceFile in the [ODBC] section of
// odbc.ini, read when a program allocates its first ODBC environment, key by
// key from the user's file first and the system's after it. "on", "yes" and
// "1" (any case) turn it on; without TraceFile iODBC writes to /tmp/odbc.log.
// Each program that starts tracing empties the file and writes it anew.

// unixODBC reads the same two keys from [ODBC] of odbcinst.ini instead,
// from the system file when it holds that section, else from the user's;
// "Yes", "On" and "1" turn it on; without TraceFile it writes /tmp/sql.log.
// Its installer writes only the system odbcinst.ini.

inline const QString TraceSection = QStringLiteral("ODBC");
inline const QString TraceKey = QStringLiteral("Trace");
inline const QString TraceFileKey = QStringLiteral("TraceFile");

// The driver manager's file when TraceFile is absent or empty.
QString DefaultTraceFile();
// What a ticked box writes as Trace.
QString TraceOnValue();
// The file that holds the settings of Location, and the locations whose
// settings this program can write (both, or the system's alone where the
// installer writes no other).
QString TraceSettingsFile(TODBCConfigLocation Location);
std::vector<TODBCConfigLocation> TraceLocations();
// The part of the catalogue whose files hold the settings.
TCataloguePart TraceCataloguePart();
// What the page says of the driver manager's rules.
struct TTraceTexts
{
    QString WhereRead;   // which file and section, in which order
    QString TraceKey;    // the values that turn it on
    QString TraceFile;   // what the name may hold
};
TTraceTexts TraceTexts();
// Whether iODBC takes Value of the Trace key as "on".
bool IsTraceOn(const QString &Value);

// The two keys as one odbc.ini holds them; empty when absent.
struct TTraceSettings
{
    QString Trace;
    QString TraceFile;
    bool operator==(const TTraceSettings &) const = default;
};

struct TTraceConfiguration
{
    TTraceSettings User;
    TTraceSettings System;

    // What a program starting now uses: the user's key when it is there,
    // the system's otherwise (iODBC); the system's section, which stands for
    // both files where the installer reads them as one (unixODBC).
    QString EffectiveTrace() const;
    // The file whose Trace decides.
    TODBCConfigLocation TraceDecidedBy() const;
    QString EffectiveTraceFile() const;   // DefaultTraceFile() when neither names one
    bool Enabled() const { return IsTraceOn(EffectiveTrace()); }
    const TTraceSettings &At(TODBCConfigLocation Location) const { return Location == clSystem ? System : User; }
};

TTraceConfiguration LoadTraceConfiguration(TDataService &Service);

// Why Value cannot be a trace file; empty when it can. An absolute path, or
// iODBC's word "stderr"; no line breaks (they would split odbc.ini's line).
QString FindTraceFileProblem(const QString &Value);

// Why programs could not trace into what Template (a TraceFile value, or
// DefaultTraceFile()) names, checked before anything is saved: a folder,
// anything but a plain file, or a file that cannot be made there (no such
// folder, or one this user may not write). For a name per program ($P, $T)
// its folder alone is checked. Empty for "stderr" and when it can.
QString FindTraceTargetProblem(const QString &Template);

// Writes After into Location's odbc.ini where it differs from Before (the
// settings as loaded): changed keys only, an emptied key removed, and a
// backup copy of the file before the first write. Nothing changed writes
// nothing; nothing is written either when After's trace file cannot take a
// trace (FindTraceTargetProblem) or a value would not read back as given.
// The outcome says why it failed.
TOutcome SaveTraceSettings(TDataService &Service, TODBCConfigLocation Location, const TTraceSettings &Before,
                           const TTraceSettings &After);

// TraceFile with iODBC's escapes for this program's user: $U the user name,
// $H the home folder, $$ a dollar sign. $P (process id), $T (start time) and
// $S (a counter) differ for every traced program and are kept as they are.
QString ExpandTraceFile(const QString &Template, const QString &UserName, const QString &Home);
// Whether the name holds $P, $T or $S, so that each program writes a file of its own.
bool NamesFilePerProgram(const QString &Template);
// The file the viewer shows for Template: the expanded name, or for a name
// per program the newest file of its folder that matches it (empty when
// there is none yet). Empty for "stderr".
QString CurrentTraceFile(const QString &Template);

// Whether this program runs as root (iODBC treats root apart, see below).
bool RunningAsRoot();
// A trace holds every connection string, passwords included. When Path
// does not exist, it is created empty and readable by its owner only, so
// that iODBC, which empties an existing file and keeps its mode, never
// creates it world-readable. Not for root: a program running as root does
// not trace at all into a file that exists already.
TOutcome PrepareTraceFile(const QString &Path, bool AsRoot);
// Empties the file (owner and mode stay); as root removes it, for the same
// reason. A missing file is already clear.
TOutcome ClearTraceFile(const QString &Path, bool AsRoot);

// Follows a trace file as programs write it: each Read returns what was
// added since the last one, at most ChunkBytes, so a large file is read in
// pieces. The first read of a file bigger than TailBytes starts that far
// before its end. A file that got shorter (cleared, or a new program started
// tracing into it) is read again from its start.
class TTraceFileFollower
{
public:
    static constexpr qint64 DefaultTailBytes = 8 * 1024 * 1024;
    static constexpr qint64 DefaultChunkBytes = 256 * 1024;

    explicit TTraceFileFollower(QString Path, qint64 TailBytes = DefaultTailBytes);

    struct TChunk
    {
        QString Text;
        bool Restarted = false;   // the text shown so far no longer belongs to the file
        bool Skipped = false;     // the start of the file was left out
        bool More = false;        // more is there to read right away
    };
    TChunk Read(qint64 ChunkBytes = DefaultChunkBytes);

    const QString &Path() const { return FPath; }
    bool Exists() const;
    qint64 Size() const;
    // Why the last read found nothing to read although the file exists (a
    // FIFO or device is never read: it would block or never end).
    const QString &Problem() const { return FProblem; }

private:
    QString FPath;
    qint64 FTailBytes;
    qint64 FOffset = -1;   // -1: nothing read yet
    QString FProblem;
    QStringDecoder FDecoder{QStringDecoder::Utf8};
};
