#pragma once

// The part of the translation job that its worker shares. Only the job's own files include it.

#include "engine/store/FileList.h"
#include "engine/translation/TranslationJob.h"
#include "platform/ManualResetEvent.h"

#include <memory>
#include <mutex>

namespace talvik {

// The list to work on, and the generation of it that was there when the run was asked for.
struct JobGrid {
    std::shared_ptr<FileList> List;
    ListGeneration Generation;

    bool operator==(const JobGrid& other) const
    {
        return List == other.List && Generation == other.Generation;
    }
};

// The worker holds a counted reference to it, so nothing it uses can go away under it.
struct JobShared {
    JobShared(JobProgressCallback progress, JobTiming timing, JobEndCallback ended)
        : Progress(std::move(progress))
        , Timing(std::move(timing))
        , Ended(std::move(ended))
    {
    }

    ManualResetEvent StopEvent { false };
    // Set while no worker runs. The worker sets it under JobLock when it finds no newer list to
    // move on to, so a start either sees it set or leaves its list to the running worker.
    ManualResetEvent DoneEvent { true };
    // Guards Grid and Access: held while they are replaced or copied, nothing else done under it.
    std::mutex JobLock;
    JobGrid Grid;
    // The order of the latest start, for the list in Grid.
    RunOrder Order;
    const JobProgressCallback Progress;
    const JobTiming Timing;
    const JobEndCallback Ended;
};

} // namespace talvik
