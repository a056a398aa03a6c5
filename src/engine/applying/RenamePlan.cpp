#include "engine/applying/RenamePlan.h"

#include "engine/applying/NameTemplate.h"
#include "engine/applying/Renaming.h"
#include "platform/PathText.h"
#include "platform/Result.h"

namespace talvik {

std::string EntryNameOf(const FileEntry& entry)
{
    return entry.Extension.empty() ? entry.OldName : entry.OldName + "." + entry.Extension;
}

RenamePlan PlanRename(const FileEntry& entry, std::string_view nameTemplate)
{
    RenamePlan plan;
    const std::string suffix = entry.Extension.empty() ? std::string() : "." + entry.Extension;
    plan.From = entry.OldName + suffix;
    // An untranslated row (never translated, its block failed) would otherwise be renamed to the
    // template's other parts alone, such as "_" and the old name.
    if (entry.TranslatedName.empty()
        && nameTemplate.find(TranslatedPlaceholder) != std::string_view::npos) {
        plan.Next = RenamePlan::Step::Refuse;
        plan.Error = SystemError(ENODATA);
        return plan;
    }
    const std::string newName = ComposeNewName(nameTemplate, entry.TranslatedName, entry.OldName);
    if (newName.empty())
        return plan;
    plan.To = newName + suffix;
    if (!IsEntryName(plan.From) || !IsEntryName(plan.To)) {
        plan.Next = RenamePlan::Step::Refuse;
        plan.Error = SystemError(EINVAL);
    } else if (plan.To.starts_with('.') && !plan.From.starts_with('.')) {
        plan.Next = RenamePlan::Step::Refuse;
        plan.Error = SystemError(EINVAL);
        plan.Hides = true;
    } else {
        plan.Next = plan.To == plan.From ? RenamePlan::Step::Keep : RenamePlan::Step::Rename;
    }
    return plan;
}

bool WriteRenameOutcome(
    FileList& list, ListGeneration generation, std::size_t row, std::error_code error)
{
    if (!error)
        return list.WriteStatus(generation, row, StatusRenamed, ColourBlack);
    return list.WriteStatus(
        generation, row, StatusFailedPrefix + std::to_string(error.value()), ColourRed);
}

} // namespace talvik
