#pragma once

#include <QWidget>

// Keeps a widget from repainting until the end of the scope, however the
// scope is left: lists and grids are filled in one batch and drawn once.
class TUpdatesOff
{
public:
    explicit TUpdatesOff(QWidget *Widget) : FWidget(Widget) { FWidget->setUpdatesEnabled(false); }
    ~TUpdatesOff() { FWidget->setUpdatesEnabled(true); }
    TUpdatesOff(const TUpdatesOff &) = delete;
    TUpdatesOff &operator=(const TUpdatesOff &) = delete;

private:
    QWidget *FWidget;
};
