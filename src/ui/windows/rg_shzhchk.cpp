#include "ui/windows/rg_shzhchk.h"

#include "BuildSettings.h"
#include "app/DecimalText.h"
#include "engine/conversion/LocalConversion.h"
#include "engine/conversion/PinyinStyle.h"
#include "ui/widgets/DisplayText.h"
#include "ui/widgets/LinkLabel.h"
#include "ui/widgets/Notices.h"
#include "ui/widgets/Prompts.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

#include <array>

namespace {

// Blanks and control characters (codes up to 32) go from both ends; inner ones stay.
QString Trimmed(const QString& text)
{
    qsizetype first = 0;
    qsizetype end = text.size();
    while (first < end && text[first].unicode() <= 32)
        ++first;
    while (end > first && text[end - 1].unicode() <= 32)
        --end;
    return text.mid(first, end - first);
}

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
    MemoryButton->setAutoDefault(false);
    connect(MemoryButton, &QPushButton::clicked, this, &rg_shzhchk::MemoryAsked);

    ApiGroup = Place(
        new QGroupBox(QString::fromUtf8("百度翻译API"), this), "ApiGroup", 22, 22, 376, 128);
    AppIdLabel = Place(LeftLabel("APP_ID:", ApiGroup), "AppIdLabel", 32, 46, 54, 24);
    AppIdEdit = Place(CentredEdit(ApiGroup), "AppIdEdit", 96, 46, 247, 24);
    KeyLabel = Place(LeftLabel("密钥:", ApiGroup), "KeyLabel", 32, 84, 54, 24);
    KeyEdit = Place(CentredEdit(ApiGroup), "KeyEdit", 96, 84, 247, 24);
    KeyEdit->setEchoMode(QLineEdit::Password);
    ApplyLink = Place(new LinkLabel(QString::fromUtf8("点击申请免费API"),
                          QString::fromUtf8(talvik::ApplyLinkAddress), ApiGroup),
        "ApplyLink", 135, 20, 112, 16);

    TemplateGroup = Place(
        new QGroupBox(QString::fromUtf8("保存文件名"), this), "TemplateGroup", 22, 165, 376, 88);
    TemplateEdit = Place(CentredEdit(TemplateGroup), "TemplateEdit", 60, 49, 256, 24);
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
    for (std::size_t at = 0; at < talvik::PinyinStyles.size(); ++at)
        StyleList->addItem(QString::fromUtf8(StyleCaptions[at]),
            QString::fromLatin1(talvik::PinyinStyles[at].Word));
    StyleList->setToolTip(QString::fromUtf8("拼音/罗马字(本地)的写法"));
}

bool rg_shzhchk::LocalTargetSaved() const
{
    return talvik::LocalTargetOf(
        talvik::TargetCodeAt(talvik::ReadDecimal(Settings.Values().ToText)))
        .has_value();
}

void rg_shzhchk::Open()
{
    OnSettingsCreated();
    AppIdEdit->setFocus(Qt::OtherFocusReason);
    if (QScreen* shown = screen())
        move(shown->availableGeometry().center() - frameGeometry().center() + pos());
    exec();
}

void rg_shzhchk::OnSettingsCreated()
{
    Settings.Load();
    AppIdEdit->setText(DisplayText(Settings.Values().AppId));
    KeyEdit->setText(DisplayText(Settings.Values().AppKey));
    TemplateEdit->setText(DisplayText(Settings.Values().NameTemplate));
    const int style = StyleList->findData(QString::fromStdString(Settings.Values().PinyinStyle));
    StyleList->setCurrentIndex(style >= 0 ? style : 0);
    const bool local = LocalTargetSaved();
    StyleLabel->setVisible(local);
    StyleList->setVisible(local);
}

void rg_shzhchk::OnConfirm()
{
    const QString appId = Trimmed(AppIdEdit->text());
    const QString appKey = Trimmed(KeyEdit->text());
    const QString nameTemplate = Trimmed(TemplateEdit->text());
    // Someone whose target is converted on this machine needs no service's credentials: the
    // template is saved without them, and the question still offers the service's page.
    const bool credentials = !appId.isEmpty() && !appKey.isEmpty();
    const bool localTarget = LocalTargetSaved();
    if (nameTemplate.isEmpty() || (!credentials && !localTarget)) {
        AskToApply();
        return;
    }

    talvik::ConfigValues values;
    if (credentials) {
        values.AppId = TextBytes(appId);
        values.AppKey = TextBytes(appKey);
    }
    values.NameTemplate = TextBytes(nameTemplate);
    if (localTarget)
        values.PinyinStyle = StyleList->currentData().toString().toStdString();
    if (const talvik::Result<void> saved = Settings.Save(values); !saved) {
        ShowSaveFailure(this, saved.Error());
        return;
    }
    if (!credentials)
        AskToApply();
    emit Saved();
    accept();
}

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
