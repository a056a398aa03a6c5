/*
 * Filters drag and drop events on the widgets it is given and accepts only URI-list drops, as a
 * copy or a link. It turns a drop's list into local paths, which it sends through FilesDropped.
 */
#include "ui/widgets/FileDropTarget.h"

#include "ui/widgets/UriList.h"

#include <QDropEvent>
#include <QMimeData>

namespace {

const QString UriListFormat = QStringLiteral("text/uri-list");

// Copy or link leaves the dragged entries where they are; a move would let the source delete
// them once the drop is done.
bool TakeAsCopy(QDropEvent* event)
{
    if (!event->mimeData()->hasFormat(UriListFormat))
        return false;
    // Copy is taken when the source offers it, and link only when it does not; a drag that offers
    // only a move is refused.
    if (event->possibleActions() & Qt::CopyAction)
        event->setDropAction(Qt::CopyAction);
    else if (event->possibleActions() & Qt::LinkAction)
        event->setDropAction(Qt::LinkAction);
    else
        return false;
    event->accept();
    return true;
}

} // namespace

FileDropTarget::FileDropTarget(QWidget* area)
    : QObject(area)
{
    AddArea(area);
}

void FileDropTarget::AddArea(QWidget* area)
{
    area->setAcceptDrops(true);
    // Events reach eventFilter before the area's own handlers see them.
    area->installEventFilter(this);
}

bool FileDropTarget::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
        if (!TakeAsCopy(static_cast<QDropEvent*>(event)))
            event->ignore();
        // Returning true keeps the event from the widget, so its own drag handling never runs.
        return true;
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        if (!TakeAsCopy(drop)) {
            event->ignore();
            return true;
        }
        const QByteArray list = drop->mimeData()->data(UriListFormat);
        std::vector<std::string> paths = LocalPathsOfUriList(
            std::string_view(list.constData(), static_cast<std::size_t>(list.size())));
        // A drop with no local path is still taken, but it signals nothing.
        if (!paths.empty())
            emit FilesDropped(paths);
        return true;
    }
    default:
        return QObject::eventFilter(watched, event);
    }
}
