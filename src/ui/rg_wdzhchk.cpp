/*
 * Gives the main window its caption at construction and shows it at its design size.
 */
#include "ui/rg_wdzhchk.h"

namespace {
const char* const MainCaption = "Talvik工具";
}

rg_wdzhchk::rg_wdzhchk()
{
    setWindowTitle(QString::fromUtf8(MainCaption));
}

bool rg_wdzhchk::CreateMainWindow()
{
    resize(DesignWidth, DesignHeight);
    setWindowTitle(QString::fromUtf8(MainCaption));
    show();
    return isVisible();
}
