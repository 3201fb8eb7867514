#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// The result of running the probe program in a child process.
struct TProbeRun
{
    int ExitCode = -1;
    QByteArray Output;
    QByteArray Errors;
};

// Whether this process may start children as another user (it runs as root).
bool CanSwitchUser();

// Runs Program with Arguments as User:Group through setpriv (as this
// process's own user when User is empty), with the given environment
// changes on top of this process's environment.
TProbeRun RunAs(const QString &User, const QString &Group, const QString &Program, const QStringList &Arguments,
                const QProcessEnvironment &Changes = QProcessEnvironment());

// RunAs for the probe program.
TProbeRun RunProbeAs(const QString &User, const QString &Group, const QStringList &Arguments,
                     const QProcessEnvironment &Changes = QProcessEnvironment());

// A user of the machine's user database whose name is longer than eight
// characters (the process list cuts such names), with its primary group;
// empty names when the database has none.
struct TAccount
{
    QString User;
    QString Group;
};
TAccount AccountWithLongName();

// Gives Path (not following a link) to User:Group.
bool ChangeOwner(const QString &Path, const QString &User, const QString &Group);
// "user:group" of Path itself, links not followed.
QString OwnerOf(const QString &Path);
// The user alone.
inline QString Owner(const QString &Path)
{
    return OwnerOf(Path).section(QLatin1Char(':'), 0, 0);
}
