#pragma once

#include <QTemporaryDir>

#include <string>
#include <vector>

// A private ODBC configuration for start-up runs: its own HOME and the four
// iODBC file variables in a temporary folder, with a number of user and system
// data sources and drivers registered the way iODBC lists them ("[ODBC Drivers]"
// section, full library paths). Nothing of the machine's own configuration is
// read or written by a child started with environment().
class TStartupConfiguration
{
public:
    TStartupConfiguration(int UserDataSources, int SystemDataSources, int Drivers);

    bool isValid() const { return FDir.isValid(); }
    QString path() const { return FDir.path(); }

    // The current environment with HOME, ODBCINI, SYSODBCINI, ODBCINSTINI,
    // SYSODBCINSTINI and QT_QPA_PLATFORM=offscreen replaced.
    std::vector<std::string> environment() const;

    // Removes what an earlier start kept in HOME (the page on show, the
    // window's layout), so that every start opens as the first one did.
    void forgetSettings() const;

    // Lets an unprivileged child read and write the folder.
    void openToEveryone() const;

    static QString sqliteDriverPath();

private:
    QString filePath(const char *Name) const;
    void writeDrivers(int Count) const;
    void writeDataSources(const char *FileName, const char *Prefix, int Count, int Drivers) const;

    QTemporaryDir FDir;
};
