#pragma once

#include "UiStallMeter.h"
#include "app/SettingsStore.h"
#include "ui/windows/rg_qdl.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <chrono>
#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

// Asks Qt for the offscreen platform unless the environment names another.
struct OffscreenUnlessAsked {
    OffscreenUnlessAsked()
    {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
    }
};

// The start of every window benchmark: the platform, then the program's application object,
// which stays when its last window closes. Made after whatever it must find in the environment.
class BenchApplication : private OffscreenUnlessAsked {
public:
    BenchApplication(int& argc, char** argv)
        : Application(argc, argv)
    {
        Application.setQuitOnLastWindowClosed(false);
    }

private:
    rg_qdl Application;
};

// Turns the event loop until `done` holds, or gives up after `limit`.
template <typename Condition> bool RunUntil(Condition done, std::chrono::milliseconds limit)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > limit.count())
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    return true;
}

// The meter's longest gap over a second of an idle event loop: the baseline of a measurement.
inline double IdleLongestGapMs(UiStallMeter& meter)
{
    meter.Start();
    RunUntil([] { return false; }, std::chrono::milliseconds(1000));
    meter.Stop();
    return meter.LongestGapMs();
}

// Makes root/tree/"folder <f>"/"Document <n>.txt" for `folders` folders of `filesPerFolder`
// files. The files of a folder are hard links to one empty file kept outside the tree: many
// names without as many inodes, and within the file system's limit of links per file.
inline bool MakeLinkedTree(const std::string& root, int folders, int filesPerFolder)
{
    if (mkdir(root.c_str(), 0777) != 0 || mkdir((root + "/tree").c_str(), 0777) != 0)
        return false;
    for (int folder = 0; folder < folders; ++folder) {
        const std::string original = root + "/original " + std::to_string(folder);
        FILE* file = std::fopen(original.c_str(), "w");
        if (!file)
            return false;
        std::fclose(file);
        const std::string path = root + "/tree/folder " + std::to_string(folder);
        if (mkdir(path.c_str(), 0777) != 0)
            return false;
        for (int name = 0; name < filesPerFolder; ++name) {
            const std::string link = path + "/Document " + std::to_string(name) + ".txt";
            if (::link(original.c_str(), link.c_str()) != 0)
                return false;
        }
    }
    return true;
}

// The settings a window benchmark hands its window: cfg.ini, the cipher key and the translation
// memory in a folder of the benchmark's own, never the user's.
class BenchSettings {
public:
    explicit BenchSettings(
        const std::string& folder, std::string endpoint = talvik::TranslateEndpoint)
        : Store(
            talvik::ConfigLocation { folder + "/cfg.ini", folder + "/keys" }, std::move(endpoint))
    {
        Store.UseMemoryFile(folder + "/memory.sqlite");
    }

    // Saves the id, the key and the template; says why on the error stream when it cannot.
    bool Save(const std::string& appId, const std::string& appKey, const std::string& nameTemplate)
    {
        const auto saved = Store.Save({ appId, appKey, nameTemplate, "", "" });
        if (!saved)
            std::fprintf(stderr, "cfg.ini: %s\n", saved.Error().c_str());
        return static_cast<bool>(saved);
    }

    talvik::SettingsStore Store;
};
