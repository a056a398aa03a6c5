#pragma once

#include "app/SettingsStore.h"

#include <QDialog>

class LinkLabel;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The settings window: the service's application id and key, the name template, and a link to
// the provider's page for applying for API access, a button that opens the translation memory's
// window, and, while the saved target is converted on this machine, how romanised words are
// written. Opened modally from the main window; every opening shows what the
// configuration file holds, and confirming writes the three values back. Esc and the close box
// close it without saving.
class rg_shzhchk : public QDialog {
    Q_OBJECT
public:
    static constexpr int DesignWidth = 421;
    static constexpr int DesignHeight = 338;

    explicit rg_shzhchk(talvik::SettingsStore& settings, QWidget* owner = nullptr);

    // Loads the configuration into the fields, then shows the window modally, centred on the
    // screen; returns when it has closed.
    void Open();

    // Loads the configuration and fills the three fields from it.
    void OnSettingsCreated();
    // Trims the three fields and saves them, or asks whether to open the application page when
    // one of them is empty. The window stays open, with what was typed, unless the save worked.
    void OnConfirm();
    // Asks whether to open the service's page for applying for an id and a key.
    void AskToApply();

signals:
    // The three values were saved.
    void Saved();
    // "翻译记忆" was pressed: the owner opens the memory's window over this one.
    void MemoryAsked();

private:
    void CreateControls();
    void CreateStyleChoice();
    // Whether the saved target is one converted on this machine.
    bool LocalTargetSaved() const;

    talvik::SettingsStore& Settings;

    QPushButton* ConfirmButton = nullptr;
    QPushButton* MemoryButton = nullptr;
    QGroupBox* ApiGroup = nullptr;
    QLabel* AppIdLabel = nullptr;
    QLineEdit* AppIdEdit = nullptr;
    QLabel* KeyLabel = nullptr;
    QLineEdit* KeyEdit = nullptr;
    LinkLabel* ApplyLink = nullptr;
    QGroupBox* TemplateGroup = nullptr;
    QLineEdit* TemplateEdit = nullptr;
    QLabel* TemplateHint = nullptr;
    QLabel* StyleLabel = nullptr;
    QComboBox* StyleList = nullptr;
};
