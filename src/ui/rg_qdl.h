#pragma once

#include "app/AppSettings.h"

#include <QApplication>

#include <memory>
#include <stdexcept>
#include <string>

class rg_wdzhchk;

// The application object: exists once, owns the main window and holds the process-wide
// settings. Its class-wide operations are the ones every window and the job call by name.
class rg_qdl : public QApplication {
    Q_OBJECT
public:
    // An error raised while starting, with a code and a description, shown by the start guard.
    struct StartError : std::runtime_error {
        StartError(int code, const std::string& description)
            : std::runtime_error(description), Code(code)
        {
        }
        int Code;
    };

    rg_qdl(int& argc, char** argv);
    ~rg_qdl() override;

    // Creates the main window; true in every case that returns.
    bool Start();

    // Runs Start under the error guard and then the event loop; returns the process exit code.
    int Run();

    rg_wdzhchk* MainWindow() const { return Window.get(); }

    static talvik::AppSettings AppSettings;

private:
    std::unique_ptr<rg_wdzhchk> Window;
};
