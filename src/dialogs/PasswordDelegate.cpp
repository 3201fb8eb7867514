/*
 * An item delegate that hides secret values. IsMasked looks at the keyword cell of the same row.
 * For a password keyword, createEditor switches the line editor to password echo and
 * initStyleOption paints the value as bullets.
 */
#include "dialogs/PasswordDelegate.h"

#include "dataservice/DSRules.h"

#include <QLineEdit>

TPasswordDelegate::TPasswordDelegate(int KeywordColumn, QObject *Parent)
    : TTabLeavingDelegate(Parent), FKeywordColumn(KeywordColumn)
{ }

bool TPasswordDelegate::IsPasswordKeyword(const QString &Keyword)
{
    // Surrounding spaces do not stop recognition, so " PWD " counts as a password keyword.
    return ::IsPasswordKeyword(Keyword.trimmed());
}

bool TPasswordDelegate::IsMasked(const QModelIndex &Index) const
{
    // The keyword cell itself, and an invalid index, are never masked.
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

void TPasswordDelegate::initStyleOption(QStyleOptionViewItem *Option, const QModelIndex &Index) const
{
    QStyledItemDelegate::initStyleOption(Option, Index);
    if (IsMasked(Index))
        Option->text = QString(Option->text.size(), QChar(0x2022));
}
