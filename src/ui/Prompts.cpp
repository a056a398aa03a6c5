/*
 * Shows the program's message boxes through one function. When an answerer is installed, each
 * prompt goes to it instead and gets back that answerer's answer.
 */
#include "ui/Prompts.h"

#include <QMessageBox>

namespace {

Prompts::Answerer& CurrentAnswerer()
{
    // A function-local static, made on first use. While it holds no function, real boxes are
    // shown.
    static Prompts::Answerer answerer;
    return answerer;
}

QMessageBox::Icon BoxIcon(Prompts::Icon icon)
{
    switch (icon) {
    case Prompts::Icon::Information:
        return QMessageBox::Information;
    case Prompts::Icon::Error:
        return QMessageBox::Critical;
    case Prompts::Icon::None:
        break;
    }
    // Icon::None, and any value outside the enum, get no icon.
    return QMessageBox::NoIcon;
}

} // namespace

Prompts::Answer Prompts::Show(const Prompt& prompt)
{
    if (CurrentAnswerer())
        return CurrentAnswerer()(prompt);

    QMessageBox box(
        BoxIcon(prompt.Kind), prompt.Title, prompt.Text, QMessageBox::NoButton, prompt.Owner);
    if (prompt.Choice == Buttons::YesNo) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        // Closing the box without pressing a button counts as No, because any result other than
        // Yes does.
        return box.exec() == QMessageBox::Yes ? Answer::Yes : Answer::No;
    }
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
    return Answer::Ok;
}

void Prompts::SetAnswerer(Answerer answerer)
{
    CurrentAnswerer() = std::move(answerer);
}
