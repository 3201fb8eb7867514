#pragma once

#include "ODBCEditor.h"

class TDriverListFrame;

// "Choose a driver": the installed drivers in an embedded read-only driver
// list; OK or a double-click on a driver accepts.
class TSelectDriverForm final : public TODBCEditorForm
{
    Q_OBJECT

public:
    explicit TSelectDriverForm(QWidget *Owner);

    QString GetDriverName() const;
    QString GetFileName() const;
    bool IsOKEnable() const override;

    TDriverListFrame *DriverListFrame() const { return FFrame; }

protected:
    void resizeEvent(QResizeEvent *Event) override;

private:
    void OnDriverListDoubleClick();
    void FormResize();

    TDriverListFrame *FFrame = nullptr;
};
