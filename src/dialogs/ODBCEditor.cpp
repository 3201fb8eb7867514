/*
 * A base modal dialog that keeps its own TModalResult beside QDialog's result. OK, Cancel and
 * Escape set FDialogResult before they close the dialog. ShowModal resets it to mrNone, runs
 * exec() and returns it, so closing through the close box reports mrNone. The OK and Cancel
 * buttons are bound to actions whose enabled state comes from the virtual IsOKEnable and
 * IsCancelEnable, at idle time and whenever UpdateActions runs. While the dialog is shown, it is
 * an application-wide event filter, so Escape cancels from any child widget. showEvent installs
 * that filter, and hideEvent or the destructor removes it, with FFiltering tracking which applies.
 */
#include "dialogs/ODBCEditor.h"
#include "ui_ODBCEditor.h"

#include "widgets/ActionButton.h"
#include "widgets/IdleActions.h"

#include <QApplication>
#include <QBoxLayout>
#include <QKeyEvent>
#include <QPushButton>

TODBCEditorForm::TODBCEditorForm(QWidget *Owner) : QDialog(Owner), ui(std::make_unique<Ui::TODBCEditorForm>())
{
    ui->setupUi(this);
    // With CustomizeWindowHint and only the title and close hints, the frame shows no minimize or
    // maximize buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    QFont FormFont = font();
    FormFont.setFamily(QStringLiteral("Tahoma"));
    FormFont.setPixelSize(13);
    setFont(FormFont);
    // This is the design size; FitContent can only make it larger when the dialog is shown.
    SetClientSize(334, 240);

    KeepDesignSize(ui->buOK, QSize(75, 25));
    KeepDesignSize(ui->buCancel, QSize(75, 25));
    BindButtonToAction(ui->buOK, ui->acOK);
    BindButtonToAction(ui->buCancel, ui->acCancel);
    connect(ui->acOK, &QAction::triggered, this, &TODBCEditorForm::acOKExecute);
    connect(ui->acCancel, &QAction::triggered, this, &TODBCEditorForm::acCancelExecute);
    IdleActions::Register(ui->acOK, [this] { return IsOKEnable(); });
    IdleActions::Register(ui->acCancel, [this] { return IsCancelEnable(); });
}

TODBCEditorForm::~TODBCEditorForm()
{
    if (FFiltering)
        qApp->removeEventFilter(this);
}

TModalResult TODBCEditorForm::ShowModal()
{
    // The reset stops a result left from an earlier showing of the same dialog from being reported
    // again.
    FDialogResult = mrNone;
    exec();
    return FDialogResult;
}

bool TODBCEditorForm::Execute()
{
    return ShowModal() == mrOK;
}

QAction *TODBCEditorForm::acOK() const
{
    return ui->acOK;
}
QAction *TODBCEditorForm::acCancel() const
{
    return ui->acCancel;
}
QPushButton *TODBCEditorForm::buOK() const
{
    return ui->buOK;
}
QPushButton *TODBCEditorForm::buCancel() const
{
    return ui->buCancel;
}
QWidget *TODBCEditorForm::paBottom() const
{
    return ui->paBottom;
}
QWidget *TODBCEditorForm::ClientArea() const
{
    return ui->ClientArea;
}

void TODBCEditorForm::AcceptAndClose()
{
    FDialogResult = mrOK;
    done(QDialog::Accepted);
}

void TODBCEditorForm::SetClientSize(int Width, int Height)
{
    setFixedSize(Width, Height);
}

// The design size is the smallest: a larger font or a longer translation
// makes the dialog as large as its content needs.
void TODBCEditorForm::FitContent()
{
    const QSize Needed = layout()->totalMinimumSize();
    // Each dimension takes the larger of the two values: at 334x240, a layout that needs 360x220
    // gives 360x240.
    if (Needed.width() > width() || Needed.height() > height())
        setFixedSize(size().expandedTo(Needed));
}

void TODBCEditorForm::PlaceCancelLeftOfOK()
{
    auto *Bar = static_cast<QBoxLayout *>(ui->paBottom->layout());
    const int OKIndex = Bar->indexOf(ui->buOK);
    // If Cancel already sits just before OK, nothing changes. OK's index is looked up again after
    // the removal because removing Cancel from its place before OK shifts OK down by one.
    if (Bar->indexOf(ui->buCancel) == OKIndex - 1)
        return;
    Bar->removeWidget(ui->buCancel);
    Bar->insertWidget(Bar->indexOf(ui->buOK), ui->buCancel);
}

void TODBCEditorForm::acOKExecute()
{
    // When CanAccept refuses, the result and the open dialog stay as they were.
    if (!CanAccept())
        return;
    FDialogResult = mrOK;
    done(QDialog::Accepted);
}

void TODBCEditorForm::acCancelExecute()
{
    FDialogResult = mrCancel;
    done(QDialog::Rejected);
}

void TODBCEditorForm::FormKeyDown(int Key)
{
    if (Key != Qt::Key_Escape)
        return;
    FDialogResult = mrCancel;
    // FDialogResult is already mrCancel, so the reject that follows the close reports Cancel.
    close();
}

// Key preview: a grid's cell editor would otherwise swallow Escape, and the
// dialog must cancel whatever control has the focus. The key is not consumed.
bool TODBCEditorForm::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Event->type() == QEvent::KeyPress && isVisible()) {
        auto *Target = qobject_cast<QWidget *>(Watched);
        // The filter receives key presses for every window of the application. Only widgets in
        // this dialog's window count, so Escape in another window does not cancel this one.
        if (Target && Target->window() == this)
            FormKeyDown(static_cast<QKeyEvent *>(Event)->key());
    }
    return QDialog::eventFilter(Watched, Event);
}

// QDialog would accept on Return through a default button and reject on
// Escape; neither binding belongs to these dialogs.
void TODBCEditorForm::keyPressEvent(QKeyEvent *Event)
{
    // This calls QWidget's handler and skips QDialog's, so Return and Escape trigger neither
    // accept nor reject.
    QWidget::keyPressEvent(Event);
}

void TODBCEditorForm::showEvent(QShowEvent *Event)
{
    FitContent();
    // showEvent can run more than once; the flag pairs each install with exactly one removal.
    if (!FFiltering) {
        qApp->installEventFilter(this);
        FFiltering = true;
    }
    // The actions are brought up to date as the dialog appears, before the first idle pass.
    UpdateActions();
    QDialog::showEvent(Event);
}

void TODBCEditorForm::hideEvent(QHideEvent *Event)
{
    if (FFiltering) {
        qApp->removeEventFilter(this);
        FFiltering = false;
    }
    QDialog::hideEvent(Event);
}

void TODBCEditorForm::UpdateActions()
{
    ui->acOK->setEnabled(IsOKEnable());
    ui->acCancel->setEnabled(IsCancelEnable());
}
