#include "ui/jobs/NameChecks.h"

#include <utility>

namespace {

// Checks wait this long after the last change, so a run's blocks or a burst of edits cost one.
constexpr int QuietMs = 250;

} // namespace

NameChecks::NameChecks(std::shared_ptr<talvik::FileList> list, QObject* parent)
    : QObject(parent)
    , List(std::move(list))
{
    Waiting.setSingleShot(true);
    Waiting.setInterval(QuietMs);
    connect(&Waiting, &QTimer::timeout, this, &NameChecks::StartCheck);
}

NameChecks::~NameChecks() = default;

void NameChecks::SetNameTemplate(const std::string& nameTemplate)
{
    if (nameTemplate == Template)
        return;
    Template = nameTemplate;
    NamesChanged();
}

void NameChecks::NamesChanged(bool foldersChanged)
{
    ListFoldersAgain = ListFoldersAgain || foldersChanged;
    if (Running)
        AgainAfterRun = true;
    else
        Waiting.start();
}

void NameChecks::StartCheck()
{
    if (Running)
        return;
    Running = true;
    AgainAfterRun = false;
    std::shared_ptr<const talvik::FolderFacts> facts = ListFoldersAgain ? nullptr : Facts;
    ListFoldersAgain = false;
    Task.reset();
    Task = std::make_unique<BackgroundTask>(this,
        [this, list = List, nameTemplate = Template, facts](const BackgroundTask::Post& post) {
            const talvik::ListGeneration generation = list->Generation();
            std::shared_ptr<const talvik::FolderFacts> used = facts;
            std::optional<talvik::NamePreview> preview;
            for (int attempt = 0; attempt < 2; ++attempt) {
                // Facts of another list, or that miss folders of rows added since, are gathered
                // afresh once.
                if (!used || used->Generation() != generation)
                    used = std::make_shared<const talvik::FolderFacts>(
                        talvik::FolderFacts::ForRenameInPlace(*list, generation));
                preview = talvik::PreviewNames(*list, generation, nameTemplate, *used);
                if (!preview || preview->RowsInUnknownFolders == 0 || used != facts)
                    break;
                used = nullptr;
            }
            auto problems = std::make_shared<Problems>();
            if (preview) {
                for (std::size_t at = 0; at < preview->Rows.size(); ++at) {
                    if (preview->Rows[at].Kind == talvik::PreviewKind::Problem)
                        problems->emplace(at + 1, std::move(preview->Rows[at]));
                }
            }
            post([this, generation, used, problems] { OnCheckEnded(generation, used, problems); });
        });
}

void NameChecks::OnCheckEnded(talvik::ListGeneration generation,
    std::shared_ptr<const talvik::FolderFacts> facts, std::shared_ptr<const Problems> problems)
{
    Running = false;
    Facts = std::move(facts);
    emit Checked(generation, std::move(problems));
    if (AgainAfterRun)
        Waiting.start();
}
