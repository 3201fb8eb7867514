#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <map>

// A private ODBC world for one test, the same for iODBC and unixODBC: its
// own HOME, the user odbc.ini named by ODBCINI (unixODBC would otherwise take
// the account's home, not HOME), the system odbc.ini and odbcinst.ini in one
// folder named by ODBCSYSINI (unixODBC) and by SYSODBCINI and SYSODBCINSTINI
// (iODBC), the user odbcinst.ini in that HOME (where both look; ODBCINSTINI,
// which the two read differently, is unset, and so is unixODBC's ODBCSEARCH),
// FILEDSNPATH at unixODBC's file data source folder (not created), and the
// program's settings and backups (XDG_CONFIG_HOME, XDG_STATE_HOME) below that
// HOME, restored on destruction. No test reads or writes the machine's own
// /etc/odbc*.ini or the real home.
class TTempODBCEnv
{
public:
    TTempODBCEnv();
    ~TTempODBCEnv();

    TTempODBCEnv(const TTempODBCEnv &) = delete;
    TTempODBCEnv &operator=(const TTempODBCEnv &) = delete;

    bool isValid() const { return FDir.isValid(); }
    QString path() const { return FDir.path(); }
    QString home() const;
    QString userIni() const;         // ODBCINI
    QString systemIni() const;       // SYSODBCINI, ODBCSYSINI/odbc.ini
    QString userInstIni() const;     // HOME/.odbcinst.ini
    QString systemInstIni() const;   // SYSODBCINSTINI, ODBCSYSINI/odbcinst.ini
    QString systemFolder() const;    // ODBCSYSINI
    QString fileDSNFolder() const;   // FILEDSNPATH, ODBCSYSINI/ODBCDataSources

    // Registers a driver in the system odbcinst.ini the way iODBC lists it:
    // an "[ODBC Drivers]" entry and a section with the full library path.
    // Empty setup or version leave those keys out.
    void registerDriver(const QString &Name, const QString &DriverFile, const QString &SetupFile = QString(),
                        const QString &Version = QStringLiteral("03.00"));
    // The SQLite3 ODBC driver of the machine, registered as "SQLite3".
    void registerSQLiteDriver(const QString &Name = QStringLiteral("SQLite3"));

    // The installed drivers, found in the folders the program searches for
    // driver libraries (the machine's multiarch folder first).
    static QString driverFolder();
    static QString sqliteDriverPath();
    static QString postgresDriverPath();   // ANSI build

    static void writeFile(const QString &Path, const QByteArray &Content);
    static QByteArray readFile(const QString &Path);

private:
    QTemporaryDir FDir;
    std::map<QByteArray, QByteArray> FSaved;   // variable -> old value ("\0" = unset)
    QByteArray FDriversSection;
    QByteArray FDriverSections;
};
