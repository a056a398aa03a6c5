#pragma once

#include "app/ProviderSetup.h"
#include "app/SettingsStore.h"

#include <QDialog>

#include <optional>
#include <vector>

class LinkLabel;
class ProviderGroup;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The settings window: the translation service chosen and its settings (for the default service,
// its application id and key and a link to its page for applying for API access), the name
// template, a button that opens the translation memory's window, and, while the saved target is
// converted on this machine, how romanised words are written. Opened modally from the main
// window; every opening shows what the configuration file holds, and confirming writes the choice,
// the chosen service's settings and the template back. Esc and the close box close it without
// saving.
class rg_shzhchk : public QDialog {
    Q_OBJECT
public:
    static constexpr int DesignWidth = 421;
    static constexpr int DesignHeight = 338;

    explicit rg_shzhchk(talvik::SettingsStore& settings, QWidget* owner = nullptr);

    // Loads the configuration into the fields, then shows the window modally, centred on the
    // screen; returns when it has closed.
    void Open();

    // Loads the configuration, selects the saved service and fills the fields from it.
    void OnSettingsCreated();
    // Trims the fields and saves the chosen service, its settings and the template, or says
    // what is missing: for the default service it asks whether to open the application page,
    // for the others it names the field. The window stays open, with what was typed, unless the
    // save worked.
    void OnConfirm();
    // Asks whether to open the service's page for applying for an id and a key.
    void AskToApply();

signals:
    // The settings were saved.
    void Saved();
    // "翻译记忆" was pressed: the owner opens the memory's window over this one.
    void MemoryAsked();

private:
    void CreateControls();
    void CreateStyleChoice();
    void CreateProviderChoice();
    // Shows the group of the service the choice names and hides the others.
    void ShowChosenGroup();
    const ProviderGroup& ChosenGroup() const;
    // Says what keeps the settings from being saved: the default service's question, the
    // setting another service lacks, or the empty template.
    void TellWhatIsMissing(const std::optional<talvik::MissingSetting>& missing);
    // Names the setting the chosen service lacks or has wrong, and puts the cursor in its field.
    void ShowMissing(const talvik::MissingSetting& missing);
    // Whether the saved target is one converted on this machine.
    bool LocalTargetSaved() const;

    talvik::SettingsStore& Settings;

    QPushButton* ConfirmButton = nullptr;
    QPushButton* MemoryButton = nullptr;
    QLabel* ProviderLabel = nullptr;
    QComboBox* ProviderList = nullptr;
    // One group a service, in the order of the choice; the default service's first.
    std::vector<ProviderGroup*> Groups;
    LinkLabel* ApplyLink = nullptr;
    QGroupBox* TemplateGroup = nullptr;
    QLineEdit* TemplateEdit = nullptr;
    QLabel* TemplateHint = nullptr;
    QLabel* StyleLabel = nullptr;
    QComboBox* StyleList = nullptr;
};
