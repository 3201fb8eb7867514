/*
 * A panel that lists where the driver manager takes its configuration from. Init reads the entries
 * and the release description from DataService through WithRelease, fills one tree row per entry
 * in the same order, and shows the release. OpenFolder maps the current row back to FEntries by
 * its index and passes the nearest existing folder to FFolderOpener. FFolderOpener is the desktop
 * opener unless SetFolderOpener replaced it.
 */
#include "frames/ConfigFilesPanel.h"
#include "ui_ConfigFilesPanel.h"

#include "dataservice/DataServiceRelease.h"
#include "widgets/MessageDialog.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QUrl>

namespace {

QString YesNo(bool Value)
{
    // The translation context is given explicitly because a free function has no tr(); these words
    // share the panel's translations.
    return Value ? QCoreApplication::translate("TConfigFilesPanel", "yes")
                 : QCoreApplication::translate("TConfigFilesPanel", "no");
}

bool OpenWithDesktop(const QString &Folder)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(Folder));
}

// The folder to show for Entry: the folder itself, or the one holding the
// file; the nearest existing one when it is missing.
QString FolderOf(const TConfigLocationEntry &Entry)
{
    QFileInfo Info(Entry.IsFolder ? Entry.Path : QFileInfo(Entry.Path).absolutePath());
    // Climbs one parent at a time until it reaches a directory or the root, whose parent path
    // equals its own. For the file /etc/odbc/missing/odbc.ini, with only /etc existing, the search
    // starts at /etc/odbc/missing and returns /etc.
    while (!Info.isDir() && Info.absolutePath() != Info.absoluteFilePath())
        Info = QFileInfo(Info.absolutePath());
    return Info.absoluteFilePath();
}

}   // namespace

TConfigFilesPanel::TConfigFilesPanel(QWidget *Owner) : QWidget(Owner), ui(std::make_unique<Ui::TConfigFilesPanel>())
{
    ui->setupUi(this);
    connect(ui->buOpenFolder, &QPushButton::clicked, this, &TConfigFilesPanel::OpenFolder);
    connect(ui->ConfigFilesGrid, &QTreeWidget::itemSelectionChanged, this,
            [this] { ui->buOpenFolder->setEnabled(ui->ConfigFilesGrid->currentItem() != nullptr); });
    // A null opener installs the desktop opener, so FFolderOpener is never empty.
    SetFolderOpener(nullptr);
}

TConfigFilesPanel::~TConfigFilesPanel() = default;

QTreeWidget *TConfigFilesPanel::Grid() const
{
    return ui->ConfigFilesGrid;
}
QLabel *TConfigFilesPanel::laVersion() const
{
    return ui->laVersion;
}
QPushButton *TConfigFilesPanel::buOpenFolder() const
{
    return ui->buOpenFolder;
}

QString DriverManagerText()
{
    // DataService is dereferenced only inside the callback given to WithRelease.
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
    // Clearing first keeps a second Init from appending duplicates, and keeps row indices equal to
    // FEntries indices, which OpenFolder relies on.
    ui->ConfigFilesGrid->clear();
    for (const TConfigLocationEntry &Entry : FEntries) {
        auto *Row = new QTreeWidgetItem(ui->ConfigFilesGrid, {Entry.What, Entry.Path, YesNo(Entry.Exists),
                                                              YesNo(Entry.Readable), YesNo(Entry.Writable)});
        // The path cell's tooltip carries the entry's HowToMove text.
        Row->setToolTip(cfPath, Entry.HowToMove);
    }
    for (int Column = 0; Column < ui->ConfigFilesGrid->columnCount(); ++Column)
        ui->ConfigFilesGrid->resizeColumnToContents(Column);
    ui->laVersion->setText(tr("Driver manager: %1").arg(Version));
}

void TConfigFilesPanel::OpenFolder()
{
    const int Index = ui->ConfigFilesGrid->indexOfTopLevelItem(ui->ConfigFilesGrid->currentItem());
    // The index is -1 when no row is current; the size check refuses any row beyond FEntries.
    if (Index < 0 || size_t(Index) >= FEntries.size())
        return;
    const QString Folder = FolderOf(FEntries[size_t(Index)]);
    // A false return from the opener, for example when the desktop cannot open the folder, shows
    // an error naming the folder.
    if (!FFolderOpener(Folder))
        ShowErrorBox(tr("The folder %1 cannot be opened.").arg(Folder));
}
