#pragma once

#include <QString>
#include <QWidget>

#include <string>

// The program's few kinds of message box, through Prompts so tests answer them.

// A box with OK under "提示" (or "错误", with the error icon).
void ShowNotice(QWidget* owner, const QString& text, bool error = false);

// A box with Yes and No under "提示", Yes the default; true for Yes.
bool AskYesNo(QWidget* owner, const QString& text);

// Tells the user that a setting could not be written to the configuration file, with the file's
// path and the system's reason as the save reported them.
void ShowSaveFailure(QWidget* owner, const std::string& error);
