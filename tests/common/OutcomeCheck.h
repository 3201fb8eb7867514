#pragma once

#include "dataservice/Outcome.h"

#include <QString>

namespace TestSupport {

// An outcome as the checks read it: true when done, Error its message.
inline bool Done(const TOutcome &Outcome, QString &Error)
{
    Error = Outcome.Message();
    return bool(Outcome);
}

}   // namespace TestSupport
