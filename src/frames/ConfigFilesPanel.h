#pragma once

#include "dataservice/DSConfigFiles.h"

#include <QWidget>
#include <functional>
#include <memory>

class QLabel;
class QPushButton;
class QTreeWidget;
namespace Ui {
class TConfigFilesPanel;
}

// The files and the folder the driver manager in use takes its
// configuration from, as it resolves them now, each with whether it exists
// and whether this user may read and write it, and that driver manager's
// release.
// "unixODBC 2.3": the driver manager in use, read for one action.
QString DriverManagerText();

class TConfigFilesPanel final : public QWidget
{
    Q_OBJECT

public:
    enum TColumn { cfWhat, cfPath, cfExists, cfReadable, cfWritable };

    explicit TConfigFilesPanel(QWidget *Owner);
    ~TConfigFilesPanel() override;

    void Init();
    void OpenFolder();

    const std::vector<TConfigLocationEntry> &Entries() const { return FEntries; }
    QTreeWidget *Grid() const;
    QLabel *laVersion() const;
    QPushButton *buOpenFolder() const;

    using TFolderOpener = std::function<bool(const QString &Folder)>;
    // Replaces the desktop's file manager (tests); empty restores it.
    void SetFolderOpener(TFolderOpener Opener);

private:
    std::unique_ptr<Ui::TConfigFilesPanel> ui;
    std::vector<TConfigLocationEntry> FEntries;
    TFolderOpener FFolderOpener;
};
