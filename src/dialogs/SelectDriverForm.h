#pragma once

#include "dialogs/ODBCEditor.h"

#include <functional>

// The driver list the chooser embeds. The driver list frame provides it; the
// chooser knows it only through this, so the dialogs do not depend on the
// frames that open them.
class TDriverChoiceList
{
public:
    virtual QWidget *ListWidget() = 0;
    virtual QString GetDriverName() const = 0;
    virtual QString GetFileName() const = 0;
    virtual bool HasChosenDriver() const = 0;
    // Read-only, OnDoubleClick (also run by Return) in place of configuring,
    // the drivers loaded and the first one selected.
    virtual void PrepareForChoice(std::function<void()> OnDoubleClick) = 0;

protected:
    ~TDriverChoiceList() = default;
};

// Makes the list inside Parent, which owns it.
using TDriverChoiceListFactory = std::function<TDriverChoiceList *(QWidget *Parent)>;

// "Choose a driver": the installed drivers in an embedded read-only driver
// list; OK or a double-click on a driver accepts.
class TSelectDriverForm final : public TODBCEditorForm
{
    Q_OBJECT

public:
    TSelectDriverForm(QWidget *Owner, const TDriverChoiceListFactory &MakeList);

    QString GetDriverName() const;
    QString GetFileName() const;
    bool IsOKEnable() const override;

    QWidget *DriverListWidget() const { return FList->ListWidget(); }

protected:
    void resizeEvent(QResizeEvent *Event) override;

private:
    void OnDriverListDoubleClick();
    void FormResize();

    TDriverChoiceList *FList = nullptr;
};
