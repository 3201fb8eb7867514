#pragma once

#include "dialogs/SelectDriverForm.h"
#include "frames/GridDataFrame.h"

// The installed drivers, read-only, with version and library file. Used on
// the "Drivers" page and inside the driver chooser.
class TDriverListFrame final : public TGridDataFrame, public TDriverChoiceList
{
    Q_OBJECT

public:
    explicit TDriverListFrame(QWidget *Owner);

    void Init() override;

    QString GetDriverName() const override;
    QString GetVersion() const;
    QString GetFileName() const override;

    // As the driver chooser's list.
    QWidget *ListWidget() override { return this; }
    bool HasChosenDriver() const override { return GetItemIndex() >= 0; }
    void PrepareForChoice(std::function<void()> OnDoubleClick) override;
    static TDriverChoiceList *MakeChoiceList(QWidget *Parent) { return new TDriverListFrame(Parent); }

protected:
    void ConfigureColumn(int Index) override;
    QStringList GetColumns() const override;
    void InitRecord(QTreeWidgetItem *Row, const void *Record) override;
    void AddRecord() override {}
    void EditRecord() override {}
    void RemoveRecord() override {}
    int CompareItems(const void *Record1, const void *Record2) const override;
};
