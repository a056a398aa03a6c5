/*
 * Queues the file list's change notices under a mutex and hands them all at once to the
 * user-interface thread. Receive merges each notice into the last waiting one when it can and then
 * reports the queue's length outside the lock. Take swaps the queue out under the lock.
 */
#include "ui/grid/ListChangeInbox.h"

#include <algorithm>
#include <utility>

using talvik::ListChange;
using talvik::ListChangeKind;

ListChangeInbox::ListChangeInbox(PacedCount waiting)
    : Waiting(std::move(waiting))
{
}

void ListChangeInbox::Receive(const ListChange& change)
{
    std::size_t count = 0;
    {
        std::lock_guard guard(Lock);
        // A reset makes every earlier notice meaningless, so it empties the queue first.
        if (change.Kind == ListChangeKind::Reset)
            Notices.clear();
        if (Notices.empty() || !Merge(Notices.back(), change))
            Notices.push_back(change);
        count = Notices.size();
    }
    // Reported outside the lock, so the pace's callback never runs while Lock is held.
    Waiting.Report(count);
}

std::vector<ListChange> ListChangeInbox::Take()
{
    std::lock_guard guard(Lock);
    std::vector<ListChange> taken;
    taken.swap(Notices);
    return taken;
}

bool ListChangeInbox::Merge(ListChange& into, const ListChange& change)
{
    // Only the last notice is merged into, and only with one of the same kind and generation; a
    // reset always stays separate.
    if (change.Kind == ListChangeKind::Reset || into.Kind != change.Kind
        || into.Generation != change.Generation)
        return false;
    into.FirstRow = std::min(into.FirstRow, change.FirstRow);
    into.LastRow = std::max(into.LastRow, change.LastRow);
    // For additions Count is the list's total, so the larger total is kept.
    into.Count = std::max(into.Count, change.Count);
    return true;
}
