#pragma once

#include <QAction>
#include <QDialog>
#include <memory>

class QPushButton;
class QWidget;
namespace Ui { class TODBCEditorForm; }

// The base of the modal dialogs: the bottom bar with OK and Cancel, Escape
// handling, and a dialog result of its own (0 no decision, 1 OK, 2 Cancel)
// that ShowModal reports whatever Qt's own loop ended with.
class TODBCEditorForm : public QDialog
{
    Q_OBJECT

public:
    explicit TODBCEditorForm(QWidget *Owner);
    ~TODBCEditorForm() override;

    virtual int ShowModal();
    bool Execute();

    virtual bool IsCancelEnable() const { return true; }
    virtual bool IsOKEnable() const { return true; }

    QAction *acOK() const;
    QAction *acCancel() const;
    QPushButton *buOK() const;
    QPushButton *buCancel() const;
    QWidget *paBottom() const;

protected:
    // The area above the bottom bar, where a descendant puts its content.
    QWidget *ClientArea() const;
    void SetDialogResult(int Value) { FDialogResult = Value; }
    int DialogResult() const { return FDialogResult; }
    // Accepts by a gesture of the descendant's own (double-click).
    void AcceptAndClose();

    bool eventFilter(QObject *Watched, QEvent *Event) override;
    void keyPressEvent(QKeyEvent *Event) override;

private:
    void FormKeyDown(int Key);

    std::unique_ptr<Ui::TODBCEditorForm> ui;
    int FDialogResult = 0;
};
