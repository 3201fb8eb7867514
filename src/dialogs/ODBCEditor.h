#pragma once

#include <QAction>
#include <QDialog>
#include <memory>

class QPushButton;
class QWidget;
namespace Ui {
class TODBCEditorForm;
}

// The decision of one showing of a dialog: none (closed by its close box),
// OK or Cancel. The values are the dialog results as they have always been.
enum TModalResult : int { mrNone = 0, mrOK = 1, mrCancel = 2 };

// The base of the modal dialogs: the bottom bar with OK and Cancel, Escape
// handling, and a dialog result of its own (a TModalResult)
// that ShowModal reports whatever Qt's own loop ended with.
class TODBCEditorForm : public QDialog
{
    Q_OBJECT

public:
    explicit TODBCEditorForm(QWidget *Owner);
    ~TODBCEditorForm() override;

    // Runs the modal loop and returns the decision of this showing.
    virtual TModalResult ShowModal();
    bool Execute();

    virtual bool IsCancelEnable() const { return true; }
    virtual bool IsOKEnable() const { return true; }

    QAction *acOK() const;
    QAction *acCancel() const;
    QPushButton *buOK() const;
    QPushButton *buCancel() const;
    QWidget *paBottom() const;

protected:
    // The area above the bottom bar, where a descendant puts its content; it
    // has a margin-less vertical layout.
    QWidget *ClientArea() const;
    void SetDialogResult(TModalResult Value) { FDialogResult = Value; }
    TModalResult DialogResult() const { return FDialogResult; }
    // Accepts by a gesture of the descendant's own (double-click).
    void AcceptAndClose();
    // Asked when OK is pressed; a descendant that finds the content unusable
    // says why to the user and answers false, and the dialog stays open.
    virtual bool CanAccept() { return true; }
    // Sets the size the dialog opens with; the user cannot resize it.
    void SetClientSize(int Width, int Height);
    // Enlarges the dialog when its content needs more than the set size.
    void FitContent();
    // Puts buCancel immediately left of buOK in the bottom bar, so that OK is
    // the rightmost button.
    void PlaceCancelLeftOfOK();
    // Sets the enabled state of OK and Cancel from the two hooks now, for a
    // descendant whose fields change them between idle times.
    void UpdateActions();

    bool eventFilter(QObject *Watched, QEvent *Event) override;
    void keyPressEvent(QKeyEvent *Event) override;
    void showEvent(QShowEvent *Event) override;
    void hideEvent(QHideEvent *Event) override;

private:
    void acOKExecute();
    void acCancelExecute();
    void FormKeyDown(int Key);

    std::unique_ptr<Ui::TODBCEditorForm> ui;
    TModalResult FDialogResult = mrNone;
    bool FFiltering = false;
};
