#include "widgets/ActionButton.h"

#include <QAbstractButton>
#include <QAction>

namespace {

void MirrorAction(QAbstractButton *Button, const QAction *Action)
{
    Button->setText(Action->text());
    Button->setEnabled(Action->isEnabled());
    Button->setVisible(Action->isVisible());
}

} // namespace

void BindButtonToAction(QAbstractButton *Button, QAction *Action)
{
    MirrorAction(Button, Action);
    QObject::connect(Action, &QAction::changed, Button,
                     [Button, Action] { MirrorAction(Button, Action); });
    QObject::connect(Button, &QAbstractButton::clicked, Action, [Action] { Action->trigger(); });
}
