#include "dialogs/SelectDriverForm.h"

#include <QLayout>
#include <QResizeEvent>

TSelectDriverForm::TSelectDriverForm(QWidget *Owner, const TDriverChoiceListFactory &MakeList) : TODBCEditorForm(Owner)
{
    setWindowTitle(tr("Choose a driver"));
    SetClientSize(420, 241);
    FList = MakeList(ClientArea());
    FList->ListWidget()->setObjectName(QStringLiteral("SelectDriverListFrame"));
    ClientArea()->layout()->addWidget(FList->ListWidget());
    FormResize();
    FList->PrepareForChoice([this] { OnDriverListDoubleClick(); });
    // The dialog opens on the list, so Return accepts the selected driver.
    FList->ListWidget()->setFocus();
}

QString TSelectDriverForm::GetDriverName() const
{
    return FList->GetDriverName();
}

QString TSelectDriverForm::GetFileName() const
{
    return FList->GetFileName();
}

bool TSelectDriverForm::IsOKEnable() const
{
    return FList->HasChosenDriver();
}

// A double-click beside the rows (no driver selected) must not accept: the
// caller would receive a choice without a driver.
void TSelectDriverForm::OnDriverListDoubleClick()
{
    if (FList->HasChosenDriver())
        AcceptAndClose();
}

void TSelectDriverForm::resizeEvent(QResizeEvent *Event)
{
    TODBCEditorForm::resizeEvent(Event);
    FormResize();
}

void TSelectDriverForm::FormResize()
{
    PlaceCancelLeftOfOK();
}
