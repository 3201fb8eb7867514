/*
 * Shows and edits iODBC's connection pooling settings. Init reads them into FSettings unless an
 * odbcinst.ini is damaged, and ShowSettings copies them into the grid, the retry box and the
 * switch. Each edit runs UpdateButtons, which builds EditedSettings from the widgets and compares
 * it with FSettings. Save writes the edited settings next to the loaded ones, then calls Init to
 * read the files again. Revert only calls ShowSettings, so the edits are dropped and nothing is
 * read from the files.
 */
#include "frames/PoolingFrame.h"
#include "ui_PoolingFrame.h"

#include "configfiles/ConfigFileCheck.h"
#include "dataservice/DataServiceRelease.h"
#include "widgets/MessageDialog.h"
#include "widgets/TabLeavingDelegate.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

namespace {

// Serves both the header of the probe column and the tip of every probe cell.
QString ProbeTip()
{
    return QCoreApplication::translate(
        "TPoolingFrame", "CPProbe: a statement iODBC runs on a pooled connection to find out whether it still works, "
                         "when the driver cannot tell (for example \"SELECT 1\").");
}

QString RetryTip()
{
    return QCoreApplication::translate(
        "TPoolingFrame",
        "Retry Wait, in [ODBC Connection Pooling]: seconds iODBC waits before it tries a pooled connection "
        "again whose server could not be reached. Empty: no wait.");
}

// Adds a second line that names the file the value comes from, found from Location through
// DriverFilePath.
QString FileTip(const QString &Tip, TODBCConfigLocation Location)
{
    return Tip + QLatin1Char('\n')
         + QCoreApplication::translate("TPoolingFrame", "Kept in %1.").arg(DisplayPath(DriverFilePath(Location)));
}

}   // namespace

TPoolingFrame::TPoolingFrame(QWidget *Owner) : QWidget(Owner), ui(std::make_unique<Ui::TPoolingFrame>())
{
    ui->setupUi(this);
    // Runs before any signal is connected. The header items it sets tips on come from setupUi, so
    // it must follow that call.
    SetupForDriverManager();
    // Tab leaves the grid (also from a cell being edited); the arrows move
    // between cells.
    ui->PoolingGrid->setItemDelegate(new TTabLeavingDelegate(ui->PoolingGrid));
    // Room for a number of seconds, as wide as a typing field needs at any scale.
    ui->edRetryWait->setMinimumWidth(fontMetrics().horizontalAdvance(QLatin1Char('0')) * 12);
    // The width can never fall below the minimum. For example, with a '0' 14 pixels wide, the
    // minimum is 168 and so is the maximum; with an 8-pixel '0', the minimum is 96 and the maximum
    // 140.
    ui->edRetryWait->setMaximumWidth(qMax(140, ui->edRetryWait->minimumWidth()));

    // Every kind of edit works out the button state again from all the widgets.
    connect(ui->PoolingGrid, &QTableWidget::itemChanged, this, [this] { UpdateButtons(); });
    connect(ui->edRetryWait, &QLineEdit::textChanged, this, [this] { UpdateButtons(); });
    connect(ui->cbPooling, &QCheckBox::toggled, this, [this] { UpdateButtons(); });
    connect(ui->buSave, &QPushButton::clicked, this, &TPoolingFrame::Save);
    // Revert shows FSettings again; the files are not read.
    connect(ui->buRevert, &QPushButton::clicked, this, &TPoolingFrame::ShowSettings);
}

TPoolingFrame::~TPoolingFrame() = default;

QTableWidget *TPoolingFrame::Grid() const
{
    return ui->PoolingGrid;
}
QLineEdit *TPoolingFrame::edRetryWait() const
{
    return ui->edRetryWait;
}
QCheckBox *TPoolingFrame::cbPooling() const
{
    return ui->cbPooling;
}
QPushButton *TPoolingFrame::buSave() const
{
    return ui->buSave;
}
QPushButton *TPoolingFrame::buRevert() const
{
    return ui->buRevert;
}

// The texts and the settings the driver manager in use has.
void TPoolingFrame::SetupForDriverManager()
{
    const TPoolingTexts Texts = PoolingTexts();
    const TDriverManager &Manager = DriverManagerInUse();
    ui->laIntro->setText(Texts.Intro);
    ui->cbPooling->setToolTip(Texts.Switch);
    ui->cbPooling->setVisible(Manager.HasPoolingSwitch);
    ui->PoolingGrid->horizontalHeaderItem(pcTimeout)->setToolTip(Texts.Timeout);
    ui->PoolingGrid->horizontalHeaderItem(pcProbe)->setToolTip(ProbeTip());
    ui->PoolingGrid->setColumnHidden(pcProbe, !Manager.HasPoolingProbe);
    ui->laRetryWait->setToolTip(RetryTip());
    ui->laRetryWait->setVisible(Manager.HasPoolingProbe);
    ui->edRetryWait->setVisible(Manager.HasPoolingProbe);
}

void TPoolingFrame::Init()
{
    // iODBC must never be handed a damaged odbcinst.ini; the Drivers page
    // says which file it is and offers the repair.
    const bool Damaged = !DataService->DamagedFiles(TCataloguePart::Drivers).empty();
    // While disabled, FSettings and the widgets keep whatever they held before.
    setEnabled(!Damaged);
    if (Damaged)
        return;
    FSettings = WithRelease([&] { return LoadPoolingSettings(*DataService); });
    ShowSettings();
}

void TPoolingFrame::ShowSettings()
{
    // Blocked, so that no itemChanged reaches UpdateButtons while the cells are half made.
    // UpdateButtons reads every row's cells, and it runs once at the end.
    const QSignalBlocker Block(ui->PoolingGrid);
    // The rows follow Drivers exactly, so rows left over from an earlier, longer list are removed.
    ui->PoolingGrid->setRowCount(int(FSettings.Drivers.size()));
    for (int Row = 0; Row < ui->PoolingGrid->rowCount(); ++Row) {
        const TDriverPooling &Driver = FSettings.Drivers[size_t(Row)];
        auto *Name = new QTableWidgetItem(Driver.DriverName);
        // Only the time-out and probe cells can be edited; those are the two that EditedSettings
        // reads back.
        Name->setFlags(Name->flags() & ~Qt::ItemIsEditable);
        auto *Timeout = new QTableWidgetItem(Driver.Timeout.Value);
        Timeout->setToolTip(FileTip(PoolingTexts().Timeout, Driver.Timeout.Location));
        auto *Probe = new QTableWidgetItem(Driver.Probe.Value);
        Probe->setToolTip(FileTip(ProbeTip(), Driver.Probe.Location));
        ui->PoolingGrid->setItem(Row, pcDriver, Name);
        ui->PoolingGrid->setItem(Row, pcTimeout, Timeout);
        ui->PoolingGrid->setItem(Row, pcProbe, Probe);
    }
    ui->PoolingGrid->resizeColumnToContents(pcDriver);
    ui->edRetryWait->setText(FSettings.RetryWait.Value);
    {
        // Keeps toggled from running UpdateButtons before the tips below are set.
        const QSignalBlocker Block(ui->cbPooling);
        ui->cbPooling->setChecked(IsPoolingOn(FSettings.Pooling.Value));
    }
    ui->cbPooling->setToolTip(FileTip(PoolingTexts().Switch, FSettings.Pooling.Location));
    ui->edRetryWait->setToolTip(FileTip(RetryTip(), FSettings.RetryWait.Location));
    UpdateButtons();
}

TPoolingSettings TPoolingFrame::EditedSettings() const
{
    TPoolingSettings Edited = FSettings;
    // Trimmed, so typing only spaces into an empty box does not count as a change.
    Edited.RetryWait.Value = ui->edRetryWait->text().trimmed();
    // An unchanged box keeps the word the file has ("on", "1"...).
    if (ui->cbPooling->isChecked() != IsPoolingOn(FSettings.Pooling.Value))
        Edited.Pooling.Value = ui->cbPooling->isChecked() ? PoolingOnValue() : QStringLiteral("No");
    // Bound by both counts, so a grid and a list of different lengths still match row for row.
    for (int Row = 0; Row < ui->PoolingGrid->rowCount() && size_t(Row) < Edited.Drivers.size(); ++Row) {
        Edited.Drivers[size_t(Row)].Timeout.Value = ui->PoolingGrid->item(Row, pcTimeout)->text().trimmed();
        Edited.Drivers[size_t(Row)].Probe.Value = ui->PoolingGrid->item(Row, pcProbe)->text().trimmed();
    }
    return Edited;
}

void TPoolingFrame::UpdateButtons()
{
    const TPoolingSettings Edited = EditedSettings();
    // The same answer enables both Save and Revert.
    const bool Changed = Edited.Pooling != FSettings.Pooling || Edited.RetryWait != FSettings.RetryWait
                      || Edited.Drivers != FSettings.Drivers;
    ui->buSave->setEnabled(Changed);
    ui->buRevert->setEnabled(Changed);
}

bool TPoolingFrame::Save()
{
    const TPoolingSettings Edited = EditedSettings();
    // The loaded settings go in as the before state, with the edited ones. ShowIfFailed has
    // already told the user when it answers false.
    if (!ShowIfFailed(WithRelease([&] { return SavePoolingSettings(*DataService, FSettings, Edited); })))
        return false;
    // Reads the files again, so FSettings matches what was written and both buttons go off.
    Init();
    return true;
}
