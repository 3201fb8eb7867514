#pragma once

#include "dataservice/DSPooling.h"

#include <QWidget>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

// The "Connection Pooling" page: the settings iODBC reads for pooling, a
// time-out and probe statement per listed driver and the retry wait, each
// written back into the odbcinst.ini it was read from.
class TPoolingFrame final : public QWidget
{
    Q_OBJECT

public:
    enum TColumn { pcDriver, pcTimeout, pcProbe };

    explicit TPoolingFrame(QWidget *Owner);

    void Init();
    // False when a value was refused or the write failed (the user was told).
    bool Save();

    const TPoolingSettings &Settings() const { return FSettings; }
    QTableWidget *Grid() const { return FGrid; }
    QLineEdit *edRetryWait() const { return FedRetryWait; }
    QCheckBox *cbPooling() const { return FcbPooling; }
    QPushButton *buSave() const { return FbuSave; }
    QPushButton *buRevert() const { return FbuRevert; }

private:
    void CreateControls();
    void ShowSettings();
    TPoolingSettings EditedSettings() const;
    void UpdateButtons();

    TPoolingSettings FSettings;
    QTableWidget *FGrid = nullptr;
    QLineEdit *FedRetryWait = nullptr;
    QCheckBox *FcbPooling = nullptr;
    QPushButton *FbuSave = nullptr;
    QPushButton *FbuRevert = nullptr;
};
