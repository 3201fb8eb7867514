#include "frames/DamagedFilePanel.h"

#include "dataservice/ConfigFileRepair.h"
#include "dataservice/DSFileIO.h"
#include "dataservice/DSFiles.h"
#include "dataservice/MessageDialog.h"
#include "odbc/ODBCPlatform.h"
#include "widgets/ProductTexts.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QUrl>

namespace {

const QString PanelCaption = QStringLiteral(QUORIN_PRODUCT_NAME);

void Tell(const QString &Text, QMessageBox::Icon Icon = QMessageBox::Information)
{
    ShowMessage({PanelCaption, Text, Icon, QMessageBox::Ok});
}

QDialogButtonBox *OkCancelButtons(QDialog &Dialog, const QString &OkText)
{
    auto *Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &Dialog);
    Buttons->button(QDialogButtonBox::Ok)->setText(OkText);
    Buttons->button(QDialogButtonBox::Cancel)->setText(QCoreApplication::translate("TDamagedFilePanel", "&Cancel"));
    QObject::connect(Buttons, &QDialogButtonBox::accepted, &Dialog, &QDialog::accept);
    QObject::connect(Buttons, &QDialogButtonBox::rejected, &Dialog, &QDialog::reject);
    return Buttons;
}

// The backups newest first with their dates; a backup that holds NUL bytes
// itself is listed but cannot be chosen. Empty when the user cancels.
QString ChooseBackup(QWidget *Owner, const QString &FilePath, const std::vector<TConfigBackup> &Backups)
{
    QDialog Dialog(Owner);
    Dialog.setObjectName(QStringLiteral("BackupChooser"));
    Dialog.setWindowTitle(QCoreApplication::translate("TDamagedFilePanel", "Restore a backup"));
    auto *Layout = new QVBoxLayout(&Dialog);
    auto *laBackups = new QLabel(
        QCoreApplication::translate("TDamagedFilePanel", "&Backups of %1, newest first:").arg(DisplayPath(FilePath)), &Dialog);
    Layout->addWidget(laBackups);
    auto *List = new QListWidget(&Dialog);
    List->setObjectName(QStringLiteral("lbBackups"));
    laBackups->setBuddy(List);
    for (const TConfigBackup &Backup : Backups) {
        // The copy's own name spells out the whole path of its file; the
        // date and size are what tell copies of one file apart.
        QString Text = Backup.Modified.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral("  ")
                     + QCoreApplication::translate("TDamagedFilePanel", "%1 bytes").arg(QFileInfo(Backup.Path).size());
        if (Backup.Damaged)
            Text += QCoreApplication::translate("TDamagedFilePanel", "  (damaged too)");
        auto *Item = new QListWidgetItem(Text, List);
        Item->setData(Qt::UserRole, Backup.Path);
        if (Backup.Damaged)
            Item->setFlags(Item->flags() & ~(Qt::ItemIsEnabled | Qt::ItemIsSelectable));
    }
    Layout->addWidget(List);
    QDialogButtonBox *Buttons = OkCancelButtons(Dialog, QCoreApplication::translate("TDamagedFilePanel", "&Restore"));
    QPushButton *Restore = Buttons->button(QDialogButtonBox::Ok);
    Restore->setEnabled(false);
    QObject::connect(List, &QListWidget::currentItemChanged, Restore,
                     [Restore](QListWidgetItem *Current) {
                         Restore->setEnabled(Current && (Current->flags() & Qt::ItemIsEnabled));
                     });
    Layout->addWidget(Buttons);
    for (int Row = 0; Row < List->count(); ++Row) {
        if (List->item(Row)->flags() & Qt::ItemIsEnabled) {
            List->setCurrentRow(Row);
            break;
        }
    }
    if (Dialog.exec() != QDialog::Accepted || !List->currentItem())
        return QString();
    return List->currentItem()->data(Qt::UserRole).toString();
}

bool ConfirmRepair(QWidget *Owner, const TFileCondition &Condition, const QByteArray &Repaired)
{
    QDialog Dialog(Owner);
    Dialog.setObjectName(QStringLiteral("RepairPreview"));
    Dialog.setWindowTitle(QCoreApplication::translate("TDamagedFilePanel", "Repair %1").arg(DisplayPath(Condition.File.Path)));
    Dialog.resize(560, 420);
    auto *Layout = new QVBoxLayout(&Dialog);
    auto *Explanation = new QLabel(
        QCoreApplication::translate("TDamagedFilePanel", "The %1 NUL byte(s) are taken out and nothing else changes. A copy of the "
                       "damaged file is kept. The file will then &read:")
            .arg(Condition.NulCount),
        &Dialog);
    Explanation->setWordWrap(true);
    Layout->addWidget(Explanation);
    auto *Text = new QPlainTextEdit(QString::fromUtf8(Repaired), &Dialog);
    Text->setObjectName(QStringLiteral("edRepaired"));
    Text->setReadOnly(true);
    Text->setTabChangesFocus(true);
    Explanation->setBuddy(Text);
    Text->setLineWrapMode(QPlainTextEdit::NoWrap);
    Layout->addWidget(Text);
    Layout->addWidget(OkCancelButtons(Dialog, QCoreApplication::translate("TDamagedFilePanel", "&Write")));
    return Dialog.exec() == QDialog::Accepted;
}

QPushButton *AddButton(QHBoxLayout *Row, QWidget *Owner, const QString &Name, const QString &Text)
{
    auto *Button = new QPushButton(Text, Owner);
    Button->setObjectName(Name);
    Row->addWidget(Button);
    return Button;
}

} // namespace

TDamagedFilePanel::TDamagedFilePanel(QWidget *Owner) : QWidget(Owner)
{
    auto *Layout = new QVBoxLayout(this);
    FRows = new QVBoxLayout;
    Layout->addLayout(FRows);
    Layout->addStretch();
}

void TDamagedFilePanel::ClearRows()
{
    while (QLayoutItem *Item = FRows->takeAt(0)) {
        if (QWidget *Row = Item->widget())
            delete Row;
        delete Item;
    }
}

void TDamagedFilePanel::SetDamagedFiles(const std::vector<TFileCondition> &Damaged)
{
    ClearRows();
    FDamaged = Damaged;
    for (int Index = 0; Index < static_cast<int>(FDamaged.size()); ++Index)
        AddFileRow(Index, FDamaged[static_cast<size_t>(Index)]);
}

void TDamagedFilePanel::AddFileRow(int Index, const TFileCondition &Condition)
{
    auto *Row = new QWidget(this);   // owned by the panel
    Row->setObjectName(QStringLiteral("paDamage%1").arg(Index));
    auto *Layout = new QVBoxLayout(Row);
    auto *Text = new QLabel(DescribeDamage(Condition), Row);
    Text->setObjectName(QStringLiteral("laDamage"));
    Text->setWordWrap(true);
    Text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    Text->setFocusPolicy(Qt::StrongFocus);
    Layout->addWidget(Text);
    auto *Buttons = new QHBoxLayout;
    // Only the file's content is at fault with NUL bytes or a long line; a
    // folder or a file this user may not read needs the user's own hand.
    // Taking out NUL bytes is the one repair that loses nothing.
    if (Condition.Damage == TFileDamage::NulBytes || Condition.Damage == TFileDamage::LongLine)
        connect(AddButton(Buttons, Row, QStringLiteral("buRestore"), tr("Restore a bac&kup...")),
                &QPushButton::clicked, this, [this, Index] { RestoreBackup(FDamaged[static_cast<size_t>(Index)]); });
    if (Condition.Damage == TFileDamage::NulBytes)
        connect(AddButton(Buttons, Row, QStringLiteral("buRepair"), tr("Repa&ir...")),
                &QPushButton::clicked, this, [this, Index] { Repair(FDamaged[static_cast<size_t>(Index)]); });
    connect(AddButton(Buttons, Row, QStringLiteral("buOpenFolder"), tr("&Open folder")),
            &QPushButton::clicked, this, [this, Index] { OpenFolder(FDamaged[static_cast<size_t>(Index)]); });
    Buttons->addStretch();
    Layout->addLayout(Buttons);
    FRows->addWidget(Row);
}

void TDamagedFilePanel::RestoreBackup(const TFileCondition &Condition)
{
    const QString Path = Condition.File.Path;
    const std::vector<TConfigBackup> Backups = FindBackups(Path);
    if (Backups.empty()) {
        const QString Problem = DSBackup::FolderProblem();
        Tell(Problem.isEmpty()
                 ? tr("There is no backup of %1 in %2.").arg(DisplayPath(Path), DisplayPath(ODBCPlatform::BackupFolder()))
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
    if (Backup.open(QIODevice::ReadOnly))
        Content = Backup.readAll();
    QString CopyPath;
    QString Error;
    if (!Backup.isOpen() || Content.contains('\0') || !Damaged) {
        Tell(tr("The backup %1 cannot be used; nothing was changed.").arg(DisplayPath(Chosen)),
             QMessageBox::Warning);
        return;
    }
    if (!ReplaceDamagedFile(Path, *Damaged, Content, CopyPath, Error)) {
        Tell(Error, QMessageBox::Warning);
        return;
    }
    Tell(tr("%1 was restored from %2. The damaged file was kept as %3.")
             .arg(DisplayPath(Path), DisplayPath(Chosen), DisplayPath(CopyPath)));
    emit FileReplaced();
}

void TDamagedFilePanel::Repair(const TFileCondition &Condition)
{
    const QString Path = Condition.File.Path;
    QByteArray Damaged;
    QByteArray Repaired;
    QString Error;
    if (!ReadRepaired(Path, Damaged, Repaired, Error)) {
        Tell(Error, QMessageBox::Warning);
        return;
    }
    if (!ConfirmRepair(this, Condition, Repaired))
        return;
    QString CopyPath;
    if (!ReplaceDamagedFile(Path, Damaged, Repaired, CopyPath, Error)) {
        Tell(Error, QMessageBox::Warning);
        return;
    }
    Tell(tr("%1 was repaired. The damaged file was kept as %2.")
             .arg(DisplayPath(Path), DisplayPath(CopyPath)));
    emit FileReplaced();
}

void TDamagedFilePanel::OpenFolder(const TFileCondition &Condition)
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(Condition.File.Path).absolutePath()));
}
