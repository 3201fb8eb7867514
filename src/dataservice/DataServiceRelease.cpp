/*
 * Releases the data service's clients when there is one; the quiet variant swallows every
 * exception.
 */
#include "dataservice/DataServiceRelease.h"

#include "dataservice/DSClasses.h"

void ReleaseDataService()
{
    if (DataService)
        DataService->Release();
}

void ReleaseDataServiceQuietly() noexcept
{
    try {
        ReleaseDataService();
    } catch (...) { }
}
