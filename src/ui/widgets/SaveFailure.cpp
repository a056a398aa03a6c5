/*
 * Shows the save error in an error-icon box through Prompts, after a fixed first line saying the
 * settings were not saved.
 */
#include "ui/widgets/SaveFailure.h"

#include "ui/widgets/DisplayText.h"
#include "ui/widgets/Prompts.h"

void ShowSaveFailure(QWidget* owner, const std::string& error)
{
    Prompts::Prompt prompt;
    prompt.Owner = owner;
    prompt.Title = QString::fromUtf8("错误");
    prompt.Text = QString::fromUtf8("设置未能保存:\n") + DisplayText(error);
    prompt.Kind = Prompts::Icon::Error;
    Prompts::Show(prompt);
}
