#pragma once

#include "dataservice/DSDriverCheck.h"
#include "dataservice/DSDrivers.h"
#include "dialogs/SelectDriverForm.h"
#include "frames/GridDataFrame.h"

#include <map>

class QLabel;
class TFileWatch;

// The drivers: on the "Drivers" page the registered ones and, greyed, the
// driver sections iODBC does not list, with Register, Add, Configure, Remove,
// Check and Refresh, read again whenever an odbcinst.ini changes; inside the
// driver chooser the registered ones only, read-only, those that cannot work
// with iODBC marked with the check's reason.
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
    QAction *actRefresh() const { return FactRefresh; }
    QAction *actDetails() const { return FactDetails; }
    QAction *acCopyDetails() const { return FacCopyDetails; }
    // In the chooser: the line under the list that says why the selected
    // driver cannot work.
    QLabel *laProblem() const { return FlaProblem; }

    // The actions' work, callable from tests as from the buttons.
    // The notice above the list (laNotice): what the files as they are do
    // to the other driver manager; hidden when Text is empty.
    void ShowNotice(const QString &Text);
    QLabel *laNotice() const { return FlaNotice; }
    void RegisterSelected();
    void RegisterAll();
    void CheckSelected();
    // The check's findings for the selected row, in a message box; the
    // check runs first when the row was not checked yet.
    void ShowCheckDetails();
    // The same findings on the clipboard.
    void CopyCheckDetails();
    // The findings as shown and copied: name, status and details; without a
    // check, what the row's status says; empty without a selected row.
    QString CheckDetailsText() const;

signals:
    // The page was read again because an odbcinst.ini changed elsewhere.
    void ReloadedAfterExternalChange();

protected:
    void ConfigureColumn(int Index) override;
    QStringList GetColumns() const override;
    void InitRecord(QTreeWidgetItem *Row, const void *Record) override;
    void AddRecord() override;
    void EditRecord() override;
    void RemoveRecord() override;
    int CompareItems(const void *Record1, const void *Record2) const override;
    QList<QAction *> RowMenuActions() const override { return {FactDetails}; }
    QList<QAction *> RowMenuCopyActions() const override
    {
        return FChooser ? QList<QAction *>() : QList<QAction *>{FacCopyDetails};
    }

private:
    void AddPageActions();
    QAction *AddPageAction(const QString &Name, const QString &Text, std::function<void()> Execute,
                           std::function<bool()> Update);
    void Register(const std::vector<std::pair<QString, TODBCConfigLocation>> &Drivers);
    bool ConfirmRegistration(const std::vector<TDriverRegistration> &Plans, bool &Force);
    TODBCConfigLocation SelectedLocation() const;
    bool HasUnregistered() const;
    void ShowStatus(QTreeWidgetItem *Row, const TDriverCheck &Check);
    void LoadPage();
    void LoadChoice();
    void MarkFaultyChoices();
    void ShowChoiceProblem();
    void FilesChanged();

    bool FChooser = false;
    TDriverList FRows;
    // Check results by driver name, kept across reloads of the list.
    std::map<QString, TDriverCheck> FChecks;
    QLabel *FlaNotice = nullptr;
    QAction *FactRegister = nullptr;
    QAction *FactRegisterAll = nullptr;
    QAction *FactCheck = nullptr;
    QAction *FactRefresh = nullptr;
    QAction *FactDetails = nullptr;
    QAction *FacCopyDetails = nullptr;
    QLabel *FlaProblem = nullptr;
    TFileWatch *FWatch = nullptr;
};
