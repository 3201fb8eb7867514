#pragma once

#include "dataservice/DSDriverCheck.h"
#include "dialogs/SelectDriverForm.h"
#include "frames/GridDataFrame.h"

#include <map>

// The drivers: on the "Drivers" page the registered ones and, greyed, the
// driver sections iODBC does not list, with Register, Add, Configure, Remove
// and Check; inside the driver chooser the registered ones only, read-only.
class TDriverListFrame final : public TGridDataFrame, public TDriverChoiceList
{
    Q_OBJECT

public:
    explicit TDriverListFrame(QWidget *Owner);

    void Init() override;

    QString GetDriverName() const override;
    QString GetVersion() const;
    QString GetFileName() const override;
    QString GetStatus() const;
    // Whether the selected row is a registered driver.
    bool SelectedIsRegistered() const;

    // As the driver chooser's list.
    QWidget *ListWidget() override { return this; }
    bool HasChosenDriver() const override { return GetItemIndex() >= 0; }
    void PrepareForChoice(std::function<void()> OnDoubleClick) override;
    static TDriverChoiceList *MakeChoiceList(QWidget *Parent) { return new TDriverListFrame(Parent); }

    QAction *actRegister() const { return FactRegister; }
    QAction *actRegisterAll() const { return FactRegisterAll; }
    QAction *actCheck() const { return FactCheck; }

    // The actions' work, callable from tests as from the buttons.
    void RegisterSelected();
    void RegisterAll();
    void CheckSelected();
    // The check's findings for the selected row, in a message box.
    void ShowCheckDetails();

protected:
    void ConfigureColumn(int Index) override;
    QStringList GetColumns() const override;
    void InitRecord(QTreeWidgetItem *Row, const void *Record) override;
    void AddRecord() override;
    void EditRecord() override;
    void RemoveRecord() override;
    int CompareItems(const void *Record1, const void *Record2) const override;

private:
    void AddPageActions();
    QAction *AddPageAction(const QString &Name, const QString &Text, std::function<void()> Execute,
                           std::function<bool()> Update);
    void Register(const std::vector<std::pair<QString, TODBCConfigLocation>> &Drivers);
    TODBCConfigLocation SelectedLocation() const;
    bool HasUnregistered() const;
    void ShowStatus(QTreeWidgetItem *Row, const TDriverCheck &Check);

    bool FChooser = false;
    TDriverList FRows;
    // Check results by driver name, kept across reloads of the list.
    std::map<QString, TDriverCheck> FChecks;
    QAction *FactRegister = nullptr;
    QAction *FactRegisterAll = nullptr;
    QAction *FactCheck = nullptr;
};
