#pragma once

#include "GridDataFrame.h"

// The installed drivers, read-only, with version and library file. Used on
// the "Drivers" page and inside the driver chooser.
class TDriverListFrame final : public TGridDataFrame
{
    Q_OBJECT

public:
    explicit TDriverListFrame(QWidget *Owner);

    void Init() override;

    QString GetDriverName() const;
    QString GetVersion() const;
    QString GetFileName() const;

protected:
    void ConfigureColumn(int Index) override;
    QStringList GetColumns() const override;
    void InitRecord(QTreeWidgetItem *Row, const void *Record) override;
    void AddRecord() override {}
    void EditRecord() override {}
    void RemoveRecord() override {}
    int CompareItems(const void *Record1, const void *Record2) const override;
};
