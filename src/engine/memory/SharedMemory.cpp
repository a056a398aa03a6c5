/*
 * Opens one TranslationMemory lazily behind a mutex and remembers why it could not be had. It
 * gathers problem texts, each text once, for the window, and queues the user's corrections.
 * StoreCorrections later writes those corrections in the order they came. Lock guards the shared
 * state. StoreOrder makes batches from two callers run one after the other, and Storing lets
 * CorrectionsStored see a batch that is still being written.
 */
#include "engine/memory/SharedMemory.h"

#include <algorithm>
#include <utility>

namespace talvik {

SharedMemory::SharedMemory(std::string path)
    : Path(std::move(path))
{
}

TranslationMemory* SharedMemory::Get()
{
    const std::lock_guard<std::mutex> guard(Lock);
    // Tried is set before the open is attempted, so a failed open is never tried again; later
    // callers get null.
    if (Tried)
        return Memory.get();
    Tried = true;
    if (Path.empty()) {
        Unusable = "找不到保存翻译记忆库的文件夹 (没有主文件夹)";
        Notes.push_back(Unusable);
        return nullptr;
    }
    auto opened = TranslationMemory::Open(Path);
    if (!opened) {
        Unusable = opened.Error();
        Notes.push_back(Unusable);
        return nullptr;
    }
    Memory = std::make_unique<TranslationMemory>(std::move(opened.Value()));
    if (!Memory->SetAside().empty())
        Notes.push_back(Memory->SetAside());
    return Memory.get();
}

std::string SharedMemory::WhyUnusable()
{
    const std::lock_guard<std::mutex> guard(Lock);
    return Unusable;
}

void SharedMemory::Note(const std::string& text)
{
    const std::lock_guard<std::mutex> guard(Lock);
    if (std::find(Notes.begin(), Notes.end(), text) == Notes.end())
        Notes.push_back(text);
}

std::vector<std::string> SharedMemory::TakeNotes()
{
    const std::lock_guard<std::mutex> guard(Lock);
    return std::exchange(Notes, {});
}

void SharedMemory::AddCorrection(Correction correction)
{
    const std::lock_guard<std::mutex> guard(Lock);
    Corrections.push_back(std::move(correction));
}

void SharedMemory::StoreCorrections()
{
    // StoreOrder is taken before Lock and held for the whole batch, while Lock is held only
    // briefly.
    const std::lock_guard<std::mutex> order(StoreOrder);
    std::vector<Correction> batch;
    {
        const std::lock_guard<std::mutex> guard(Lock);
        batch = std::exchange(Corrections, {});
        // Set under the same lock that empties the queue, so CorrectionsStored never sees an empty
        // queue before Storing is set.
        Storing = !batch.empty();
    }
    if (batch.empty())
        return;
    // When the memory cannot be had, the batch is dropped; the reason is already in WhyUnusable
    // and Notes.
    if (TranslationMemory* memory = Get()) {
        for (const Correction& correction : batch) {
            const Result<void> stored
                = memory->StoreHand(correction.Scope, correction.Source, correction.Translation);
            if (!stored)
                Note(stored.Error());
        }
    }
    const std::lock_guard<std::mutex> guard(Lock);
    Storing = false;
}

bool SharedMemory::CorrectionsStored()
{
    const std::lock_guard<std::mutex> guard(Lock);
    return Corrections.empty() && !Storing;
}

} // namespace talvik
