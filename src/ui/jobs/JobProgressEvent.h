#pragma once

#include "engine/translation/TranslationJob.h"

#include <QEvent>

// The translation worker's progress, posted to the grid after every block and seen by the main
// window's event filter (PreviewMessage). It carries the list generation the worker works on, so
// the progress of a list that has since been replaced can be told apart and dropped.
class JobProgressEvent : public QEvent {
public:
    static QEvent::Type EventType();

    explicit JobProgressEvent(const talvik::JobProgressMessage& message);

    const talvik::JobProgressMessage Message;
};
