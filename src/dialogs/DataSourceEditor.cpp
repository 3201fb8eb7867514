/*
 * Edits one data source record bound by SetInstance. The name and description go into line edits,
 * and every parameter whose keyword is not a driver keyword becomes a grid row. Edit shows the
 * form modally; on OK, PostValues writes the fields back into that same record and keeps its
 * driver-keyword entries. Test Connection posts first and then hands the record to
 * TConnectionTestProgress. OK needs a name that is not blank, and CanAccept refuses text that
 * cannot be written.
 */
#include "dialogs/DataSourceEditor.h"

#include "ui_DataSourceEditor.h"
#include "widgets/UpdatesOff.h"

#include "dataservice/DSClasses.h"
#include "dataservice/DSRules.h"
#include "widgets/MessageDialog.h"
#include "dialogs/ConnectionTestProgress.h"
#include "widgets/ActionButton.h"
#include "widgets/IdleActions.h"

#include <QBoxLayout>
#include <QEvent>
#include <algorithm>

TDataSourceEditor::TDataSourceEditor(QWidget *Owner)
    : TODBCEditorForm(Owner), ui(std::make_unique<Ui::TDataSourceEditor>())
{
    auto *Content = new QWidget(ClientArea());
    ui->setupUi(Content);
    Content->setObjectName(QStringLiteral("paClient"));
    ClientArea()->layout()->addWidget(Content);
    // The form keeps Test Connection with its other controls; at run time it
    // belongs at the left end of the inherited bottom bar.
    static_cast<QBoxLayout *>(paBottom()->layout())->insertWidget(0, ui->buTestConnection);
    SetClientSize(470, 410);

    ui->Grid->setAccessibleName(tr("Keywords and values"));
    ui->Grid->setAccessibleDescription(tr("The keys of the data source, one per row; F2 edits a cell"));
    ui->buTestConnection->setAccessibleDescription(tr("Connects with what is entered, without saving it"));
    // The two fields line up, however long their labels are in a language.
    const int LabelWidth = std::max(ui->laDataSourceName->sizeHint().width(), ui->laDescription->sizeHint().width());
    // Each label gets the larger of the two size hints as its minimum width, so both edits start
    // at the same x.
    ui->laDataSourceName->setMinimumWidth(LabelWidth);
    ui->laDescription->setMinimumWidth(LabelWidth);

    KeepDesignSize(ui->buAddParam, QSize(75, 25));
    KeepDesignSize(ui->buRemoveParam, QSize(75, 25));
    KeepDesignSize(ui->buTestConnection, QSize(122, 25));
    BindButtonToAction(ui->buAddParam, ui->acAddParam);
    BindButtonToAction(ui->buRemoveParam, ui->acRemoveParam);
    BindButtonToAction(ui->buTestConnection, ui->acTestConnection);
    connect(ui->acAddParam, &QAction::triggered, this, &TDataSourceEditor::acAddParamExecute);
    connect(ui->acRemoveParam, &QAction::triggered, this, &TDataSourceEditor::acRemoveParamExecute);
    connect(ui->acTestConnection, &QAction::triggered, this, &TDataSourceEditor::acTestConnectionExecute);
    // Remove is enabled only while the grid has a current row; currentRow is -1 when there is
    // none.
    IdleActions::Register(ui->acRemoveParam, [this] { return ui->Grid->currentRow() >= 0; });

    SetTabOrder();
    FormResize();
}

TDataSourceEditor::~TDataSourceEditor()
{
    FDataSource = nullptr;
}

void TDataSourceEditor::SetTabOrder()
{
    // Tab runs OK, Cancel, Test Connection, then the fields from top to bottom, ending on Remove.
    setTabOrder(buOK(), buCancel());
    setTabOrder(buCancel(), ui->buTestConnection);
    setTabOrder(ui->buTestConnection, ui->edDataSourceName);
    setTabOrder(ui->edDataSourceName, ui->edDescription);
    setTabOrder(ui->edDescription, ui->Grid);
    setTabOrder(ui->Grid, ui->buAddParam);
    setTabOrder(ui->buAddParam, ui->buRemoveParam);
}

QTableWidget *TDataSourceEditor::Grid() const
{
    return ui->Grid;
}
QAction *TDataSourceEditor::acAddParam() const
{
    return ui->acAddParam;
}
QAction *TDataSourceEditor::acRemoveParam() const
{
    return ui->acRemoveParam;
}
QAction *TDataSourceEditor::acTestConnection() const
{
    return ui->acTestConnection;
}

// Must be called before Edit, PostValues or a test, since each of them dereferences FDataSource.
// The record is kept by pointer, so it must outlive the editor's use of it.
void TDataSourceEditor::SetInstance(TDataSourceName *DataSource)
{
    FDataSource = DataSource;
    SetDSNName(DataSource->Name);
    SetDescription(DataSource->Description);
    setWindowTitle(tr("%1 Configuration").arg(DataSource->DriverName));
    TUpdatesOff Batch(ui->Grid);
    Clear();
    for (const QString &Entry : DataSource->Params) {
        const QString Keyword = ParamKeyword(Entry);
        // Driver keywords are hidden from the grid; PostValues leaves them in the record as they
        // were.
        if (!IsDriverKeyword(Keyword))
            ui->Grid->AppendRow(Keyword, ParamValue(Entry));
    }
}

bool TDataSourceEditor::Edit()
{
    if (ShowModal() != mrOK)
        return false;
    PostValues();
    return true;
}

void TDataSourceEditor::PostValues()
{
    FDataSource->Name = GetDSNName();
    FDataSource->Description = GetDescription();
    QStringList &Params = FDataSource->Params;
    // Walks backwards so that removeAt does not shift entries not yet visited. Example: with entry
    // 0 a driver keyword and entries 1 and 2 not, index 2 and then index 1 are removed, and index
    // 0 stays.
    for (qsizetype I = Params.size() - 1; I >= 0; --I)
        if (!IsDriverKeyword(ParamKeyword(Params.at(I))))
            Params.removeAt(I);
    for (int Row = 0; Row < ui->Grid->rowCount(); ++Row) {
        // Blank rows are dropped rather than written as empty parameters.
        if (!ui->Grid->IsBlankRow(Row))
            FDataSource->AddParam(ui->Grid->Keyword(Row), ui->Grid->Value(Row));
    }
}

QString TDataSourceEditor::GetDSNName() const
{
    return ui->edDataSourceName->text();
}
void TDataSourceEditor::SetDSNName(const QString &Value)
{
    ui->edDataSourceName->setText(Value);
}
QString TDataSourceEditor::GetDescription() const
{
    return ui->edDescription->text();
}
void TDataSourceEditor::SetDescription(const QString &Value)
{
    ui->edDescription->setText(Value);
}

void TDataSourceEditor::Clear()
{
    ui->Grid->setRowCount(0);
}

bool TDataSourceEditor::IsOKEnable() const
{
    const QString Name = GetDSNName();
    qsizetype First = 0;
    qsizetype Last = Name.size();
    // Characters with code 32 or below count as blank at both ends: "  " gives false, " a " gives
    // true.
    while (First < Last && Name.at(First).unicode() <= 32)
        ++First;
    while (Last > First && Name.at(Last - 1).unicode() <= 32)
        --Last;
    return First < Last;
}

void TDataSourceEditor::ShowMessageBox(const QString &Text, const QString &Caption, QMessageBox::Icon Kind)
{
    ShowMessage({Caption, Text, Kind, QMessageBox::Ok});
}

bool TDataSourceEditor::CanAccept()
{
    const QString Problem = FindControlCharacter();
    if (Problem.isEmpty())
        return true;
    ShowMessageBox(Problem, windowTitle(), QMessageBox::Warning);
    return false;
}

QString TDataSourceEditor::FindControlCharacter()
{
    // A temporary record carries only the name and description, so FindUnwritableText checks just
    // those two before the grid rows are checked.
    TDataSourceName Header;
    Header.Name = GetDSNName();
    Header.Description = GetDescription();
    if (const QString Problem = FindUnwritableText(Header); !Problem.isEmpty())
        return Problem;
    return ui->Grid->FindUnwritableRow();
}

// Alt+A and the button alike leave the focus on the new row's keyword.
void TDataSourceEditor::acAddParamExecute()
{
    ui->Grid->AddRow(QStringLiteral("param"), QStringLiteral("value"));
}

void TDataSourceEditor::acRemoveParamExecute()
{
    ui->Grid->RemoveCurrentRow();
}

void TDataSourceEditor::acTestConnectionExecute()
{
    // Writes the current entries into the bound record, so the test connects with what is typed
    // rather than with what was loaded.
    PostValues();
    // A cancelled test leaves the editor as it was.
    TConnectionTestProgress::RunAndReport(*FDataSource, this);
}

void TDataSourceEditor::FormActivate()
{
    ui->edDataSourceName->setFocus();
}

void TDataSourceEditor::changeEvent(QEvent *Event)
{
    TODBCEditorForm::changeEvent(Event);
    // Each time the window becomes active, focus returns to the name field.
    if (Event->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
}

void TDataSourceEditor::resizeEvent(QResizeEvent *Event)
{
    TODBCEditorForm::resizeEvent(Event);
    FormResize();
}

void TDataSourceEditor::FormResize()
{
    // Runs from the constructor and on every resize, so Cancel stays left of OK as the bar changes
    // width.
    PlaceCancelLeftOfOK();
    // 122 wide, or wider where its text needs it.
    KeepDesignSize(ui->buTestConnection, QSize(122, 25));
}
