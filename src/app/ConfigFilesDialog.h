#pragma once

#include "odbc/DriverManager.h"

#include <QDialog>
#include <memory>

namespace Ui {
class ConfigFilesDialog;
}

// The files the driver manager in use reads, and which driver manager the
// program works over from its next start.
class TConfigFilesDialog : public QDialog
{
    Q_OBJECT

public:
    explicit TConfigFilesDialog(QWidget *Parent);
    ~TConfigFilesDialog() override;

signals:
    // The user picked Kind in the choice (also the one in use).
    void DriverManagerChosen(TDriverManagerKind Kind);

private:
    void FillDriverManagerChoice(TDriverManagerKind Next);

    std::unique_ptr<Ui::ConfigFilesDialog> ui;
};
