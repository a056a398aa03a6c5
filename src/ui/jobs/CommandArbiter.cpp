#include "ui/jobs/CommandArbiter.h"

#include "ui/widgets/Notices.h"

#include <QPointer>
#include <QTimer>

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

CommandArbiter::CommandArbiter(QObject* parent)
    : QObject(parent)
{
}

void CommandArbiter::Begin(Job job)
{
    (job == Job::Renaming ? Renaming : Translating) = true;
}

void CommandArbiter::End(Job job)
{
    (job == Job::Renaming ? Renaming : Translating) = false;
}

bool CommandArbiter::IsBusy(Job job) const
{
    return job == Job::Renaming ? Renaming : Translating;
}

const char* CommandArbiter::RefusalReason(Command command) const
{
    for (const Rule& rule : Rules) {
        if (rule.What != command)
            continue;
        if (rule.WaitsForRenaming && Renaming)
            return BusyRenamingText;
        if (rule.WaitsForTranslation && Translating)
            return BusyTranslatingText;
    }
    return nullptr;
}

bool CommandArbiter::MayRun(Command command, QWidget* owner)
{
    const char* reason = RefusalReason(command);
    if (reason == nullptr)
        return true;
    const QString text = QString::fromUtf8(reason);
    if (command != Command::DropFiles) {
        ShowNotice(owner, text);
        return false;
    }
    // The job may have ended by the time it is said, but this drop was refused all the same.
    QTimer::singleShot(
        0, this, [owner = QPointer<QWidget>(owner), text] { ShowNotice(owner, text); });
    return false;
}
