// The main window's popup menu over the grid.
#include "ui/windows/rg_wdzhchk.h"

#include "ui/grid/FileGrid.h"
#include "ui/menu/rg_zhchkcch.h"

#include <QCursor>

void rg_wdzhchk::OnGridRightButtonUp()
{
    // Built anew for every right-click and gone when it closes.
    rg_zhchkcch menu;
    if (!isVisible() || !menu.Build() || menu.FirstPopup() == nullptr)
        return;
    const QAction* chosen = menu.FirstPopup()->exec(QCursor::pos() + QPoint(3, 3));
    if (chosen == nullptr || chosen->data().toInt() == 0)
        return;
    // The command runs from the window's event queue, after the menu has gone.
    const int id = chosen->data().toInt();
    QMetaObject::invokeMethod(
        this, [this, id] { OnMenuCommand(id); }, Qt::QueuedConnection);
}
