#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

// Everything the program asks of the person at the desk goes through here: message boxes,
// folder pickers and opening a web address. Tests install answerers that record the request and
// answer it without a person; an empty answerer restores the real dialog.
class Prompts {
public:
    enum class Icon { None, Information, Error };
    enum class Buttons { Ok, YesNo };
    enum class Answer { Ok, Yes, No };

    struct Prompt {
        QWidget* Owner = nullptr;
        QString Title;
        QString Text;
        Icon Kind = Icon::None;
        Buttons Choice = Buttons::Ok;
        // The button Enter presses; nothing leaves the choice to the toolkit.
        std::optional<Answer> Default;
    };

    struct FolderRequest {
        QWidget* Owner = nullptr;
        QString Title;
    };

    using Answerer = std::function<Answer(const Prompt&)>;
    using FolderAnswerer = std::function<QString(const FolderRequest&)>;
    using AddressOpener = std::function<void(const QString&)>;

    // A modal message box; the keyboard focus goes back where it was when it closes.
    static Answer Show(const Prompt& prompt);
    static void SetAnswerer(Answerer answerer);

    // A modal folder picker; the chosen folder, or an empty text when it was cancelled.
    static QString ChooseFolder(const FolderRequest& request);
    static void SetFolderAnswerer(FolderAnswerer answerer);

    // Opens a web address in the user's browser. A browser that cannot be started is not
    // reported.
    static void OpenAddress(const QString& address);
    static void SetAddressOpener(AddressOpener opener);
};
