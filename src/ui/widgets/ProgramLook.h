#pragma once

#include <QApplication>
#include <QFont>

// The program speaks Chinese everywhere: Qt's own dialogs and buttons (folder pickers, "是"/"否",
// "确定") use Qt's Chinese translations, and every window uses one Chinese font at the size its
// fixed layouts are made for.

// Installs Qt's Chinese translations for the application; false when they are not installed.
bool InstallChineseTranslations(QApplication& application);

// WenQuanYi Micro Hei at 12 pixels: the captions of both windows fit their controls at this size.
QFont ProgramFont();

// Qt's Fusion look on every desktop, with a check box's box and gap as narrow as the windows'
// fixed layouts leave room for (three Chinese characters beside a box in 52 pixels), and
// drop-down lists that open below their field with a bounded number of entries.
QStyle* ProgramStyle();
