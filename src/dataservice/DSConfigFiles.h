#pragma once

#include "dataservice/DSClasses.h"

#include <QString>
#include <vector>

// Where the configuration lives, as the driver manager in use resolves it now: the four files
// (ConfigFileCheck.h) and the folder of file data sources (DSFileDSN.h).
struct TConfigLocationEntry
{
    QString What;   // "User data sources", ...
    QString Path;
    QString Variable;    // the environment variables that can name it
    QString HowToMove;   // a sentence: what to set to use another file or folder
    bool IsFolder = false;
    bool Exists = false;
    bool Readable = false;
    bool Writable = false;   // for a missing one: whether it can be created
};

std::vector<TConfigLocationEntry> ConfigurationLocations(TDataService &Service);

// "unixODBC 2.3": the driver manager in use and its release, or why it
// could not be loaded.
QString DriverManagerDescription(TDataService &Service);

// The release of the driver manager in use ("3.52.9", "2.3"); empty when
// the library does not tell.
QString DriverManagerVersion(TDataService &Service);
