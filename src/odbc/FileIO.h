#pragma once

#include <QByteArray>
#include <QString>

// The program's own file handling at its lowest: an owned descriptor and
// whole reads and writes, for every layer that touches files outside iODBC.
namespace FileIO {

// Owns a file descriptor; closes it on every way out.
class TOwnedFd
{
public:
    TOwnedFd() = default;
    explicit TOwnedFd(int Fd) : FFd(Fd) { }
    ~TOwnedFd() { Reset(); }
    TOwnedFd(TOwnedFd &&Other) noexcept : FFd(Other.FFd) { Other.FFd = -1; }
    TOwnedFd &operator=(TOwnedFd &&Other) noexcept;
    TOwnedFd(const TOwnedFd &) = delete;
    TOwnedFd &operator=(const TOwnedFd &) = delete;

    bool IsValid() const { return FFd >= 0; }
    int Get() const { return FFd; }
    // Closes now; false when close reported an error (a write that did not land).
    bool Close();
    void Reset(int Fd = -1);
    // Gives the descriptor away: the caller closes it.
    int Release();

private:
    int FFd = -1;
};

// The system's text for an errno value.
QString ErrorText(int Error);

bool WriteAll(int Fd, const QByteArray &Bytes);
bool ReadAll(int Fd, QByteArray &Bytes);
// Reads at most Limit bytes; false on a read error.
bool ReadAtMost(int Fd, qint64 Limit, QByteArray &Bytes);

}   // namespace FileIO
