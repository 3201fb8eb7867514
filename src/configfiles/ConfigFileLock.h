#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

// While one lives, other runs of this program that change the same file wait:
// an exclusive flock on a lock file, which the kernel lets go when the
// process ends, however it ends. iODBC rewrites the whole file on every write
// and takes no lock of its own, so two programs writing at once would each
// write back what the other had not yet written.
//
// The lock file is named after the file's real place (links resolved), so
// every path to one file takes one lock:
// - beside the file (".odbc.ini.quorin-lock") when this user may write that
//   folder, so every user who may change the file shares it (root run with a
//   user's HOME and that user's own window alike); it is removed again when
//   the lock goes;
// - otherwise in a folder of this user's own (the runtime folder, else
//   /tmp/quorin-odbc-admin-<uid>), named after the path. Only this user's runs
//   share that one: a user who may write a file but not its folder is alone
//   with it, and the read-back below is what catches another writer then.
//
// A lock held by this process already is shared: acquiring again nests.
//
// It also remembers what the file held when this run last left it: as found
// when the lock was taken, then after each of its own writes. A program that
// does not take the lock and wrote in between shows as ChangedElsewhere.
class TConfigFileLock
{
public:
    // How long Acquire waits for another run before it gives up.
    static constexpr int WaitMilliseconds = 30000;

    // Null, with Error naming the file, when the lock cannot be had.
    static std::unique_ptr<TConfigFileLock> Acquire(const QString &File, QString &Error);
    ~TConfigFileLock();
    TConfigFileLock(const TConfigFileLock &) = delete;
    TConfigFileLock &operator=(const TConfigFileLock &) = delete;

    const QString &File() const { return FFile; }
    QString LockFile() const;

    bool ChangedElsewhere() const;
    void NoteOwnWrite();
    // What this run last left in the file; nullopt when it left none.
    const std::optional<QByteArray> &LeftContent() const;

    // Whether this process holds File's lock now; any lock at all.
    static bool IsHeld(const QString &File);
    static bool AnyHeld();
    // Test seam: a shorter wait (negative restores WaitMilliseconds).
    static void SetWaitForTesting(int Milliseconds);

    struct THeld;

private:
    TConfigFileLock(QString File, std::shared_ptr<THeld> Held);

    QString FFile;
    std::shared_ptr<THeld> FHeld;
};
