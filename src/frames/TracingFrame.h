#pragma once

#include "dataservice/DSTracing.h"

#include <QWidget>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
namespace Ui {
class TTracingFrame;
}

// The "Tracing" page: iODBC's Trace and TraceFile of the user's or the
// system's odbc.ini, what a program starting now will do, and the trace file
// itself (open it in a viewer that follows it, clear it).
class TTracingFrame final : public QWidget
{
    Q_OBJECT

public:
    explicit TTracingFrame(QWidget *Owner);
    ~TTracingFrame() override;

    void Init();
    void Save();
    void OpenTraceFile();
    void ClearTraceFile();

    TODBCConfigLocation Location() const;
    void SetLocation(TODBCConfigLocation Location);
    const TTraceConfiguration &Configuration() const { return FConfiguration; }
    // The file the viewer and Clear act on now (empty when there is none).
    QString TraceFileName() const;

    QComboBox *cbLocation() const;
    QCheckBox *cbTrace() const;
    QLineEdit *edTraceFile() const;
    QLabel *laEffective() const;
    QPushButton *buSave() const;
    QPushButton *buOpen() const;
    QPushButton *buClear() const;

    using TFileChooser = std::function<QString(QWidget *Parent, const QString &Current)>;
    // Replaces the file dialog of "Browse..." (tests answer it); empty restores it.
    void SetFileChooser(TFileChooser Chooser);

private:
    void SetupTexts();
    void ShowSettings();
    void ShowEffective();
    void UpdateButtons();
    void BrowseExecute();
    TTraceSettings EditedSettings() const;

    std::unique_ptr<Ui::TTracingFrame> ui;
    TTraceConfiguration FConfiguration;
    TFileChooser FFileChooser;
};
