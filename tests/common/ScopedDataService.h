#pragma once

#include "dataservice/DSClasses.h"

namespace TestSupport {

// The global DataService for one test, over whatever ODBC world the test has
// set up; cleared again at the end.
class TScopedDataService
{
public:
    TScopedDataService() { DataService = &FService; }
    ~TScopedDataService() { DataService = nullptr; }
    TScopedDataService(const TScopedDataService &) = delete;
    TScopedDataService &operator=(const TScopedDataService &) = delete;

    TDataService &Service() { return FService; }

private:
    TDataService FService;
};

}   // namespace TestSupport
