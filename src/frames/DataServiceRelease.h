#pragma once

#include "DSClasses.h"

// Ends one user action of a frame: the data service's clients are released,
// which closes both iODBC libraries, on whatever way the action is left.
class TDataServiceRelease
{
public:
    TDataServiceRelease() = default;
    ~TDataServiceRelease()
    {
        if (DataService)
            DataService->Release();
    }
    TDataServiceRelease(const TDataServiceRelease &) = delete;
    TDataServiceRelease &operator=(const TDataServiceRelease &) = delete;
};
