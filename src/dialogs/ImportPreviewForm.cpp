/*
 * Lists a template's data sources in a three-column grid. Rows map by index onto FRows, so the
 * grid's row order must stay that of FRows. The chosen target sets each row's state text and
 * whether its name can be ticked. Chosen collects the ticked records, and OK is enabled only while
 * that list is not empty.
 */
#include "dialogs/ImportPreviewForm.h"
#include "ui_ImportPreviewForm.h"

#include <QRadioButton>
#include <QTableWidget>

namespace {

enum TPreviewColumn { pcName, pcDriver, pcState };

}   // namespace

TImportPreviewForm::TImportPreviewForm(QWidget *Owner, std::vector<TImportPreviewRow> Rows, TODBCConfigLocation Target)
    : TODBCEditorForm(Owner), ui(std::make_unique<Ui::TImportPreviewForm>()), FRows(std::move(Rows))
{
    setObjectName(QStringLiteral("ImportPreviewForm"));
    setWindowTitle(tr("Import Data Sources"));
    auto *Content = new QWidget(ClientArea());
    ui->setupUi(Content);
    Content->setObjectName(QStringLiteral("paClient"));
    ClientArea()->layout()->addWidget(Content);
    ui->Grid->setRowCount(static_cast<int>(FRows.size()));
    ui->Grid->setColumnWidth(pcName, 180);
    ui->Grid->setColumnWidth(pcDriver, 160);
    for (int Row = 0; Row < ui->Grid->rowCount(); ++Row) {
        auto *Name = new QTableWidgetItem(FRows[Row].Record.Name);
        // Created checkable; ShowStates, run through SetTarget, then decides the tick and may take
        // the flag away.
        Name->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        ui->Grid->setItem(Row, pcName, Name);
        ui->Grid->setItem(Row, pcDriver, new QTableWidgetItem(FRows[Row].Record.DriverName));
        ui->Grid->setItem(Row, pcState, new QTableWidgetItem);
    }
    SetClientSize(560, 360);
    PlaceCancelLeftOfOK();
    SetTarget(Target);
    // toggled fires both when rbUser turns on and when it turns off, so a switch either way
    // refreshes the states.
    connect(ui->rbUser, &QRadioButton::toggled, this, [this] { ShowStates(); });
}

TImportPreviewForm::~TImportPreviewForm() = default;

QTableWidget *TImportPreviewForm::Table() const
{
    return ui->Grid;
}

TODBCConfigLocation TImportPreviewForm::Target() const
{
    // Anything other than System being checked counts as the user configuration.
    return ui->rbSystem->isChecked() ? clSystem : clUser;
}

void TImportPreviewForm::SetTarget(TODBCConfigLocation Location)
{
    (Location == clSystem ? ui->rbSystem : ui->rbUser)->setChecked(true);
    ShowStates();
}

// A row that cannot go into the chosen configuration is unticked and off;
// one that can is ticked again when the target changes back.
void TImportPreviewForm::ShowStates()
{
    const bool System = Target() == clSystem;
    for (int Row = 0; Row < ui->Grid->rowCount(); ++Row) {
        const TImportPreviewRow &Preview = FRows[Row];
        const bool Importable = System ? Preview.SystemImportable : Preview.UserImportable;
        ui->Grid->item(Row, pcState)->setText(System ? Preview.SystemState : Preview.UserState);
        QTableWidgetItem *Name = ui->Grid->item(Row, pcName);
        Name->setFlags(Importable ? (Name->flags() | Qt::ItemIsUserCheckable)
                                  : (Name->flags() & ~Qt::ItemIsUserCheckable));
        // Rows are ticked again on every refresh, so ticks the user removed come back after a
        // change of target.
        Name->setCheckState(Importable ? Qt::Checked : Qt::Unchecked);
    }
}

std::vector<TDataSourceName> TImportPreviewForm::Chosen() const
{
    std::vector<TDataSourceName> Result;
    // ShowStates leaves a row that cannot be imported unticked and without the checkable flag, so
    // the user cannot put it into this list.
    for (int Row = 0; Row < ui->Grid->rowCount(); ++Row)
        if (ui->Grid->item(Row, pcName)->checkState() == Qt::Checked)
            Result.push_back(FRows[Row].Record);
    return Result;
}

bool TImportPreviewForm::IsOKEnable() const
{
    return !Chosen().empty();
}
