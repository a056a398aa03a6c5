/*
 * A label drawn as a hyperlink: underlined, with a pointing-hand cursor, and its text colour kept
 * in the palette's WindowText role. It switches to the highlight colour on enter and back to blue
 * on leave. A left click released inside it marks it followed and opens its address through
 * Prompts.
 */
#include "ui/widgets/LinkLabel.h"

#include "ui/widgets/Prompts.h"

#include <QApplication>
#include <QMouseEvent>

namespace {

// The same blue before and after the link was followed.
const QColor LinkBlue(0, 0, 255);

} // namespace

LinkLabel::LinkLabel(const QString& text, QString address, QWidget* parent)
    : QLabel(text, parent)
    , Address(std::move(address))
{
    QFont underlined = font();
    underlined.setUnderline(true);
    setFont(underlined);
    setCursor(Qt::PointingHandCursor);
    UseColour(LinkBlue);
}

QColor LinkLabel::TextColour() const
{
    return palette().color(QPalette::WindowText);
}

void LinkLabel::enterEvent(QEnterEvent* event)
{
    UseColour(QApplication::palette().color(QPalette::Highlight));
    QLabel::enterEvent(event);
}

void LinkLabel::leaveEvent(QEvent* event)
{
    UseColour(LinkBlue);
    QLabel::leaveEvent(event);
}

void LinkLabel::mouseReleaseEvent(QMouseEvent* event)
{
    // Only a release inside the label counts, so pressing and then dragging off it opens nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        WasFollowed = true;
        Prompts::OpenAddress(Address);
    }
    QLabel::mouseReleaseEvent(event);
}

void LinkLabel::UseColour(const QColor& colour)
{
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, colour);
    setPalette(colours);
}
