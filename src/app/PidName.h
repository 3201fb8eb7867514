#pragma once

#include <QByteArray>
#include <QString>
#include <sys/types.h>

// The name of the user who owns the running program, as the process list shows
// it: "root" at once for the root user, otherwise the owner column of this
// process's line in "ps aux", empty when nothing matched. Throws Exception
// when the shell cannot be started.
QString GetPidName();

// The pipeline that prints the owner of process Pid.
QString PidNameCommand(pid_t Pid);
// The pipeline's output made one name: its lines run together without a
// separator, spaces and control characters trimmed from both ends.
QString PidNameFromOutput(const QByteArray &Output);
