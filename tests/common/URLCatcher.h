#pragma once

#include "app/HelpUtils.h"

#include <QStringList>

namespace TestSupport {

// Keeps the URLs the window would have opened.
class TURLCatcher
{
public:
    TURLCatcher()
    {
        FPrevious = SetURLOpenerForTesting([this](const QString &URL) { Opened << URL; });
    }
    ~TURLCatcher() { SetURLOpenerForTesting(std::move(FPrevious)); }
    TURLCatcher(const TURLCatcher &) = delete;
    TURLCatcher &operator=(const TURLCatcher &) = delete;

    QStringList Opened;

private:
    TURLOpener FPrevious;
};

}   // namespace TestSupport
