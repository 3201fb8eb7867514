#include "frames/PoolingFrame.h"

#include "dataservice/ConfigFileCheck.h"
#include "dataservice/DataServiceRelease.h"
#include "dataservice/MessageDialog.h"
#include "widgets/TabLeavingDelegate.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

QString ProbeTip()
{
    return QCoreApplication::translate(
        "TPoolingFrame",
        "CPProbe: a statement iODBC runs on a pooled connection to find out whether it still works, "
        "when the driver cannot tell (for example \"SELECT 1\").");
}

QString RetryTip()
{
    return QCoreApplication::translate(
        "TPoolingFrame",
        "Retry Wait, in [ODBC Connection Pooling]: seconds iODBC waits before it tries a pooled connection "
        "again whose server could not be reached. Empty: no wait.");
}

QString FileTip(const QString &Tip, TODBCConfigLocation Location)
{
    return Tip + QLatin1Char('\n')
           + QCoreApplication::translate("TPoolingFrame", "Kept in %1.").arg(DisplayPath(DriverFilePath(Location)));
}

} // namespace

TPoolingFrame::TPoolingFrame(QWidget *Owner) : QWidget(Owner) { CreateControls(); }

void TPoolingFrame::CreateControls()
{
    auto *Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(0, 0, 0, 0);
    const TPoolingTexts Texts = PoolingTexts();
    const TDriverManager &Manager = DriverManagerInUse();
    auto *Intro = new QLabel(Texts.Intro, this);
    Intro->setWordWrap(true);
    Layout->addWidget(Intro);
    FcbPooling = new QCheckBox(tr("Pool the connections of every progra&m"), this);
    FcbPooling->setObjectName(QStringLiteral("cbPooling"));
    FcbPooling->setToolTip(Texts.Switch);
    FcbPooling->setVisible(Manager.HasPoolingSwitch);
    Layout->addWidget(FcbPooling);

    FGrid = new QTableWidget(0, 3, this);
    FGrid->setObjectName(QStringLiteral("PoolingGrid"));
    FGrid->setAccessibleName(tr("Connection pooling per driver"));
    FGrid->setAccessibleDescription(tr("Each driver the driver manager lists, with its pooling settings"));
    FGrid->setHorizontalHeaderLabels({tr("Driver"), tr("Time-out (s)"), tr("Probe statement")});
    FGrid->horizontalHeaderItem(pcTimeout)->setToolTip(Texts.Timeout);
    FGrid->horizontalHeaderItem(pcProbe)->setToolTip(ProbeTip());
    FGrid->setColumnHidden(pcProbe, !Manager.HasPoolingProbe);
    FGrid->horizontalHeader()->setStretchLastSection(true);
    FGrid->verticalHeader()->hide();
    FGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    FGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    // Tab leaves the grid (also from a cell being edited); the arrows move
    // between cells.
    FGrid->setTabKeyNavigation(false);
    FGrid->setItemDelegate(new TTabLeavingDelegate(FGrid));
    Layout->addWidget(FGrid, 1);

    auto *Bottom = new QHBoxLayout;
    auto *RetryLabel = new QLabel(tr("Retry &wait (s):"), this);
    FedRetryWait = new QLineEdit(this);
    FedRetryWait->setObjectName(QStringLiteral("edRetryWait"));
    // Room for a number of seconds, as wide as a typing field needs at any scale.
    FedRetryWait->setMinimumWidth(fontMetrics().horizontalAdvance(QLatin1Char('0')) * 12);
    FedRetryWait->setMaximumWidth(qMax(140, FedRetryWait->minimumWidth()));
    RetryLabel->setBuddy(FedRetryWait);
    RetryLabel->setToolTip(RetryTip());
    FbuSave = new QPushButton(tr("&Save"), this);
    FbuSave->setObjectName(QStringLiteral("buSave"));
    FbuRevert = new QPushButton(tr("&Revert"), this);
    FbuRevert->setObjectName(QStringLiteral("buRevert"));
    Bottom->addWidget(RetryLabel);
    Bottom->addWidget(FedRetryWait);
    RetryLabel->setVisible(Manager.HasPoolingProbe);
    FedRetryWait->setVisible(Manager.HasPoolingProbe);
    Bottom->addStretch(1);
    Bottom->addWidget(FbuSave);
    Bottom->addWidget(FbuRevert);
    Layout->addLayout(Bottom);

    connect(FGrid, &QTableWidget::itemChanged, this, [this] { UpdateButtons(); });
    connect(FedRetryWait, &QLineEdit::textChanged, this, [this] { UpdateButtons(); });
    connect(FcbPooling, &QCheckBox::toggled, this, [this] { UpdateButtons(); });
    connect(FbuSave, &QPushButton::clicked, this, &TPoolingFrame::Save);
    connect(FbuRevert, &QPushButton::clicked, this, &TPoolingFrame::ShowSettings);
}

void TPoolingFrame::Init()
{
    // iODBC must never be handed a damaged odbcinst.ini; the Drivers page
    // says which file it is and offers the repair.
    const bool Damaged = !DataService->DamagedFiles(TCataloguePart::Drivers).empty();
    setEnabled(!Damaged);
    if (Damaged)
        return;
    FSettings = WithRelease([&] { return LoadPoolingSettings(*DataService); });
    ShowSettings();
}

void TPoolingFrame::ShowSettings()
{
    const QSignalBlocker Block(FGrid);
    FGrid->setRowCount(int(FSettings.Drivers.size()));
    for (int Row = 0; Row < FGrid->rowCount(); ++Row) {
        const TDriverPooling &Driver = FSettings.Drivers[size_t(Row)];
        auto *Name = new QTableWidgetItem(Driver.DriverName);
        Name->setFlags(Name->flags() & ~Qt::ItemIsEditable);
        auto *Timeout = new QTableWidgetItem(Driver.Timeout.Value);
        Timeout->setToolTip(FileTip(PoolingTexts().Timeout, Driver.Timeout.Location));
        auto *Probe = new QTableWidgetItem(Driver.Probe.Value);
        Probe->setToolTip(FileTip(ProbeTip(), Driver.Probe.Location));
        FGrid->setItem(Row, pcDriver, Name);
        FGrid->setItem(Row, pcTimeout, Timeout);
        FGrid->setItem(Row, pcProbe, Probe);
    }
    FGrid->resizeColumnToContents(pcDriver);
    FedRetryWait->setText(FSettings.RetryWait.Value);
    {
        const QSignalBlocker Block(FcbPooling);
        FcbPooling->setChecked(IsPoolingOn(FSettings.Pooling.Value));
    }
    FcbPooling->setToolTip(FileTip(PoolingTexts().Switch, FSettings.Pooling.Location));
    FedRetryWait->setToolTip(FileTip(RetryTip(), FSettings.RetryWait.Location));
    UpdateButtons();
}

TPoolingSettings TPoolingFrame::EditedSettings() const
{
    TPoolingSettings Edited = FSettings;
    Edited.RetryWait.Value = FedRetryWait->text().trimmed();
    // An unchanged box keeps the word the file has ("on", "1"...).
    if (FcbPooling->isChecked() != IsPoolingOn(FSettings.Pooling.Value))
        Edited.Pooling.Value = FcbPooling->isChecked() ? PoolingOnValue() : QStringLiteral("No");
    for (int Row = 0; Row < FGrid->rowCount() && size_t(Row) < Edited.Drivers.size(); ++Row) {
        Edited.Drivers[size_t(Row)].Timeout.Value = FGrid->item(Row, pcTimeout)->text().trimmed();
        Edited.Drivers[size_t(Row)].Probe.Value = FGrid->item(Row, pcProbe)->text().trimmed();
    }
    return Edited;
}

void TPoolingFrame::UpdateButtons()
{
    const TPoolingSettings Edited = EditedSettings();
    const bool Changed = Edited.Pooling != FSettings.Pooling || Edited.RetryWait != FSettings.RetryWait
                      || Edited.Drivers != FSettings.Drivers;
    FbuSave->setEnabled(Changed);
    FbuRevert->setEnabled(Changed);
}

bool TPoolingFrame::Save()
{
    const TPoolingSettings Edited = EditedSettings();
    QString Error;
    const bool Saved = WithRelease([&] { return SavePoolingSettings(*DataService, FSettings, Edited, Error); });
    if (!Saved) {
        ShowErrorBox(Error);
        return false;
    }
    Init();
    return true;
}
