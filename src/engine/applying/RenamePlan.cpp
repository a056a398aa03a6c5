#include "engine/applying/RenamePlan.h"

#include "engine/applying/NameTemplate_p.h"
#include "engine/applying/Renaming.h"
#include "platform/PathText.h"
#include "platform/Result.h"

namespace talvik {

std::string EntryNameOf(const FileEntry& entry)
{
    return entry.Extension.empty() ? entry.OldName : entry.OldName + "." + entry.Extension;
}

namespace {

RenamePlan& Leave(RenamePlan& plan, LeftAlone why)
{
    plan.Next = RenamePlan::Step::Leave;
    plan.Why = why;
    plan.To = plan.From;
    return plan;
}

// Blanks at either end of a translation (a service's answer, a cell typed into) are never meant
// as part of a name: spaces and tabs, the no-break space and the ideographic space.
std::string_view TrimmedTranslation(std::string_view text)
{
    constexpr std::string_view Blanks[] = { " ", "\t", "\xc2\xa0", "\xe3\x80\x80" };
    for (bool trimmed = true; trimmed && !text.empty();) {
        trimmed = false;
        for (const std::string_view blank : Blanks) {
            if (text.starts_with(blank)) {
                text.remove_prefix(blank.size());
                trimmed = true;
            }
            if (text.ends_with(blank)) {
                text.remove_suffix(blank.size());
                trimmed = true;
            }
        }
    }
    return text;
}

} // namespace

RenamePlan PlanRename(const FileEntry& entry, std::string_view nameTemplate)
{
    RenamePlan plan;
    const std::string suffix = entry.Extension.empty() ? std::string() : "." + entry.Extension;
    plan.From = entry.OldName + suffix;
    // What the disk holds now: the name "重命名" gave the entry, which it keeps.
    if (!entry.RenamedTo.empty()) {
        plan.From = entry.RenamedTo;
        return Leave(plan, LeftAlone::Renamed);
    }
    const std::string_view translation = TrimmedTranslation(entry.TranslatedName);
    if (nameTemplate.find(TranslatedPlaceholder) != std::string_view::npos) {
        // An untranslated row (never translated, its block failed) would otherwise be renamed to
        // the template's other parts alone, such as "_" and the old name; one whose translation
        // is its old name (a code such as IMG_2041, Latin letters a local conversion keeps) to
        // its old name twice over.
        if (translation.empty())
            return Leave(plan, LeftAlone::NoTranslation);
        if (translation == entry.OldName)
            return Leave(plan, LeftAlone::SameAsOldName);
    }
    const std::string newName = ComposeNewName(nameTemplate, translation, entry.OldName);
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
    } else if (plan.To == plan.From) {
        return Leave(plan, LeftAlone::NameUnchanged);
    } else {
        plan.Next = RenamePlan::Step::Rename;
    }
    return plan;
}

std::string LeftAloneStatus(LeftAlone why)
{
    switch (why) {
    case LeftAlone::NoTranslation:
        return "未改名:无译文";
    case LeftAlone::SameAsOldName:
        return "未改名:译文与原名相同";
    case LeftAlone::NameUnchanged:
        return "未改名:名称不变";
    case LeftAlone::No:
    case LeftAlone::Renamed:
        break;
    }
    return {};
}

bool WriteRenameOutcome(
    FileList& list, ListGeneration generation, std::size_t row, std::error_code error)
{
    if (!error)
        return list.WriteStatus(generation, row, StatusRenamed, TextColour::Black);
    return list.WriteStatus(
        generation, row, StatusFailedPrefix + std::to_string(error.value()), TextColour::Red);
}

} // namespace talvik
