#include "ui/menu/rg_zhchkcch.h"

#include "ui/menu/MenuDefinition.h"

#include <QKeySequence>
#include <QShortcut>

namespace {

// An item's accelerator: the key's name as a key sequence writes it, and whether Ctrl and Shift
// go with it. None when the key is empty.
struct Keys {
    const char* Key = "";
    bool Ctrl = false;
    bool Shift = false;
};

const char* Flag(bool set)
{
    return set ? "1\n" : "0\n";
}

// One item of the definition: level, caption, second name, id, stored text, accelerator key,
// its Ctrl and Shift flags, and the separator, ticked and disabled flags.
std::string Item(int level, const std::string& caption, int id, Keys keys = {})
{
    return std::to_string(level) + "\n" + caption + "\n" + caption + "\n" + std::to_string(id)
        + "\n\n" + keys.Key + "\n" + Flag(keys.Ctrl) + Flag(keys.Shift) + "0\n0\n0\n";
}

std::string Separator(int level)
{
    return std::to_string(level) + "\n\n\n0\n\n\n0\n0\n1\n0\n0\n";
}

QKeySequence Accelerator(const talvik::MenuItem& item)
{
    return QKeySequence(QString::fromStdString(talvik::AcceleratorText(item)));
}

void AddShortcutsOf(const std::vector<talvik::MenuItem>& items, QWidget* target,
    const std::function<void(int)>& run)
{
    for (const talvik::MenuItem& item : items) {
        AddShortcutsOf(item.Items, target, run);
        if (item.Separator || item.AcceleratorKey.empty() || !item.Items.empty())
            continue;
        auto* shortcut = new QShortcut(Accelerator(item), target);
        shortcut->setContext(Qt::WidgetShortcut);
        shortcut->setEnabled(!item.Disabled);
        QObject::connect(shortcut, &QShortcut::activated, target, [run, id = item.Id] { run(id); });
    }
}

} // namespace

rg_zhchkcch::rg_zhchkcch() = default;

rg_zhchkcch::~rg_zhchkcch() = default;

std::string rg_zhchkcch::MenuDefinition() const
{
    // The ids do not follow the order shown: "清空" is 20004 and "设置" 20003. The keys are the
    // desktop's usual ones where it has one (Save As, Preferences) and leave the grid's own alone:
    // F2 and typing edit a cell, Enter moves down, Ctrl+Z undoes.
    return "1\n" + Item(0, "编辑", 20000) + Item(1, "重命名", 20001, { "R", true })
        + Item(1, "另存为", 20002, { "S", true, true })
        + Item(1, "清空", 20004, { "Del", true, true }) + Separator(1)
        + Item(1, "设置", 20003, { ",", true }) + Item(1, "翻译记忆", 20005, { "M", true, true });
}

bool rg_zhchkcch::Build()
{
    Titles.clear();
    const std::optional<talvik::MenuLayout> layout = talvik::ReadMenuDefinition(MenuDefinition());
    if (!layout)
        return false;
    for (const talvik::MenuItem& title : layout->Titles) {
        auto popup = std::make_unique<QMenu>(QString::fromStdString(title.Caption));
        AddItems(popup.get(), title.Items);
        Titles.push_back(std::move(popup));
    }
    return true;
}

QMenu* rg_zhchkcch::FirstPopup() const
{
    return Titles.empty() ? nullptr : Titles.front().get();
}

bool rg_zhchkcch::AddShortcuts(QWidget* target, const std::function<void(int)>& run) const
{
    const std::optional<talvik::MenuLayout> layout = talvik::ReadMenuDefinition(MenuDefinition());
    if (!layout)
        return false;
    for (const talvik::MenuItem& title : layout->Titles)
        AddShortcutsOf(title.Items, target, run);
    return true;
}

void rg_zhchkcch::AddItems(QMenu* menu, const std::vector<talvik::MenuItem>& items)
{
    for (const talvik::MenuItem& item : items) {
        if (item.Separator) {
            menu->addSeparator();
            continue;
        }
        const QString caption = QString::fromStdString(item.Caption);
        QAction* action = nullptr;
        if (!item.Items.empty()) {
            QMenu* submenu = menu->addMenu(caption);
            AddItems(submenu, item.Items);
            action = submenu->menuAction();
        } else {
            action = menu->addAction(caption);
        }
        action->setData(item.Id);
        action->setCheckable(item.Ticked);
        action->setChecked(item.Ticked);
        action->setEnabled(!item.Disabled);
        if (!item.AcceleratorKey.empty())
            action->setShortcut(Accelerator(item));
    }
}
