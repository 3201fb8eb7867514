#pragma once

#include <QByteArray>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <functional>

class QFileSystemWatcher;

// Files another program may change, for a page that shows them. Changed is
// emitted once the files have been quiet for a moment and differ from what
// the page last noted as seen, so a program that writes in several steps
// causes one reload, and the page's own writes (noted as seen) cause none.
class TFileWatch : public QObject
{
    Q_OBJECT

public:
    // Paths tells which files to watch, asked again at every re-arming: the
    // file that counts can change when one is created where none was.
    TFileWatch(std::function<QStringList()> Paths, QObject *Parent);

    // Watches the files Paths names now, in place of what was watched
    // before. The watch does this itself after every signal.
    void Rearm();
    QStringList WatchedPaths() const { return FPaths; }
    // The files as they are now count as seen (re-armed first).
    void NoteAsSeen();

    // While held (the holds nest), a change is kept back and reported when
    // the last hold ends: not under an open dialog or a running step.
    void Hold();
    void EndHold();

    // Changes are read this long after the last one seen.
    static constexpr int SettleMilliseconds = 150;

signals:
    void Changed();

private:
    void Signalled();
    void Settled();
    QByteArray Fingerprint() const;

    std::function<QStringList()> FPathsNow;
    QFileSystemWatcher *FWatcher = nullptr;
    QStringList FPaths;
    QTimer FSettleTimer;
    QByteArray FSeenFingerprint;
    int FHoldDepth = 0;
    bool FChangedWhileHeld = false;
};

// Holds a watch for one scope.
class TFileWatchHold
{
public:
    explicit TFileWatchHold(TFileWatch &Watch) : FWatch(Watch) { FWatch.Hold(); }
    ~TFileWatchHold() { FWatch.EndHold(); }
    TFileWatchHold(const TFileWatchHold &) = delete;
    TFileWatchHold &operator=(const TFileWatchHold &) = delete;

private:
    TFileWatch &FWatch;
};
