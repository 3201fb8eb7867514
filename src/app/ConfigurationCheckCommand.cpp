/*
 * Checks each configuration file and prints one line for it, returning 1 if any file was damaged;
 * the files after a damaged one are still checked.
 */
#include "app/ConfigurationCheckCommand.h"

#include "configfiles/ConfigFileCheck.h"

int RunConfigurationCheck(std::FILE *Out)
{
    bool AnyDamaged = false;
    for (const TConfigurationFile &File : ConfigurationFiles()) {
        const TFileCondition Condition = CheckConfigFile(File);
        AnyDamaged = AnyDamaged || Condition.IsDamaged();
        const QString Line = ConfigFileRoleName(File.Role) + QStringLiteral(": ") + File.Path + QStringLiteral(": ")
                           + DescribeCondition(Condition) + QLatin1Char('\n');
        std::fputs(Line.toUtf8().constData(), Out);
    }
    std::fflush(Out);
    return AnyDamaged ? 1 : 0;
}
