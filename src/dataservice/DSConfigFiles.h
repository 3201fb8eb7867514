#pragma once

#include "dataservice/DSClasses.h"

#include <QString>
#include <vector>

// Where the configuration lives, as iODBC resolves it now: the four files
// (ConfigFileCheck.h) and the folder of file data sources (DSFileDSN.h).
struct TConfigLocationEntry
{
    QString What;       // "User data sources", ...
    QString Path;
    QString Variable;   // the environment variable that can name it
    bool IsFolder = false;
    bool Exists = false;
    bool Readable = false;
    bool Writable = false;   // for a missing one: whether it can be created
};

std::vector<TConfigLocationEntry> ConfigurationLocations(TDataService &Service);

// The iODBC release in use ("3.52.9"); empty when the library does not tell.
QString DriverManagerVersion(TDataService &Service);
