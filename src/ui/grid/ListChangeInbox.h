#pragma once

#include "engine/store/FileList.h"

#include <QEvent>
#include <QObject>

#include <mutex>
#include <vector>

// Carries the file list's change notices from whichever thread made the change to the
// user-interface thread. Notices that arrive before the user-interface thread has taken the
// earlier ones are merged into them (a reset drops everything before it; a run of additions or
// of changes of one generation becomes one range), and only one event is ever waiting, so a
// worker writing a block of 100 rows causes one update of the grid, not 100.
class ListChangeInbox {
public:
    // The event posted to the target when the inbox gets its first waiting notice.
    static QEvent::Type EventType();

    explicit ListChangeInbox(QObject* target);

    // Any thread. Never waits for the user-interface thread.
    void Receive(const talvik::ListChange& change);
    // User-interface thread: the waiting notices, oldest first; the inbox is empty afterwards.
    std::vector<talvik::ListChange> Take();
    // User-interface thread, before the target goes: nothing is posted to it any more.
    void Detach();

private:
    static bool Merge(talvik::ListChange& into, const talvik::ListChange& change);

    std::mutex Lock;
    QObject* Target;
    std::vector<talvik::ListChange> Waiting;
    bool Posted = false;
};
