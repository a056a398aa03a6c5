/*
 * Tells the user, in an error box, that the settings could not be saved. The error's bytes are
 * appended as DisplayText decodes them.
 */
#include "ui/SaveFailure.h"

#include "ui/DisplayText.h"
#include "ui/Prompts.h"

void ShowSaveFailure(QWidget* owner, const std::string& error)
{
    Prompts::Prompt prompt;
    prompt.Owner = owner;
    prompt.Title = QString::fromUtf8("错误");
    prompt.Text = QString::fromUtf8("设置未能保存:\n") + DisplayText(error);
    prompt.Kind = Prompts::Icon::Error;
    Prompts::Show(prompt);
}
