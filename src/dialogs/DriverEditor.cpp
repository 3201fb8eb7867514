/*
 * Edits a driver section held in memory; the constructor copies it into FOriginal. The Driver and
 * Setup entries go into two line edits and every other key into the grid. Section rebuilds a
 * section from these and keeps the original positions of the two library keys. OK is enabled while
 * the name and the driver library are not empty, checked again on each keystroke. CanAccept checks
 * the grid and then the rebuilt section before the dialog can close.
 */
#include "dialogs/DriverEditor.h"
#include "ui_DriverEditor.h"

#include "dataservice/DSRules.h"
#include "dataservice/DSText.h"
#include "widgets/MessageDialog.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>

namespace {

const QString DriverKey = QStringLiteral("Driver");
const QString SetupKey = QStringLiteral("Setup");

// True for the two keys edited in their own fields; grid rows with these keys are skipped by
// Section.
bool IsLibraryKey(const QString &Key)
{
    return DSText::SameTextAscii(Key, DriverKey) || DSText::SameTextAscii(Key, SetupKey);
}

}   // namespace

TDriverEditor::TDriverEditor(QWidget *Parent, const TDriverSection &Section, bool Adding)
    : TODBCEditorForm(Parent), ui(std::make_unique<Ui::TDriverEditor>()), FOriginal(Section)
{
    setObjectName(QStringLiteral("DriverEditor"));
    setWindowTitle(Adding ? tr("Add Driver") : tr("Configure Driver"));
    auto *Content = new QWidget(ClientArea());
    ui->setupUi(Content);
    Content->setObjectName(QStringLiteral("paClient"));
    ClientArea()->layout()->addWidget(Content);
    SetClientSize(560, 420);
    PlaceCancelLeftOfOK();

    ui->edName->setText(Section.Name);
    ui->edName->setReadOnly(!Adding);
    ui->cbLocation->addItem(tr("System (all users): %1").arg(DriverFileName(clSystem)), int(clSystem));
    ui->cbLocation->addItem(tr("User (only you): %1").arg(DriverFileName(clUser)), int(clUser));
    // Any location other than clSystem selects the user entry; the item data holds the enum as an
    // int, which Section reads back.
    ui->cbLocation->setCurrentIndex(Section.Location == clSystem ? 0 : 1);
    ui->cbLocation->setEnabled(Adding);
    ui->edDriver->setText(Section.Value(DriverKey));
    ui->edSetup->setText(Section.Value(SetupKey));
    for (const QString &Entry : Section.Params)
        if (!IsLibraryKey(ParamKeyword(Entry)))
            ui->Grid->AppendRow(ParamKeyword(Entry), ParamValue(Entry));

    connect(ui->buDriverBrowse, &QPushButton::clicked, this, [this] { BrowseFor(ui->edDriver); });
    connect(ui->buSetupBrowse, &QPushButton::clicked, this, [this] { BrowseFor(ui->edSetup); });
    connect(ui->buAddKey, &QPushButton::clicked, this, &TDriverEditor::AddKey);
    connect(ui->buRemoveKey, &QPushButton::clicked, ui->Grid, &TKeyValueGrid::RemoveCurrentRow);
    // OK follows the two required fields at once, not only at idle time.
    connect(ui->edName, &QLineEdit::textChanged, this, &TDriverEditor::UpdateActions);
    connect(ui->edDriver, &QLineEdit::textChanged, this, &TDriverEditor::UpdateActions);
    // The bottom bar, made first by the base, follows Remove Key in the Tab
    // cycle; the dialog opens on the name.
    ui->edName->setFocus();
    // Sets OK's state once for the text just loaded, before any keystroke.
    UpdateActions();
}

TDriverEditor::~TDriverEditor() = default;

QLineEdit *TDriverEditor::edName() const
{
    return ui->edName;
}
QLineEdit *TDriverEditor::edDriver() const
{
    return ui->edDriver;
}
QLineEdit *TDriverEditor::edSetup() const
{
    return ui->edSetup;
}
QComboBox *TDriverEditor::cbLocation() const
{
    return ui->cbLocation;
}
QTableWidget *TDriverEditor::Grid() const
{
    return ui->Grid;
}

// An empty row to type the key into, its keyword cell already open.
void TDriverEditor::AddKey()
{
    ui->Grid->AddRow(QString(), QString());
    ui->Grid->editItem(ui->Grid->currentItem());
}

void TDriverEditor::BrowseFor(QLineEdit *Edit)
{
    // Starts in the folder of the current path; when the field is empty, the file dialog picks its
    // own start.
    const QString Start = Edit->text().isEmpty() ? QString() : QFileInfo(Edit->text()).absolutePath();
    const QString File = QFileDialog::getOpenFileName(this, tr("Choose a library"), Start,
                                                      tr("Shared libraries (*.so *.so.* *.dylib);;All files (*)"));
    // Cancel returns an empty name, which leaves the field as it was.
    if (!File.isEmpty())
        Edit->setText(File);
}

bool TDriverEditor::IsOKEnable() const
{
    return !ui->edName->text().isEmpty() && !ui->edDriver->text().isEmpty();
}

TDriverSection TDriverEditor::Section() const
{
    TDriverSection Result;
    Result.Name = ui->edName->text();
    Result.Location = TODBCConfigLocation(ui->cbLocation->currentData().toInt());
    // Keys keep the file's order; the library keys stay where they were.
    for (const QString &Entry : FOriginal.Params) {
        // Only Driver and Setup are taken from the original here, and Setup is dropped when its
        // field is empty; the original's other keys come back through the grid rows.
        const QString Key = ParamKeyword(Entry);
        if (DSText::SameTextAscii(Key, DriverKey))
            Result.Params << Key + QLatin1Char('=') + ui->edDriver->text();
        else if (DSText::SameTextAscii(Key, SetupKey) && !ui->edSetup->text().isEmpty())
            Result.Params << Key + QLatin1Char('=') + ui->edSetup->text();
    }
    const auto Has = [&Result](const QString &Key) {
        return std::any_of(Result.Params.cbegin(), Result.Params.cend(),
                           [&](const QString &Entry) { return DSText::SameTextAscii(ParamKeyword(Entry), Key); });
    };
    // Example: original ["Setup=a","Driver=b","X=1"], Driver field "c" and Setup field empty give
    // ["Driver=c"] so far; with Setup "d" they give ["Setup=d","Driver=c"], in the original order.
    if (!Has(DriverKey))
        Result.Params.prepend(DriverKey + QLatin1Char('=') + ui->edDriver->text());
    // At this point Result holds at most the two library keys and Driver is present, so index 1
    // puts Setup right after Driver.
    if (!Has(SetupKey) && !ui->edSetup->text().isEmpty())
        Result.Params.insert(1, SetupKey + QLatin1Char('=') + ui->edSetup->text());
    for (int Row = 0; Row < ui->Grid->rowCount(); ++Row) {
        const QString Keyword = ui->Grid->Keyword(Row);
        // Rows with an empty keyword or a library key are skipped, so the two edit fields alone
        // decide Driver and Setup.
        if (!Keyword.isEmpty() && !IsLibraryKey(Keyword))
            Result.Params << Keyword + QLatin1Char('=') + ui->Grid->Value(Row);
    }
    return Result;
}

bool TDriverEditor::CanAccept()
{
    // The grid is checked first, so a fault in the grid is reported before any fault in the
    // rebuilt section.
    QString Problem = ui->Grid->FindUnwritableRow();
    if (Problem.isEmpty())
        Problem = FindUnwritableDriverText(Section());
    if (Problem.isEmpty())
        return true;
    ShowErrorBox(Problem);
    return false;
}
