#pragma once

#include "dataservice/DSClasses.h"
#include "dataservice/MessageDialog.h"

#include <QList>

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

// Answers every message box with OK and keeps what would have been shown.
class TMessageCatcher
{
public:
    TMessageCatcher()
    {
        FPrevious = SetMessageHook([this](const TMessageRequest &Request) {
            Shown << Request;
            return QMessageBox::Ok;
        });
    }
    ~TMessageCatcher() { SetMessageHook(std::move(FPrevious)); }
    TMessageCatcher(const TMessageCatcher &) = delete;
    TMessageCatcher &operator=(const TMessageCatcher &) = delete;

    QList<TMessageRequest> Shown;

private:
    TMessageHook FPrevious;
};
