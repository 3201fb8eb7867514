#include "frames/GridDataFrame.h"

#include "ui_GridDataFrame.h"
#include "widgets/UpdatesOff.h"

#include "frames/DamagedFilePanel.h"
#include "widgets/ActionButton.h"
#include "widgets/ColumnShares.h"
#include "widgets/IdleActions.h"

#include <QActionGroup>
#include <QBoxLayout>
#include <QClipboard>
#include <QEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>

TGridDataFrame::TGridDataFrame(QWidget *Owner) : QWidget(Owner), ui(std::make_unique<Ui::TGridDataFrame>())
{
    ui->setupUi(this);
    // The actions are plain commands; grouping them must not make them
    // mutually exclusive.
    ui->ActionList1->setExclusionPolicy(QActionGroup::ExclusionPolicy::None);
    FDamagedFilePanel = new TDamagedFilePanel(this);   // owned by the frame
    FDamagedFilePanel->setObjectName(QStringLiteral("DamagedFilePanel"));
    FDamagedFilePanel->hide();
    ui->FrameLayout->insertWidget(0, FDamagedFilePanel, 1);
    connect(FDamagedFilePanel, &TDamagedFilePanel::FileReplaced, this, &TGridDataFrame::ConfigurationFileReplaced);
    // Tab leaves the list for the buttons; the arrows move between rows.
    ui->Grid->setTabKeyNavigation(false);
    setFocusProxy(ui->Grid);
    FacCopyName = new QAction(tr("Copy &name"), this);
    FacCopyName->setObjectName(QStringLiteral("acCopyName"));
    ui->AddButton->setAccessibleDescription(tr("Adds a new entry to the list"));
    ui->RemoveButton->setAccessibleDescription(tr("Removes the selected entry, after asking"));
    ui->ConfigureButton->setAccessibleDescription(tr("Opens the selected entry for editing"));
    ConnectActions();
}

bool TGridDataFrame::ShowDamagedFiles(const std::vector<TFileCondition> &Damaged)
{
    const bool IsDamaged = !Damaged.empty();
    FDamagedFilePanel->SetDamagedFiles(Damaged);
    if (IsDamaged) {
        // Rows read from a file that is now damaged must not be acted on.
        ui->Grid->clear();
    }
    FDamagedFilePanel->setVisible(IsDamaged);
    ui->Grid->setVisible(!IsDamaged);
    return IsDamaged;
}

bool TGridDataFrame::ShowsDamagedFiles() const
{
    return !FDamagedFilePanel->DamagedFiles().empty();
}

TGridDataFrame::~TGridDataFrame() = default;

void TGridDataFrame::ConnectActions()
{
    BindButtonToAction(ui->AddButton, ui->actAddRecord);
    BindButtonToAction(ui->RemoveButton, ui->actRemoveRecord);
    BindButtonToAction(ui->ConfigureButton, ui->actConfigureRecord);

    connect(ui->actAddRecord, &QAction::triggered, this, &TGridDataFrame::actAddRecordExecute);
    connect(ui->actRemoveRecord, &QAction::triggered, this, &TGridDataFrame::actRemoveRecordExecute);
    connect(ui->actConfigureRecord, &QAction::triggered, this, &TGridDataFrame::actConfigureRecordExecute);

    IdleActions::Register(ui->actAddRecord, [this] { return actAddRecordUpdate(); });
    IdleActions::Register(ui->actRemoveRecord, [this] { return actRemoveRecordUpdate(); });
    IdleActions::Register(ui->actConfigureRecord, [this] { return actConfigureRecordUpdate(); });

    connect(FacCopyName, &QAction::triggered, this, &TGridDataFrame::acCopyNameExecute);

    // Watched on the viewport rather than through itemDoubleClicked: a
    // double-click anywhere in the list counts, as long as a row is selected.
    ui->Grid->viewport()->installEventFilter(this);
    ui->Grid->installEventFilter(this);
    ui->Grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ui->Grid, &QWidget::customContextMenuRequested, this, &TGridDataFrame::ShowRowMenu);
}

bool TGridDataFrame::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Watched == ui->Grid->viewport() && Event->type() == QEvent::MouseButtonDblClick) {
        if (FDoubleClickHandler)
            FDoubleClickHandler();
        else
            GridDblClick();
    }
    if (Watched == ui->Grid && Event->type() == QEvent::KeyPress) {
        bool Handled = false;
        GridKeyPress(static_cast<QKeyEvent *>(Event), Handled);
        if (Handled)
            return true;
    }
    return QWidget::eventFilter(Watched, Event);
}

// Return on a row is the keyboard's double-click (the chooser accepts with
// it); Delete removes, with the same question as the button.
void TGridDataFrame::GridKeyPress(QKeyEvent *Event, bool &Handled)
{
    if (Event->modifiers() & ~Qt::KeypadModifier)
        return;
    switch (Event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        Handled = true;
        if (FDoubleClickHandler)
            FDoubleClickHandler();
        else
            GridDblClick();
        break;
    case Qt::Key_Delete:
        Handled = true;
        if (!GetReadOnly() && actRemoveRecordUpdate())
            RemoveRecord();
        break;
    default:
        break;
    }
}

std::unique_ptr<QMenu> TGridDataFrame::MakeRowMenu()
{
    if (GetItemIndex() < 0)
        return nullptr;
    auto Menu = std::make_unique<QMenu>(ui->Grid);
    Menu->setObjectName(QStringLiteral("RowMenu"));
    if (!GetReadOnly()) {
        // The idle-time update may not have run since the row was picked.
        ui->actConfigureRecord->setEnabled(actConfigureRecordUpdate());
        ui->actRemoveRecord->setEnabled(actRemoveRecordUpdate());
        Menu->addAction(ui->actConfigureRecord);
        Menu->addAction(ui->actRemoveRecord);
        for (QAction *Action : RowMenuActions())
            Menu->addAction(Action);
        Menu->addSeparator();
    }
    Menu->addAction(FacCopyName);
    for (QAction *Action : RowMenuCopyActions())
        Menu->addAction(Action);
    return Menu;
}

void TGridDataFrame::ShowRowMenu(const QPoint &Position)
{
    const std::unique_ptr<QMenu> Menu = MakeRowMenu();
    if (!Menu)
        return;
    // From the keyboard (the menu key) the menu opens at the current row.
    QPoint At = Position;
    if (const QTreeWidgetItem *Row = ui->Grid->currentItem(); Row && !ui->Grid->viewport()->rect().contains(Position))
        At = ui->Grid->visualItemRect(Row).center();
    Menu->exec(ui->Grid->viewport()->mapToGlobal(At));
}

void TGridDataFrame::acCopyNameExecute()
{
    if (GetItemIndex() >= 0)
        QGuiApplication::clipboard()->setText(SelectedText(0));
}

void TGridDataFrame::SetListName(const QString &Name, const QString &Description)
{
    ui->Grid->setAccessibleName(Name);
    ui->Grid->setAccessibleDescription(Description);
}

void TGridDataFrame::SaveColumns(QSettings &Settings) const
{
    QVariantList Shares;
    for (const int Share : FColumnShares->Shares())
        Shares.append(Share);
    Settings.setValue(QStringLiteral("Columns/") + objectName(), Shares);
}

void TGridDataFrame::RestoreColumns(QSettings &Settings)
{
    QList<int> Shares;
    for (const QVariant &Share : Settings.value(QStringLiteral("Columns/") + objectName()).toList())
        Shares.append(Share.toInt());
    FColumnShares->SetShares(Shares);
}

int TGridDataFrame::GetCount() const
{
    return ui->Grid->topLevelItemCount();
}

int TGridDataFrame::GetItemIndex() const
{
    const QList<QTreeWidgetItem *> Selected = ui->Grid->selectedItems();
    return Selected.isEmpty() ? -1 : ui->Grid->indexOfTopLevelItem(Selected.first());
}

void TGridDataFrame::SetItemIndex(int Index)
{
    QTreeWidgetItem *Row = Index >= 0 ? ui->Grid->topLevelItem(Index) : nullptr;
    if (Row) {
        ui->Grid->setCurrentItem(Row);
        return;
    }
    ui->Grid->clearSelection();
    ui->Grid->setCurrentItem(nullptr);
}

bool TGridDataFrame::GetReadOnly() const
{
    return ui->ActionPanel->isHidden();
}

void TGridDataFrame::SetReadOnly(bool Value)
{
    ui->ActionPanel->setHidden(Value);
}

void TGridDataFrame::Refresh()
{
    Init();
}

QBoxLayout *TGridDataFrame::GridColumnLayout()
{
    if (FGridColumnLayout)
        return FGridColumnLayout;
    auto *Column = new QWidget(this);   // owned by the frame
    Column->setObjectName(QStringLiteral("GridColumn"));
    FGridColumnLayout = new QVBoxLayout(Column);
    FGridColumnLayout->setContentsMargins(0, 0, 0, 0);
    FGridColumnLayout->setSpacing(4);
    const int GridIndex = ui->FrameLayout->indexOf(ui->Grid);
    const bool GridHidden = ui->Grid->isHidden();
    ui->FrameLayout->removeWidget(ui->Grid);
    FGridColumnLayout->addWidget(ui->Grid, 1);
    ui->FrameLayout->insertWidget(GridIndex, Column, 1);
    // Moved into a shown frame, a layout would show them only when the event
    // loop next turns; until then the list could not take the focus.
    ui->Grid->setHidden(GridHidden);
    Column->show();
    return FGridColumnLayout;
}

QAction *TGridDataFrame::AddRefreshAction(int Index)
{
    auto *Action = new QAction(tr("Re&fresh"), this);   // owned by the frame
    Action->setObjectName(QStringLiteral("actRefresh"));
    Action->setShortcut(QKeySequence::Refresh);
    // Only the page on show answers F5: a hidden frame's shortcut is off.
    Action->setShortcutContext(Qt::WindowShortcut);
    addAction(Action);
    connect(Action, &QAction::triggered, this, [this] { Refresh(); });
    auto *Button = new QPushButton(ui->ActionPanel);   // owned by the panel
    Button->setObjectName(QStringLiteral("RefreshButton"));
    Button->setAccessibleDescription(tr("Reads the list again from its file"));
    BindButtonToAction(Button, Action);
    qobject_cast<QBoxLayout *>(ui->ActionPanel->layout())->insertWidget(Index, Button);
    return Action;
}

QTreeWidget *TGridDataFrame::Grid() const
{
    return ui->Grid;
}
QWidget *TGridDataFrame::ActionPanel() const
{
    return ui->ActionPanel;
}
QActionGroup *TGridDataFrame::ActionList1() const
{
    return ui->ActionList1;
}
QAction *TGridDataFrame::actAddRecord() const
{
    return ui->actAddRecord;
}
QAction *TGridDataFrame::actRemoveRecord() const
{
    return ui->actRemoveRecord;
}
QAction *TGridDataFrame::actConfigureRecord() const
{
    return ui->actConfigureRecord;
}
QPushButton *TGridDataFrame::AddButton() const
{
    return ui->AddButton;
}
QPushButton *TGridDataFrame::RemoveButton() const
{
    return ui->RemoveButton;
}
QPushButton *TGridDataFrame::ConfigureButton() const
{
    return ui->ConfigureButton;
}

void TGridDataFrame::GridDblClick()
{
    if (SelectedRowReady())
        EditRecord();
}

void TGridDataFrame::SetGridDoubleClickHandler(std::function<void()> Handler)
{
    FDoubleClickHandler = std::move(Handler);
}

bool TGridDataFrame::actAddRecordUpdate() const
{
    return !ShowsDamagedFiles() && !FLoading;
}
bool TGridDataFrame::actRemoveRecordUpdate() const
{
    return SelectedRowReady();
}
bool TGridDataFrame::actConfigureRecordUpdate() const
{
    return SelectedRowReady();
}

bool TGridDataFrame::SelectedRowReady() const
{
    const int Index = GetItemIndex();
    return Index >= 0 && !FLoading && RowReady(Index);
}

void TGridDataFrame::actAddRecordExecute()
{
    AddRecord();
}
void TGridDataFrame::actRemoveRecordExecute()
{
    RemoveRecord();
}
void TGridDataFrame::actConfigureRecordExecute()
{
    EditRecord();
}

void TGridDataFrame::InitGrid()
{
    TUpdatesOff Bracket(ui->Grid->header());
    ui->Grid->setColumnCount(0);
    const QStringList Captions = GetColumns();
    for (int Index = 0; Index < Captions.size(); ++Index) {
        ui->Grid->setColumnCount(Index + 1);
        ui->Grid->headerItem()->setText(Index, Captions[Index]);
        ConfigureColumn(Index);
    }
    // The widths the concrete frame set are parts of the frame's design width.
    if (!FColumnShares)
        FColumnShares = new TColumnShares(ui->Grid);   // owned by Grid
    FColumnShares->TakeWidths(width() - ui->ActionPanel->minimumWidth());
}

QString TGridDataFrame::SelectedText(int Column) const
{
    const int Index = GetItemIndex();
    return Index < 0 ? QString() : ui->Grid->topLevelItem(Index)->text(Column);
}

TGridDataFrame::TLoadBracket::TLoadBracket(TGridDataFrame &Frame) : FFrame(Frame)
{
    FFrame.BeginLoad();
}

TGridDataFrame::TLoadBracket::~TLoadBracket()
{
    FFrame.EndLoad();
}

void TGridDataFrame::BeginLoad()
{
    ui->Grid->setUpdatesEnabled(false);
    ui->Grid->clear();
}

void TGridDataFrame::FillRow(QTreeWidgetItem &Row, const void *Record)
{
    InitRecord(&Row, Record);
}

void TGridDataFrame::AddRows(std::vector<std::unique_ptr<QTreeWidgetItem>> &&Rows)
{
    QList<QTreeWidgetItem *> Taken;
    Taken.reserve(qsizetype(Rows.size()));
    for (auto &Row : Rows)
        Taken.append(Row.release());
    ui->Grid->addTopLevelItems(Taken);   // owned by Grid
}

void TGridDataFrame::EndLoad()
{
    // A fresh list starts without a selection or current row, so "Configure"
    // and "Remove" stay off until the user picks a row.
    ui->Grid->clearSelection();
    ui->Grid->setCurrentItem(nullptr);
    ui->Grid->setUpdatesEnabled(true);
}

namespace {

bool IsASCII(QStringView Text)
{
    return std::all_of(Text.cbegin(), Text.cend(), [](QChar C) { return C.unicode() < 0x80; });
}

// Units the two names share encode alike in UTF-8; where they differ in ASCII
// units, or where the longer goes on in ASCII, the UTF-16 units answer as
// the UTF-8 bytes would. So the answer comes without converting, which a
// sort of a thousand names asks half a million times, and runs of equal
// units are passed four at a time. None where they differ otherwise.
std::optional<int> CompareASCIIFolded(const QString &Name1, const QString &Name2)
{
    const auto Fold = [](char16_t C) -> int { return C >= u'a' && C <= u'z' ? C - (u'a' - u'A') : C; };
    const qsizetype Common = std::min(Name1.size(), Name2.size());
    const auto *Units1 = reinterpret_cast<const char16_t *>(Name1.constData());
    const auto *Units2 = reinterpret_cast<const char16_t *>(Name2.constData());
    qsizetype I = 0;
    while (I < Common) {
        uint64_t Word1 = 0;
        uint64_t Word2 = 0;
        if (I + 4 <= Common) {
            std::memcpy(&Word1, Units1 + I, sizeof Word1);
            std::memcpy(&Word2, Units2 + I, sizeof Word2);
            if (Word1 == Word2) {
                I += 4;
                continue;
            }
        }
        const char16_t C1 = Units1[I];
        const char16_t C2 = Units2[I];
        ++I;
        if (C1 == C2)
            continue;
        if (C1 >= 0x80 || C2 >= 0x80)
            return std::nullopt;
        if (const int Difference = Fold(C1) - Fold(C2); Difference != 0)
            return Difference;
    }
    const QString &Longer = Name1.size() > Name2.size() ? Name1 : Name2;
    if (!IsASCII(QStringView(Longer).sliced(Common)))
        return std::nullopt;
    return static_cast<int>(Name1.size() - Name2.size());
}

}   // namespace

namespace {

// A name as CompareNamesASCIIFolded orders it: its UTF-8 bytes with "a" to
// "z" folded.
QByteArray FoldedName(const QString &Name)
{
    QByteArray Bytes = Name.toUtf8();
    for (char &C : Bytes)
        if (C >= 'a' && C <= 'z')
            C = char(C - ('a' - 'A'));
    return Bytes;
}

// Eight bytes of a folded name as one number (big-endian, zeros after a
// shorter name), those after the start every name shares: they settle most
// comparisons by themselves.
uint64_t HeadOf(const QByteArray &Folded, qsizetype From)
{
    uint64_t Head = 0;
    for (qsizetype I = From; I < From + 8; ++I)
        Head = (Head << 8) | (I < Folded.size() ? static_cast<unsigned char>(Folded[I]) : 0U);
    return Head;
}

// How many bytes every name begins with alike.
qsizetype SharedStart(const std::vector<QByteArray> &Folded)
{
    qsizetype Shared = Folded.empty() ? 0 : Folded.front().size();
    for (const QByteArray &Name : Folded) {
        Shared = std::min(Shared, Name.size());
        const auto Differs = std::mismatch(Name.cbegin(), Name.cbegin() + Shared, Folded.front().cbegin());
        Shared = Differs.first - Name.cbegin();
    }
    return Shared;
}

// The sign of CompareNamesASCIIFolded for two folded names: byte order, the
// shorter first when one begins the other.
int CompareFolded(const QByteArray &A, const QByteArray &B)
{
    const qsizetype Common = std::min(A.size(), B.size());
    if (const int Order = std::memcmp(A.constData(), B.constData(), size_t(Common)); Order != 0)
        return Order;
    return A.size() == B.size() ? 0 : (A.size() < B.size() ? -1 : 1);
}

}   // namespace

std::vector<std::size_t> TGridDataFrame::ExchangeSortedNames(const std::vector<const QString *> &Names)
{
    const std::size_t N = Names.size();
    std::vector<QByteArray> Folded;
    Folded.reserve(N);
    for (const QString *Name : Names)
        Folded.push_back(FoldedName(*Name));
    const qsizetype Shared = SharedStart(Folded);
    // Each place's head and record, swapped together as the records would be.
    std::vector<uint64_t> Heads(N);
    std::vector<std::size_t> Order(N);
    for (std::size_t Index = 0; Index < N; ++Index) {
        Heads[Index] = HeadOf(Folded[Index], Shared);
        Order[Index] = Index;
    }
    for (std::size_t I = 0; I + 1 < N; ++I) {
        for (std::size_t J = I + 1; J < N; ++J) {
            // A greater head answers the comparison at once: four such
            // comparisons are made together.
            const uint64_t Head = Heads[I];
            while (J + 4 <= N
                   && (Heads[J] > Head) & (Heads[J + 1] > Head) & (Heads[J + 2] > Head) & (Heads[J + 3] > Head))
                J += 4;
            if (J == N)
                break;
            const bool Greater =
                Head != Heads[J] ? Head > Heads[J] : CompareFolded(Folded[Order[I]], Folded[Order[J]]) > 0;
            if (Greater) {
                std::swap(Heads[I], Heads[J]);
                std::swap(Order[I], Order[J]);
            }
        }
    }
    return Order;
}

int CompareNamesASCIIFolded(const QString &Name1, const QString &Name2)
{
    if (const std::optional<int> Answer = CompareASCIIFolded(Name1, Name2))
        return *Answer;
    const QByteArray Bytes1 = Name1.toUtf8();
    const QByteArray Bytes2 = Name2.toUtf8();
    const auto Fold = [](unsigned char C) -> int { return C >= 'a' && C <= 'z' ? C - ('a' - 'A') : C; };
    const qsizetype Common = std::min(Bytes1.size(), Bytes2.size());
    for (qsizetype I = 0; I < Common; ++I) {
        const auto C1 = static_cast<unsigned char>(Bytes1[I]);
        const auto C2 = static_cast<unsigned char>(Bytes2[I]);
        if (C1 == C2)
            continue;
        const int Difference = Fold(C1) - Fold(C2);
        if (Difference != 0)
            return Difference;
    }
    return static_cast<int>(Bytes1.size() - Bytes2.size());
}
