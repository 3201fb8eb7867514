/*
 * Helpers for tests that run the probe program as another user and check who owns files. RunAs
 * lays the requested environment changes over this process's environment. When a user is named, it
 * launches the program through setpriv with that real and effective user and group and no
 * supplementary groups. RunProbeAs fixes the program to the probe path given at build time. The
 * remaining helpers read the system user and group databases by name or id.
 */
#include "AsUser.h"

#include <QFile>
#include <QProcess>

#include <cstring>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

bool CanSwitchUser()
{
    return ::geteuid() == 0;
}

TProbeRun RunAs(const QString &User, const QString &Group, const QString &Program, const QStringList &Arguments,
                const QProcessEnvironment &Changes)
{
    QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
    // A name in Changes replaces the inherited value of the same name.
    for (const QString &Name : Changes.keys())
        Environment.insert(Name, Changes.value(Name));

    QProcess Probe;
    Probe.setProcessEnvironment(Environment);
    if (User.isEmpty())
        Probe.start(Program, Arguments);
    else
        Probe.start(QStringLiteral("setpriv"),
                    QStringList{"--reuid=" + User, "--regid=" + Group, "--clear-groups", Program} + Arguments);
    TProbeRun Run;
    // After sixty seconds without finishing, the result keeps ExitCode -1 and empty output; an
    // abnormal exit also gives -1.
    if (!Probe.waitForFinished(60000))
        return Run;
    Run.ExitCode = Probe.exitStatus() == QProcess::NormalExit ? Probe.exitCode() : -1;
    Run.Output = Probe.readAllStandardOutput();
    Run.Errors = Probe.readAllStandardError();
    return Run;
}

TProbeRun RunProbeAs(const QString &User, const QString &Group, const QStringList &Arguments,
                     const QProcessEnvironment &Changes)
{
    return RunAs(User, Group, QStringLiteral(QUORIN_APP_PROBE), Arguments, Changes);
}

TAccount AccountWithLongName()
{
    TAccount Found;
    ::setpwent();
    while (const passwd *Account = ::getpwent()) {
        const group *Team = ::getgrgid(Account->pw_gid);
        // Root and accounts without a resolvable primary group are skipped, and the first match in
        // database order wins: a nine-character name qualifies, an eight-character one does not.
        if (std::strlen(Account->pw_name) > 8 && Account->pw_uid != 0 && Team) {
            Found = {QString::fromLocal8Bit(Account->pw_name), QString::fromLocal8Bit(Team->gr_name)};
            break;
        }
    }
    ::endpwent();
    return Found;
}

bool ChangeOwner(const QString &Path, const QString &User, const QString &Group)
{
    const passwd *Account = ::getpwnam(User.toLocal8Bit().constData());
    const group *Team = ::getgrnam(Group.toLocal8Bit().constData());
    // False when either name is unknown or lchown fails; lchown changes a link itself, not its
    // target.
    return Account && Team && ::lchown(QFile::encodeName(Path).constData(), Account->pw_uid, Team->gr_gid) == 0;
}

QString OwnerOf(const QString &Path)
{
    struct stat Info
    {
    };
    if (::lstat(QFile::encodeName(Path).constData(), &Info) != 0)
        return QString();
    const passwd *Account = ::getpwuid(Info.st_uid);
    const group *Team = ::getgrgid(Info.st_gid);
    // An id with no database entry prints as "?", giving for example "?:staff".
    return QString::fromLocal8Bit(Account ? Account->pw_name : "?") + ':'
         + QString::fromLocal8Bit(Team ? Team->gr_name : "?");
}
