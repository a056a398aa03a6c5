#pragma once

#include <QMenu>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace talvik {
struct MenuItem;
}

// The grid's popup menu: a menu bar with the one title "编辑" whose popup holds "重命名", "另存为",
// "清空", a separator, "设置" and "翻译记忆", each with its shortcut, built from a definition text
// and torn down with the object. Each action carries its command id as its data. One is made for
// every right-click and every press of the Menu key.
class rg_zhchkcch {
public:
    rg_zhchkcch();
    virtual ~rg_zhchkcch();
    rg_zhchkcch(const rg_zhchkcch&) = delete;
    rg_zhchkcch& operator=(const rg_zhchkcch&) = delete;

    // Builds the menus from MenuDefinition(); false, with no menu at all, when the definition
    // breaks one of its rules.
    bool Build();

    // The popup of the menu bar's first title; none before Build or after a failed one.
    QMenu* FirstPopup() const;

    // Gives `target` a shortcut for every command of the definition that has an accelerator,
    // which calls `run` with the command's id. They act only while `target` itself has the focus,
    // so a cell editor inside it keeps its keys. False, with no shortcut made, when the
    // definition breaks one of its rules.
    bool AddShortcuts(QWidget* target, const std::function<void(int)>& run) const;

protected:
    // The definition text: the version line, then 11 lines per item.
    virtual std::string MenuDefinition() const;

private:
    void AddItems(QMenu* menu, const std::vector<talvik::MenuItem>& items);

    // One popup per title of the menu bar; submenus belong to their popups.
    std::vector<std::unique_ptr<QMenu>> Titles;
};
