#include "ui/menu/rg_zhchkcch.h"

#include "ui/menu/MenuDefinition.h"

#include <QKeySequence>

namespace {

// One item of the definition: level, caption, second name, id, stored text, accelerator key,
// its Ctrl and Shift flags, and the separator, ticked and disabled flags.
std::string Item(int level, const std::string& caption, int id, bool separator = false)
{
    return std::to_string(level) + "\n" + caption + "\n" + caption + "\n" + std::to_string(id)
        + "\n\n\n0\n0\n" + (separator ? "1" : "0") + "\n0\n0\n";
}

QKeySequence Accelerator(const talvik::MenuItem& item)
{
    QString key = QString::fromStdString(item.AcceleratorKey);
    if (item.AcceleratorShift)
        key.prepend("Shift+");
    if (item.AcceleratorCtrl)
        key.prepend("Ctrl+");
    return QKeySequence(key);
}

} // namespace

rg_zhchkcch::rg_zhchkcch() = default;

rg_zhchkcch::~rg_zhchkcch() = default;

std::string rg_zhchkcch::MenuDefinition() const
{
    // The ids do not follow the order shown: "清空" is 20004 and "设置" 20003.
    return "1\n" + Item(0, "编辑", 20000) + Item(1, "重命名", 20001) + Item(1, "另存为", 20002)
        + Item(1, "清空", 20004) + Item(1, "", 0, true) + Item(1, "设置", 20003)
        + Item(1, "翻译记忆", 20005);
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
