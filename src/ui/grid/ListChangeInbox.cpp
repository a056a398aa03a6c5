#include "ui/grid/ListChangeInbox.h"

#include <QCoreApplication>

#include <algorithm>

using talvik::ListChange;
using talvik::ListChangeKind;

QEvent::Type ListChangeInbox::EventType()
{
    static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

ListChangeInbox::ListChangeInbox(QObject* target)
    : Target(target)
{
}

void ListChangeInbox::Receive(const ListChange& change)
{
    std::lock_guard guard(Lock);
    if (change.Kind == ListChangeKind::Reset)
        Waiting.clear();
    if (Waiting.empty() || !Merge(Waiting.back(), change))
        Waiting.push_back(change);
    // Posting under the lock: Detach takes the same lock, so the target cannot go in between.
    if (!Posted && Target) {
        Posted = true;
        QCoreApplication::postEvent(Target, new QEvent(EventType()));
    }
}

std::vector<ListChange> ListChangeInbox::Take()
{
    std::lock_guard guard(Lock);
    Posted = false;
    std::vector<ListChange> taken;
    taken.swap(Waiting);
    return taken;
}

void ListChangeInbox::Detach()
{
    std::lock_guard guard(Lock);
    Target = nullptr;
}

bool ListChangeInbox::Merge(ListChange& into, const ListChange& change)
{
    if (change.Kind == ListChangeKind::Reset || into.Kind != change.Kind
        || into.Generation != change.Generation)
        return false;
    into.FirstRow = std::min(into.FirstRow, change.FirstRow);
    into.LastRow = std::max(into.LastRow, change.LastRow);
    into.Count = std::max(into.Count, change.Count);
    return true;
}
