#pragma once

#include "dataservice/DSDrivers.h"
#include "dialogs/ODBCEditor.h"

#include <memory>

class QComboBox;
class QLineEdit;
class QTableWidget;
namespace Ui {
class TDriverEditor;
}

// Adds or configures a driver: name, driver library, optional setup library
// and further keys in the keyword/value grid of the editors. Edits a
// TDriverSection in memory; the Drivers page writes it.
class TDriverEditor final : public TODBCEditorForm
{
    Q_OBJECT

public:
    // Adding: the name and the file (user or system) can be chosen.
    // Configuring: both are fixed.
    TDriverEditor(QWidget *Parent, const TDriverSection &Section, bool Adding);
    ~TDriverEditor() override;

    // The dialog's content as a section (Driver and Setup first, empty keys
    // and an empty Setup left out).
    TDriverSection Section() const;

    QLineEdit *edName() const;
    QLineEdit *edDriver() const;
    QLineEdit *edSetup() const;
    QComboBox *cbLocation() const;
    QTableWidget *Grid() const;

    bool IsOKEnable() const override;

protected:
    // Refuses what the file cannot hold, with the cell at fault selected,
    // before anything is written.
    bool CanAccept() override;

private:
    void BrowseFor(QLineEdit *Edit);
    void AddKey();

    std::unique_ptr<Ui::TDriverEditor> ui;
    TDriverSection FOriginal;
};
