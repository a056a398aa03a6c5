/*
 * Builds a Prompts::Prompt for each of the program's common boxes and shows it through
 * Prompts::Show, so an installed answerer sees the same title, text, icon and buttons as the real
 * box.
 */
#include "ui/widgets/Notices.h"

#include "ui/widgets/DisplayText.h"
#include "ui/widgets/Prompts.h"

void ShowNotice(QWidget* owner, const QString& text, bool error)
{
    Prompts::Prompt prompt;
    prompt.Owner = owner;
    prompt.Title = QString::fromUtf8(error ? "错误" : "提示");
    prompt.Text = text;
    prompt.Kind = error ? Prompts::Icon::Error : Prompts::Icon::None;
    Prompts::Show(prompt);
}

bool AskYesNo(QWidget* owner, const QString& text)
{
    Prompts::Prompt prompt;
    prompt.Owner = owner;
    prompt.Title = QString::fromUtf8("提示");
    prompt.Text = text;
    prompt.Kind = Prompts::Icon::Information;
    prompt.Choice = Prompts::Buttons::YesNo;
    // Enter answers Yes; any answer other than Yes returns false.
    prompt.Default = Prompts::Answer::Yes;
    return Prompts::Show(prompt) == Prompts::Answer::Yes;
}

void ShowSaveFailure(QWidget* owner, const std::string& error)
{
    ShowNotice(owner, QString::fromUtf8("设置未能保存:\n") + DisplayText(error), true);
}
