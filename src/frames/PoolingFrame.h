#pragma once

#include "dataservice/DSPooling.h"

#include <QWidget>
#include <memory>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTableWidget;
namespace Ui {
class TPoolingFrame;
}

// The "Connection Pooling" page: the settings iODBC reads for pooling, a
// time-out and probe statement per listed driver and the retry wait, each
// written back into the odbcinst.ini it was read from.
class TPoolingFrame final : public QWidget
{
    Q_OBJECT

public:
    enum TColumn { pcDriver, pcTimeout, pcProbe };

    explicit TPoolingFrame(QWidget *Owner);
    ~TPoolingFrame() override;

    void Init();
    // False when a value was refused or the write failed (the user was told).
    bool Save();

    const TPoolingSettings &Settings() const { return FSettings; }
    QTableWidget *Grid() const;
    QLineEdit *edRetryWait() const;
    QCheckBox *cbPooling() const;
    QPushButton *buSave() const;
    QPushButton *buRevert() const;

private:
    void SetupForDriverManager();
    void ShowSettings();
    TPoolingSettings EditedSettings() const;
    void UpdateButtons();

    std::unique_ptr<Ui::TPoolingFrame> ui;
    TPoolingSettings FSettings;
};
