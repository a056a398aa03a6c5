/*
 * Builds one group box of labelled line edits for each provider from the constant Field and Page
 * tables below, with each edit bound to a string member of ConfigValues through a
 * pointer-to-member. Fill copies those members into the edits, and Collect writes the trimmed text
 * back, recording emptied members in Cleared. EditOf and LeftEmpty map a MissingSetting, given by
 * its cfg.ini section and key, to a member through ConfigEntries and then to an edit. Groups keep
 * references into these namespace-scope tables, which outlive them.
 */
#include "ui/windows/ProviderGroup.h"

#include "service/baidu/BaiduProvider.h"
#include "service/deepl/DeepLProvider.h"
#include "service/openai/OpenAiProvider.h"
#include "service/tencent/TencentProvider.h"
#include "ui/widgets/DisplayText.h"

#include <QLabel>
#include <QLineEdit>

#include <cstring>
#include <variant>

namespace {

using talvik::ConfigValues;
using talvik::ProviderChoice;
using Field = ProviderGroup::Field;
using Page = ProviderGroup::Page;

// Each row gives a caption, a name stem, a member, a Y row, secrecy and a placeholder; the stem
// "AppId" names the controls "AppIdLabel" and "AppIdEdit".
constexpr Field BaiduFields[] = {
    { "APP_ID:", "AppId", &ConfigValues::AppId, 46, false, nullptr },
    { "密钥:", "Key", &ConfigValues::AppKey, 84, true, nullptr },
};
// A local server needs no key, so the key is the one field that may stay empty.
constexpr Field OpenAiFields[] = {
    { "服务地址:", "OpenAiUrl", &ConfigValues::OpenAiUrl, 28, false, "http://127.0.0.1:8080/v1" },
    { "模型:", "OpenAiModel", &ConfigValues::OpenAiModel, 60, false, nullptr },
    { "密钥:", "OpenAiKey", &ConfigValues::OpenAiKey, 92, true, "本机服务可不填" },
};
constexpr Field TencentFields[] = {
    { "SecretId:", "TencentId", &ConfigValues::TencentId, 28, false, nullptr },
    { "SecretKey:", "TencentKey", &ConfigValues::TencentKey, 60, true, nullptr },
    { "地域:", "TencentRegion", &ConfigValues::TencentRegion, 92, false, "ap-beijing" },
};
// A single field sits on the middle row (Y 60) of the three-row layout the other groups use.
constexpr Field DeepLFields[] = {
    { "密钥:", "DeepLKey", &ConfigValues::DeepLKey, 60, true, nullptr },
};

// The order of the choice. The default provider's group keeps the window's first layout.
constexpr Page Pages[] = {
    { ProviderChoice::Baidu, talvik::BaiduProvider::Name, "百度翻译API", "ApiGroup", 32, 54, 96,
        247, BaiduFields },
    { ProviderChoice::OpenAi, talvik::OpenAiProvider::Name, "OpenAI 兼容服务", "OpenAiGroup", 24,
        68, 96, 247, OpenAiFields },
    { ProviderChoice::Tencent, talvik::TencentProvider::Name, "腾讯翻译API", "TencentGroup", 24, 68,
        96, 247, TencentFields },
    { ProviderChoice::DeepL, talvik::DeepLProvider::Name, "DeepL API", "DeepLGroup", 24, 68, 96,
        247, DeepLFields },
};

// The value a cfg.ini entry fills, or none for an entry that is not text.
std::string ConfigValues::*MemberOf(const talvik::MissingSetting& setting)
{
    // Compares section and key as C strings; a match that is not a TextField does not end the
    // search, and no text match gives a null member.
    for (const talvik::ConfigEntry& entry : talvik::ConfigEntries) {
        if (std::strcmp(entry.Section, setting.Section) != 0
            || std::strcmp(entry.Key, setting.Key) != 0)
            continue;
        if (const auto* text = std::get_if<talvik::TextField>(&entry.Field))
            return text->Member;
    }
    return nullptr;
}

// Both parts are taken as Latin-1, so "OpenAiUrl" and "Edit" give "OpenAiUrlEdit".
QString ObjectName(const char* stem, const char* kind)
{
    return QString::fromLatin1(stem) + QString::fromLatin1(kind);
}

} // namespace

// Shown is a reference, and Edits holds pointers into the Field rows, so the Page must outlive the
// group; the static Pages table does.
ProviderGroup::ProviderGroup(const Page& page, QWidget* parent)
    : QGroupBox(QString::fromUtf8(page.Title), parent)
    , Shown(page)
{
    setObjectName(QString::fromLatin1(page.Name));
    // Every group takes the same rectangle, so they overlap, and the window keeps only one
    // visible.
    setGeometry(22, 22, 376, 128);
    for (const Field& field : page.Fields) {
        auto* label = new QLabel(QString::fromUtf8(field.Caption), this);
        label->setObjectName(ObjectName(field.Name, "Label"));
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        // The label and its edit share the row field.Y, 24 pixels high; the columns come from the
        // page.
        label->setGeometry(page.LabelX, field.Y, page.LabelWidth, 24);

        auto* edit = new QLineEdit(this);
        edit->setObjectName(ObjectName(field.Name, "Edit"));
        edit->setAlignment(Qt::AlignCenter);
        edit->setGeometry(page.EditX, field.Y, page.EditWidth, 24);
        if (field.Secret)
            edit->setEchoMode(QLineEdit::Password);
        if (field.Placeholder != nullptr)
            edit->setPlaceholderText(QString::fromUtf8(field.Placeholder));
        Edits.emplace_back(&field, edit);
    }
}

void ProviderGroup::Fill(const talvik::ConfigValues& values)
{
    for (const auto& [field, edit] : Edits)
        edit->setText(DisplayText(values.*field->Member));
}

void ProviderGroup::Collect(talvik::ConfigValues& values) const
{
    for (const auto& [field, edit] : Edits) {
        // The member is overwritten even when the trimmed text is empty, so a stored value never
        // survives an emptied field.
        values.*field->Member = TextBytes(Trimmed(edit->text()));
        // A field left empty is cleared in the file, not kept as it was.
        if ((values.*field->Member).empty())
            values.Cleared.push_back(field->Member);
    }
}

QLineEdit* ProviderGroup::EditOf(const talvik::MissingSetting& setting) const
{
    // A setting that is not a text entry gives a null member, and the null check keeps it from
    // matching any field.
    const auto member = MemberOf(setting);
    for (const auto& [field, edit] : Edits) {
        if (member != nullptr && field->Member == member)
            return edit;
    }
    return nullptr;
}

bool ProviderGroup::LeftEmpty(const talvik::MissingSetting& setting) const
{
    const QLineEdit* edit = EditOf(setting);
    // A setting this group does not show gives no edit and so counts as not left empty.
    return edit != nullptr && Trimmed(edit->text()).isEmpty();
}

std::vector<ProviderGroup*> MakeProviderGroups(QWidget* parent)
{
    std::vector<ProviderGroup*> groups;
    // The groups follow the Pages order, which is the order the choice lists; `parent` owns them
    // and the vector only points at them.
    for (const Page& page : Pages)
        groups.push_back(new ProviderGroup(page, parent));
    return groups;
}

QString Trimmed(const QString& text)
{
    qsizetype first = 0;
    qsizetype end = text.size();
    // Compares UTF-16 code units: " a b\t" gives first 1 and end 4, so "a b"; an all-blank text
    // ends with first equal to end and gives an empty string.
    while (first < end && text[first].unicode() <= 32)
        ++first;
    while (end > first && text[end - 1].unicode() <= 32)
        --end;
    return text.mid(first, end - first);
}
