#include "widgets/IdleActions.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QPointer>
#include <vector>

namespace {

struct TRegistration
{
    QPointer<QAction> Action;
    std::function<bool()> IsEnabled;
};

std::vector<TRegistration> &Registrations()
{
    static std::vector<TRegistration> List;
    return List;
}

void ConnectToIdle()
{
    static QPointer<QAbstractEventDispatcher> Connected;
    QAbstractEventDispatcher *Dispatcher = QAbstractEventDispatcher::instance(qApp->thread());
    if (!Dispatcher || Connected == Dispatcher)
        return;
    QObject::connect(Dispatcher, &QAbstractEventDispatcher::aboutToBlock, Dispatcher, &IdleActions::UpdateAll);
    Connected = Dispatcher;
}

}   // namespace

namespace IdleActions {

void Register(QAction *Action, std::function<bool()> IsEnabled)
{
    ConnectToIdle();
    Registrations().push_back({Action, std::move(IsEnabled)});
}

void UpdateAll()
{
    auto &List = Registrations();
    std::erase_if(List, [](const TRegistration &R) { return R.Action.isNull(); });
    // A predicate may open nothing and change nothing, but iterate over a copy
    // anyway: registering from inside an update must not invalidate the loop.
    const auto Snapshot = List;
    for (const TRegistration &R : Snapshot)
        if (R.Action)
            R.Action->setEnabled(R.IsEnabled());
}

}   // namespace IdleActions
