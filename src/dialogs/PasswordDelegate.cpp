#include "dialogs/PasswordDelegate.h"

#include "dataservice/DSRules.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>

TPasswordDelegate::TPasswordDelegate(int KeywordColumn, QObject *Parent)
    : QStyledItemDelegate(Parent), FKeywordColumn(KeywordColumn)
{
}

bool TPasswordDelegate::IsPasswordKeyword(const QString &Keyword)
{
    return ::IsPasswordKeyword(Keyword.trimmed());
}

bool TPasswordDelegate::IsMasked(const QModelIndex &Index) const
{
    if (!Index.isValid() || Index.column() == FKeywordColumn)
        return false;
    const QModelIndex Keyword = Index.siblingAtColumn(FKeywordColumn);
    return IsPasswordKeyword(Keyword.data(Qt::DisplayRole).toString());
}

QWidget *TPasswordDelegate::createEditor(QWidget *Parent, const QStyleOptionViewItem &Option,
                                         const QModelIndex &Index) const
{
    QWidget *Editor = QStyledItemDelegate::createEditor(Parent, Option, Index);
    if (auto *Line = qobject_cast<QLineEdit *>(Editor); Line && IsMasked(Index))
        Line->setEchoMode(QLineEdit::Password);
    return Editor;
}

void TPasswordDelegate::initStyleOption(QStyleOptionViewItem *Option,
                                        const QModelIndex &Index) const
{
    QStyledItemDelegate::initStyleOption(Option, Index);
    if (IsMasked(Index))
        Option->text = QString(Option->text.size(), QChar(0x2022));
}

bool TPasswordDelegate::eventFilter(QObject *Editor, QEvent *Event)
{
    auto *Widget = qobject_cast<QWidget *>(Editor);
    if (!Widget || Event->type() != QEvent::KeyPress)
        return QStyledItemDelegate::eventFilter(Editor, Event);
    const auto *Key = static_cast<QKeyEvent *>(Event);
    const bool Forward = Key->key() == Qt::Key_Tab && !(Key->modifiers() & Qt::ShiftModifier);
    const bool Backward = Key->key() == Qt::Key_Backtab
                          || (Key->key() == Qt::Key_Tab && (Key->modifiers() & Qt::ShiftModifier));
    if ((!Forward && !Backward) || (Key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return QStyledItemDelegate::eventFilter(Editor, Event);
    QPointer<QAbstractItemView> View;
    for (QWidget *Parent = Widget->parentWidget(); Parent && !View; Parent = Parent->parentWidget())
        View = qobject_cast<QAbstractItemView *>(Parent);
    emit commitData(Widget);
    emit closeEditor(Widget, NoHint);
    // The view has the focus back; the same key moves it on from there.
    if (View) {
        QKeyEvent Move(QEvent::KeyPress, Forward ? Qt::Key_Tab : Qt::Key_Backtab,
                       Forward ? Qt::NoModifier : Qt::ShiftModifier);
        QCoreApplication::sendEvent(View, &Move);
    }
    return true;
}
