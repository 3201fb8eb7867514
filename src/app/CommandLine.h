#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

// What one start of the program does. Every mode but Window runs without a
// display and without the GUI platform plugin.
enum class TRunMode : uint8_t {
    Window,
    Help,
    Version,
    List,
    CheckConfiguration,
    RegisterDrivers,
    Export,
    Import,
};

// Which list --list prints.
enum class TListSubject : uint8_t { User, System, Drivers, FileDSN };

enum TExitStatus : int { esDone = 0, esFailed = 1, esUsage = 2 };

// A parsed command line. Location is the file a mode reads or writes: user
// unless --system, except --register-drivers, which works on the system
// file unless --user.
struct TCommandLine
{
    TRunMode Mode = TRunMode::Window;
    bool SystemLocation = false;
    TListSubject ListSubject = TListSubject::User;
    bool IncludePasswords = false;
    bool Replace = false;
    bool NoBackup = false;
    QStringList ForceNames;
    QStringList Names;   // --export's data sources
    QString File;        // --export's and --import's template
    // "iodbc" or "unixodbc" (lower case) from --driver-manager; empty when
    // not given.
    QString DriverManager;
};

// One line of the option table: the help text, the manual page and the
// README's table are all made from it.
struct TOptionEntry
{
    QStringList Names;   // "h", "help": one letter means a short option
    QString ValueName;   // empty: the option takes no value
    QString Description;
    bool IsMode = false;           // chooses what the program does
    std::vector<TRunMode> Modes;   // the modes a modifier belongs to
};

struct TExitStatusEntry
{
    int Status;
    QString Meaning;
};

namespace CommandLine {

const std::vector<TOptionEntry> &Options();
// The forms of a command line, one per mode: "--list [--user|...]".
const QStringList &Synopsis();
const std::vector<TExitStatusEntry> &ExitStatuses();

// The program's name as commands show it.
QString ProgramName();

// Parses Arguments (argv[0] first). False with Error set for a usage error:
// an unknown option, a missing value, two modes, an option of another mode,
// an operand where none belongs. Qt's own window options (-platform, -style,
// ...) are accepted in window mode only.
bool Parse(const QStringList &Arguments, TCommandLine &Result, QString &Error);

// What --help prints, and what a usage error prints after its reason.
QString HelpText();
QString UsageText();

// The manual page in roff, for section 1.
QString ManualPage(const QString &Version, const QString &Date);

}   // namespace CommandLine
