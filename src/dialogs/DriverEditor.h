#pragma once

#include "dataservice/DSDrivers.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

// Adds or configures a driver: name, driver library, optional setup library
// and further keys in a keyword/value grid. Edits a TDriverSection in memory;
// the Drivers page writes it.
class TDriverEditor final : public QDialog
{
    Q_OBJECT

public:
    // Adding: the name and the file (user or system) can be chosen.
    // Configuring: both are fixed.
    TDriverEditor(QWidget *Parent, const TDriverSection &Section, bool Adding);

    // The dialog's content as a section (Driver and Setup first, empty keys
    // and an empty Setup left out).
    TDriverSection Section() const;

    QLineEdit *edName() const { return FedName; }
    QLineEdit *edDriver() const { return FedDriver; }
    QLineEdit *edSetup() const { return FedSetup; }
    QComboBox *cbLocation() const { return FcbLocation; }
    QTableWidget *Grid() const { return FGrid; }
    QPushButton *buOK() const { return FbuOK; }

private:
    void BrowseFor(QLineEdit *Edit);
    void AddGridRow(const QString &Keyword, const QString &Value);
    void buOKClick();
    void UpdateOK();

    TDriverSection FOriginal;
    QLineEdit *FedName = nullptr;
    QLineEdit *FedDriver = nullptr;
    QLineEdit *FedSetup = nullptr;
    QComboBox *FcbLocation = nullptr;
    QTableWidget *FGrid = nullptr;
    QPushButton *FbuOK = nullptr;
};
