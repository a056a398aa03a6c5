#pragma once

#include "app/ConfigFile.h"
#include "app/ProviderSetup.h"

#include <QGroupBox>
#include <QString>

#include <span>
#include <utility>
#include <vector>

class QLineEdit;

// One translation provider's fields in the settings window, in a group of its own. Every
// provider's group sits in the same place; the window shows the chosen one. The fields show what
// cfg.ini holds and hand back what was typed, trimmed, for the save.
class ProviderGroup : public QGroupBox {
public:
    // A field of the group: its label, the stem of its controls' object names (<Name>Label,
    // <Name>Edit), the value it shows, its row, whether it is typed unseen, and its example.
    struct Field {
        const char* Caption;
        const char* Name;
        std::string talvik::ConfigValues::*Member;
        int Y;
        bool Secret;
        const char* Placeholder;
    };

    // What a provider's group shows: the provider's name in the choice, the group's title and
    // object name, where its labels and fields sit, and its fields.
    struct Page {
        talvik::ProviderChoice Provider;
        const char* Caption;
        const char* Title;
        const char* Name;
        int LabelX;
        int LabelWidth;
        int EditX;
        int EditWidth;
        std::span<const Field> Fields;
    };

    ProviderGroup(const Page& page, QWidget* parent);

    talvik::ProviderChoice Provider() const { return Shown.Provider; }
    // The provider's name as the choice lists it.
    QString Caption() const { return QString::fromUtf8(Shown.Caption); }

    // Shows the values the group's fields hold.
    void Fill(const talvik::ConfigValues& values);
    // Puts what was typed, trimmed, into the values the group's fields hold; a field left empty
    // is named in Cleared, so that the save empties it in the file.
    void Collect(talvik::ConfigValues& values) const;
    // The field that holds the setting, or none when the group does not show it.
    QLineEdit* EditOf(const talvik::MissingSetting& setting) const;
    // Whether the setting is one of the group's fields and nothing but blanks was typed there;
    // otherwise the setting was given wrong.
    bool LeftEmpty(const talvik::MissingSetting& setting) const;
    QLineEdit* FirstEdit() const { return Edits.front().second; }

private:
    const Page& Shown;
    std::vector<std::pair<const Field*, QLineEdit*>> Edits;
};

// A group for every provider, in the order the choice lists them, placed in `parent`.
std::vector<ProviderGroup*> MakeProviderGroups(QWidget* parent);

// Blanks and control characters (codes up to 32) go from both ends; inner ones stay.
QString Trimmed(const QString& text);
