#pragma once

#include <QObject>
#include <QWidget>

// The commands of the main window that start or change a job.
enum class Command { ChooseFolder, DropFiles, ClearList, Translate, RenameInPlace, SaveAs, Undo };

// The jobs that make commands wait: an apply or an undo (with the look-ups before them), and a
// translation run.
enum class Job { Renaming, Translating };

// Owns what is busy: each controller tells it when its job begins and ends, and it answers "may
// this command run now, and if not, why" for every command, from one table. While names are
// applied or undone nothing may change the list or start another job; an apply or an undo must
// not meet a translation either. Everything else (the settings, the language lists, "停止")
// always runs. A QObject only so that a refusal can be said later.
class CommandArbiter : public QObject {
public:
    explicit CommandArbiter(QObject* parent = nullptr);

    void Begin(Job job);
    void End(Job job);
    [[nodiscard]] bool IsBusy(Job job) const;

    // Why the command cannot run now; nothing (nullptr) when it can.
    [[nodiscard]] const char* RefusalReason(Command command) const;
    // True when the command may run now. Else says why in a box over `owner` and gives false;
    // a drop's refusal is said once the drop is over, so the program the paths came from is not
    // kept waiting.
    [[nodiscard]] bool MayRun(Command command, QWidget* owner);

private:
    bool Renaming = false;
    bool Translating = false;
};
