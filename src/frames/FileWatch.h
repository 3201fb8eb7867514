#pragma once

#include <QByteArray>
#include <QObject>
#include <QStringList>
#include <QTimer>

class QFileSystemWatcher;

// Files another program may change, for a page that shows them. Changed is
// emitted once the files have been quiet for a moment and differ from what
// the page last noted as seen, so a program that writes in several steps
// causes one reload, and the page's own writes (noted as seen) cause none.
class TFileWatch : public QObject
{
    Q_OBJECT

public:
    explicit TFileWatch(QObject *Parent);

    // Watches Paths from now on, in place of what was watched before. Called
    // again whenever the paths may have changed (a file created where none
    // was), and by the watch itself after every signal.
    void Watch(const QStringList &Paths);
    QStringList WatchedPaths() const { return FPaths; }
    // The files as they are now count as seen.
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
