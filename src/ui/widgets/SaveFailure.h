#pragma once

#include <QWidget>

#include <string>

// Tells the user that a setting could not be written to the configuration file, with the file's
// path and the system's reason as the save reported them.
void ShowSaveFailure(QWidget* owner, const std::string& error);
