#pragma once

#include "widgets/TabLeavingDelegate.h"

// Value cells of password keys (PWD, Password, in any letter case) are painted
// as bullets and edited with a masked line edit; the model keeps the real
// text, so testing and saving use it unchanged.
class TPasswordDelegate final : public TTabLeavingDelegate
{
    Q_OBJECT

public:
    // KeywordColumn is read in the same row to decide whether a value is secret.
    TPasswordDelegate(int KeywordColumn, QObject *Parent);

    static bool IsPasswordKeyword(const QString &Keyword);
    bool IsMasked(const QModelIndex &Index) const;

    QWidget *createEditor(QWidget *Parent, const QStyleOptionViewItem &Option, const QModelIndex &Index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem *Option, const QModelIndex &Index) const override;

private:
    int FKeywordColumn;
};
