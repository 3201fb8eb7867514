/*
 * Finds user names in the user database, retrying with a doubled buffer until the entry fits.
 */
#include "app/PidName.h"

#include <QByteArray>

#include <cerrno>
#include <pwd.h>
#include <unistd.h>

QString UserNameOf(uid_t Uid)
{
    long Suggested = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // With no limit reported (-1), the first try uses 1024 bytes.
    QByteArray Buffer(Suggested > 0 ? int(Suggested) : 1024, '\0');
    passwd Entry{};
    passwd *Found = nullptr;
    for (;;) {
        const int Error = ::getpwuid_r(Uid, &Entry, Buffer.data(), size_t(Buffer.size()), &Found);
        if (Error != ERANGE)
            break;
        // A database entry larger than the buffer: try again with more room.
        Buffer.resize(Buffer.size() * 2);
    }
    // Found is null for an unknown uid or any other lookup error.
    return Found && Found->pw_name ? QString::fromLocal8Bit(Found->pw_name) : QString();
}

QString GetPidName()
{
    const uid_t Owner = ::geteuid();
    if (Owner == 0)
        return QStringLiteral("root");
    return UserNameOf(Owner);
}
