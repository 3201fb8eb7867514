/*
 * Maps a signal number to its macro name for crash messages, covering crash, termination and
 * resource-limit signals; any other number gives an empty string, which callers test with isEmpty.
 */
#include "odbc/SignalName.h"

#include <csignal>

QString SignalName(int Signal)
{
    switch (Signal) {
    case SIGABRT:
        return QStringLiteral("SIGABRT");
    case SIGSEGV:
        return QStringLiteral("SIGSEGV");
    case SIGBUS:
        return QStringLiteral("SIGBUS");
    case SIGFPE:
        return QStringLiteral("SIGFPE");
    case SIGILL:
        return QStringLiteral("SIGILL");
    case SIGTRAP:
        return QStringLiteral("SIGTRAP");
    case SIGSYS:
        return QStringLiteral("SIGSYS");
    case SIGKILL:
        return QStringLiteral("SIGKILL");
    case SIGTERM:
        return QStringLiteral("SIGTERM");
    case SIGPIPE:
        return QStringLiteral("SIGPIPE");
    case SIGHUP:
        return QStringLiteral("SIGHUP");
    case SIGINT:
        return QStringLiteral("SIGINT");
    case SIGQUIT:
        return QStringLiteral("SIGQUIT");
    case SIGXCPU:
        return QStringLiteral("SIGXCPU");
    case SIGXFSZ:
        return QStringLiteral("SIGXFSZ");
    // Empty rather than a number: RunInWriterChild prints the number itself and adds a name only
    // when this is non-empty.
    default:
        return QString();
    }
}
