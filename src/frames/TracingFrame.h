#pragma once

#include "dataservice/DSTracing.h"

#include <QWidget>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The "Tracing" page: iODBC's Trace and TraceFile of the user's or the
// system's odbc.ini, what a program starting now will do, and the trace file
// itself (open it in a viewer that follows it, clear it).
class TTracingFrame final : public QWidget
{
    Q_OBJECT

public:
    explicit TTracingFrame(QWidget *Owner);

    void Init();
    void Save();
    void OpenTraceFile();
    void ClearTraceFile();

    TODBCConfigLocation Location() const;
    void SetLocation(TODBCConfigLocation Location);
    const TTraceConfiguration &Configuration() const { return FConfiguration; }
    // The file the viewer and Clear act on now (empty when there is none).
    QString TraceFileName() const;

    QComboBox *cbLocation() const { return FcbLocation; }
    QCheckBox *cbTrace() const { return FcbTrace; }
    QLineEdit *edTraceFile() const { return FedTraceFile; }
    QLabel *laEffective() const { return FlaEffective; }
    QPushButton *buSave() const { return FbuSave; }
    QPushButton *buOpen() const { return FbuOpen; }
    QPushButton *buClear() const { return FbuClear; }

    using TFileChooser = std::function<QString(QWidget *Parent, const QString &Current)>;
    // Replaces the file dialog of "Browse..." (tests answer it); empty restores it.
    void SetFileChooser(TFileChooser Chooser);

private:
    void CreateControls();
    void ShowSettings();
    void ShowEffective();
    void UpdateButtons();
    void BrowseExecute();
    TTraceSettings EditedSettings() const;

    TTraceConfiguration FConfiguration;
    TFileChooser FFileChooser;
    QComboBox *FcbLocation = nullptr;
    QCheckBox *FcbTrace = nullptr;
    QLineEdit *FedTraceFile = nullptr;
    QLabel *FlaEffective = nullptr;
    QPushButton *FbuSave = nullptr;
    QPushButton *FbuOpen = nullptr;
    QPushButton *FbuClear = nullptr;
};
