#include "odbc/FileIO.h"

#include <algorithm>
#include <cerrno>
#include <limits>
#include <cstring>
#include <unistd.h>

namespace FileIO {

TOwnedFd &TOwnedFd::operator=(TOwnedFd &&Other) noexcept
{
    if (this != &Other) {
        Reset(Other.FFd);
        Other.FFd = -1;
    }
    return *this;
}

bool TOwnedFd::Close()
{
    if (FFd < 0)
        return true;
    const int Result = ::close(FFd);
    FFd = -1;
    return Result == 0;
}

int TOwnedFd::Release()
{
    const int Fd = FFd;
    FFd = -1;
    return Fd;
}

void TOwnedFd::Reset(int Fd)
{
    if (FFd >= 0)
        ::close(FFd);
    FFd = Fd;
}

QString ErrorText(int Error)
{
    return QString::fromLocal8Bit(std::strerror(Error));
}

bool WriteAll(int Fd, const QByteArray &Bytes)
{
    qsizetype Done = 0;
    while (Done < Bytes.size()) {
        const ssize_t Written = ::write(Fd, Bytes.constData() + Done, static_cast<size_t>(Bytes.size() - Done));
        if (Written < 0 && errno == EINTR)
            continue;
        if (Written <= 0)
            return false;
        Done += Written;
    }
    return true;
}

bool ReadAll(int Fd, QByteArray &Bytes) { return ReadAtMost(Fd, std::numeric_limits<qint64>::max(), Bytes); }

bool ReadAtMost(int Fd, qint64 Limit, QByteArray &Bytes)
{
    Bytes.clear();
    char Buffer[65536];
    while (Bytes.size() < Limit) {
        const ssize_t Count = ::read(Fd, Buffer, size_t(std::min<qint64>(sizeof Buffer, Limit - Bytes.size())));
        if (Count < 0 && errno == EINTR)
            continue;
        if (Count < 0)
            return false;
        if (Count == 0)
            return true;
        Bytes.append(Buffer, Count);
    }
    return true;
}

}   // namespace FileIO
