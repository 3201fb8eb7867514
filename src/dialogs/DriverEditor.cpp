#include "dialogs/DriverEditor.h"

#include "dataservice/DSRules.h"
#include "dataservice/DSText.h"
#include "dataservice/MessageDialog.h"
#include "widgets/TabLeavingDelegate.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace {

const QString DriverKey = QStringLiteral("Driver");
const QString SetupKey = QStringLiteral("Setup");

bool IsLibraryKey(const QString &Key)
{
    return DSText::SameTextAscii(Key, DriverKey) || DSText::SameTextAscii(Key, SetupKey);
}

} // namespace

TDriverEditor::TDriverEditor(QWidget *Parent, const TDriverSection &Section, bool Adding)
    : QDialog(Parent), FOriginal(Section)
{
    setObjectName(QStringLiteral("DriverEditor"));
    setWindowTitle(Adding ? tr("Add Driver") : tr("Configure Driver"));
    auto *Layout = new QVBoxLayout(this);
    auto *Form = new QFormLayout;
    Layout->addLayout(Form);

    FedName = new QLineEdit(Section.Name, this);
    FedName->setObjectName(QStringLiteral("edName"));
    FedName->setReadOnly(!Adding);
    Form->addRow(tr("&Name:"), FedName);

    FcbLocation = new QComboBox(this);
    FcbLocation->setObjectName(QStringLiteral("cbLocation"));
    FcbLocation->addItem(tr("System (all users): %1").arg(DriverFileName(clSystem)), int(clSystem));
    FcbLocation->addItem(tr("User (only you): %1").arg(DriverFileName(clUser)), int(clUser));
    FcbLocation->setCurrentIndex(Section.Location == clSystem ? 0 : 1);
    FcbLocation->setEnabled(Adding);
    Form->addRow(tr("&File:"), FcbLocation);

    const auto AddLibraryRow = [&](const QString &Label, const QString &Name, const QString &Value,
                                   const QString &BrowseText) {
        auto *Edit = new QLineEdit(Value, this);
        Edit->setObjectName(Name);
        auto *Browse = new QPushButton(BrowseText, this);
        Browse->setObjectName(QStringLiteral("bu") + Name.mid(2) + QStringLiteral("Browse"));
        connect(Browse, &QPushButton::clicked, this, [this, Edit] { BrowseFor(Edit); });
        auto *Row = new QHBoxLayout;
        Row->addWidget(Edit, 1);
        Row->addWidget(Browse);
        // A label of its own: Alt and its letter reach the field.
        auto *RowLabel = new QLabel(Label, this);
        RowLabel->setBuddy(Edit);
        Form->addRow(RowLabel, Row);
        return Edit;
    };
    // Two Browse buttons, each with a letter of its own.
    FedDriver = AddLibraryRow(tr("Driver &library:"), QStringLiteral("edDriver"), Section.Value(DriverKey),
                              tr("&Browse..."));
    FedSetup = AddLibraryRow(tr("&Setup library (optional):"), QStringLiteral("edSetup"),
                             Section.Value(SetupKey), tr("Bro&wse..."));

    auto *laGrid = new QLabel(tr("Further &keys:"), this);
    Layout->addWidget(laGrid);
    FGrid = new QTableWidget(0, 2, this);
    FGrid->setObjectName(QStringLiteral("Grid"));
    laGrid->setBuddy(FGrid);
    FGrid->setHorizontalHeaderLabels({tr("Keyword"), tr("Value")});
    // Tab leaves the grid, also from a cell being edited.
    FGrid->setTabKeyNavigation(false);
    FGrid->setItemDelegate(new TTabLeavingDelegate(FGrid));
    FGrid->horizontalHeader()->setStretchLastSection(true);
    FGrid->verticalHeader()->hide();
    for (const QString &Entry : Section.Params)
        if (!IsLibraryKey(ParamKeyword(Entry)))
            AddGridRow(ParamKeyword(Entry), ParamValue(Entry));
    Layout->addWidget(FGrid, 1);

    auto *RowButtons = new QHBoxLayout;
    auto *buAddRow = new QPushButton(tr("&Add Key"), this);
    buAddRow->setObjectName(QStringLiteral("buAddKey"));
    auto *buRemoveRow = new QPushButton(tr("&Remove Key"), this);
    buRemoveRow->setObjectName(QStringLiteral("buRemoveKey"));
    connect(buAddRow, &QPushButton::clicked, this, [this] {
        AddGridRow(QString(), QString());
        FGrid->setCurrentCell(FGrid->rowCount() - 1, 0);
        FGrid->setFocus(Qt::OtherFocusReason);
        FGrid->editItem(FGrid->currentItem());
    });
    connect(buRemoveRow, &QPushButton::clicked, this, [this] {
        if (FGrid->currentRow() >= 0)
            FGrid->removeRow(FGrid->currentRow());
    });
    RowButtons->addWidget(buAddRow);
    RowButtons->addWidget(buRemoveRow);
    RowButtons->addStretch(1);
    Layout->addLayout(RowButtons);

    auto *Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    FbuOK = Buttons->button(QDialogButtonBox::Ok);
    FbuOK->setObjectName(QStringLiteral("buOK"));
    FbuOK->setText(tr("&OK"));
    Buttons->button(QDialogButtonBox::Cancel)->setText(tr("&Cancel"));
    connect(Buttons, &QDialogButtonBox::accepted, this, &TDriverEditor::buOKClick);
    connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    Layout->addWidget(Buttons);
    connect(FedName, &QLineEdit::textChanged, this, &TDriverEditor::UpdateOK);
    connect(FedDriver, &QLineEdit::textChanged, this, &TDriverEditor::UpdateOK);
    UpdateOK();
    resize(560, 420);
}

void TDriverEditor::AddGridRow(const QString &Keyword, const QString &Value)
{
    const int Row = FGrid->rowCount();
    FGrid->insertRow(Row);
    FGrid->setItem(Row, 0, new QTableWidgetItem(Keyword));
    FGrid->setItem(Row, 1, new QTableWidgetItem(Value));
}

void TDriverEditor::BrowseFor(QLineEdit *Edit)
{
    const QString Start = Edit->text().isEmpty() ? QString() : QFileInfo(Edit->text()).absolutePath();
    const QString File = QFileDialog::getOpenFileName(this, tr("Choose a library"), Start,
                                                      tr("Shared libraries (*.so *.so.* *.dylib);;All files (*)"));
    if (!File.isEmpty())
        Edit->setText(File);
}

void TDriverEditor::UpdateOK()
{
    FbuOK->setEnabled(!FedName->text().isEmpty() && !FedDriver->text().isEmpty());
}

TDriverSection TDriverEditor::Section() const
{
    TDriverSection Result;
    Result.Name = FedName->text();
    Result.Location = TODBCConfigLocation(FcbLocation->currentData().toInt());
    // Keys keep the file's order; the library keys stay where they were.
    for (const QString &Entry : FOriginal.Params) {
        const QString Key = ParamKeyword(Entry);
        if (DSText::SameTextAscii(Key, DriverKey))
            Result.Params << Key + QLatin1Char('=') + FedDriver->text();
        else if (DSText::SameTextAscii(Key, SetupKey) && !FedSetup->text().isEmpty())
            Result.Params << Key + QLatin1Char('=') + FedSetup->text();
    }
    const auto Has = [&Result](const QString &Key) {
        return std::any_of(Result.Params.cbegin(), Result.Params.cend(),
                           [&](const QString &Entry) { return DSText::SameTextAscii(ParamKeyword(Entry), Key); });
    };
    if (!Has(DriverKey))
        Result.Params.prepend(DriverKey + QLatin1Char('=') + FedDriver->text());
    if (!Has(SetupKey) && !FedSetup->text().isEmpty())
        Result.Params.insert(1, SetupKey + QLatin1Char('=') + FedSetup->text());
    for (int Row = 0; Row < FGrid->rowCount(); ++Row) {
        const QString Keyword = FGrid->item(Row, 0) ? FGrid->item(Row, 0)->text() : QString();
        const QString Value = FGrid->item(Row, 1) ? FGrid->item(Row, 1)->text() : QString();
        if (!Keyword.isEmpty() && !IsLibraryKey(Keyword))
            Result.Params << Keyword + QLatin1Char('=') + Value;
    }
    return Result;
}

void TDriverEditor::buOKClick()
{
    // Refused here, with the cell at fault selected, before anything is written.
    for (int Row = 0; Row < FGrid->rowCount(); ++Row) {
        int Column = 0;
        const QString Keyword = FGrid->item(Row, 0) ? FGrid->item(Row, 0)->text() : QString();
        const QString Value = FGrid->item(Row, 1) ? FGrid->item(Row, 1)->text() : QString();
        if (Keyword.isEmpty() && Value.isEmpty())
            continue;
        if (const QString Problem = FindUnwritableRow(Keyword, Value, Row + 1, Column); !Problem.isEmpty()) {
            FGrid->setCurrentCell(Row, Column);
            ShowErrorBox(Problem);
            return;
        }
    }
    if (const QString Problem = FindUnwritableDriverText(Section()); !Problem.isEmpty()) {
        ShowErrorBox(Problem);
        return;
    }
    accept();
}
