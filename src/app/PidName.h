#pragma once

#include <QString>
#include <sys/types.h>

// The name of the user who owns the running program: "root" at once for the
// root user, otherwise the effective user's name in the user database, whole
// (the process list cuts long names short); empty when the database has no
// name for the user.
QString GetPidName();

// Uid's name in the user database; empty when it has none.
QString UserNameOf(uid_t Uid);
