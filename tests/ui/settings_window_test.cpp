#include "BuildSettings.h"
#include "WindowTestSupport.h"
#include "support/IsolatedUserFolders.h"
#include "ui/widgets/LinkLabel.h"
#include "ui/windows/rg_shzhchk.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <memory>

using talvik::test::AnsweredPrompts;
using talvik::test::TestConfig;

// The settings window, driven through its real controls: what it shows of cfg.ini, how it trims,
// checks and saves what was typed, what it asks when a field is empty, a save that fails, and
// its link.
class SettingsWindowTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        Config = std::make_unique<TestConfig>();
        Answers = std::make_unique<AnsweredPrompts>();
        Window = std::make_unique<rg_shzhchk>(Config->Settings());
    }

    void cleanup()
    {
        Window.reset();
        Answers.reset();
        Config.reset();
    }

    void ControlsSitInTheirPlacesWithTheirCaptions_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("place");
        QTest::addColumn<QString>("caption");
        const auto row = [](const char* name, QRect place, const char* caption) {
            QTest::newRow(name) << QString::fromLatin1(name) << place << QString::fromUtf8(caption);
        };
        row("ConfirmButton", QRect(157, 270, 96, 40), "设置");
        row("ApiGroup", QRect(22, 22, 376, 128), "百度翻译API");
        row("AppIdLabel", QRect(32, 46, 54, 24), "APP_ID:");
        row("AppIdEdit", QRect(96, 46, 247, 24), "");
        row("KeyLabel", QRect(32, 84, 54, 24), "密钥:");
        row("KeyEdit", QRect(96, 84, 247, 24), "");
        row("ApplyLink", QRect(135, 20, 112, 16), "点击申请免费API");
        row("TemplateGroup", QRect(22, 165, 376, 88), "保存文件名");
        row("TemplateEdit", QRect(60, 49, 256, 24), "{翻}_{原}");
        row("TemplateHint", QRect(36, 24, 304, 16), "{原}:原文件名  {翻}:翻译名称");
        row("MemoryButton", QRect(302, 278, 96, 24), "翻译记忆");
        row("StyleLabel", QRect(22, 278, 36, 24), "写法:");
    }

    void ControlsSitInTheirPlacesWithTheirCaptions()
    {
        QFETCH(QString, name);
        QFETCH(QRect, place);
        QFETCH(QString, caption);
        auto* control = Window->findChild<QWidget*>(name);
        QVERIFY(control);
        QCOMPARE(control->geometry(), place);
        QCOMPARE(CaptionOf(control), caption);
    }

    void WindowIsAFixedModalDialog()
    {
        QCOMPARE(Window->windowTitle(), QString::fromUtf8("设置"));
        QCOMPARE(Window->size(), QSize(421, 338));
        QCOMPARE(Window->minimumSize(), Window->maximumSize());
        QVERIFY(Window->isModal());
        const Qt::WindowFlags flags = Window->windowFlags();
        QVERIFY(flags & Qt::WindowCloseButtonHint);
        QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));

        // The group boxes hold their controls; the rest sit on the window.
        QCOMPARE(Control<QLineEdit>("AppIdEdit")->parentWidget(), Control<QGroupBox>("ApiGroup"));
        QCOMPARE(Control<QLineEdit>("TemplateEdit")->parentWidget(),
            Control<QGroupBox>("TemplateGroup"));
        QCOMPARE(Control<QLineEdit>("KeyEdit")->echoMode(), QLineEdit::Password);
        for (const char* edit : { "AppIdEdit", "KeyEdit", "TemplateEdit" })
            QCOMPARE(Control<QLineEdit>(edit)->alignment(), Qt::AlignCenter);
        const QLabel* hint = Control<QLabel>("TemplateHint");
        QCOMPARE(hint->palette().color(QPalette::WindowText), QColor(0, 96, 192));
        QCOMPARE(hint->alignment(), Qt::AlignCenter);
    }

    void OpeningShowsWhatTheFileHolds()
    {
        Config->Write("[API]\r\nID=file-id\r\nKEY=file-key\r\n[CONFIG]\r\nSAVE={原}-{翻}\r\n");
        Window->OnSettingsCreated();
        QCOMPARE(Edit("AppIdEdit"), QString("file-id"));
        QCOMPARE(Edit("KeyEdit"), QString("file-key"));
        QCOMPARE(Edit("TemplateEdit"), QString::fromUtf8("{原}-{翻}"));
        QCOMPARE(Config->Settings().Values().AppId, std::string("file-id"));

        // Without a file: empty credentials and the default template.
        QVERIFY(QFile::remove(QString::fromStdString(Config->Path())));
        Window->OnSettingsCreated();
        QCOMPARE(Edit("AppIdEdit"), QString());
        QCOMPARE(Edit("KeyEdit"), QString());
        QCOMPARE(Edit("TemplateEdit"), QString::fromUtf8("{翻}_{原}"));
    }

    void ConfirmSavesTheTrimmedFieldsAndCloses()
    {
        Config->Write("[CONFIG]\r\nFROM=3\r\nTO=5\r\n");
        ShowFilled("  my-id\t", " my key ", "\n{翻}.{原} ");
        Click("ConfirmButton");

        QVERIFY(Answers->Shown.isEmpty());
        QVERIFY(!Window->isVisible());
        QCOMPARE(Window->result(), int(QDialog::Accepted));
        // Saved and loaded again: inner blanks stay, the ends are gone.
        QCOMPARE(Config->Settings().Values().AppId, std::string("my-id"));
        QCOMPARE(Config->Settings().Values().AppKey, std::string("my key"));
        QCOMPARE(Config->Settings().Values().NameTemplate, std::string("{翻}.{原}"));
        const std::string text = Config->Text();
        QVERIFY(text.find("ID=my-id\r\n") != std::string::npos);
        QVERIFY(text.find("my key") == std::string::npos);
        // The language positions are not the settings window's business.
        QVERIFY(text.find("FROM=3\r\n") != std::string::npos);
        QVERIFY(text.find("TO=5\r\n") != std::string::npos);

        // The next opening shows the saved values.
        Window->OnSettingsCreated();
        QCOMPARE(Edit("AppIdEdit"), QString("my-id"));
        QCOMPARE(Edit("KeyEdit"), QString("my key"));
    }

    void AnEmptyFieldAsksWhetherToOpenTheApplicationPage_data()
    {
        QTest::addColumn<QString>("appId");
        QTest::addColumn<QString>("appKey");
        QTest::addColumn<QString>("nameTemplate");
        QTest::addColumn<bool>("yes");
        QTest::newRow("empty id, yes") << ""
                                       << "key"
                                       << "{翻}" << true;
        QTest::newRow("blank id, no") << " \t "
                                      << "key"
                                      << "{翻}" << false;
        QTest::newRow("empty key, yes") << "id"
                                        << ""
                                        << "{翻}" << true;
        QTest::newRow("control characters as key, no") << "id"
                                                       << "\x01\x1f"
                                                       << "{翻}" << false;
        QTest::newRow("empty template, yes") << "id"
                                             << "key"
                                             << "" << true;
        QTest::newRow("blank template, no") << "id"
                                            << "key"
                                            << "   " << false;
        QTest::newRow("all empty, yes") << ""
                                        << ""
                                        << "" << true;
    }

    void AnEmptyFieldAsksWhetherToOpenTheApplicationPage()
    {
        QFETCH(QString, appId);
        QFETCH(QString, appKey);
        QFETCH(QString, nameTemplate);
        QFETCH(bool, yes);
        Config->Write("[API]\r\nID=kept\r\n");
        const std::string before = Config->Text();
        Answers->NextAnswer = yes ? Prompts::Answer::Yes : Prompts::Answer::No;
        ShowFilled(appId, appKey, nameTemplate);
        Click("ConfirmButton");

        QCOMPARE(Answers->Shown.size(), 1);
        const Prompts::Prompt& prompt = Answers->Shown[0];
        QCOMPARE(prompt.Title, QString::fromUtf8("错误"));
        QCOMPARE(
            prompt.Text, QString::fromUtf8("API参数设置错误\n是否需要跳转到百度翻译API申请页面?"));
        QVERIFY(prompt.Choice == Prompts::Buttons::YesNo);
        QVERIFY(prompt.Kind == Prompts::Icon::None);
        QCOMPARE(prompt.Owner, Window.get());
        QCOMPARE(Answers->Opened,
            yes ? QStringList { QString::fromUtf8(talvik::ApplyPromptAddress) } : QStringList());

        // Nothing saved; the window stays open with the fields as typed, untrimmed.
        QCOMPARE(Config->Text(), before);
        QVERIFY(Window->isVisible());
        QCOMPARE(Edit("AppIdEdit"), appId);
        QCOMPARE(Edit("KeyEdit"), appKey);
        QCOMPARE(Edit("TemplateEdit"), nameTemplate);
    }

    // Someone whose saved target is converted on this machine needs no service's credentials: the
    // template is saved without them, the question still offers the service's page, and the
    // window closes.
    void ALocalTargetSavesTheTemplateWithoutCredentials()
    {
        // The first of the local targets, after the service's 28 languages.
        Config->Write("[CONFIG]\r\nTO=28\r\n");
        Answers->NextAnswer = Prompts::Answer::No;
        ShowFilled("", "", " {原}-{翻} ");
        Click("ConfirmButton");

        QCOMPARE(Answers->Shown.size(), 1);
        QCOMPARE(Answers->Shown[0].Text,
            QString::fromUtf8("API参数设置错误\n是否需要跳转到百度翻译API申请页面?"));
        QVERIFY(!Window->isVisible());
        QCOMPARE(Config->Settings().Values().NameTemplate, std::string("{原}-{翻}"));
        QCOMPARE(Config->Settings().Values().AppId, std::string());
        QVERIFY(Config->Text().find("SAVE={原}-{翻}") != std::string::npos);
    }

    // How romanised words are written is offered only while a local target is saved; a save
    // writes the chosen style, and with a service's target leaves PINYIN as it is.
    void TheStyleIsChosenWhileALocalTargetIsSaved_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("offered");
        QTest::newRow("拼音/罗马字(本地)") << "30" << true;
        QTest::newRow("简体(本地)") << "28" << true;
        QTest::newRow("英语") << "2" << false;
    }

    void TheStyleIsChosenWhileALocalTargetIsSaved()
    {
        QFETCH(QString, target);
        QFETCH(bool, offered);
        Config->Write("[CONFIG]\r\nTO=" + target.toStdString() + "\r\nPINYIN=joined\r\n");
        ShowFilled("id", "key", "{翻}");
        auto* styles = Control<QComboBox>("StyleList");
        QCOMPARE(styles->isVisible(), offered);
        QCOMPARE(Control<QLabel>("StyleLabel")->isVisible(), offered);
        QCOMPARE(styles->currentText(), QString::fromUtf8("词内连写"));
        QStringList captions;
        for (int at = 0; at < styles->count(); ++at)
            captions.append(styles->itemText(at));
        QCOMPARE(captions,
            QStringList({ QString::fromUtf8("空格分隔"), QString::fromUtf8("词内连写"),
                QString::fromUtf8("首字母大写"), QString::fromUtf8("带声调") }));

        styles->setCurrentIndex(3);
        Click("ConfirmButton");
        QVERIFY(!Window->isVisible());
        QCOMPARE(
            Config->Settings().Values().PinyinStyle, std::string(offered ? "tones" : "joined"));
    }

    void EscapeOrTheCloseBoxCloseWithoutSaving_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("Esc") << true;
        QTest::newRow("close box") << false;
    }

    void EscapeOrTheCloseBoxCloseWithoutSaving()
    {
        QFETCH(bool, escape);
        Config->Write("[API]\r\nID=file-id\r\nKEY=file-key\r\n");
        const std::string before = Config->Text();
        ShowFilled("typed-id", "typed-key", "{翻}");
        if (escape)
            QTest::keyClick(Control<QLineEdit>("AppIdEdit"), Qt::Key_Escape);
        else
            QVERIFY(Window->close());
        QVERIFY(!Window->isVisible());
        QCOMPARE(Window->result(), int(QDialog::Rejected));
        QCOMPARE(Config->Text(), before);
        QVERIFY(Answers->Shown.isEmpty());

        Window->OnSettingsCreated();
        QCOMPARE(Edit("AppIdEdit"), QString("file-id"));
    }

    void AFailedSaveIsShownAndKeepsTheWindowOpen_data()
    {
        QTest::addColumn<QString>("problem");
        QTest::newRow("folder missing") << "missing";
        QTest::newRow("cfg.ini is a folder") << "folder";
    }

    void AFailedSaveIsShownAndKeepsTheWindowOpen()
    {
        QFETCH(QString, problem);
        std::string path = Config->Folder / "missing/cfg.ini";
        if (problem == "folder")
            path = Config->Folder.MakeFolder("cfg.ini");
        talvik::SettingsStore unsaveable(talvik::ConfigLocation { path, Config->Folder / "keys" });
        Window = std::make_unique<rg_shzhchk>(unsaveable);

        ShowFilled("typed-id", "typed-key", " {翻} ");
        Click("ConfirmButton");

        QCOMPARE(Answers->Shown.size(), 1);
        const Prompts::Prompt& prompt = Answers->Shown[0];
        QCOMPARE(prompt.Title, QString::fromUtf8("错误"));
        QCOMPARE(prompt.Owner, Window.get());
        QVERIFY2(prompt.Text.contains(QString::fromStdString(path)), qPrintable(prompt.Text));
        // The system's reason in Chinese, with its number.
        const QString reason = problem == "folder" ? QString::fromUtf8("是文件夹(21)")
                                                   : QString::fromUtf8("找不到该文件或文件夹(2)");
        QVERIFY2(prompt.Text.contains(reason), qPrintable(prompt.Text));
        QVERIFY(Window->isVisible());
        QCOMPARE(Edit("AppIdEdit"), QString("typed-id"));
        QCOMPARE(Edit("KeyEdit"), QString("typed-key"));
        QCOMPARE(Edit("TemplateEdit"), QString::fromUtf8(" {翻} "));
        // The window goes before the settings it was given.
        Window.reset();
    }

    void LinkIsBlueHighlightedUnderThePointerAndOpensItsPage()
    {
        Window->show();
        auto* link = Control<LinkLabel>("ApplyLink");
        const QColor blue(0, 0, 255);
        QCOMPARE(link->TextColour(), blue);
        QVERIFY(!link->Followed());

        QEnterEvent enter(QPointF(4, 4), QPointF(4, 4), QPointF(4, 4));
        QApplication::sendEvent(link, &enter);
        QCOMPARE(link->TextColour(), QApplication::palette().color(QPalette::Highlight));
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(link, &leave);
        QCOMPARE(link->TextColour(), blue);

        QTest::mouseClick(link, Qt::LeftButton, {}, QPoint(10, 8));
        QCOMPARE(Answers->Opened, QStringList { QString::fromUtf8(talvik::ApplyLinkAddress) });
        QVERIFY(link->Followed());
        QCOMPARE(link->TextColour(), blue);
        QVERIFY(Window->isVisible());
    }

    void OpenRunsModallyUntilClosed()
    {
        Config->Write("[API]\r\nID=file-id\r\n");
        QWidget* seen = nullptr;
        QString shownId;
        QTimer::singleShot(0, this, [&] {
            seen = QApplication::activeModalWidget();
            shownId = Edit("AppIdEdit");
            Window->reject();
        });
        Window->Open();
        QCOMPARE(seen, Window.get());
        QCOMPARE(shownId, QString("file-id"));
        QVERIFY(!Window->isVisible());
    }

private:
    template <typename Widget> Widget* Control(const char* name) const
    {
        auto* control = Window->findChild<Widget*>(QString::fromLatin1(name));
        if (!control)
            qFatal("no control %s", name);
        return control;
    }

    QString Edit(const char* name) const { return Control<QLineEdit>(name)->text(); }

    static QString CaptionOf(QWidget* control)
    {
        if (auto* label = qobject_cast<QLabel*>(control))
            return label->text();
        if (auto* edit = qobject_cast<QLineEdit*>(control))
            return edit->text();
        if (auto* button = qobject_cast<QPushButton*>(control))
            return button->text();
        if (auto* group = qobject_cast<QGroupBox*>(control))
            return group->title();
        return {};
    }

    // Opens the window as the program does (fields from the file), then types over the fields.
    void ShowFilled(const QString& appId, const QString& appKey, const QString& nameTemplate)
    {
        Window->OnSettingsCreated();
        Window->show();
        const QList<std::pair<const char*, QString>> fields { { "AppIdEdit", appId },
            { "KeyEdit", appKey }, { "TemplateEdit", nameTemplate } };
        for (const auto& [name, text] : fields) {
            QLineEdit* edit = Control<QLineEdit>(name);
            edit->clear();
            // setText keeps control characters that typing would not deliver.
            edit->setText(text);
        }
    }

    void Click(const char* name) { QTest::mouseClick(Control<QPushButton>(name), Qt::LeftButton); }

    std::unique_ptr<TestConfig> Config;
    std::unique_ptr<AnsweredPrompts> Answers;
    std::unique_ptr<rg_shzhchk> Window;
};

int main(int argc, char** argv)
{
    return talvik::test::RunWindowTest<SettingsWindowTest>(argc, argv);
}

#include "settings_window_test.moc"
