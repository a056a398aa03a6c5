#include "ui/widgets/LanguageList.h"

#include "ui/widgets/TallerItemDelegate.h"

#include <QAbstractItemView>

#include <algorithm>

namespace {

// A language list opens about 160 pixels tall, its field included.
constexpr int VisibleItems = 8;
// Room beside an entry of the opened list for its padding and the scroll bar.
constexpr int PopupMargin = 32;

} // namespace

void FillLanguageList(QComboBox* list, std::span<const talvik::LanguageEntry> languages)
{
    int widest = 0;
    for (const talvik::LanguageEntry& language : languages) {
        const QString caption = QString::fromUtf8(language.Caption);
        list->addItem(caption, 0);
        widest = std::max(widest, list->fontMetrics().horizontalAdvance(caption));
    }
    list->setItemDelegate(new TallerItemDelegate(list));
    list->setMaxVisibleItems(VisibleItems);
    // The opened list shows every name whole, also those longer than the closed list.
    list->view()->setMinimumWidth(widest + PopupMargin);
    // Filled, but nothing chosen until the stored positions are read.
    list->setCurrentIndex(-1);
}
