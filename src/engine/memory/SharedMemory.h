#pragma once

#include "engine/memory/TranslationMemory.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace talvik {

// The translation memory as the program shares it between its translation runs (on their worker)
// and the user's corrections (from the window): opened on first use, on whichever thread asks
// first, since opening reads the whole database; left closed for good when it cannot be had. What
// went wrong with it (a damaged file set aside, a failed open, a failed write) is kept, each text
// once, for the window to say.
class SharedMemory {
public:
    explicit SharedMemory(std::string path);

    // The memory, opened when first asked for; nothing when it cannot be had.
    TranslationMemory* Get();
    // Why Get gives nothing; empty while it has not been tried or gave the memory.
    std::string WhyUnusable();

    // Keeps a text of what went wrong, unless the same text is waiting already.
    void Note(const std::string& text);

    // The texts kept since the last call, oldest first.
    std::vector<std::string> TakeNotes();

    // A translation the user typed over one the row got from a provider or the memory, for the
    // memory as theirs; the scope's provider is the one whose entry it is compared with.
    struct Correction {
        MemoryScope Scope;
        std::string Source;
        std::string Translation;
    };
    // Queues a correction; StoreCorrections writes it.
    void AddCorrection(Correction correction);
    // Writes the corrections queued so far, in the order they came, noting a failure. A run calls
    // it before it looks names up, so a correction typed just before it started is one it finds.
    void StoreCorrections();
    // No correction is queued or being written.
    bool CorrectionsStored();

private:
    const std::string Path;
    std::mutex Lock; // guards everything below
    bool Tried = false;
    std::unique_ptr<TranslationMemory> Memory;
    std::vector<std::string> Notes;
    std::string Unusable;
    std::vector<Correction> Corrections; // guarded by Lock
    bool Storing = false; // guarded by Lock
    // Held while corrections are written, so that two writers keep their order.
    std::mutex StoreOrder;
};

} // namespace talvik
