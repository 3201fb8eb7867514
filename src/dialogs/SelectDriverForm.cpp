#include "SelectDriverForm.h"

#include "DriverListFrame.h"

#include <QLayout>
#include <QResizeEvent>

TSelectDriverForm::TSelectDriverForm(QWidget *Owner)
    : TODBCEditorForm(Owner)
{
    setWindowTitle(QStringLiteral("Choose a driver"));
    SetClientSize(420, 241);
    FFrame = new TDriverListFrame(ClientArea());
    FFrame->setObjectName(QStringLiteral("SelectDriverListFrame"));
    ClientArea()->layout()->addWidget(FFrame);
    FFrame->SetReadOnly(true);
    FFrame->SetGridDoubleClickHandler([this] { OnDriverListDoubleClick(); });
    FormResize();
    FFrame->Init();
}

QString TSelectDriverForm::GetDriverName() const
{
    return FFrame->GetDriverName();
}

QString TSelectDriverForm::GetFileName() const
{
    return FFrame->GetFileName();
}

bool TSelectDriverForm::IsOKEnable() const
{
    return FFrame->GetItemIndex() >= 0;
}

// A double-click beside the rows (no driver selected) must not accept: the
// caller would receive a choice without a driver.
void TSelectDriverForm::OnDriverListDoubleClick()
{
    if (FFrame->GetItemIndex() >= 0)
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
