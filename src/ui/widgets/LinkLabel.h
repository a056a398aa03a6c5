#pragma once

#include <QLabel>
#include <QString>

// A hyperlink: a text that opens its address in the user's browser when clicked. It is drawn in
// pure blue before and after it has been followed, and in the system's highlight colour while
// the mouse pointer is over it.
class LinkLabel : public QLabel {
    Q_OBJECT
public:
    LinkLabel(const QString& text, QString address, QWidget* parent = nullptr);

    bool Followed() const { return WasFollowed; }
    // The colour the text is drawn in now.
    QColor TextColour() const;

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void UseColour(const QColor& colour);

    QString Address;
    bool WasFollowed = false;
};
