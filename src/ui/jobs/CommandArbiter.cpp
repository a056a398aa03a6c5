#include "ui/jobs/CommandArbiter.h"

#include <utility>

namespace {

const char* const BusyRenamingText = "正在重命名,请稍候完成后再操作。";
const char* const BusyTranslatingText = "正在翻译,请先停止翻译或等待翻译完毕。";

struct Rule {
    Command What;
    bool WaitsForRenaming;
    bool WaitsForTranslation;
};

// A translation never touches the rows of a list that was replaced, so listing and clearing go
// on beside it; a rename job works on the rows themselves.
constexpr Rule Rules[] = {
    { Command::ChooseFolder, true, false },
    { Command::DropFiles, true, false },
    { Command::ClearList, true, false },
    { Command::Translate, true, false },
    { Command::RenameInPlace, true, true },
    { Command::SaveAs, true, true },
    { Command::Undo, true, true },
};

} // namespace

CommandArbiter::CommandArbiter(std::function<bool()> renaming, std::function<bool()> translating)
    : Renaming(std::move(renaming))
    , Translating(std::move(translating))
{
}

const char* CommandArbiter::RefusalReason(Command command) const
{
    for (const Rule& rule : Rules) {
        if (rule.What != command)
            continue;
        if (rule.WaitsForRenaming && Renaming())
            return BusyRenamingText;
        if (rule.WaitsForTranslation && Translating())
            return BusyTranslatingText;
    }
    return nullptr;
}
