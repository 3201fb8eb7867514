/*
 * Binds a push button to a QAction so a click triggers it and the button follows the action's
 * text, enabled state and visibility, and sizes the button to at least a stored design size. The
 * design size lives as a dynamic property, so every refit after an action change reuses it; a
 * button without one keeps its size.
 */
#include "widgets/ActionButton.h"

#include <QAbstractButton>
#include <QAction>
#include <QStyle>

namespace {

const char *const DesignSizeProperty = "quorinDesignSize";

void FitToText(QAbstractButton *Button)
{
    const QSize Design = Button->property(DesignSizeProperty).toSize();
    if (!Design.isValid())
        return;
    const QSize Text = Button->fontMetrics().size(Qt::TextShowMnemonic, Button->text());
    const int Frame = 2 * Button->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, Button) + 4;
    const int Margin = Button->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, Button) + Frame;
    // Example: design 80x24, text 100x16, frame width 1 and button margin 6 give Frame 6 and
    // Margin 12, so the button becomes 112x24.
    Button->setFixedSize(Design.expandedTo(Text + QSize(Margin, Frame)));
}

void MirrorAction(QAbstractButton *Button, const QAction *Action)
{
    Button->setText(Action->text());
    Button->setEnabled(Action->isEnabled());
    Button->setVisible(Action->isVisible());
    FitToText(Button);
}

}   // namespace

void BindButtonToAction(QAbstractButton *Button, QAction *Action)
{
    MirrorAction(Button, Action);
    QObject::connect(Action, &QAction::changed, Button, [Button, Action] { MirrorAction(Button, Action); });
    QObject::connect(Button, &QAbstractButton::clicked, Action, [Action] { Action->trigger(); });
}

void KeepDesignSize(QAbstractButton *Button, const QSize &Design)
{
    Button->setProperty(DesignSizeProperty, Design);
    FitToText(Button);
}
