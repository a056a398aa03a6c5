#include "ui/widgets/PartStatusBar.h"

#include <QLabel>
#include <QStyle>

#include <algorithm>

namespace {

// Room between two parts, as the system draws it.
constexpr int PartGap = 2;

} // namespace

PartStatusBar::PartStatusBar(std::span<const int, Parts - 1> rightEdges, QWidget* parent)
    : QStatusBar(parent)
{
    std::copy(rightEdges.begin(), rightEdges.end(), RightEdges.begin());
    setSizeGripEnabled(true);
    setFixedHeight(Height);
    for (QLabel*& label : Labels) {
        // Children placed by hand rather than added to the bar, so their widths stay fixed.
        label = new QLabel(this);
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    }
    PlaceParts();
}

void PartStatusBar::SetPartText(int part, const QString& text)
{
    if (QLabel* label = Part(part))
        label->setText(text);
}

QString PartStatusBar::PartText(int part) const
{
    const QLabel* label = Part(part);
    return label ? label->text() : QString();
}

QLabel* PartStatusBar::Part(int part) const
{
    return part >= 0 && part < Parts ? Labels[static_cast<std::size_t>(part)] : nullptr;
}

void PartStatusBar::resizeEvent(QResizeEvent* event)
{
    QStatusBar::resizeEvent(event);
    PlaceParts();
}

void PartStatusBar::PlaceParts()
{
    const int grip = isSizeGripEnabled() ? style()->pixelMetric(QStyle::PM_SizeGripSize) : 0;
    const int top = PartGap;
    const int height = std::max(this->height() - 2 * PartGap, 0);
    int left = 0;
    for (int part = 0; part < Parts; ++part) {
        const bool last = part == Parts - 1;
        const int right
            = last ? std::max(width() - grip, left) : RightEdges[static_cast<std::size_t>(part)];
        // A fixed size: a new text then changes nothing about the window's layout, which
        // otherwise would be laid out anew for every row count written here.
        QLabel* label = Labels[static_cast<std::size_t>(part)];
        label->setFixedSize(std::max(right - left - PartGap, 0), height);
        label->move(left, top);
        left = right;
    }
}
