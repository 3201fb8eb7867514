#include "dialogs/ImportPreviewForm.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

enum TPreviewColumn { pcName, pcDriver, pcState };

} // namespace

TImportPreviewForm::TImportPreviewForm(QWidget *Owner, std::vector<TImportPreviewRow> Rows,
                                       TODBCConfigLocation Target)
    : TODBCEditorForm(Owner), FRows(std::move(Rows))
{
    setObjectName(QStringLiteral("ImportPreviewForm"));
    setWindowTitle(tr("Import Data Sources"));
    auto *Layout = qobject_cast<QVBoxLayout *>(ClientArea()->layout());
    auto *laTable = new QLabel(tr("&Tick the data sources to import:"), ClientArea());
    FTable = new QTableWidget(static_cast<int>(FRows.size()), 3, ClientArea());
    FTable->setObjectName(QStringLiteral("Grid"));
    laTable->setBuddy(FTable);
    FTable->setHorizontalHeaderLabels({tr("Name"), tr("Driver"), tr("Import as")});
    // Tab leaves the table; the arrows move between rows, Space ticks.
    FTable->setTabKeyNavigation(false);
    FTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    FTable->verticalHeader()->hide();
    FTable->horizontalHeader()->setStretchLastSection(true);
    FTable->setColumnWidth(pcName, 180);
    FTable->setColumnWidth(pcDriver, 160);
    for (int Row = 0; Row < FTable->rowCount(); ++Row) {
        auto *Name = new QTableWidgetItem(FRows[Row].Record.Name);
        Name->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        FTable->setItem(Row, pcName, Name);
        FTable->setItem(Row, pcDriver, new QTableWidgetItem(FRows[Row].Record.DriverName));
        FTable->setItem(Row, pcState, new QTableWidgetItem);
    }
    auto *Targets = new QHBoxLayout;
    Targets->addWidget(new QLabel(tr("Import into:"), ClientArea()));
    FUser = new QRadioButton(tr("&User data sources"), ClientArea());
    FUser->setObjectName(QStringLiteral("rbUser"));
    FSystem = new QRadioButton(tr("&System data sources"), ClientArea());
    FSystem->setObjectName(QStringLiteral("rbSystem"));
    Targets->addWidget(FUser);
    Targets->addWidget(FSystem);
    Targets->addStretch();
    Layout->setContentsMargins(8, 8, 8, 0);
    Layout->addWidget(laTable);
    Layout->addWidget(FTable);
    Layout->addLayout(Targets);
    SetClientSize(560, 360);
    PlaceCancelLeftOfOK();
    SetTarget(Target);
    connect(FUser, &QRadioButton::toggled, this, [this] { ShowStates(); });
}

TODBCConfigLocation TImportPreviewForm::Target() const
{
    return FSystem->isChecked() ? clSystem : clUser;
}

void TImportPreviewForm::SetTarget(TODBCConfigLocation Location)
{
    (Location == clSystem ? FSystem : FUser)->setChecked(true);
    ShowStates();
}

// A row that cannot go into the chosen configuration is unticked and off;
// one that can is ticked again when the target changes back.
void TImportPreviewForm::ShowStates()
{
    const bool System = Target() == clSystem;
    for (int Row = 0; Row < FTable->rowCount(); ++Row) {
        const TImportPreviewRow &Preview = FRows[Row];
        const bool Importable = System ? Preview.SystemImportable : Preview.UserImportable;
        FTable->item(Row, pcState)->setText(System ? Preview.SystemState : Preview.UserState);
        QTableWidgetItem *Name = FTable->item(Row, pcName);
        Name->setFlags(Importable ? (Name->flags() | Qt::ItemIsUserCheckable)
                                  : (Name->flags() & ~Qt::ItemIsUserCheckable));
        Name->setCheckState(Importable ? Qt::Checked : Qt::Unchecked);
    }
}

std::vector<TDataSourceName> TImportPreviewForm::Chosen() const
{
    std::vector<TDataSourceName> Result;
    for (int Row = 0; Row < FTable->rowCount(); ++Row)
        if (FTable->item(Row, pcName)->checkState() == Qt::Checked)
            Result.push_back(FRows[Row].Record);
    return Result;
}

bool TImportPreviewForm::IsOKEnable() const
{
    return !Chosen().empty();
}
