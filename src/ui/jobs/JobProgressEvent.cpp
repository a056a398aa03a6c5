#include "ui/jobs/JobProgressEvent.h"

QEvent::Type JobProgressEvent::EventType()
{
    // The worker's message number within the range of the program's own events, when free.
    static const QEvent::Type type = static_cast<QEvent::Type>(
        QEvent::registerEventType(QEvent::User + talvik::JobProgressMessage::Number));
    return type;
}

JobProgressEvent::JobProgressEvent(const talvik::JobProgressMessage& message)
    : QEvent(EventType())
    , Message(message)
{
}
