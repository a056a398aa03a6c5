#pragma once

#include <QMainWindow>

// The main window: the program's only working window. Closing it ends the program.
class rg_wdzhchk : public QMainWindow {
    Q_OBJECT
public:
    static constexpr int DesignWidth = 940;
    static constexpr int DesignHeight = 490;

    rg_wdzhchk();

    // Creates the window at its design size; reports whether it exists.
    bool CreateMainWindow();
};
