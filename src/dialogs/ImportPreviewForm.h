#pragma once

#include "dataservice/DSClasses.h"
#include "dialogs/ODBCEditor.h"

#include <QString>
#include <memory>
#include <vector>

class QTableWidget;
namespace Ui {
class TImportPreviewForm;
}

// One data source of a template as the preview shows it: what importing it
// would do in each configuration ("new", "replaces", or why it cannot be
// imported).
struct TImportPreviewRow
{
    TDataSourceName Record;
    QString UserState;
    QString SystemState;
    bool UserImportable = true;
    bool SystemImportable = true;
};

// The data sources of a template before they are imported: the user ticks
// which ones and chooses the configuration they go into. Reads and writes
// nothing itself.
class TImportPreviewForm final : public TODBCEditorForm
{
    Q_OBJECT

public:
    TImportPreviewForm(QWidget *Owner, std::vector<TImportPreviewRow> Rows, TODBCConfigLocation Target);
    ~TImportPreviewForm() override;

    TODBCConfigLocation Target() const;
    void SetTarget(TODBCConfigLocation Location);
    // The ticked rows that can be imported into the chosen configuration.
    std::vector<TDataSourceName> Chosen() const;

    QTableWidget *Table() const;
    bool IsOKEnable() const override;

private:
    void ShowStates();

    std::unique_ptr<Ui::TImportPreviewForm> ui;
    std::vector<TImportPreviewRow> FRows;
};
