#pragma once

#include <functional>

// The commands of the main window that start or change a job.
enum class Command { ChooseFolder, DropFiles, ClearList, Translate, RenameInPlace, SaveAs, Undo };

// Answers "may this command run now, and if not, why" for every command, from one table. While
// names are applied or undone nothing may change the list or start another job; an apply or an
// undo must not meet a translation either. Everything else (the settings, the language lists,
// "停止") always runs.
class CommandArbiter {
public:
    CommandArbiter(std::function<bool()> renaming, std::function<bool()> translating);

    // Why the command cannot run now; nothing (nullptr) when it can.
    const char* RefusalReason(Command command) const;

private:
    std::function<bool()> Renaming;
    std::function<bool()> Translating;
};
