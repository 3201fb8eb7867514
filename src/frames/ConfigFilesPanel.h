#pragma once

#include "dataservice/DSConfigFiles.h"

#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;
class QTreeWidget;

// The files and the folder iODBC takes its configuration from, as it
// resolves them now, each with whether it exists and whether this user may
// read and write it, and the iODBC release in use.
// "unixODBC 2.3": the driver manager in use, read for one action.
QString DriverManagerText();

class TConfigFilesPanel final : public QWidget
{
    Q_OBJECT

public:
    enum TColumn { cfWhat, cfPath, cfExists, cfReadable, cfWritable };

    explicit TConfigFilesPanel(QWidget *Owner);

    void Init();
    void OpenFolder();

    const std::vector<TConfigLocationEntry> &Entries() const { return FEntries; }
    QTreeWidget *Grid() const { return FGrid; }
    QLabel *laVersion() const { return FlaVersion; }
    QPushButton *buOpenFolder() const { return FbuOpenFolder; }

    using TFolderOpener = std::function<bool(const QString &Folder)>;
    // Replaces the desktop's file manager (tests); empty restores it.
    void SetFolderOpener(TFolderOpener Opener);

private:
    std::vector<TConfigLocationEntry> FEntries;
    TFolderOpener FFolderOpener;
    QTreeWidget *FGrid = nullptr;
    QLabel *FlaVersion = nullptr;
    QPushButton *FbuOpenFolder = nullptr;
};
