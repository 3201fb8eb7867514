/*
 * A panel that lists configuration files found damaged, one row per TFileCondition, with buttons
 * chosen by the kind of damage. Restore lets the user pick a backup from FindBackups in a modal
 * chooser. Repair shows the content from ReadRepaired for confirmation. Both then pass the content
 * read earlier and the new content to ReplaceDamagedFile, report where the damaged file was kept
 * and emit FileReplaced. The row buttons capture an index into FDamaged, not the condition itself,
 * so the list and the rows must be replaced together, as SetDamagedFiles does.
 */
#include "frames/DamagedFilePanel.h"
#include "ui_BackupChooser.h"
#include "ui_DamagedFilePanel.h"
#include "ui_DamagedFileRow.h"
#include "ui_RepairPreview.h"

#include "configfiles/ConfigFileRepair.h"
#include "odbc/FileIO.h"
#include "configfiles/ConfigFiles.h"
#include "widgets/MessageDialog.h"
#include "odbc/ODBCPlatform.h"
#include "widgets/ProductTexts.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QUrl>

namespace {

// Every message box of this panel carries the product name as its title.
const QString PanelCaption = QStringLiteral(QUORIN_PRODUCT_NAME);

void Tell(const QString &Text, QMessageBox::Icon Icon = QMessageBox::Information)
{
    ShowMessage({PanelCaption, Text, Icon, QMessageBox::Ok});
}

// The box's OK button says what it does; both say it with an access key.
void NameButtons(QDialog &Dialog, QDialogButtonBox *Buttons, const QString &OkText)
{
    Buttons->button(QDialogButtonBox::Ok)->setText(OkText);
    // The context is given explicitly because this free function has no tr().
    Buttons->button(QDialogButtonBox::Cancel)->setText(QCoreApplication::translate("TDamagedFilePanel", "&Cancel"));
    QObject::connect(Buttons, &QDialogButtonBox::accepted, &Dialog, &QDialog::accept);
    QObject::connect(Buttons, &QDialogButtonBox::rejected, &Dialog, &QDialog::reject);
}

// The backups newest first with their dates; a backup that holds NUL bytes
// itself is listed but cannot be chosen. Empty when the user cancels.
QString ChooseBackup(QWidget *Owner, const QString &FilePath, const std::vector<TConfigBackup> &Backups)
{
    // The dialog and its generated form live on the stack for the one exec() below.
    QDialog Dialog(Owner);
    Ui::TBackupChooser Form;
    Form.setupUi(&Dialog);
    Form.laBackups->setText(Form.laBackups->text().arg(DisplayPath(FilePath)));
    QListWidget *List = Form.lbBackups;
    for (const TConfigBackup &Backup : Backups) {
        // The copy's own name spells out the whole path of its file; the
        // date and size are what tell copies of one file apart.
        QString Text = Backup.Modified.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral("  ")
                     + QCoreApplication::translate("TDamagedFilePanel", "%1 bytes").arg(QFileInfo(Backup.Path).size());
        if (Backup.Damaged)
            Text += QCoreApplication::translate("TDamagedFilePanel", "  (damaged too)");
        auto *Item = new QListWidgetItem(Text, List);
        // The item keeps the backup's path in Qt::UserRole, since the visible text holds only the
        // date, the size and a damage note.
        Item->setData(Qt::UserRole, Backup.Path);
        if (Backup.Damaged)
            Item->setFlags(Item->flags() & ~(Qt::ItemIsEnabled | Qt::ItemIsSelectable));
    }
    NameButtons(Dialog, Form.Buttons, QCoreApplication::translate("TDamagedFilePanel", "&Restore"));
    QPushButton *Restore = Form.Buttons->button(QDialogButtonBox::Ok);
    // Restore starts disabled. The connection is made before the first usable row is selected
    // below, so that selection enables it.
    Restore->setEnabled(false);
    QObject::connect(List, &QListWidget::currentItemChanged, Restore, [Restore](QListWidgetItem *Current) {
        Restore->setEnabled(Current && (Current->flags() & Qt::ItemIsEnabled));
    });
    // If the first two backups are damaged, row 2 becomes current; if every backup is damaged, no
    // row is current and Restore stays disabled.
    for (int Row = 0; Row < List->count(); ++Row) {
        if (List->item(Row)->flags() & Qt::ItemIsEnabled) {
            List->setCurrentRow(Row);
            break;
        }
    }
    // An empty return is the caller's signal to change nothing.
    if (Dialog.exec() != QDialog::Accepted || !List->currentItem())
        return QString();
    return List->currentItem()->data(Qt::UserRole).toString();
}

bool ConfirmRepair(QWidget *Owner, const TFileCondition &Condition, const QByteArray &Repaired)
{
    QDialog Dialog(Owner);
    Ui::TRepairPreview Form;
    Form.setupUi(&Dialog);
    Dialog.setWindowTitle(Dialog.windowTitle().arg(DisplayPath(Condition.File.Path)));
    // The explanation's %1 receives the number of NUL bytes found.
    Form.laExplanation->setText(Form.laExplanation->text().arg(Condition.NulCount));
    Form.edRepaired->setPlainText(QString::fromUtf8(Repaired));
    NameButtons(Dialog, Form.Buttons, QCoreApplication::translate("TDamagedFilePanel", "&Write"));
    return Dialog.exec() == QDialog::Accepted;
}

}   // namespace

TDamagedFilePanel::TDamagedFilePanel(QWidget *Owner) : QWidget(Owner), ui(std::make_unique<Ui::TDamagedFilePanel>())
{
    ui->setupUi(this);
}

TDamagedFilePanel::~TDamagedFilePanel() = default;

void TDamagedFilePanel::ClearRows()
{
    // takeAt(0) is called until it returns null, which empties the layout. Each old row widget is
    // deleted with its layout item, so no old rows linger.
    while (QLayoutItem *Item = ui->RowsLayout->takeAt(0)) {
        if (QWidget *Row = Item->widget())
            delete Row;
        delete Item;
    }
}

void TDamagedFilePanel::SetDamagedFiles(const std::vector<TFileCondition> &Damaged)
{
    ClearRows();
    // The rows' lambdas index into this copy, so it must not shrink while those rows exist.
    FDamaged = Damaged;
    for (int Index = 0; Index < static_cast<int>(FDamaged.size()); ++Index)
        AddFileRow(Index, FDamaged[static_cast<size_t>(Index)]);
}

void TDamagedFilePanel::AddFileRow(int Index, const TFileCondition &Condition)
{
    // Rows are named by their index: paDamage0, paDamage1 and so on.
    auto *Row = new QWidget(this);   // owned by the panel
    Ui::TDamagedFileRow Form;
    Form.setupUi(Row);
    Row->setObjectName(QStringLiteral("paDamage%1").arg(Index));
    Form.laDamage->setText(DescribeDamage(Condition));
    // Selectable text gets click focus only; Tab stops at the finding too.
    Form.laDamage->setFocusPolicy(Qt::StrongFocus);
    // Only the file's content is at fault with NUL bytes or a long line; a
    // folder or a file this user may not read needs the user's own hand.
    // Taking out NUL bytes is the one repair that loses nothing.
    if (Condition.Damage == TFileDamage::NulBytes || Condition.Damage == TFileDamage::LongLine)
        connect(Form.buRestore, &QPushButton::clicked, this,
                [this, Index] { RestoreBackup(FDamaged[static_cast<size_t>(Index)]); });
    else
        delete Form.buRestore;
    // A long line gets Restore but not Repair. A button that does not apply is deleted, which
    // takes it out of the row.
    if (Condition.Damage == TFileDamage::NulBytes)
        connect(Form.buRepair, &QPushButton::clicked, this,
                [this, Index] { Repair(FDamaged[static_cast<size_t>(Index)]); });
    else
        delete Form.buRepair;
    // Open folder is kept for every kind of damage.
    connect(Form.buOpenFolder, &QPushButton::clicked, this,
            [this, Index] { OpenFolder(FDamaged[static_cast<size_t>(Index)]); });
    ui->RowsLayout->addWidget(Row);
}

void TDamagedFilePanel::RestoreBackup(const TFileCondition &Condition)
{
    const QString Path = Condition.File.Path;
    const std::vector<TConfigBackup> Backups = FindBackups(Path);
    if (Backups.empty()) {
        // A non-empty FolderProblem is shown as the reason. Otherwise the message names the backup
        // folder that was searched.
        const QString Problem = ConfigBackup::FolderProblem();
        Tell(Problem.isEmpty() ? tr("There is no backup of %1 in %2.")
                                     .arg(DisplayPath(Path), DisplayPath(ODBCPlatform::BackupFolder()))
                               : tr("No backup of %1 can be offered: %2").arg(DisplayPath(Path), Problem));
        return;
    }
    // What the file holds as the user chooses; replaced only if it still does.
    const std::optional<QByteArray> Damaged = FileIO::ReadFile(Path);
    const QString Chosen = ChooseBackup(this, Path, Backups);
    if (Chosen.isEmpty())
        return;
    QFile Backup(Chosen);
    QByteArray Content;
    // A backup that cannot be opened leaves Backup closed and Content empty, and the check below
    // refuses it.
    if (Backup.open(QIODevice::ReadOnly))
        Content = Backup.readAll();
    QString CopyPath;
    QString Error;
    // Three cases are refused: a backup that holds NUL bytes, a backup that cannot be opened, and
    // a damaged file that could not be read before the choice, since ReplaceDamagedFile needs
    // those bytes.
    if (!Backup.isOpen() || Content.contains('\0') || !Damaged) {
        Tell(tr("The backup %1 cannot be used; nothing was changed.").arg(DisplayPath(Chosen)), QMessageBox::Warning);
        return;
    }
    // On success, CopyPath names the kept copy of the damaged file; on failure, Error holds the
    // message shown.
    if (!ReplaceDamagedFile(Path, *Damaged, Content, CopyPath, Error)) {
        Tell(Error, QMessageBox::Warning);
        return;
    }
    Tell(tr("%1 was restored from %2. The damaged file was kept as %3.")
             .arg(DisplayPath(Path), DisplayPath(Chosen), DisplayPath(CopyPath)));
    // The signal is emitted only after a replacement succeeded.
    emit FileReplaced();
}

void TDamagedFilePanel::Repair(const TFileCondition &Condition)
{
    const QString Path = Condition.File.Path;
    QByteArray Damaged;
    QByteArray Repaired;
    QString Error;
    // ReadRepaired fills both the current bytes and the repaired ones, and the current bytes go to
    // ReplaceDamagedFile with the new content.
    if (!ReadRepaired(Path, Damaged, Repaired, Error)) {
        Tell(Error, QMessageBox::Warning);
        return;
    }
    // Declining the preview changes nothing and shows no message.
    if (!ConfirmRepair(this, Condition, Repaired))
        return;
    QString CopyPath;
    if (!ReplaceDamagedFile(Path, Damaged, Repaired, CopyPath, Error)) {
        Tell(Error, QMessageBox::Warning);
        return;
    }
    Tell(tr("%1 was repaired. The damaged file was kept as %2.").arg(DisplayPath(Path), DisplayPath(CopyPath)));
    emit FileReplaced();
}

void TDamagedFilePanel::OpenFolder(const TFileCondition &Condition)
{
    // The result of openUrl is not checked, so a failure to open shows nothing.
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(Condition.File.Path).absolutePath()));
}
