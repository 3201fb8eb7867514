#include "frames/ConfigFilesPanel.h"

#include "dataservice/DataServiceRelease.h"
#include "dataservice/MessageDialog.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace {

QString YesNo(bool Value)
{
    return Value ? QCoreApplication::translate("TConfigFilesPanel", "yes")
                 : QCoreApplication::translate("TConfigFilesPanel", "no");
}

bool OpenWithDesktop(const QString &Folder) { return QDesktopServices::openUrl(QUrl::fromLocalFile(Folder)); }

// The folder to show for Entry: the folder itself, or the one holding the
// file; the nearest existing one when it is missing.
QString FolderOf(const TConfigLocationEntry &Entry)
{
    QFileInfo Info(Entry.IsFolder ? Entry.Path : QFileInfo(Entry.Path).absolutePath());
    while (!Info.isDir() && Info.absolutePath() != Info.absoluteFilePath())
        Info = QFileInfo(Info.absolutePath());
    return Info.absoluteFilePath();
}

} // namespace

TConfigFilesPanel::TConfigFilesPanel(QWidget *Owner) : QWidget(Owner)
{
    auto *Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(0, 0, 0, 0);
    FGrid = new QTreeWidget(this);
    FGrid->setObjectName(QStringLiteral("ConfigFilesGrid"));
    FGrid->setRootIsDecorated(false);
    FGrid->setHeaderLabels({tr("Used for"), tr("File or folder"), tr("Exists"), tr("Readable"), tr("Writable")});
    FGrid->setAccessibleName(tr("Configuration files"));
    FGrid->setAccessibleDescription(tr("The files iODBC uses now, whether each exists and may be read and written"));
    Layout->addWidget(FGrid, 1);
    auto *Bottom = new QHBoxLayout;
    FlaVersion = new QLabel(this);
    FlaVersion->setObjectName(QStringLiteral("laVersion"));
    FbuOpenFolder = new QPushButton(tr("&Open folder"), this);
    FbuOpenFolder->setObjectName(QStringLiteral("buOpenFolder"));
    Bottom->addWidget(FlaVersion, 1);
    Bottom->addWidget(FbuOpenFolder);
    Layout->addLayout(Bottom);
    connect(FbuOpenFolder, &QPushButton::clicked, this, &TConfigFilesPanel::OpenFolder);
    connect(FGrid, &QTreeWidget::itemSelectionChanged, this,
            [this] { FbuOpenFolder->setEnabled(FGrid->currentItem() != nullptr); });
    FbuOpenFolder->setEnabled(false);
    SetFolderOpener(nullptr);
}

QString DriverManagerText()
{
    return WithRelease([] { return DriverManagerDescription(*DataService); });
}

void TConfigFilesPanel::SetFolderOpener(TFolderOpener Opener)
{
    FFolderOpener = Opener ? std::move(Opener) : TFolderOpener(OpenWithDesktop);
}

void TConfigFilesPanel::Init()
{
    QString Version;
    WithRelease([&] {
        FEntries = ConfigurationLocations(*DataService);
        Version = DriverManagerDescription(*DataService);
    });
    FGrid->clear();
    for (const TConfigLocationEntry &Entry : FEntries) {
        auto *Row = new QTreeWidgetItem(FGrid, {Entry.What, Entry.Path, YesNo(Entry.Exists), YesNo(Entry.Readable),
                                                YesNo(Entry.Writable)});
        Row->setToolTip(cfPath, Entry.HowToMove);
    }
    for (int Column = 0; Column < FGrid->columnCount(); ++Column)
        FGrid->resizeColumnToContents(Column);
    FlaVersion->setText(tr("Driver manager: %1").arg(Version));
}

void TConfigFilesPanel::OpenFolder()
{
    const int Index = FGrid->indexOfTopLevelItem(FGrid->currentItem());
    if (Index < 0 || size_t(Index) >= FEntries.size())
        return;
    const QString Folder = FolderOf(FEntries[size_t(Index)]);
    if (!FFolderOpener(Folder))
        ShowErrorBox(tr("The folder %1 cannot be opened.").arg(Folder));
}
