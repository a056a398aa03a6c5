#include "GridCells.h"
#include "WindowTestSupport.h"
#include "engine/store/FileList.h"
#include "support/IsolatedUserFolders.h"
#include "support/NumberedEntries.h"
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
#include <QScrollBar>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QToolTip>
#include <QtTest>

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

using talvik::test::AnsweredPrompts;
using talvik::test::RunDone;
using talvik::test::SaveScreenshot;
using talvik::test::ShortPauses;
using talvik::test::StandInService;
using talvik::test::TempFolder;
using talvik::test::TestConfig;
namespace Column = talvik::test::Column;
using talvik::test::Red;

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
        QVERIFY_RESULT(
            Config->Settings().Save({ Service.AppId(), Service.AppKey(), "", "2", "0" }));
    }

    void cleanup()
    {
        Answers.reset();
        Config.reset();
    }

    void MainWindowWithATranslatedList()
    {
        // As a user who wants the translated names alone would set it, for a list of names in
        // several languages.
        Config->Write("[API]\r\nID=" + Service.AppId() + "\r\nKEY=" + Service.AppKey()
            + "\r\n[CONFIG]\r\nSAVE={翻}\r\nFROM=0\r\nTO=0\r\n");
        TempFolder folder;
        std::map<std::string, std::string> translations { { "Downloads", "下载" } };
        for (const PictureEntry& entry : PictureList) {
            const std::string path = std::string("Downloads/") + entry.Path;
            if (path.ends_with('/'))
                folder.MakeFolder(path);
            else
                folder.MakeFile(path);
            translations.emplace(StemOf(entry.Path), entry.Translation);
        }
        Service.SetTranslations(translations);
        rg_wdzhchk window(Config->Settings(), ShortPauses());
        QVERIFY(window.CreateMainWindow());
        window.findChild<QCheckBox*>("SubfoldersCheck")->setChecked(true);
        window.findChild<QCheckBox*>("FolderNamesCheck")->setChecked(true);
        Answers->FolderAnswer = QString::fromStdString(folder / "Downloads");
        QTest::mouseClick(window.findChild<QPushButton*>("BrowseButton"), Qt::LeftButton);
        // Every entry, and a row for the listed folder itself.
        QTRY_COMPARE(window.FileStore()->Count(), std::size(PictureList) + 1);
        QTest::mouseClick(window.findChild<QPushButton*>("TranslateButton"), Qt::LeftButton);
        QTRY_COMPARE(Answers->Texts(),
            QStringList { RunDone(static_cast<int>(std::size(PictureList)) + 1) });

        // The picture shows what the user sees once the grid has caught up: every row
        // translated, every new name a real one, and the two photos given one name in red.
        auto* grid = window.findChild<FileGrid*>();
        QAbstractItemModel* model = grid->model();
        QTRY_VERIFY(Column(model, 1).count(QString::fromUtf8("已翻译")) == model->rowCount());
        const QStringList newNames = Column(model, 6);
        QVERIFY2(
            !newNames.join(' ').contains(QString::fromUtf8("译:")), qPrintable(newNames.join(' ')));
        QVERIFY2(newNames.contains(QString::fromUtf8("孤独的美食家 第1集.mkv")),
            qPrintable(newNames.join(' ')));
        QTRY_VERIFY(RedRows(model) > 0);
        for (int row = 0; row < model->rowCount(); ++row) {
            const bool red = model->index(row, Column::NewName)
                                 .data(Qt::ForegroundRole)
                                 .value<QBrush>()
                                 .color()
                == Red;
            QCOMPARE(red, newNames[row] == QString::fromUtf8("海边.jpg"));
        }
        // Nothing selected yet, as after a translation.
        grid->selectionModel()->clear();
        QVERIFY(SaveScreenshot(window, "main_window"));
        CheckCaptionsFit(window);
    }

    // A picture of the window for each service, and on each every caption whole and no control
    // over another.
    void SettingsWindow_data()
    {
        QTest::addColumn<QString>("provider");
        QTest::addColumn<QString>("picture");
        QTest::newRow("百度翻译") << ""
                                  << "settings_window";
        QTest::newRow("OpenAI 兼容服务") << "openai"
                                         << "settings_window_openai";
        QTest::newRow("腾讯翻译") << "tencent"
                                  << "settings_window_tencent";
        QTest::newRow("DeepL") << "deepl"
                               << "settings_window_deepl";
    }

    void SettingsWindow()
    {
        QFETCH(QString, provider);
        QFETCH(QString, picture);
        talvik::ConfigValues values;
        values.Provider = provider.toStdString();
        values.OpenAiUrl = "http://127.0.0.1:8080/v1";
        values.OpenAiModel = "qwen2.5-7b-instruct";
        values.TencentId = "AKIDz8krbsJ5yKBZQpn74WFkmLPx3example";
        values.TencentKey = "Gu5t9xGARNpq86cd98joQYCN3example";
        values.DeepLKey = "279a2e9d-83b3-c416-7e2d-f721593e42a0:fx";
        QVERIFY_RESULT(Config->Settings().Save(values));
        rg_shzhchk settings(Config->Settings());
        settings.OnSettingsCreated();
        settings.show();
        QVERIFY(SaveScreenshot(settings, picture));
        CheckCaptionsFit(settings);
        CheckNothingOverlaps(settings);
    }

    void TheStatusColumnShowsItsLongestTextsWhole()
    {
        rg_wdzhchk window(Config->Settings(), ShortPauses());
        QVERIFY(window.CreateMainWindow());
        const QStringList texts { QString::fromUtf8("网络访问错误:503"),
            QString::fromUtf8("已翻译(记忆·手改)"), QString::fromUtf8("未改名:译文与原名相同"),
            QString::fromUtf8("未转换:名称不是UTF-8") };
        std::vector<talvik::FileEntry> rows;
        for (const QString& text : texts) {
            talvik::FileEntry& row = rows.emplace_back();
            row.Status = text.toStdString();
            row.Directory = "/data";
            row.OldName = "a";
        }
        window.FileStore()->Replace(rows);
        auto* grid = window.findChild<FileGrid*>();
        QTRY_COMPARE(grid->model()->rowCount(), texts.size());
        for (int row = 0; row < texts.size(); ++row) {
            // What the style needs to draw the text whole in the program's font, against the
            // room the cell has.
            const QModelIndex cell = grid->model()->index(row, Column::Status);
            QStyleOptionViewItem option;
            option.initFrom(grid);
            option.font = grid->font();
            option.fontMetrics = grid->fontMetrics();
            const int needed = grid->itemDelegate()->sizeHint(option, cell).width();
            QVERIFY2(needed <= grid->visualRect(cell).width(),
                qPrintable(QStringLiteral("\"%1\" needs %2, has %3")
                               .arg(texts[row])
                               .arg(needed)
                               .arg(grid->visualRect(cell).width())));
            // Nothing is cut, so no tooltip repeats it.
            QVERIFY(!TooltipOver(grid, cell));
        }
    }

    void TheHeaderReachesTheGridsRightEdge_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("dragged"); // pixels the user takes off the fourth column
        QTest::newRow("a short list") << 3 << 0;
        QTest::newRow("a list that scrolls") << 300 << 0;
        QTest::newRow("a column dragged narrower") << 3 << 60;
        QTest::newRow("a column dragged wider") << 300 << -200;
    }

    void TheHeaderReachesTheGridsRightEdge()
    {
        QFETCH(int, rows);
        QFETCH(int, dragged);
        rg_wdzhchk window(Config->Settings(), ShortPauses());
        QVERIFY(window.CreateMainWindow());
        window.FileStore()->Replace(talvik::test::NumberedEntries(rows));
        auto* grid = window.findChild<FileGrid*>();
        QTRY_COMPARE(grid->model()->rowCount(), rows);
        QHeaderView* header = grid->horizontalHeader();
        header->resizeSection(Column::OldName, header->sectionSize(Column::OldName) - dragged);
        QCoreApplication::processEvents();
        QCOMPARE(header->viewport()->width(), grid->viewport()->width());
        if (dragged >= 0) {
            QCOMPARE(header->length(), grid->viewport()->width());
            QTRY_COMPARE(grid->horizontalScrollBar()->maximum(), 0);
        } else {
            // Wider than the grid: it scrolls sideways, and the last column keeps at least half
            // the width the other name columns were given.
            QVERIFY(header->length() > grid->viewport()->width());
            QVERIFY(header->sectionSize(Column::NewName)
                >= header->sectionSize(Column::TranslatedName) / 2);
        }
    }

    void ACutCellShowsItsWholeTextAsItsTooltip()
    {
        // New names of the translation alone, so that two rows can be given one.
        Config->Write("[API]\r\nID=" + Service.AppId() + "\r\nKEY=" + Service.AppKey()
            + "\r\n[CONFIG]\r\nSAVE={翻}\r\n");
        rg_wdzhchk window(Config->Settings(), ShortPauses());
        TempFolder folder;
        const QString longName = QString::fromUtf8("办公室。S01E01_The.Office.2005.Pilot.1080p");
        const QString markup = QString::fromUtf8("<b>粗体 的名字也很长很长很长很长很长很长");
        folder.MakeFile("list/" + longName.toStdString() + ".mkv");
        folder.MakeFile("list/" + markup.toStdString() + ".mkv");
        QVERIFY(window.CreateMainWindow());
        Answers->FolderAnswer = QString::fromStdString(folder / "list");
        QTest::mouseClick(window.findChild<QPushButton*>("BrowseButton"), Qt::LeftButton);
        auto* grid = window.findChild<FileGrid*>();
        QTRY_COMPARE(grid->model()->rowCount(), 2);
        QAbstractItemModel* model = grid->model();
        const int longRow = model->index(0, Column::OldName).data().toString() == longName ? 0 : 1;
        const int markupRow = 1 - longRow;

        // A cut name, whole; an extension that fits, nothing.
        QVERIFY(TooltipOver(grid, model->index(longRow, Column::OldName)));
        QCOMPARE(QToolTip::text(), longName);
        QVERIFY(!TooltipOver(grid, model->index(longRow, Column::Extension)));
        // A name that looks like markup shows its characters.
        QVERIFY(TooltipOver(grid, model->index(markupRow, Column::OldName)));
        QVERIFY2(
            QToolTip::text().contains(QStringLiteral("&lt;b&gt;")), qPrintable(QToolTip::text()));

        // A red new name that is cut: the whole name, then why it is red.
        const QString same = QString::fromUtf8("同一个很长很长很长很长很长很长很长的译名");
        QVERIFY(model->setData(model->index(0, Column::TranslatedName), same));
        QVERIFY(model->setData(model->index(1, Column::TranslatedName), same));
        QTRY_COMPARE(
            model->index(1, Column::NewName).data(Qt::ForegroundRole).value<QBrush>().color(), Red);
        QVERIFY(TooltipOver(grid, model->index(1, Column::NewName)));
        QCOMPARE(QToolTip::text(),
            model->index(1, Column::NewName).data().toString() + "\n"
                + QString::fromUtf8("与第 1 行重名"));

        // Widened to show it whole, the name needs no tooltip.
        grid->horizontalHeader()->resizeSection(Column::OldName, 600);
        QVERIFY(!TooltipOver(grid, model->index(longRow, Column::OldName)));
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
    // One entry of the picture's list, below Downloads ("/" at the end: a folder), and the
    // Simplified Chinese a translation service gives for its name.
    struct PictureEntry {
        const char* Path;
        const char* Translation;
    };

    // A photo folder named in English (with one photo named in Japanese), a TV series in
    // Japanese and an album in Traditional Chinese. "Seaside" and "海辺" both mean the seaside.
    static constexpr PictureEntry PictureList[] = {
        { "Summer Trip 2023/", "2023年夏日旅行" },
        { "Summer Trip 2023/Beach Sunset.jpg", "海滩日落" },
        { "Summer Trip 2023/Family Dinner.jpg", "家庭晚餐" },
        { "Summer Trip 2023/IMG_2041.JPG", "IMG_2041" },
        { "Summer Trip 2023/Old Town at Night.jpg", "夜晚的老城" },
        { "Summer Trip 2023/Seaside.jpg", "海边" },
        { "Summer Trip 2023/海辺.jpg", "海边" },
        { "孤独のグルメ Season 1/", "孤独的美食家 第一季" },
        { "孤独のグルメ Season 1/孤独のグルメ 第1話.mkv", "孤独的美食家 第1集" },
        { "孤独のグルメ Season 1/孤独のグルメ 第2話.mkv", "孤独的美食家 第2集" },
        { "孤独のグルメ Season 1/孤独のグルメ 第3話.mkv", "孤独的美食家 第3集" },
        { "經典老歌精選/", "经典老歌精选" },
        { "經典老歌精選/01 月亮代表我的心.flac", "01 月亮代表我的心" },
        { "經典老歌精選/02 後來.flac", "02 后来" },
        { "經典老歌精選/03 聽海.flac", "03 听海" },
        { "經典老歌精選/04 夜來香.flac", "04 夜来香" },
        { "Project Plan.docx", "项目计划" },
    };

    // The name the program sends for an entry: a folder's name, a file's without its extension.
    static std::string StemOf(std::string path)
    {
        if (path.ends_with('/'))
            path.pop_back();
        path = path.substr(path.rfind('/') + 1);
        const std::size_t dot = path.rfind('.');
        return dot == std::string::npos ? path : path.substr(0, dot);
    }

    static QStringList Column(QAbstractItemModel* model, int column)
    {
        QStringList texts;
        for (int row = 0; row < model->rowCount(); ++row)
            texts.append(model->index(row, column).data().toString());
        return texts;
    }

    static int RedRows(QAbstractItemModel* model)
    {
        int red = 0;
        for (int row = 0; row < model->rowCount(); ++row)
            red += model->index(row, Column::NewName)
                        .data(Qt::ForegroundRole)
                        .value<QBrush>()
                        .color()
                    == Red
                ? 1
                : 0;
        return red;
    }

    // Asks for the tooltip over a cell of the grid as a resting pointer does; true when one shows.
    static bool TooltipOver(FileGrid* grid, const QModelIndex& cell)
    {
        QToolTip::hideText();
        if (!QTest::qWaitFor([] { return !QToolTip::isVisible(); }))
            return false;
        static_cast<QAbstractItemView*>(grid)->scrollTo(cell);
        const QPoint at = grid->visualRect(cell).center();
        QHelpEvent help(QEvent::ToolTip, at, grid->viewport()->mapToGlobal(at));
        QApplication::sendEvent(grid->viewport(), &help);
        QCoreApplication::processEvents();
        return QToolTip::isVisible();
    }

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

    // Every control shown lies whole inside the window and away from the others; a group's
    // controls lie inside the room within its frame, and nothing else touches its title or the
    // area its frame encloses (the look draws the frame under the title).
    static void CheckNothingOverlaps(QWidget& window)
    {
        struct Part {
            QString Name;
            QRect Place;
            const QGroupBox* Group;
        };
        std::vector<Part> controls;
        // Per group shown: its title, the area under it, the room for its controls.
        std::vector<std::array<Part, 3>> groups;
        const auto inWindow = [&window](const QWidget* widget, const QRect& rect) {
            return QRect(widget->mapTo(&window, rect.topLeft()), rect.size());
        };
        for (QWidget* widget : window.findChildren<QWidget*>()) {
            if (!widget->isVisible() || widget->isWindow())
                continue;
            if (auto* group = qobject_cast<QGroupBox*>(widget)) {
                QStyleOptionGroupBox option;
                option.initFrom(group);
                option.text = group->title();
                option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
                const QRect title = group->style()->subControlRect(
                    QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, group);
                QRect framed = group->rect();
                framed.setTop(title.bottom() + 1);
                const QString name = group->objectName();
                groups.push_back({ Part { name + " title", inWindow(group, title), group },
                    Part { name, inWindow(group, framed), group },
                    Part { name + " room", inWindow(group, group->contentsRect()), group } });
                continue;
            }
            QWidget* parent = widget->parentWidget();
            if (parent == &window || qobject_cast<QGroupBox*>(parent))
                controls.push_back({ widget->objectName(), inWindow(widget, widget->rect()),
                    qobject_cast<QGroupBox*>(parent) });
        }
        const auto text = [](const Part& part) {
            return QStringLiteral("%1 (%2,%3 %4x%5)")
                .arg(part.Name)
                .arg(part.Place.x())
                .arg(part.Place.y())
                .arg(part.Place.width())
                .arg(part.Place.height());
        };
        const auto apart = [&text](const Part& one, const Part& other) {
            QVERIFY2(!one.Place.intersects(other.Place),
                qPrintable(text(one) + " overlaps " + text(other)));
        };
        const auto inside = [&text](const Part& one, const Part& room) {
            QVERIFY2(room.Place.contains(one.Place),
                qPrintable(text(one) + " is not inside " + text(room)));
        };
        const Part whole { QStringLiteral("the window"), window.rect(), nullptr };
        for (std::size_t at = 0; at < controls.size(); ++at) {
            const Part& control = controls[at];
            inside(control, whole);
            for (std::size_t next = at + 1; next < controls.size(); ++next)
                apart(control, controls[next]);
            for (const auto& [title, framed, room] : groups) {
                apart(control, title);
                if (control.Group == room.Group)
                    inside(control, room);
                else
                    apart(control, framed);
            }
        }
        for (std::size_t at = 0; at < groups.size(); ++at) {
            inside(groups[at][0], whole);
            inside(groups[at][1], whole);
            for (std::size_t next = at + 1; next < groups.size(); ++next)
                for (const Part& part : groups[at])
                    for (const Part& other : groups[next])
                        apart(part, other);
        }
        QVERIFY(!controls.empty());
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
