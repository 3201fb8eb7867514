#include "app/CommandSupport.h"

#include <QStringList>

namespace CommandSupport {

void PrintLine(std::FILE *Stream, const QString &Line)
{
    std::fputs((Line + QLatin1Char('\n')).toUtf8().constData(), Stream);
}

QString TabSeparated(const QStringList &Fields)
{
    QStringList Clean;
    for (QString Field : Fields) {
        for (const QChar Separator : {QLatin1Char('\t'), QLatin1Char('\n'), QLatin1Char('\r')})
            Field.replace(Separator, QLatin1Char(' '));
        Clean.append(Field);
    }
    return Clean.join(QLatin1Char('\t'));
}

}   // namespace CommandSupport

TCommandMessages::TCommandMessages(std::FILE *Err) : FScope(StreamReporter(Err))
{ }

TCommandMessages::~TCommandMessages() = default;

TCommandService::TCommandService(bool NoBackup) : FPrevious(DataService)
{
    FService.SetBackupPolicy(NoBackup ? TBackupPolicy::None : TBackupPolicy::Refuse);
    DataService = &FService;
    // A change cut off in an earlier run is undone before anything is read.
    FService.RecoverInterruptedChanges();
}

TCommandService::~TCommandService()
{
    try {
        FService.Release();
    } catch (...) {
        // The command has ended and said what failed; closing the libraries
        // has nothing left to report to.
    }
    DataService = FPrevious;
}
