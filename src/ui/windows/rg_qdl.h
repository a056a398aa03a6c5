#pragma once

#include "app/AppSettings.h"
#include "app/ConfigFile.h"
#include "app/SettingsStore.h"
#include "platform/Result.h"
#include "service/TranslateText.h"

#include <QApplication>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

class rg_wdzhchk;

// The application object: exists once, owns the main window and holds the process-wide
// settings. Its class-wide operations are the ones every window and the job call by name.
class rg_qdl : public QApplication {
    Q_OBJECT
public:
    // An error raised while starting, with a code and a description, shown by the start guard.
    struct StartError : std::runtime_error {
        StartError(int code, const std::string& description)
            : std::runtime_error(description)
            , Code(code)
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

    // The error guard: runs the start step; if it throws, shows the error and gives the exit
    // code -1. Nothing when the step returned.
    static std::optional<int> GuardStart(const std::function<void()>& start);

    rg_wdzhchk* MainWindow() const { return Window.get(); }

    // The program's settings as the windows are given them: AppSettings, with cfg.ini where
    // ConfigLocation::Default finds it and the built-in translate endpoint.
    static talvik::SettingsStore& ProgramSettings();

    // Reads cfg.ini into AppId, AppKey, NameTemplate, RequestsPerSecond and
    // CharactersPerRequest and hands back the stored list positions of the two language lists
    // as text.
    static void LoadConfig(std::string& fromText, std::string& toText);

    // Writes the values that are not empty to cfg.ini; empty ones leave their entries alone.
    // Fails with why when the file could not be written; it is then unchanged.
    [[nodiscard]] static talvik::Result<void> SaveConfig(const std::string& appId,
        const std::string& appKey, const std::string& nameTemplate, const std::string& fromText,
        const std::string& toText);

    static std::string ServiceErrorMessage(std::int32_t code);

    // One translation request with the settings as they are now. A translation run uses its
    // own copy instead (RunSettings), taken when it starts.
    static bool TranslateText(const std::string& sourceText, std::vector<std::string>& results);

    // The settings a translation run works with, copied when it starts, so that loading or
    // saving the configuration during the run never changes them under it.
    static talvik::ServiceAccess RunSettings();

    static talvik::AppSettings AppSettings;

private:
    std::unique_ptr<rg_wdzhchk> Window;
};
