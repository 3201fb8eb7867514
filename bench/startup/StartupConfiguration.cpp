/*
 * Builds a throwaway ODBC setup in a temporary folder for the start-up benchmark's children. The
 * constructor makes a home folder and writes four files: a system driver file listing numbered
 * SQLite drivers, an empty user driver file, and user and system data-source files whose sources
 * share those drivers in turn. environment() then hands a child the caller's variables, with HOME,
 * the four ODBC file variables and the Qt platform pointed into that folder. forgetSettings()
 * clears what a run left under home/.config, and openToEveryone() widens permissions on the
 * folder. If the folder could not be made, the constructor writes nothing.
 */
#include "StartupConfiguration.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <unistd.h>

extern char **environ;

namespace {

// Each prefix ends in "=" so that a variable such as "HOMEDIR=..." is kept rather than mistaken
// for HOME.
const char *const OverriddenVariables[] = {
    "HOME=", "ODBCINI=", "SYSODBCINI=", "ODBCINSTINI=", "SYSODBCINSTINI=", "QT_QPA_PLATFORM="};

QByteArray numbered(const char *Prefix, int Number)
{
    // Pads to at least two digits: 3 gives "...03", 12 stays "12", 100 gives "100".
    return QByteArray(Prefix) + QByteArray::number(Number).rightJustified(2, '0');
}

QByteArray driverName(int Number)
{
    return numbered("SQLite3 Driver ", Number);
}

void writeFile(const QString &Path, const QByteArray &Content)
{
    QFile File(Path);
    // A failed open or a short write ends the process through qFatal rather than leaving a
    // half-written configuration.
    if (!File.open(QIODevice::WriteOnly | QIODevice::Truncate) || File.write(Content) != Content.size())
        qFatal("cannot write %s", qPrintable(Path));
}

bool isOverridden(const char *Entry)
{
    for (const char *Prefix : OverriddenVariables)
        if (qstrncmp(Entry, Prefix, qstrlen(Prefix)) == 0)
            return true;
    return false;
}

}   // namespace

TStartupConfiguration::TStartupConfiguration(int UserDataSources, int SystemDataSources, int Drivers)
{
    // Nothing is written here; callers learn of the failure through isValid().
    if (!FDir.isValid())
        return;
    QDir(FDir.path()).mkpath(QStringLiteral("home"));
    writeDrivers(Drivers);
    // The file exists but is empty, so every driver is listed in the system file.
    writeFile(filePath("user-odbcinst.ini"), QByteArray());
    writeDataSources("user-odbc.ini", "User Source ", UserDataSources, Drivers);
    writeDataSources("system-odbc.ini", "System Source ", SystemDataSources, Drivers);
}

QString TStartupConfiguration::sqliteDriverPath()
{
    return QStringLiteral("/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so");
}

QString TStartupConfiguration::filePath(const char *Name) const
{
    return FDir.filePath(QString::fromLatin1(Name));
}

void TStartupConfiguration::writeDrivers(int Count) const
{
    QByteArray List = "[ODBC Drivers]\n";
    QByteArray Sections;
    for (int Number = 1; Number <= Count; ++Number) {
        List += driverName(Number) + " = Installed\n";
        // Every section points at the same library; only the section names differ.
        Sections += "\n[" + driverName(Number)
                  + "]\n"
                    "Driver = "
                  + sqliteDriverPath().toUtf8()
                  + "\n"
                    "DriverODBCVer = 03.00\n"
                    "UsageCount = 1\n";
    }
    writeFile(filePath("system-odbcinst.ini"), List + Sections);
}

void TStartupConfiguration::writeDataSources(const char *FileName, const char *Prefix, int Count, int Drivers) const
{
    QByteArray List = "[ODBC Data Sources]\n";
    QByteArray Sections;
    for (int Number = 1; Number <= Count; ++Number) {
        const QByteArray Name = numbered(Prefix, Number);
        // Sources take drivers in turn: with Drivers 3, sources 1 to 5 get drivers 1, 2, 3, 1, 2.
        const QByteArray Driver = driverName((Number - 1) % Drivers + 1);
        List += Name + " = " + Driver + "\n";
        Sections += "\n[" + Name
                  + "]\n"
                    "Driver = "
                  + sqliteDriverPath().toUtf8()
                  + "\n"
                    "Description = "
                  + Name
                  + " for the start-up benchmark\n"
                    "Database = "
                  + FDir.filePath(QString::fromUtf8(Name + ".sqlite")).toUtf8()
                  + "\n"
                    "Timeout = 1000\n"
                    "StepAPI = 0\n"
                    "NoWCHAR = 0\n";
    }
    writeFile(filePath(FileName), List + Sections);
}

void TStartupConfiguration::forgetSettings() const
{
    // Only the settings under home/.config go; the ini files stay for the next start.
    QDir(FDir.filePath(QStringLiteral("home/.config"))).removeRecursively();
}

std::vector<std::string> TStartupConfiguration::environment() const
{
    std::vector<std::string> Result;
    // environ ends with a null pointer, which stops the loop.
    for (char **Entry = environ; *Entry; ++Entry)
        if (!isOverridden(*Entry))
            Result.emplace_back(*Entry);
    // Added after the filtered copy, so each overridden name appears exactly once.
    Result.push_back("HOME=" + FDir.filePath(QStringLiteral("home")).toStdString());
    Result.push_back("ODBCINI=" + filePath("user-odbc.ini").toStdString());
    Result.push_back("SYSODBCINI=" + filePath("system-odbc.ini").toStdString());
    Result.push_back("ODBCINSTINI=" + filePath("user-odbcinst.ini").toStdString());
    Result.push_back("SYSODBCINSTINI=" + filePath("system-odbcinst.ini").toStdString());
    Result.push_back("QT_QPA_PLATFORM=offscreen");
    return Result;
}

void TStartupConfiguration::openToEveryone() const
{
    const auto Everyone = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                        | QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                        | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    QFile::setPermissions(FDir.path(), Everyone);
    // Recurses into subfolders after the root is opened, so that the child can also reach the
    // files inside.
    QDirIterator Files(FDir.path(), QDir::AllEntries | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (Files.hasNext())
        QFile::setPermissions(Files.next(), Everyone);
}
