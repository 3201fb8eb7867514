/*
 * Lists where the driver manager in use keeps its configuration, for display: one entry per
 * configuration file, then one entry for the folder of file data sources, whose access rights are
 * checked on the spot. It also describes the driver manager in use by name and release, and turns
 * a failed version query into a line of text rather than an exception.
 */
#include "dataservice/DSConfigFiles.h"

#include "dataservice/DSFileDSN.h"

#include <QFile>
#include <QFileInfo>

#include <QCoreApplication>
#include <unistd.h>

namespace {

// Gives each file role its translated heading; a value outside the four roles gets an empty title.
QString RoleTitle(TConfigFileRole Role)
{
    switch (Role) {
    case TConfigFileRole::UserDataSources:
        return QCoreApplication::translate("DSConfigFiles", "User data sources");
    case TConfigFileRole::SystemDataSources:
        return QCoreApplication::translate("DSConfigFiles", "System data sources");
    case TConfigFileRole::UserDrivers:
        return QCoreApplication::translate("DSConfigFiles", "Drivers (user)");
    case TConfigFileRole::SystemDrivers:
        return QCoreApplication::translate("DSConfigFiles", "Drivers (system)");
    }
    return QString();
}

// True when access() grants Mode on Path; the path is passed through QFile::encodeName first.
bool MayAccess(const QString &Path, int Mode)
{
    return ::access(QFile::encodeName(Path).constData(), Mode) == 0;
}

TConfigLocationEntry FolderEntry(const QString &Folder)
{
    TConfigLocationEntry Entry;
    Entry.What = QCoreApplication::translate("DSConfigFiles", "File data sources");
    Entry.Path = Folder;
    const TDriverManager &Manager = DriverManagerInUse();
    Entry.Variable = Manager.FileDSNFolderVariable ? QString::fromLatin1(Manager.FileDSNFolderVariable) : QString();
    Entry.HowToMove = Manager.FileDSNFolderVariable
                        ? QCoreApplication::translate("DSConfigFiles", "Set the environment variable %1 to use "
                                                                       "another folder.")
                              .arg(Entry.Variable)
                        : QCoreApplication::translate("DSConfigFiles", "Set FileDSNPath in [ODBC] of odbcinst.ini "
                                                                       "(Change folder... on the File DSN page) "
                                                                       "to use another folder.");
    Entry.IsFolder = true;
    const QFileInfo Info(Folder);
    Entry.Exists = Info.isDir();
    // Listing a folder needs both read and search (execute) permission, so both are asked for.
    Entry.Readable = Entry.Exists && MayAccess(Folder, R_OK | X_OK);
    // A missing folder can be made where its nearest existing parent is writable.
    QFileInfo Parent = Info;
    // Walks upward to the nearest existing ancestor, stopping at the root, whose absolute path
    // equals itself; a missing /home/u/.odbc/dsn with /home/u present ends at /home/u.
    while (!Parent.exists() && Parent.absolutePath() != Parent.absoluteFilePath())
        Parent = QFileInfo(Parent.absolutePath());
    Entry.Writable = Entry.Exists ? MayAccess(Folder, W_OK | X_OK) : MayAccess(Parent.absoluteFilePath(), W_OK | X_OK);
    return Entry;
}

}   // namespace

std::vector<TConfigLocationEntry> ConfigurationLocations(TDataService &Service)
{
    std::vector<TConfigLocationEntry> Entries;
    for (const TConfigurationFile &File : ConfigurationFiles()) {
        const QString Variables = DriverManagerInUse().ConfigFileVariables(File.Role).join(QStringLiteral(", "));
        // The braces fill TConfigLocationEntry in field order, with IsFolder false. Two variables
        // are joined as "A, B", so the hint names both.
        Entries.push_back({RoleTitle(File.Role), File.Path, Variables,
                           QCoreApplication::translate("DSConfigFiles", "Set the environment variable %1 to use "
                                                                        "another file.")
                               .arg(Variables),
                           false, File.Exists, File.Readable, File.Writable});
    }
    // The folder entry always comes last, after the entries for the files.
    Entries.push_back(FolderEntry(GetFileDSNFolder(Service).Path));
    return Entries;
}

QString DriverManagerVersion(TDataService &Service)
{
    return Service.ODBCClient().DriverManagerVersion();
}

QString DriverManagerDescription(TDataService &Service)
{
    const QString Name = DriverManagerInUse().DisplayName();
    try {
        const QString Version = DriverManagerVersion(Service);
        // An empty release gives "Name (release unknown)", and an Exception becomes "Name:
        // message", so the caller always gets text.
        return Version.isEmpty() ? QCoreApplication::translate("DSConfigFiles", "%1 (release unknown)").arg(Name)
                                 : Name + QLatin1Char(' ') + Version;
    } catch (const Exception &Failure) {
        return QCoreApplication::translate("DSConfigFiles", "%1: %2").arg(Name, Failure.Message());
    }
}
