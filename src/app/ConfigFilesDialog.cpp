/*
 * Dialog that shows the configuration files panel and a choice between iODBC and unixODBC. Picking
 * an entry only emits DriverManagerChosen; the dialog stores nothing itself and leaves the choice
 * to its owner.
 */
#include "app/ConfigFilesDialog.h"

#include "app/DriverManagerChoice.h"
#include "frames/ConfigFilesPanel.h"
#include "ui_ConfigFilesDialog.h"

#include <QPushButton>

TConfigFilesDialog::TConfigFilesDialog(QWidget *Parent) : QDialog(Parent), ui(std::make_unique<Ui::ConfigFilesDialog>())
{
    ui->setupUi(this);
    ui->Buttons->button(QDialogButtonBox::Close)->setText(tr("&Close"));
    // The choice starts on the remembered driver manager, else the one in use, so it shows what
    // the next start will use.
    FillDriverManagerChoice(RememberedDriverManager().value_or(DriverManagerInUse().Kind));
    connect(ui->Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // activated fires only on a user pick, never on the setCurrentIndex made while filling. An id
    // that FromId does not know emits nothing.
    connect(ui->cbDriverManager, &QComboBox::activated, this, [this] {
        if (const std::optional<TDriverManagerKind> Kind =
                TDriverManager::FromId(ui->cbDriverManager->currentData().toString()))
            emit DriverManagerChosen(*Kind);
    });
    ui->ConfigFilesPanel->Init();
}

TConfigFilesDialog::~TConfigFilesDialog() = default;

void TConfigFilesDialog::FillDriverManagerChoice(TDriverManagerKind Next)
{
    for (const TDriverManagerKind Kind : {TDriverManagerKind::IODBC, TDriverManagerKind::UnixODBC}) {
        const TDriverManager &Manager = TDriverManager::Of(Kind);
        ui->cbDriverManager->addItem(Manager.IsInstalled() ? Manager.DisplayName()
                                                           : tr("%1 (not installed)").arg(Manager.DisplayName()),
                                     QString::fromLatin1(Manager.Id));
        // The item just added is the last one, so count() - 1 selects it; a manager that is not
        // installed can still be chosen.
        if (Kind == Next)
            ui->cbDriverManager->setCurrentIndex(ui->cbDriverManager->count() - 1);
    }
}
