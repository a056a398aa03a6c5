#pragma once

#include "app/SettingsStore.h"

#include <QApplication>

#include <functional>
#include <memory>
#include <optional>

class rg_wdzhchk;

// The application object: exists once, owns the program's settings and the main window, which it
// hands the settings.
class rg_qdl : public QApplication {
    Q_OBJECT
public:
    rg_qdl(int& argc, char** argv);
    ~rg_qdl() override;

    // Creates the main window; false when it could not be shown.
    bool Start();

    // Runs Start under the error guard and then the event loop; returns the process exit code.
    int Run();

    // The error guard: runs the start step; if it throws, shows the error and gives the exit
    // code -1. Nothing when the step returned.
    static std::optional<int> GuardStart(const std::function<void()>& start);

    rg_wdzhchk* MainWindow() const { return Window.get(); }

    // The program's settings: cfg.ini where ConfigLocation::Default finds it, and the built-in
    // translate endpoint.
    talvik::SettingsStore& ProgramSettings() { return Settings; }

private:
    talvik::SettingsStore Settings;
    std::unique_ptr<rg_wdzhchk> Window;
};
