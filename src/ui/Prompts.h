#pragma once

#include <QString>
#include <QWidget>

#include <functional>

// Every message box of the program goes through here, so tests can answer them without a
// person: a test installs an answerer that records the prompt and returns the answer.
class Prompts {
public:
    enum class Icon { None, Information, Error };
    enum class Buttons { Ok, YesNo };
    enum class Answer { Ok, Yes, No };

    struct Prompt {
        QWidget* Owner = nullptr;
        QString Title;
        QString Text;
        Icon Kind = Icon::None;
        Buttons Choice = Buttons::Ok;
    };

    using Answerer = std::function<Answer(const Prompt&)>;

    static Answer Show(const Prompt& prompt);

    // Replaces the real message boxes; an empty answerer restores them.
    static void SetAnswerer(Answerer answerer);
};
