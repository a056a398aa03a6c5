#pragma once

#include "engine/store/FileList.h"
#include "ui/widgets/PacedCount.h"

#include <mutex>
#include <vector>

// Carries the file list's change notices from whichever thread made the change to the
// user-interface thread. Notices that arrive before the user-interface thread has taken the
// earlier ones are merged into them (a reset drops everything before it; a run of additions or
// of changes of one generation becomes one range), and the count of notices waiting is reported
// through a pace, so a worker writing blocks of rows in quick succession causes one update of
// the grid a frame, not one a block.
class ListChangeInbox {
public:
    explicit ListChangeInbox(PacedCount waiting);

    // Any thread. Never waits for the user-interface thread.
    void Receive(const talvik::ListChange& change);
    // User-interface thread: the waiting notices, oldest first; the inbox is empty afterwards.
    std::vector<talvik::ListChange> Take();

private:
    static bool Merge(talvik::ListChange& into, const talvik::ListChange& change);

    PacedCount Waiting;
    std::mutex Lock;
    std::vector<talvik::ListChange> Notices;
};
