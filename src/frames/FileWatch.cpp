#include "frames/FileWatch.h"

#include "odbc/FileIO.h"

#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>

TFileWatch::TFileWatch(std::function<QStringList()> Paths, QObject *Parent)
    : QObject(Parent), FPathsNow(std::move(Paths))
{
    FWatcher = new QFileSystemWatcher(this);   // owned by the watch
    connect(FWatcher, &QFileSystemWatcher::fileChanged, this, &TFileWatch::Signalled);
    connect(FWatcher, &QFileSystemWatcher::directoryChanged, this, &TFileWatch::Signalled);
    FSettleTimer.setSingleShot(true);
    FSettleTimer.setInterval(SettleMilliseconds);
    connect(&FSettleTimer, &QTimer::timeout, this, &TFileWatch::Settled);
}

void TFileWatch::Rearm()
{
    FPaths = FPathsNow();
    FPaths.removeAll(QString());
    // iODBC and most editors write a new file and rename it over the old
    // one, which ends the watch on the file; the folder's watch sees that,
    // and the file is watched again. A missing file is watched through its
    // folder until it appears.
    QStringList Files;
    QStringList Folders;
    for (const QString &Path : std::as_const(FPaths)) {
        const QString Folder = QFileInfo(Path).absolutePath();
        if (!Folders.contains(Folder) && QFileInfo(Folder).isDir())
            Folders << Folder;
        if (QFileInfo::exists(Path))
            Files << Path;
    }
    QStringList Stale;
    for (const QString &Watched : FWatcher->files())
        if (!Files.contains(Watched))
            Stale << Watched;
    for (const QString &Watched : FWatcher->directories())
        if (!Folders.contains(Watched))
            Stale << Watched;
    if (!Stale.isEmpty())
        FWatcher->removePaths(Stale);
    for (const QString &Folder : std::as_const(Folders))
        if (!FWatcher->directories().contains(Folder))
            FWatcher->addPath(Folder);
    for (const QString &File : std::as_const(Files))
        if (!FWatcher->files().contains(File))
            FWatcher->addPath(File);
}

void TFileWatch::NoteAsSeen()
{
    Rearm();
    FSeenFingerprint = Fingerprint();
}

void TFileWatch::Hold()
{
    ++FHoldDepth;
}

void TFileWatch::EndHold()
{
    if (--FHoldDepth > 0 || !FChangedWhileHeld)
        return;
    FChangedWhileHeld = false;
    // Posted: the reload it causes can fail, and a hold ends in a destructor.
    QTimer::singleShot(0, this, &TFileWatch::Settled);
}

void TFileWatch::Signalled()
{
    Rearm();
    FSettleTimer.start();
}

void TFileWatch::Settled()
{
    Rearm();
    if (Fingerprint() == FSeenFingerprint)
        return;
    if (FHoldDepth > 0) {
        FChangedWhileHeld = true;
        return;
    }
    emit Changed();
}

QByteArray TFileWatch::Fingerprint() const
{
    // The paths and contents themselves, compared whole: exact, and cheaper
    // than a digest of a large file. Each part is led by its length, so that
    // no two different sets of files read alike.
    QByteArray Seen;
    for (const QString &Path : FPaths) {
        const QByteArray Name = Path.toUtf8();
        Seen += QByteArray::number(Name.size()) + ':' + Name;
        // Never a FIFO or device: reading one would block or never end.
        if (const std::optional<QByteArray> Content = FileIO::ReadFile(Path))
            Seen += QByteArray::number(Content->size()) + ':' + *Content;
        else
            Seen += QByteArrayLiteral("missing");
    }
    return Seen;
}
