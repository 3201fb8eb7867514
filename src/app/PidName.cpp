#include "app/PidName.h"

#include "app/HelpUtils.h"
#include "odbc/Exception.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <unistd.h>

QString PidNameCommand(pid_t Pid)
{
    return QStringLiteral("ps aux | awk -v PID=") + QString::number(Pid)
           + QStringLiteral(" '$2 == PID { print $1 }'");
}

QString PidNameFromOutput(const QByteArray &Output)
{
    QStringList Lines = QString::fromUtf8(Output).split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    // A final line break ends the last line; it does not start another one.
    if (!Lines.isEmpty() && Lines.last().isEmpty())
        Lines.removeLast();
    QString Joined = Lines.join(QLatin1Char('\n'));
    Joined.remove(QLatin1Char('\r'));
    Joined.remove(QLatin1Char('\n'));
    return TrimText(Joined);
}

QString GetPidName()
{
    if (getuid() == 0)
        return QStringLiteral("root");
    QProcess Shell;
    Shell.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), PidNameCommand(getpid())});
    if (!Shell.waitForStarted(-1))
        throw Exception(QStringLiteral("Cannot start /bin/sh: ") + Shell.errorString());
    Shell.closeWriteChannel();
    Shell.waitForFinished(-1);
    return PidNameFromOutput(Shell.readAllStandardOutput());
}
