#pragma once

#include "configfiles/ConfigFileCheck.h"

#include <QByteArray>
#include <utility>
#include <vector>

// A driver manager that hangs on a damaged file (iODBC on NUL bytes) must
// never be handed one: while masked, the variable naming each damaged file
// points at an empty file instead. The variables are put back by Restore or
// when the mask ends, last masked first, so one masked twice ends with the
// user's own value.
class TDamagedFileMask
{
public:
    TDamagedFileMask() = default;
    ~TDamagedFileMask() { Restore(); }
    TDamagedFileMask(const TDamagedFileMask &) = delete;
    TDamagedFileMask &operator=(const TDamagedFileMask &) = delete;

    // Masks the damaged files among Conditions for Manager; a driver manager
    // that does not hang on them is kept off them by refusing the action.
    void Apply(const std::vector<TFileCondition> &Conditions, const TDriverManager &Manager = DriverManagerInUse());
    void Restore();

private:
    std::vector<std::pair<QByteArray, QByteArray>> FMasked;
};
