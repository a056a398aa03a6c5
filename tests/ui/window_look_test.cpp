#include "WindowTestSupport.h"
#include "engine/store/FileList.h"
#include "support/IsolatedUserFolders.h"
#include "support/StandInService.h"
#include "ui/grid/FileGrid.h"
#include "ui/grid/FileGridModel.h"
#include "ui/windows/rg_shzhchk.h"
#include "ui/windows/rg_wdzhchk.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QtTest>

#include <memory>

using talvik::test::AnsweredPrompts;
using talvik::test::RunDone;
using talvik::test::SaveScreenshot;
using talvik::test::ShortPauses;
using talvik::test::StandInService;
using talvik::test::TempFolder;
using talvik::test::TestConfig;

// How the windows look: every caption fits its control in the program's font, the toolkit's own
// buttons speak Chinese, and pictures of both windows (the main window with a translated list)
// are written to the build folder for a person to look at.
class WindowLookTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        Config = std::make_unique<TestConfig>(Service.Endpoint());
        Answers = std::make_unique<AnsweredPrompts>();
        QVERIFY(Config->Settings().Save({ Service.AppId(), Service.AppKey(), "", "2", "0" }));
    }

    void cleanup()
    {
        Answers.reset();
        Config.reset();
    }

    void MainWindowWithATranslatedList()
    {
        rg_wdzhchk window(Config->Settings(), ShortPauses());
        TempFolder folder;
        const char* const names[] = { "Annual report 2023.docx", "holiday photo.jpg",
            "会议记录.txt", "meeting notes.md", "budget plan.xlsx", "README",
            "summer trip/beach.jpg", "summer trip/sunset over the sea.png" };
        for (const char* name : names)
            folder.MakeFile(std::string("photos/") + name);
        QVERIFY(window.CreateMainWindow());
        window.findChild<QCheckBox*>("SubfoldersCheck")->setChecked(true);
        window.findChild<QCheckBox*>("FolderNamesCheck")->setChecked(true);
        Answers->FolderAnswer = QString::fromStdString(folder / "photos");
        QTest::mouseClick(window.findChild<QPushButton*>("BrowseButton"), Qt::LeftButton);
        // Every file, and a row for each of the two folders.
        QTRY_COMPARE(window.FileStore()->Count(), std::size(names) + 2);
        QTest::mouseClick(window.findChild<QPushButton*>("TranslateButton"), Qt::LeftButton);
        QTRY_COMPARE(
            Answers->Texts(), QStringList { RunDone(static_cast<int>(std::size(names)) + 2) });

        QVERIFY(SaveScreenshot(window, "main_window"));
        CheckCaptionsFit(window);
    }

    void SettingsWindow()
    {
        rg_shzhchk settings(Config->Settings());
        settings.OnSettingsCreated();
        settings.show();
        QVERIFY(SaveScreenshot(settings, "settings_window"));
        CheckCaptionsFit(settings);
    }

    void ToolkitDialogsSpeakChinese()
    {
        QMessageBox box;
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Ok);
        QVERIFY2(box.button(QMessageBox::Yes)->text().contains(QString::fromUtf8("是")),
            qPrintable(box.button(QMessageBox::Yes)->text()));
        QVERIFY(box.button(QMessageBox::No)->text().contains(QString::fromUtf8("否")));
        QVERIFY(box.button(QMessageBox::Ok)->text().contains(QString::fromUtf8("确定")));

        QFileDialog picker;
        picker.setOption(QFileDialog::DontUseNativeDialog);
        picker.setFileMode(QFileDialog::Directory);
        QStringList captions;
        for (const QPushButton* button : picker.findChildren<QPushButton*>())
            captions.append(button->text());
        QVERIFY2(
            captions.join(' ').contains(QString::fromUtf8("取消")), qPrintable(captions.join(' ')));
    }

private:
    // Every caption is drawn whole inside its control in the program's font and style.
    static void CheckCaptionsFit(QWidget& window)
    {
        int checked = 0;
        const auto fits = [&checked](QWidget* control, const QString& text, const QRect& room) {
            const QFontMetrics metrics = control->fontMetrics();
            const int width = metrics.horizontalAdvance(text);
            const int height = metrics.tightBoundingRect(text).height();
            QVERIFY2(width <= room.width() && height <= room.height(),
                qPrintable(QStringLiteral("%1 \"%2\" needs %3x%4, has %5x%6")
                               .arg(control->objectName(), text)
                               .arg(width)
                               .arg(height)
                               .arg(room.width())
                               .arg(room.height())));
            ++checked;
        };
        for (QLabel* label : window.findChildren<QLabel*>())
            if (!label->text().isEmpty())
                fits(label, label->text(), label->contentsRect());
        for (QPushButton* button : window.findChildren<QPushButton*>()) {
            QStyleOptionButton option;
            option.initFrom(button);
            option.text = button->text();
            fits(button, button->text(),
                button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button));
        }
        for (QCheckBox* check : window.findChildren<QCheckBox*>()) {
            QStyleOptionButton option;
            option.initFrom(check);
            option.text = check->text();
            fits(check, check->text(),
                check->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, check));
        }
        for (QGroupBox* group : window.findChildren<QGroupBox*>()) {
            QStyleOptionGroupBox option;
            option.initFrom(group);
            option.text = group->title();
            option.subControls = QStyle::SC_GroupBoxLabel;
            fits(group, group->title(),
                group->style()->subControlRect(
                    QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, group));
        }
        if (auto* grid = window.findChild<FileGrid*>()) {
            QHeaderView* header = grid->horizontalHeader();
            for (int column = 0; column < header->count(); ++column) {
                const QString caption
                    = grid->model()->headerData(column, Qt::Horizontal).toString();
                const int needed = header->fontMetrics().horizontalAdvance(caption)
                    + 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin);
                QVERIFY2(needed <= header->sectionSize(column), qPrintable(caption));
                ++checked;
            }
        }
        QVERIFY(checked > 0);
    }

    StandInService Service;
    std::unique_ptr<TestConfig> Config;
    std::unique_ptr<AnsweredPrompts> Answers;
};

int main(int argc, char** argv)
{
    return talvik::test::RunWindowTest<WindowLookTest>(argc, argv);
}

#include "window_look_test.moc"
