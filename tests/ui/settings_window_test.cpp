/*
 * Drives the settings dialog rg_shzhchk through its real child widgets, found by object name, and
 * checks both what the dialog shows and what the settings store and the file hold after a confirm.
 * Every test slot gets a fresh TestConfig, AnsweredPrompts and window from init, and cleanup
 * destroys them in reverse order, so the window never outlives the settings it was built over.
 * Helpers fill edits with setText, pick a service in ProviderList and click buttons.
 * AnsweredPrompts records each prompt shown and each address opened, and answers with NextAnswer,
 * so no real message box blocks a test. Data-driven slots pair a _data function with a body that
 * fetches the same columns by name.
 */
#include "BuildSettings.h"
#include "WindowTestSupport.h"
#include "app/KeyProtection.h"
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
// checks and saves what was typed, what it asks when a field is empty, a save that fails, its
// link, and the choice of the translation service with each service's fields.
class SettingsWindowTest : public QObject {
    Q_OBJECT

private slots:
    // Runs before every test slot. The window is built over Config->Settings(), so Config must
    // exist first; tests that write the file after this point call OnSettingsCreated before they
    // read any field.
    void init()
    {
        Config = std::make_unique<TestConfig>();
        Answers = std::make_unique<AnsweredPrompts>();
        Window = std::make_unique<rg_shzhchk>(Config->Settings());
    }

    // Runs after every slot, in the reverse order of init: the window was given Config's settings,
    // so it goes first, and Config, which holds the file, goes last.
    void cleanup()
    {
        Window.reset();
        Answers.reset();
        Config.reset();
    }

    // Each row names a control by object name, gives the geometry it must have within its parent
    // and the text CaptionOf reads from it. An edit's caption is its text, so the empty captions
    // expect empty edits at start and TemplateEdit expects the default template.
    void ControlsSitInTheirPlacesWithTheirCaptions_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("place");
        QTest::addColumn<QString>("caption");
        // The object name doubles as the row's tag; captions are read as UTF-8 because the Chinese
        // literals are UTF-8 in the source.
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
        // Geometry is relative to the parent, so controls inside a group box have small
        // coordinates: TemplateEdit at (60, 49) lies inside TemplateGroup at (22, 165).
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
        // findChild searches all descendants, so controls nested in group boxes are found as well.
        // QVERIFY here fails only this row, where the Control helper would abort the whole run.
        auto* control = Window->findChild<QWidget*>(name);
        QVERIFY(control);
        QCOMPARE(control->geometry(), place);
        QCOMPARE(CaptionOf(control), caption);
    }

    // Checks the dialog frame: title, a fixed 421 by 338 size, modality and a close box without
    // minimize or maximize buttons.
    void WindowIsAFixedModalDialog()
    {
        QCOMPARE(Window->windowTitle(), QString::fromUtf8("设置"));
        QCOMPARE(Window->size(), QSize(421, 338));
        // Equal minimum and maximum sizes mean the user cannot resize the dialog.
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
        // Only the key is masked; the ID and the template are shown as typed.
        QCOMPARE(Control<QLineEdit>("KeyEdit")->echoMode(), QLineEdit::Password);
        for (const char* edit : { "AppIdEdit", "KeyEdit", "TemplateEdit" })
            QCOMPARE(Control<QLineEdit>(edit)->alignment(), Qt::AlignCenter);
        const QLabel* hint = Control<QLabel>("TemplateHint");
        // The hint's text colour is set through its palette's WindowText role, so that is where it
        // is read back.
        QCOMPARE(hint->palette().color(QPalette::WindowText), QColor(0, 96, 192));
        QCOMPARE(hint->alignment(), Qt::AlignCenter);
    }

    // Writes the file after init, so OnSettingsCreated is what fills the edits; the store's own
    // values must agree with the file as well.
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
        // With the file removed, the second reading falls back to empty credentials and the
        // default template, the same one the layout table expects at start.
        Window->OnSettingsCreated();
        QCOMPARE(Edit("AppIdEdit"), QString());
        QCOMPARE(Edit("KeyEdit"), QString());
        QCOMPARE(Edit("TemplateEdit"), QString::fromUtf8("{翻}_{原}"));
    }

    // FROM and TO are written first so the save can be shown to leave the other keys of [CONFIG]
    // untouched.
    void ConfirmSavesTheTrimmedFieldsAndCloses()
    {
        Config->Write("[CONFIG]\r\nFROM=3\r\nTO=5\r\n");
        // Tabs, spaces and a newline pad the ends of each value; only the ends may be trimmed,
        // never the inner blank in "my key".
        ShowFilled("  my-id\t", " my key ", "\n{翻}.{原} ");
        Click("ConfirmButton");

        // No prompt at all means every field passed the checks.
        QVERIFY(Answers->Shown.isEmpty());
        QVERIFY(!Window->isVisible());
        QCOMPARE(Window->result(), int(QDialog::Accepted));
        // Saved and loaded again: inner blanks stay, the ends are gone.
        QCOMPARE(Config->Settings().Values().AppId, std::string("my-id"));
        QCOMPARE(Config->Settings().Values().AppKey, std::string("my key"));
        QCOMPARE(Config->Settings().Values().NameTemplate, std::string("{翻}.{原}"));
        const std::string text = Config->Text();
        QVERIFY(text.find("ID=my-id\r\n") != std::string::npos);
        // The key is not written in the clear; only the ID appears as typed.
        QVERIFY(text.find("my key") == std::string::npos);
        // The language positions are not the settings window's business.
        QVERIFY(text.find("FROM=3\r\n") != std::string::npos);
        QVERIFY(text.find("TO=5\r\n") != std::string::npos);

        // The next opening shows the saved values.
        Window->OnSettingsCreated();
        QCOMPARE(Edit("AppIdEdit"), QString("my-id"));
        QCOMPARE(Edit("KeyEdit"), QString("my key"));
    }

    // Each row leaves one of the three default-service fields, or all of them, empty or blank. A
    // blank field counts as empty: whitespace only, or control characters such as "\x01\x1f" as
    // the key. The yes column is the answer the recorded prompt gives.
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

    // Whatever the answer, the window must not save and must stay open; only Yes opens the
    // application page.
    void AnEmptyFieldAsksWhetherToOpenTheApplicationPage()
    {
        QFETCH(QString, appId);
        QFETCH(QString, appKey);
        QFETCH(QString, nameTemplate);
        QFETCH(bool, yes);
        // A known file is written so that the text after the click can be compared byte for byte
        // with the text before.
        Config->Write("[API]\r\nID=kept\r\n");
        const std::string before = Config->Text();
        // NextAnswer decides what the recorded YesNo prompt returns to the window.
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
        // The window is the prompt's owner, so the question belongs to the settings dialog.
        QCOMPARE(prompt.Owner, Window.get());
        // A Yes opens ApplyPromptAddress exactly once; a No opens nothing.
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
        // Answering No keeps the page shut, so only the save itself is under test.
        Answers->NextAnswer = Prompts::Answer::No;
        ShowFilled("", "", " {原}-{翻} ");
        Click("ConfirmButton");

        QCOMPARE(Answers->Shown.size(), 1);
        QCOMPARE(Answers->Shown[0].Text,
            QString::fromUtf8("API参数设置错误\n是否需要跳转到百度翻译API申请页面?"));
        // The window closes despite the question, unlike the service targets, where an empty field
        // keeps it open.
        QVERIFY(!Window->isVisible());
        // The template is saved trimmed, while the credentials stay empty.
        QCOMPARE(Config->Settings().Values().NameTemplate, std::string("{原}-{翻}"));
        QCOMPARE(Config->Settings().Values().AppId, std::string());
        QVERIFY(Config->Text().find("SAVE={原}-{翻}") != std::string::npos);
    }

    // How romanised words are written is offered only while a local target is saved; a save
    // writes the chosen style, and with a service's target leaves PINYIN as it is.
    void TheStyleIsChosenWhileALocalTargetIsSaved_data()
    {
        // The target column is the TO index written into [CONFIG]; offered says whether the style
        // list and its label are visible.
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("offered");
        // 28 and 30 are local targets and 2 is one of the service's languages; the row tags are
        // their captions.
        QTest::newRow("拼音/罗马字(本地)") << "30" << true;
        QTest::newRow("简体(本地)") << "28" << true;
        QTest::newRow("英语") << "2" << false;
    }

    void TheStyleIsChosenWhileALocalTargetIsSaved()
    {
        QFETCH(QString, target);
        QFETCH(bool, offered);
        // PINYIN=joined should preselect the second entry, whether or not the list is shown.
        Config->Write("[CONFIG]\r\nTO=" + target.toStdString() + "\r\nPINYIN=joined\r\n");
        ShowFilled("id", "key", "{翻}");
        auto* styles = Control<QComboBox>("StyleList");
        QCOMPARE(styles->isVisible(), offered);
        QCOMPARE(Control<QLabel>("StyleLabel")->isVisible(), offered);
        QCOMPARE(styles->currentText(), QString::fromUtf8("词内连写"));
        // The list's four entries, read in order.
        QStringList captions;
        for (int at = 0; at < styles->count(); ++at)
            captions.append(styles->itemText(at));
        QCOMPARE(captions,
            QStringList({ QString::fromUtf8("空格分隔"), QString::fromUtf8("词内连写"),
                QString::fromUtf8("首字母大写"), QString::fromUtf8("带声调") }));

        // Index 3 is the fourth entry. It is saved as "tones" only when the list is offered; with
        // a service target the file keeps "joined".
        styles->setCurrentIndex(3);
        Click("ConfirmButton");
        QVERIFY(!Window->isVisible());
        QCOMPARE(
            Config->Settings().Values().PinyinStyle, std::string(offered ? "tones" : "joined"));
    }

    // The two ways to dismiss the dialog without confirming.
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
        // The key goes to the focused edit and reaches the dialog, which rejects on Esc.
        if (escape)
            QTest::keyClick(Control<QLineEdit>("AppIdEdit"), Qt::Key_Escape);
        else
            QVERIFY(Window->close());
        QVERIFY(!Window->isVisible());
        QCOMPARE(Window->result(), int(QDialog::Rejected));
        // Nothing typed reaches the file, and no prompt is shown.
        QCOMPARE(Config->Text(), before);
        QVERIFY(Answers->Shown.isEmpty());

        // Reopening shows what the file holds, not what was typed before the dismissal.
        Window->OnSettingsCreated();
        QCOMPARE(Edit("AppIdEdit"), QString("file-id"));
    }

    // Two ways to make the save fail: cfg.ini sits under a folder that does not exist, or cfg.ini
    // is itself a folder.
    void AFailedSaveIsShownAndKeepsTheWindowOpen_data()
    {
        QTest::addColumn<QString>("problem");
        QTest::newRow("folder missing") << "missing";
        QTest::newRow("cfg.ini is a folder") << "folder";
    }

    void AFailedSaveIsShownAndKeepsTheWindowOpen()
    {
        QFETCH(QString, problem);
        // The default path puts cfg.ini under a "missing" folder; the folder row replaces it with
        // a real folder named cfg.ini.
        std::string path = Config->Folder / "missing/cfg.ini";
        if (problem == "folder")
            path = Config->Folder.MakeFolder("cfg.ini");
        // A second store over that path, with its keys location under the same test folder; it is
        // a local, so Window must be destroyed before this function returns.
        talvik::SettingsStore unsaveable(talvik::ConfigLocation { path, Config->Folder / "keys" });
        // Assigning the new window destroys the one that init built over Config's settings.
        Window = std::make_unique<rg_shzhchk>(unsaveable);

        ShowFilled("typed-id", "typed-key", " {翻} ");
        Click("ConfirmButton");

        QCOMPARE(Answers->Shown.size(), 1);
        const Prompts::Prompt& prompt = Answers->Shown[0];
        QCOMPARE(prompt.Title, QString::fromUtf8("错误"));
        QCOMPARE(prompt.Owner, Window.get());
        // QVERIFY2 prints the prompt's text when the check fails, so a wrong message can be read
        // in the log.
        QVERIFY2(prompt.Text.contains(QString::fromStdString(path)), qPrintable(prompt.Text));
        // The system's reason in Chinese, with its number.
        const QString reason = problem == "folder" ? QString::fromUtf8("是文件夹(21)")
                                                   : QString::fromUtf8("找不到该文件或文件夹(2)");
        // 21 and 2 are the Linux errno values for "is a directory" and "no such file or
        // directory", and the window shows them beside the Chinese reason.
        QVERIFY2(prompt.Text.contains(reason), qPrintable(prompt.Text));
        QVERIFY(Window->isVisible());
        QCOMPARE(Edit("AppIdEdit"), QString("typed-id"));
        QCOMPARE(Edit("KeyEdit"), QString("typed-key"));
        // The edits keep what was typed, untrimmed, so the user can try again.
        QCOMPARE(Edit("TemplateEdit"), QString::fromUtf8(" {翻} "));
        // The window goes before the settings it was given.
        Window.reset();
    }

    // Checks the colour the link's text has at rest, under the pointer and after a click, and that
    // the click opens the link's page through AnsweredPrompts.
    void LinkIsBlueHighlightedUnderThePointerAndOpensItsPage()
    {
        Window->show();
        auto* link = Control<LinkLabel>("ApplyLink");
        const QColor blue(0, 0, 255);
        QCOMPARE(link->TextColour(), blue);
        QVERIFY(!link->Followed());

        // Sends enter and leave events straight to the link, with local, scene and global
        // positions all at (4, 4), so no real pointer has to move.
        QEnterEvent enter(QPointF(4, 4), QPointF(4, 4), QPointF(4, 4));
        QApplication::sendEvent(link, &enter);
        // Under the pointer the link takes the palette's Highlight colour.
        QCOMPARE(link->TextColour(), QApplication::palette().color(QPalette::Highlight));
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(link, &leave);
        QCOMPARE(link->TextColour(), blue);

        // The point (10, 8) lies inside the link's 112 by 16 area.
        QTest::mouseClick(link, Qt::LeftButton, {}, QPoint(10, 8));
        QCOMPARE(Answers->Opened, QStringList { QString::fromUtf8(talvik::ApplyLinkAddress) });
        QVERIFY(link->Followed());
        // After it has been followed, the link returns to blue; there is no separate visited
        // colour.
        QCOMPARE(link->TextColour(), blue);
        QVERIFY(Window->isVisible());
    }

    // Open blocks in a modal loop until the dialog is closed, so the checks are made from a timer
    // that runs inside that loop.
    void OpenRunsModallyUntilClosed()
    {
        Config->Write("[API]\r\nID=file-id\r\n");
        QWidget* seen = nullptr;
        QString shownId;
        // A zero-delay timer fires only once an event loop runs, here the loop Open starts. It
        // records the active modal widget and the ID shown, then rejects; without reject, Open
        // would never return and the test would hang.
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

    // The choice lists the services in a fixed order and selects the one cfg.ini names, in any
    // letter case; every service's fields show what the file holds.
    void TheChoiceSelectsTheSavedServiceAndShowsTheFile_data()
    {
        // The provider column is the whole PROVIDER line, or nothing; the group column is the one
        // service group box expected to be visible.
        QTest::addColumn<QString>("provider");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("group");
        const auto row
            = [](const char* name, const char* line, const char* caption, const char* group) {
                  QTest::newRow(name) << QString::fromUtf8(line) << QString::fromUtf8(caption)
                                      << QString::fromLatin1(group);
              };
        // A missing PROVIDER and an unknown one both select the first service; TENCENT in capitals
        // must still select its service.
        row("none", "", "百度翻译", "ApiGroup");
        row("baidu", "PROVIDER=baidu\r\n", "百度翻译", "ApiGroup");
        row("openai", "PROVIDER=openai\r\n", "OpenAI 兼容服务", "OpenAiGroup");
        row("TENCENT", "PROVIDER=TENCENT\r\n", "腾讯翻译", "TencentGroup");
        row("deepl", "PROVIDER=deepl\r\n", "DeepL", "DeepLGroup");
        row("unknown", "PROVIDER=google\r\n", "百度翻译", "ApiGroup");
    }

    void TheChoiceSelectsTheSavedServiceAndShowsTheFile()
    {
        QFETCH(QString, provider);
        QFETCH(QString, caption);
        QFETCH(QString, group);
        // Keys typed into the file in the clear are shown as they are.
        Config->Write("[API]\r\nID=b-id\r\nKEY=b-key\r\n[CONFIG]\r\n" + provider.toStdString()
            + "[OPENAI]\r\nURL=http://127.0.0.1:9/v1\r\nMODEL=m-7b\r\nKEY=o-key\r\n"
              "[TENCENT]\r\nID=t-id\r\nKEY=t-key\r\n[DEEPL]\r\nKEY=d-key\r\n");
        Window->OnSettingsCreated();
        // The window must be shown, since isVisible is false for every child of a hidden window.
        Window->show();

        auto* choice = Control<QComboBox>("ProviderList");
        QStringList captions;
        for (int at = 0; at < choice->count(); ++at)
            captions.append(choice->itemText(at));
        QCOMPARE(captions,
            QStringList({ QString::fromUtf8("百度翻译"), QString::fromUtf8("OpenAI 兼容服务"),
                QString::fromUtf8("腾讯翻译"), QString::fromUtf8("DeepL") }));
        QCOMPARE(choice->currentText(), caption);
        QVERIFY(choice->isVisible());
        QCOMPARE(Control<QLabel>("ProviderLabel")->text(), QString::fromUtf8("翻译服务:"));
        // Exactly one service group is visible; TemplateGroup is left out by VisibleGroups.
        QCOMPARE(VisibleGroups(), QStringList { group });

        // Every service's edits are filled from the file, not only the chosen service's.
        const QList<std::pair<const char*, const char*>> shown { { "AppIdEdit", "b-id" },
            { "KeyEdit", "b-key" }, { "OpenAiUrlEdit", "http://127.0.0.1:9/v1" },
            { "OpenAiModelEdit", "m-7b" }, { "OpenAiKeyEdit", "o-key" },
            { "TencentIdEdit", "t-id" }, { "TencentKeyEdit", "t-key" },
            // The region the file lacks is the default one.
            { "TencentRegionEdit", "ap-beijing" }, { "DeepLKeyEdit", "d-key" } };
        // Compares each edit's text with what the file holds, or with the default region for
        // TencentRegionEdit.
        for (const auto& [name, text] : shown)
            QCOMPARE(Edit(name), QString::fromLatin1(text));
    }

    // Each service is saved with its fields, trimmed; its keys are stored enciphered, never in
    // the clear, and the next opening shows the choice and the fields as saved.
    void EachServiceIsSavedAndReadBack_data()
    {
        // The six columns read by EachServiceIsSavedAndReadBack.
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<QString>("group");
        // "<edit>=<typed>", saved trimmed.
        QTest::addColumn<QStringList>("typed");
        // "<section>|<line>" that the file holds after the save.
        QTest::addColumn<QStringList>("lines");
        // Sections whose KEY is stored enciphered.
        QTest::addColumn<QStringList>("enciphered");
        // The typed values are padded with blanks and a tab, so the saved, trimmed form differs
        // from what was typed.
        QTest::newRow("百度翻译") << "百度翻译"
                                  << "baidu"
                                  << "ApiGroup"
                                  << QStringList { "AppIdEdit= b-id ", "KeyEdit=b secret key\t" }
                                  << QStringList { "API|ID=b-id" } << QStringList { "API" };
        QTest::newRow("OpenAI 兼容服务")
            << "OpenAI 兼容服务"
            << "openai"
            << "OpenAiGroup"
            << QStringList { "OpenAiUrlEdit= https://llm.example/v1 ",
                   "OpenAiModelEdit=qwen2.5-7b-instruct ", "OpenAiKeyEdit= sk-secret-0123 " }
            << QStringList { "OPENAI|URL=https://llm.example/v1",
                   "OPENAI|MODEL=qwen2.5-7b-instruct" }
            << QStringList { "OPENAI" };
        // A local server needs no key.
        QTest::newRow("OpenAI without a key")
            << "OpenAI 兼容服务"
            << "openai"
            << "OpenAiGroup"
            << QStringList { "OpenAiUrlEdit=http://127.0.0.1:8080/v1", "OpenAiModelEdit=local",
                   "OpenAiKeyEdit= " }
            << QStringList { "OPENAI|URL=http://127.0.0.1:8080/v1", "OPENAI|MODEL=local" }
            << QStringList {};
        QTest::newRow("腾讯翻译") << "腾讯翻译"
                                  << "tencent"
                                  << "TencentGroup"
                                  << QStringList { "TencentIdEdit= AKIDexample ",
                                         "TencentKeyEdit=tencent secret",
                                         "TencentRegionEdit= ap-shanghai" }
                                  << QStringList { "TENCENT|ID=AKIDexample",
                                         "TENCENT|REGION=ap-shanghai" }
                                  << QStringList { "TENCENT" };
        // DeepL has only a key, so there are no plain lines to check, only the enciphered KEY in
        // [DEEPL].
        QTest::newRow("DeepL") << "DeepL"
                               << "deepl"
                               << "DeepLGroup" << QStringList { "DeepLKeyEdit=deepl-secret:fx " }
                               << QStringList {} << QStringList { "DEEPL" };
    }

    // Picks a service, types its fields, confirms, then checks the file section by section and
    // reads it back through a second store and a second window.
    void EachServiceIsSavedAndReadBack()
    {
        QFETCH(QString, caption);
        QFETCH(QString, keyword);
        QFETCH(QString, group);
        QFETCH(QStringList, typed);
        QFETCH(QStringList, lines);
        QFETCH(QStringList, enciphered);
        Window->OnSettingsCreated();
        Window->show();
        Choose(caption);
        Type(typed);
        Click("ConfirmButton");

        // On failure, the texts of any prompts shown are joined with '|' into the message.
        QVERIFY2(Answers->Shown.isEmpty(), qPrintable(Answers->Texts().join('|')));
        QVERIFY(!Window->isVisible());
        QCOMPARE(Window->result(), int(QDialog::Accepted));
        QCOMPARE(Config->Settings().Values().Provider, keyword.toStdString());
        const std::string text = Config->Text();
        // Section keeps the CRLF at the end of each line, so the "\r\n" makes the match end with
        // the value: "PROVIDER=baidu\r\n" does not match a line holding a longer word.
        QVERIFY(Section(text, "CONFIG").contains(QString("PROVIDER=") + keyword + "\r\n"));
        for (const QString& line : lines) {
            const QStringList parts = line.split('|');
            QVERIFY2(Section(text, parts[0]).contains(parts[1] + "\r\n"), qPrintable(line));
        }
        // Each listed section must hold KEY= followed by ProtectedKeyMark.
        for (const QString& section : enciphered)
            QVERIFY2(Section(text, section)
                         .contains(QString("KEY=") + QString::fromLatin1(talvik::ProtectedKeyMark)),
                qPrintable(section));
        // No typed value that is a key is in the file as it was typed.
        for (const QString& field : typed) {
            // section('=', 1) returns everything after the first '=', keeping any later '=' signs.
            // Only non-empty values typed into fields whose names contain "KeyEdit" are checked
            // for absence.
            const QString value = field.section('=', 1).trimmed();
            if (!value.isEmpty() && field.contains("KeyEdit"))
                QVERIFY2(text.find(value.toStdString()) == std::string::npos, qPrintable(value));
        }

        // A new window over the file shows the choice and the fields as saved.
        talvik::SettingsStore reread(Config->Settings().Location());
        // Declared after reread, so this window is destroyed before the store it was given.
        rg_shzhchk again(reread);
        again.OnSettingsCreated();
        again.show();
        QCOMPARE(again.findChild<QComboBox*>("ProviderList")->currentText(), caption);
        QVERIFY(again.findChild<QGroupBox*>(group)->isVisible());
        for (const QString& field : typed) {
            const QString name = field.section('=', 0, 0);
            // Compares each edit with the trimmed typed value, since that is what was saved.
            QCOMPARE(again.findChild<QLineEdit*>(name)->text(), field.section('=', 1).trimmed());
        }
    }

    // A key emptied in the window is emptied in the file: a local server takes none.
    void AKeyClearedInTheWindowIsClearedInTheFile()
    {
        // Starts from a cloud service whose key is written in the clear.
        Config->Write("[CONFIG]\r\nPROVIDER=openai\r\n[OPENAI]\r\nURL=https://cloud.example/v1\r\n"
                      "MODEL=qwen\r\nKEY=sk-cloud-key-0001\r\n");
        Window->OnSettingsCreated();
        Window->show();
        QCOMPARE(
            Window->findChild<QLineEdit*>("OpenAiKeyEdit")->text(), QString("sk-cloud-key-0001"));
        // Switches to a local address and empties the key.
        Type({ "OpenAiUrlEdit=http://127.0.0.1:8080/v1", "OpenAiKeyEdit=" });
        Click("ConfirmButton");

        QVERIFY2(Answers->Shown.isEmpty(), qPrintable(Answers->Texts().join('|')));
        QCOMPARE(Config->Settings().Values().OpenAiKey, std::string());
        QCOMPARE(Config->Settings().Values().OpenAiModel, std::string("qwen"));
        const std::string text = Config->Text();
        QVERIFY2(text.find("sk-cloud-key-0001") == std::string::npos, text.c_str());
        // The section keeps an empty KEY line, and the old key is nowhere in the file.
        QVERIFY(Section(text, "OPENAI").contains("KEY=\r\n"));
    }

    // Saving one service leaves what the file holds for the others, even when their fields were
    // typed over before the choice changed.
    void TheOtherServicesSettingsAreKeptAsTheFileHoldsThem()
    {
        // The file is written through Save, so "before" has the store's own layout and the later
        // section comparison is not thrown off by formatting.
        talvik::ConfigValues stored;
        stored.AppId = "b-id";
        stored.AppKey = "b-key";
        stored.TencentId = "t-id";
        stored.TencentKey = "t-key";
        stored.DeepLKey = "d-key";
        QVERIFY_RESULT(Config->Settings().Save(stored));
        const std::string before = Config->Text();

        Window->OnSettingsCreated();
        Window->show();
        // Each service's fields are typed over before the choice moves on; only OpenAI, chosen
        // last, may be saved.
        Choose("腾讯翻译");
        Type({ "TencentIdEdit=typed-id", "TencentKeyEdit=typed-key" });
        Choose("DeepL");
        Type({ "DeepLKeyEdit=typed-deepl" });
        Choose("百度翻译");
        Type({ "AppIdEdit=typed-baidu" });
        Choose("OpenAI 兼容服务");
        Type({ "OpenAiUrlEdit=http://127.0.0.1:8080/v1", "OpenAiModelEdit=m" });
        Click("ConfirmButton");

        QVERIFY(!Window->isVisible());
        const std::string after = Config->Text();
        // The other services' sections must be byte-identical to the file before, even though
        // their edits were typed over.
        for (const char* section : { "API", "TENCENT", "DEEPL" })
            QCOMPARE(Section(after, section), Section(before, section));
        const talvik::ConfigValues& values = Config->Settings().Values();
        QCOMPARE(values.Provider, std::string("openai"));
        QCOMPARE(values.AppId, std::string("b-id"));
        QCOMPARE(values.TencentId, std::string("t-id"));
        QCOMPARE(values.TencentKey, std::string("t-key"));
        QCOMPARE(values.DeepLKey, std::string("d-key"));
        QCOMPARE(values.OpenAiModel, std::string("m"));
    }

    // Changing the choice shows the chosen service's fields at once, and saves nothing.
    void SwitchingShowsTheChosenServicesFields_data()
    {
        // edits lists the fields that must be visible with their labels, hidden the other
        // services' controls, ApplyLink among them, and secret the fields in password mode.
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("group");
        QTest::addColumn<QStringList>("edits");
        QTest::addColumn<QStringList>("hidden");
        QTest::addColumn<QStringList>("secret");
        QTest::newRow("OpenAI 兼容服务")
            << "OpenAI 兼容服务"
            << "OpenAiGroup" << QStringList { "OpenAiUrlEdit", "OpenAiModelEdit", "OpenAiKeyEdit" }
            << QStringList { "AppIdEdit", "KeyEdit", "ApplyLink", "DeepLKeyEdit" }
            << QStringList { "OpenAiKeyEdit" };
        QTest::newRow("腾讯翻译") << "腾讯翻译"
                                  << "TencentGroup"
                                  << QStringList { "TencentIdEdit", "TencentKeyEdit",
                                         "TencentRegionEdit" }
                                  << QStringList { "AppIdEdit", "OpenAiUrlEdit", "ApplyLink" }
                                  << QStringList { "TencentKeyEdit" };
        QTest::newRow("DeepL") << "DeepL"
                               << "DeepLGroup" << QStringList { "DeepLKeyEdit" }
                               << QStringList { "KeyEdit", "TencentKeyEdit", "OpenAiKeyEdit" }
                               << QStringList { "DeepLKeyEdit" };
        QTest::newRow("百度翻译") << "百度翻译"
                                  << "ApiGroup" << QStringList { "AppIdEdit", "KeyEdit" }
                                  << QStringList { "OpenAiUrlEdit", "TencentIdEdit",
                                         "DeepLKeyEdit" }
                                  << QStringList { "KeyEdit" };
    }

    void SwitchingShowsTheChosenServicesFields()
    {
        QFETCH(QString, caption);
        QFETCH(QString, group);
        QFETCH(QStringList, edits);
        QFETCH(QStringList, hidden);
        QFETCH(QStringList, secret);
        // PROVIDER=tencent opens the window on that service, and "before" later shows that
        // switching wrote nothing.
        Config->Write("[CONFIG]\r\nPROVIDER=tencent\r\n");
        const std::string before = Config->Text();
        Window->OnSettingsCreated();
        Window->show();
        // Through another service first, so the switch is from one that is not the target.
        Choose(caption == QString::fromUtf8("DeepL") ? "百度翻译" : "DeepL");
        Choose(caption);

        QCOMPARE(VisibleGroups(), QStringList { group });
        for (const QString& name : edits) {
            auto* edit = Window->findChild<QLineEdit*>(name);
            QVERIFY2(edit && edit->isVisible(), qPrintable(name));
            QCOMPARE(
                edit->echoMode(), secret.contains(name) ? QLineEdit::Password : QLineEdit::Normal);
            QCOMPARE(edit->alignment(), Qt::AlignCenter);
            // Each field has its label beside it.
            auto* label = Window->findChild<QLabel*>(QString(name).replace("Edit", "Label"));
            QVERIFY2(label && label->isVisible(), qPrintable(name));
        }
        for (const QString& name : hidden)
            QVERIFY2(!Window->findChild<QWidget*>(name)->isVisible(), qPrintable(name));
        // Switching services never changes the dialog's fixed size.
        QCOMPARE(Window->size(), QSize(421, 338));
        QCOMPARE(Config->Text(), before);
        QVERIFY(Answers->Shown.isEmpty());
    }

    // A service that lacks a setting it cannot run without keeps the window open, names the
    // field and puts the cursor in it; nothing is saved.
    void AMissingSettingKeepsTheWindowOpenAndNamesIt_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("field");
        // The heading shared by the four OpenAI rows; each row appends its own reason.
        const QString openAi = QString::fromUtf8("OpenAI 兼容服务设置错误\n");
        QTest::newRow("OpenAI without an address")
            << "OpenAI 兼容服务"
            << QStringList { "OpenAiUrlEdit= ", "OpenAiModelEdit=m", "OpenAiKeyEdit=k" }
            << openAi + "请填写服务地址"
            << "OpenAiUrlEdit";
        QTest::newRow("OpenAI with an ftp address")
            << "OpenAI 兼容服务"
            << QStringList { "OpenAiUrlEdit=ftp://host/v1", "OpenAiModelEdit=m" }
            << openAi + "服务地址须以 http:// 或 https:// 开头"
            << "OpenAiUrlEdit";
        // An address without a scheme is refused just like an ftp one.
        QTest::newRow("OpenAI with an address without its scheme")
            << "OpenAI 兼容服务"
            << QStringList { "OpenAiUrlEdit=127.0.0.1:8080/v1", "OpenAiModelEdit=m" }
            << openAi + "服务地址须以 http:// 或 https:// 开头"
            << "OpenAiUrlEdit";
        QTest::newRow("OpenAI without a model")
            << "OpenAI 兼容服务"
            << QStringList { "OpenAiUrlEdit=http://127.0.0.1:8080/v1", "OpenAiModelEdit=\t " }
            << openAi + "请填写模型"
            << "OpenAiModelEdit";
        QTest::newRow("腾讯翻译 without SecretId")
            << "腾讯翻译" << QStringList { "TencentIdEdit=", "TencentKeyEdit=k" }
            << QString::fromUtf8("腾讯翻译设置错误\n请填写SecretId") << "TencentIdEdit";
        // A control character alone as SecretKey counts as missing.
        QTest::newRow("腾讯翻译 without SecretKey")
            << "腾讯翻译" << QStringList { "TencentIdEdit=id", "TencentKeyEdit=\x01" }
            << QString::fromUtf8("腾讯翻译设置错误\n请填写SecretKey") << "TencentKeyEdit";
        QTest::newRow("DeepL without a key")
            << "DeepL" << QStringList { "DeepLKeyEdit= " }
            << QString::fromUtf8("DeepL设置错误\n请填写密钥") << "DeepLKeyEdit";
    }

    void AMissingSettingKeepsTheWindowOpenAndNamesIt()
    {
        QFETCH(QString, caption);
        QFETCH(QStringList, typed);
        QFETCH(QString, text);
        QFETCH(QString, field);
        Config->Write("[API]\r\nID=kept\r\nKEY=kept-key\r\n");
        const std::string before = Config->Text();
        Window->OnSettingsCreated();
        Window->show();
        Choose(caption);
        Type(typed);
        Click("ConfirmButton");

        // Texts holds the text of each prompt shown; exactly one is expected.
        QCOMPARE(Answers->Texts(), QStringList { text });
        const Prompts::Prompt& prompt = Answers->Shown[0];
        QCOMPARE(prompt.Title, QString::fromUtf8("错误"));
        // An error icon with no page offered, unlike the default service's YesNo question with no
        // icon.
        QVERIFY(prompt.Kind == Prompts::Icon::Error);
        QCOMPARE(prompt.Owner, Window.get());
        QVERIFY(Answers->Opened.isEmpty());
        QVERIFY(Window->isVisible());
        QCOMPARE(Config->Text(), before);
        // Focus moves to the field the message names.
        QCOMPARE(Window->focusWidget(), Control<QLineEdit>(field.toLatin1().constData()));
        // Edits keep the text as typed: "OpenAiModelEdit=\t " is still "\t ".
        for (const QString& typedField : typed)
            QCOMPARE(Edit(typedField.section('=', 0, 0).toLatin1().constData()),
                typedField.section('=', 1));
    }

    // An address set by hand that the window does not show is named by its place in the file.
    void AWrongAddressSetByHandIsNamedByItsPlace()
    {
        // A URL with no scheme, in a key for which the window has no edit.
        Config->Write("[TENCENT]\r\nURL=tmt.example.com\r\n");
        Window->OnSettingsCreated();
        Window->show();
        Choose("腾讯翻译");
        Type({ "TencentIdEdit=id", "TencentKeyEdit=key" });
        Click("ConfirmButton");

        // The message names the key's place in cfg.ini, since there is no edit to point to.
        QCOMPARE(Answers->Texts(),
            QStringList { QString::fromUtf8("腾讯翻译设置错误\n服务地址(cfg.ini 的 [TENCENT] URL)"
                                            "须以 http:// 或 https:// 开头") });
        QVERIFY(Window->isVisible());
        // An empty TencentId shows that nothing was saved.
        QCOMPARE(Config->Settings().Values().TencentId, std::string());
    }

    // With a target converted on this machine, another service's missing settings do not keep
    // the template from being saved; the window still says what is missing, and an address
    // given wrong is refused all the same.
    void ALocalTargetSavesWithoutTheChosenServicesSettings_data()
    {
        // saved says whether the template is written despite the OpenAI error; text is the one
        // prompt expected either way.
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<QString>("text");
        // A missing address lets the template be saved with a local target; a wrong one refuses
        // the whole save.
        QTest::newRow("no address")
            << "" << true << QString::fromUtf8("OpenAI 兼容服务设置错误\n请填写服务地址");
        QTest::newRow("wrong address")
            << "localhost:8080" << false
            << QString::fromUtf8("OpenAI 兼容服务设置错误\n服务地址须以 http:// 或 https:// 开头");
    }

    void ALocalTargetSavesWithoutTheChosenServicesSettings()
    {
        QFETCH(QString, address);
        QFETCH(bool, saved);
        QFETCH(QString, text);
        // TO=28 is a local target.
        Config->Write("[CONFIG]\r\nTO=28\r\n");
        ShowFilled("", "", " {原}-{翻} ");
        Choose("OpenAI 兼容服务");
        Type({ "OpenAiUrlEdit=" + address });
        Click("ConfirmButton");

        QCOMPARE(Answers->Texts(), QStringList { text });
        QCOMPARE(Window->isVisible(), !saved);
        // When refused, the store keeps its defaults: the template {翻}_{原} and the provider baidu,
        // since the file named neither.
        QCOMPARE(Config->Settings().Values().NameTemplate,
            std::string(saved ? "{原}-{翻}" : "{翻}_{原}"));
        QCOMPARE(Config->Settings().Values().Provider, std::string(saved ? "openai" : "baidu"));
        // The address stays empty in both rows: empty when saved, and not saved when refused.
        QCOMPARE(Config->Settings().Values().OpenAiUrl, std::string());
    }

    // Another service than the default is not sent to the default service's page when the
    // template is empty: the window names the field.
    void AnEmptyTemplateIsNamedForTheOtherServices()
    {
        // All three default-service fields are blank; the template " " trims to empty.
        ShowFilled("", "", " ");
        Choose("DeepL");
        Type({ "DeepLKeyEdit=key" });
        Click("ConfirmButton");

        // With DeepL chosen, only the template is named and no page is offered.
        QCOMPARE(Answers->Texts(), QStringList { QString::fromUtf8("请填写保存文件名") });
        QVERIFY(Answers->Opened.isEmpty());
        QVERIFY(Window->isVisible());
        // init wrote no file, and the refused save must not create one.
        QVERIFY(!QFile::exists(QString::fromStdString(Config->Path())));
    }

private:
    // Aborts the whole run with qFatal when no child has that name and type, so a mistyped name
    // fails at once instead of returning null.
    template <typename Widget> Widget* Control(const char* name) const
    {
        auto* control = Window->findChild<Widget*>(QString::fromLatin1(name));
        if (!control)
            qFatal("no control %s", name);
        return control;
    }

    // The current text of the named QLineEdit.
    QString Edit(const char* name) const { return Control<QLineEdit>(name)->text(); }

    // Tries QLabel, QLineEdit, QPushButton and QGroupBox in turn; any other kind yields an empty
    // string, which fails every row that expects a caption.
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
        // Reading the file first leaves the other services' edits and the style list as the file
        // has them; only the three default-service fields are typed over.
        Window->OnSettingsCreated();
        Window->show();
        const QList<std::pair<const char*, QString>> fields { { "AppIdEdit", appId },
            { "KeyEdit", appKey }, { "TemplateEdit", nameTemplate } };
        for (const auto& [name, text] : fields) {
            QLineEdit* edit = Control<QLineEdit>(name);
            // clear then setText replaces the whole text in one step, without key events.
            edit->clear();
            // setText keeps control characters that typing would not deliver.
            edit->setText(text);
        }
    }

    // Clicks the button at its centre with the left mouse button.
    void Click(const char* name) { QTest::mouseClick(Control<QPushButton>(name), Qt::LeftButton); }

    // Selects a service as the user would in the drop-down list.
    void Choose(const char* caption)
    {
        // QVERIFY2 in a helper returns only from the helper, so a caption that is not found is
        // recorded as a failure while the caller goes on.
        auto* choice = Control<QComboBox>("ProviderList");
        const int at = choice->findText(QString::fromUtf8(caption));
        QVERIFY2(at >= 0, caption);
        choice->setCurrentIndex(at);
    }
    // For captions fetched from data columns, passed on as UTF-8 to match the fromUtf8 in the
    // overload above.
    void Choose(const QString& caption) { Choose(caption.toUtf8().constData()); }

    // Types "<edit>=<text>" into each edit named.
    void Type(const QStringList& fields)
    {
        // section('=', 0, 0) is the edit's name and section('=', 1) the rest, later '=' signs
        // included, so "OpenAiKeyEdit=" sets an empty text.
        for (const QString& field : fields) {
            QLineEdit* edit = Control<QLineEdit>(field.section('=', 0, 0).toLatin1().constData());
            edit->clear();
            edit->setText(field.section('=', 1));
        }
    }

    // Lists the service groups that are visible. TemplateGroup is left out because it shows with
    // every service, and a group counts only after the window has been shown.
    QStringList VisibleGroups() const
    {
        QStringList names;
        for (const QGroupBox* group : Window->findChildren<QGroupBox*>())
            if (group->isVisible() && group->objectName() != "TemplateGroup")
                names.append(group->objectName());
        return names;
    }

    // The lines of a section of cfg.ini, from its header to the next one.
    static QString Section(const std::string& text, const QString& section)
    {
        // For "[A]\r\nX=1\r\n[B]\r\n" and section A: start is 0, the next "\r\n[" is at 8, and
        // mid(0, 10) gives "[A]\r\nX=1\r\n", keeping the last line's CRLF. The last section runs
        // to the end of the text; a missing one gives an empty string.
        const QString all = QString::fromStdString(text);
        const qsizetype start = all.indexOf("[" + section + "]\r\n");
        if (start < 0)
            return {};
        const qsizetype end = all.indexOf("\r\n[", start);
        return all.mid(start, end < 0 ? -1 : end + 2 - start);
    }
    // Lets callers pass section names as plain literals.
    static QString Section(const std::string& text, const char* section)
    {
        return Section(text, QString::fromLatin1(section));
    }

    // Owns the test's cfg.ini and its settings store; the window is given Config->Settings().
    std::unique_ptr<TestConfig> Config;
    // Records each prompt and each opened address, and supplies NextAnswer.
    std::unique_ptr<AnsweredPrompts> Answers;
    // The dialog under test; init recreates it for each slot, as does the failed-save test.
    std::unique_ptr<rg_shzhchk> Window;
};

// Runs all the slots of SettingsWindowTest through RunWindowTest from WindowTestSupport.h.
int main(int argc, char** argv)
{
    return talvik::test::RunWindowTest<SettingsWindowTest>(argc, argv);
}

#include "settings_window_test.moc"
