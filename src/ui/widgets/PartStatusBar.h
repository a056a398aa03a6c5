#pragma once

#include <QStatusBar>
#include <QString>

#include <array>
#include <span>

class QLabel;

// A status bar made of parts with fixed right edges, each a sunken text field; the last part runs
// to the size grip. The parts keep their places whatever the window's width: a narrow window
// cuts them off on the right instead of refusing to become narrower.
class PartStatusBar : public QStatusBar {
    Q_OBJECT
public:
    static constexpr int Parts = 5;
    static constexpr int Height = 24;

    // rightEdges: the right edge of every part but the last, in pixels from the left.
    PartStatusBar(std::span<const int, Parts - 1> rightEdges, QWidget* parent = nullptr);

    void SetPartText(int part, const QString& text);
    QString PartText(int part) const;
    QLabel* Part(int part) const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void PlaceParts();

    std::array<int, Parts - 1> RightEdges;
    std::array<QLabel*, Parts> Labels {};
};
