/*
 * The settings dialog, with fixed-geometry controls: a provider group per provider, all stacked in
 * one place with a combo box choosing the visible one, a save-name template, and a pinyin style
 * choice shown only when the saved target is converted locally. Open loads cfg.ini into the
 * controls through OnSettingsCreated, centres the dialog and runs it modally. OnConfirm checks the
 * chosen provider's typed values merged with the file's others, saves through the shared
 * SettingsStore, emits Saved and accepts. Refusals and lacks are reported through
 * TellWhatIsMissing. The memory button only forwards its click as MemoryAsked.
 */
#include "ui/windows/rg_shzhchk.h"

#include "BuildSettings.h"
#include "app/DecimalText.h"
#include "engine/conversion/LocalConversion.h"
#include "engine/conversion/PinyinStyle.h"
#include "ui/widgets/DisplayText.h"
#include "ui/widgets/LinkLabel.h"
#include "ui/widgets/Notices.h"
#include "ui/widgets/Prompts.h"
#include "ui/windows/ProviderGroup.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

#include <array>

namespace {

// Returns the same pointer with its own type, so a control can be created, named and placed in one
// expression.
template <typename Control>
Control* Place(Control* control, const char* name, int x, int y, int width, int height)
{
    control->setObjectName(QString::fromLatin1(name));
    control->setGeometry(x, y, width, height);
    return control;
}

QLineEdit* CentredEdit(QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setAlignment(Qt::AlignCenter);
    return edit;
}

// What each word of `[CONFIG] PINYIN` looks like, in the order of PinyinStyles.
constexpr std::array<const char*, talvik::PinyinStyles.size()> StyleCaptions { "空格分隔",
    "词内连写", "首字母大写", "带声调" };

QLabel* LeftLabel(const char* text, QWidget* parent)
{
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

} // namespace

// Settings is held by reference, so the store must outlive the dialog.
rg_shzhchk::rg_shzhchk(talvik::SettingsStore& settings, QWidget* owner)
    : QDialog(owner)
    , Settings(settings)
{
    setWindowTitle(QString::fromUtf8("设置"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
        | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(DesignWidth, DesignHeight);
    setModal(true);
    CreateControls();
}

void rg_shzhchk::CreateControls()
{
    ConfirmButton = Place(
        new QPushButton(QString::fromUtf8("设置"), this), "ConfirmButton", 157, 270, 96, 40);
    connect(ConfirmButton, &QPushButton::clicked, this, &rg_shzhchk::OnConfirm);
    MemoryButton = Place(
        new QPushButton(QString::fromUtf8("翻译记忆"), this), "MemoryButton", 302, 278, 96, 24);
    // Auto-default is turned off so that Enter in a field does not press this button.
    MemoryButton->setAutoDefault(false);
    // The click is forwarded as the MemoryAsked signal; this dialog does not open the memory
    // itself.
    connect(MemoryButton, &QPushButton::clicked, this, &rg_shzhchk::MemoryAsked);

    // The link is parented to the first group, so it shows and hides with that provider's group.
    Groups = MakeProviderGroups(this);
    ApplyLink = Place(new LinkLabel(QString::fromUtf8("点击申请免费API"),
                          QString::fromUtf8(talvik::ApplyLinkAddress), Groups.front()),
        "ApplyLink", 135, 20, 112, 16);
    CreateProviderChoice();

    TemplateGroup = Place(
        new QGroupBox(QString::fromUtf8("保存文件名"), this), "TemplateGroup", 22, 165, 376, 88);
    TemplateEdit = Place(CentredEdit(TemplateGroup), "TemplateEdit", 60, 49, 256, 24);
    // This text is only the starting value; OnSettingsCreated replaces it with the saved template
    // on each Open.
    TemplateEdit->setText(QString::fromUtf8("{翻}_{原}"));
    TemplateHint
        = Place(new QLabel(QString::fromUtf8("{原}:原文件名  {翻}:翻译名称"), TemplateGroup),
            "TemplateHint", 36, 24, 304, 16);
    TemplateHint->setAlignment(Qt::AlignCenter);
    QPalette hintColours = TemplateHint->palette();
    hintColours.setColor(QPalette::WindowText, QColor(0, 96, 192));
    TemplateHint->setPalette(hintColours);
    CreateStyleChoice();
}

void rg_shzhchk::CreateStyleChoice()
{
    StyleLabel = Place(LeftLabel("写法:", this), "StyleLabel", 22, 278, 36, 24);
    StyleList = Place(new QComboBox(this), "StyleList", 58, 278, 92, 24);
    // The item data is each style's Word, which OnSettingsCreated finds with findData and
    // OnConfirm saves from currentData; both arrays have the same size by type.
    for (std::size_t at = 0; at < talvik::PinyinStyles.size(); ++at)
        StyleList->addItem(QString::fromUtf8(StyleCaptions[at]),
            QString::fromLatin1(talvik::PinyinStyles[at].Word));
    StyleList->setToolTip(QString::fromUtf8("拼音/罗马字(本地)的写法"));
}

void rg_shzhchk::CreateProviderChoice()
{
    // On the groups' title line, right of the title and above their frame; made after the
    // groups, so it is drawn over them.
    ProviderLabel = Place(LeftLabel("翻译服务:", this), "ProviderLabel", 206, 17, 60, 20);
    ProviderList = Place(new QComboBox(this), "ProviderList", 268, 17, 130, 20);
    // The item data is the provider keyword, which is how OnSettingsCreated selects the saved
    // provider.
    for (const ProviderGroup* group : Groups)
        ProviderList->addItem(
            group->Caption(), QString::fromLatin1(talvik::ProviderKeyword(group->Provider())));
    // Tab reaches the choice before the fields it governs.
    setTabOrder(MemoryButton, ProviderList);
    // The direct call hides every group but the one at the current index before any change
    // happens.
    connect(ProviderList, &QComboBox::currentIndexChanged, this, &rg_shzhchk::ShowChosenGroup);
    ShowChosenGroup();
}

void rg_shzhchk::ShowChosenGroup()
{
    const ProviderGroup* chosen = &ChosenGroup();
    for (ProviderGroup* group : Groups)
        group->setVisible(group == chosen);
}

const ProviderGroup& rg_shzhchk::ChosenGroup() const
{
    // With no item chosen, currentIndex is -1 and the first group is used; at() throws for any
    // other index out of range.
    const int at = ProviderList->currentIndex();
    return *Groups.at(at >= 0 ? static_cast<std::size_t>(at) : 0);
}

bool rg_shzhchk::LocalTargetSaved() const
{
    // Reads the saved ToText as a decimal, maps it to a target code and asks whether that target
    // has a local conversion; the answer decides whether the style choice shows and is saved.
    return talvik::LocalTargetOf(
        talvik::TargetCodeAt(talvik::ReadDecimal(Settings.Values().ToText)))
        .has_value();
}

void rg_shzhchk::Open()
{
    // Loading comes first, so that the focus goes to the group that the loaded provider selects.
    OnSettingsCreated();
    ChosenGroup().FirstEdit()->setFocus(Qt::OtherFocusReason);
    if (QScreen* shown = screen())
        move(shown->availableGeometry().center() - frameGeometry().center() + pos());
    exec();
}

void rg_shzhchk::OnSettingsCreated()
{
    // The file is read again on every Open, so values typed in a dialog closed without saving are
    // dropped.
    Settings.Load();
    for (ProviderGroup* group : Groups)
        group->Fill(Settings.Values());
    const talvik::ProviderChoice provider = talvik::ChosenProvider(Settings.Values().Provider);
    // A keyword that no item carries gives -1, and ChosenGroup then falls back to the first group.
    ProviderList->setCurrentIndex(
        ProviderList->findData(QString::fromLatin1(talvik::ProviderKeyword(provider))));
    TemplateEdit->setText(DisplayText(Settings.Values().NameTemplate));
    const int style = StyleList->findData(QString::fromStdString(Settings.Values().PinyinStyle));
    StyleList->setCurrentIndex(style >= 0 ? style : 0);
    const bool local = LocalTargetSaved();
    StyleLabel->setVisible(local);
    StyleList->setVisible(local);
}

void rg_shzhchk::OnConfirm()
{
    const ProviderGroup& group = ChosenGroup();
    const QString nameTemplate = Trimmed(TemplateEdit->text());
    // What the service would run with after the save: the file's settings with the typed ones.
    talvik::ConfigValues typed = Settings.Values();
    typed.Provider = talvik::ProviderKeyword(group.Provider());
    group.Collect(typed);
    const std::optional<talvik::MissingSetting> missing = talvik::MissingProviderSetting(typed);
    // Someone whose target is converted on this machine needs no service's settings: the
    // template is saved without them, and the window still says what the service lacks. An
    // address given wrong is refused all the same.
    const bool wrongValue = missing && !group.LeftEmpty(*missing);
    const bool localTarget = LocalTargetSaved();
    // With a local target and a required field left blank, wrongValue is false and the save goes
    // on without provider fields; an empty template, or a filled but wrong value, is refused in
    // every case.
    if (nameTemplate.isEmpty() || (missing && (!localTarget || wrongValue))) {
        TellWhatIsMissing(missing);
        return;
    }

    // Starts from empty values, so only what is set below reaches Save.
    talvik::ConfigValues values;
    values.Provider = typed.Provider;
    // The provider's fields, and their Cleared entries, are saved only when nothing is missing.
    if (!missing)
        group.Collect(values);
    values.NameTemplate = TextBytes(nameTemplate);
    if (localTarget)
        values.PinyinStyle = StyleList->currentData().toString().toStdString();
    if (const talvik::Result<void> saved = Settings.Save(values); !saved) {
        ShowSaveFailure(this, saved.Error());
        return;
    }
    if (missing)
        TellWhatIsMissing(missing);
    emit Saved();
    accept();
}

// The default provider always gets the question about applying, even when only the template is
// empty; the other providers name the missing setting, or else the empty template.
void rg_shzhchk::TellWhatIsMissing(const std::optional<talvik::MissingSetting>& missing)
{
    // The default service keeps its question, which offers its page for applying.
    if (ChosenGroup().Provider() == talvik::ProviderChoice::Baidu)
        AskToApply();
    else if (missing)
        ShowMissing(*missing);
    else
        ShowNotice(this, QString::fromUtf8("请填写保存文件名"), true);
}

void rg_shzhchk::ShowMissing(const talvik::MissingSetting& missing)
{
    const ProviderGroup& group = ChosenGroup();
    QLineEdit* edit = group.EditOf(missing);
    // A setting the window does not show is named by its place in cfg.ini.
    QString name = QString::fromUtf8(missing.Caption);
    // The cfg.ini section and key are appended only when no field of the chosen group shows the
    // setting.
    if (edit == nullptr)
        name += QString::fromUtf8("(cfg.ini 的 [%1] %2)")
                    .arg(QString::fromLatin1(missing.Section), QString::fromLatin1(missing.Key));
    const QString problem = group.LeftEmpty(missing)
        ? QString::fromUtf8("请填写%1").arg(name)
        : QString::fromUtf8("%1须以 http:// 或 https:// 开头").arg(name);
    ShowNotice(this, QString::fromUtf8("%1设置错误\n%2").arg(group.Caption(), problem), true);
    // The focus moves only while the dialog is on screen and only to a field the group shows.
    if (edit != nullptr && isVisible())
        edit->setFocus(Qt::OtherFocusReason);
}

// Answering No only closes the question; the dialog stays open with its values as typed.
void rg_shzhchk::AskToApply()
{
    Prompts::Prompt prompt;
    prompt.Owner = this;
    prompt.Title = QString::fromUtf8("错误");
    prompt.Text = QString::fromUtf8("API参数设置错误\n是否需要跳转到百度翻译API申请页面?");
    prompt.Choice = Prompts::Buttons::YesNo;
    if (Prompts::Show(prompt) == Prompts::Answer::Yes)
        Prompts::OpenAddress(QString::fromUtf8(talvik::ApplyPromptAddress));
}
