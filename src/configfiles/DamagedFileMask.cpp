/*
 * While the driver manager in use hangs on NUL bytes, this points the variable naming each damaged
 * file at an empty file, remembering the old value.
 */
#include "configfiles/DamagedFileMask.h"

#include "odbc/ODBCPlatform.h"

#include <QFile>

void TDamagedFileMask::Apply(const std::vector<TFileCondition> &Conditions, const TDriverManager &Manager)
{
    if (!Manager.HangsOnNulBytes)
        return;
    for (const TFileCondition &Condition : Conditions) {
        if (!Condition.IsDamaged())
            continue;
        const char *Variable = Manager.FileVariable(Condition.File.Role);
        if (!Variable)
            continue;
        FMasked.emplace_back(Variable, qgetenv(Variable));
        qputenv(Variable, QFile::encodeName(ODBCPlatform::EmptyConfigFile()));
    }
}

void TDamagedFileMask::Restore()
{
    for (auto It = FMasked.rbegin(); It != FMasked.rend(); ++It) {
        // A null value from qgetenv marks a variable that was unset, so it is unset again rather
        // than set to empty.
        if (It->second.isNull())
            qunsetenv(It->first.constData());
        else
            qputenv(It->first.constData(), It->second);
    }
    FMasked.clear();
}
