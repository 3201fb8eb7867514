#pragma once

#include "DSClasses.h"

#include <exception>

// Ends one user action of a frame: the data service's clients are released,
// which closes both iODBC libraries, on whatever way the action is left.
//
// Releasing can fail too (an entry point missing from a broken library). On a
// normal way out that failure goes on to the caller; while the action is
// already failing, the action's own error is the one the user must see, so a
// second one from the release is dropped rather than ending the program.
class TDataServiceRelease
{
public:
    TDataServiceRelease() = default;
    ~TDataServiceRelease() noexcept(false)
    {
        if (!DataService)
            return;
        if (std::uncaught_exceptions() == FExceptionsAtStart) {
            DataService->Release();
            return;
        }
        try {
            DataService->Release();
        } catch (...) {
        }
    }
    TDataServiceRelease(const TDataServiceRelease &) = delete;
    TDataServiceRelease &operator=(const TDataServiceRelease &) = delete;

private:
    const int FExceptionsAtStart = std::uncaught_exceptions();
};
