#pragma once

#include "dialogs/ODBCEditor.h"

#include <QMessageBox>
#include <memory>

class QTableWidget;
class TDataSourceName;
namespace Ui {
class TDataSourceEditor;
}

// The application's own editor for a data source: name, description and a
// keyword/value grid, with "Test Connection". Edits a TDataSourceName in place
// and never touches the ODBC configuration itself.
class TDataSourceEditor final : public TODBCEditorForm
{
    Q_OBJECT

public:
    explicit TDataSourceEditor(QWidget *Owner);
    ~TDataSourceEditor() override;

    void SetInstance(TDataSourceName *DataSource);
    bool Edit();
    void PostValues();

    QString GetDSNName() const;
    void SetDSNName(const QString &Value);
    QString GetDescription() const;
    void SetDescription(const QString &Value);
    void Clear();

    bool IsOKEnable() const override;

    void ShowMessageBox(const QString &Text, const QString &Caption, QMessageBox::Icon Kind);

    QTableWidget *Grid() const;
    QAction *acAddParam() const;
    QAction *acRemoveParam() const;
    QAction *acTestConnection() const;

protected:
    // Refuses control characters in what would be written, naming the field.
    bool CanAccept() override;
    void resizeEvent(QResizeEvent *Event) override;
    void changeEvent(QEvent *Event) override;

private:
    void acAddParamExecute();
    void acRemoveParamExecute();
    void acTestConnectionExecute();
    void FormActivate();
    void FormResize();
    void SetTabOrder();
    // Empty when everything can be written, else the message naming the field.
    QString FindControlCharacter();

    std::unique_ptr<Ui::TDataSourceEditor> ui;
    TDataSourceName *FDataSource = nullptr;
};
