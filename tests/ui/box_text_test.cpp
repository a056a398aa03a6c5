#include "WindowTestSupport.h"
#include "ui/widgets/LineBreaks.h"
#include "ui/widgets/Prompts.h"

#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QTextLayout>
#include <QtTest>

namespace {

// The undo question for a folder `depth` words deep, as the window asks it.
QString UndoQuestion(int depth)
{
    QString folder = QStringLiteral("/home/u/照片");
    for (int word = 0; word < depth; ++word)
        folder += QString::fromUtf8(word % 2 == 0 ? "旅行" : "/夏天");
    return QString::fromUtf8("撤销 2024-05-12 06:23:01 在 %1 的重命名?(共 6 个条目)").arg(folder);
}

// The lines a label shows a text in when it wraps it itself, `width` pixels wide.
QStringList WrappedByQt(const QString& text, const QFont& font, int width)
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        lines.append(text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return lines;
}

// What a shown message box's text looked like.
struct SeenBox {
    bool Shown = false;
    QString Text;
    bool QtWraps = false;
    int Room = 0;
    QFont Font;
};

SeenBox Look(QMessageBox& box)
{
    SeenBox seen;
    auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    if (label == nullptr)
        return seen;
    seen.Shown = true;
    seen.Text = label->text();
    seen.QtWraps = label->wordWrap();
    seen.Room = label->contentsRect().width();
    seen.Font = label->font();
    return seen;
}

// Asks the question through the program's real message box and looks at it before answering No.
SeenBox ShowQuestion(const QString& text)
{
    QObject guard;
    SeenBox seen;
    QTimer::singleShot(0, &guard, [&seen] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            seen = Look(*box);
            box->done(QMessageBox::No);
        }
    });
    Prompts::Prompt prompt;
    prompt.Title = QString::fromUtf8("提示");
    prompt.Text = text;
    prompt.Kind = Prompts::Icon::Information;
    prompt.Choice = Prompts::Buttons::YesNo;
    prompt.Default = Prompts::Answer::Yes;
    Prompts::Show(prompt);
    return seen;
}

// Words of the texts below that a line must never cut.
const QStringList Words { QString::fromUtf8("撤销"), QString::fromUtf8("照片"),
    QString::fromUtf8("旅行"), QString::fromUtf8("夏天"), QString::fromUtf8("条目"),
    QString::fromUtf8("名称"), QString::fromUtf8("问题"), QString::fromUtf8("其余"),
    QString::fromUtf8("这些"), QString::fromUtf8("不会"), QStringLiteral("quick"),
    QStringLiteral("brown"), QStringLiteral("jumps") };

// Checks the lines a text was broken into: nothing lost but blanks at the breaks, every line
// within `width` unless it is one character, no listed word cut, no line that starts with a
// closing mark, and (when `clear`) every break after a blank or a punctuation mark.
void CheckLines(const QString& text, const QStringList& lines, const QFontMetrics& metrics,
    int width, bool clear)
{
    QCOMPARE(
        lines.join(QString()).remove(QLatin1Char(' ')), QString(text).remove(QLatin1Char(' ')));
    const QString joined = lines.join(QLatin1Char('\n'));
    for (const QString& word : Words)
        QVERIFY2(joined.count(word) == text.count(word), qPrintable(word + ": " + joined));
    qsizetype at = 0;
    for (int index = 0; index < lines.size(); ++index) {
        const QString& line = lines[index];
        QVERIFY2(metrics.horizontalAdvance(line) <= width || line.size() <= 2,
            qPrintable(QStringLiteral("%1 is %2 wide, more than %3")
                           .arg(line)
                           .arg(metrics.horizontalAdvance(line))
                           .arg(width)));
        QVERIFY2(line.isEmpty() || QString::fromUtf8(")),。?!、)").indexOf(line.front()) < 0,
            qPrintable(joined));
        at = text.indexOf(line, at) + line.size();
        if (clear && index + 1 < lines.size() && at < text.size())
            QVERIFY2(text.at(at).isSpace() || text.at(at - 1).isPunct(), qPrintable(joined));
    }
}

} // namespace

// The texts of message boxes are broken between words or at punctuation: Qt alone breaks Chinese
// between any two characters, also inside a word.
class BoxTextTest : public QObject {
    Q_OBJECT

private slots:
    void QtAloneBreaksChineseInsideAWord()
    {
        // A box of Qt's own, shown as it is, for folders ever deeper: one of them makes Qt end a
        // line inside "条目".
        bool cutInside = false;
        for (int depth = 0; depth < 40 && !cutInside; ++depth) {
            QMessageBox box(QMessageBox::Information, QString::fromUtf8("提示"),
                UndoQuestion(depth), QMessageBox::Yes | QMessageBox::No);
            box.show();
            const SeenBox seen = Look(box);
            QVERIFY(seen.Shown);
            if (seen.QtWraps)
                cutInside = WrappedByQt(seen.Text, seen.Font, seen.Room)
                                .join(QLatin1Char('\n'))
                                .contains(QString::fromUtf8("条\n目"));
        }
        QVERIFY(cutInside);
    }

    void TheProgramsBoxesBreakBetweenWords()
    {
        for (int depth = 0; depth < 40; ++depth) {
            const QString question = UndoQuestion(depth);
            const SeenBox seen = ShowQuestion(question);
            QVERIFY(seen.Shown);
            // The box shows the lines as broken here, and Qt breaks none of them again.
            QVERIFY2(!seen.QtWraps, qPrintable(seen.Text));
            CheckLines(question, seen.Text.split(QLatin1Char('\n')), QFontMetrics(seen.Font),
                seen.Room, true);
            if (QTest::currentTestFailed())
                return;
        }
    }

    void AShortTextStaysOnItsLines()
    {
        const QString text = QString::fromUtf8("上次的重命名没有完成(已完成 3/6 个条目)。\n"
                                               "是否撤销已完成的重命名?");
        const SeenBox seen = ShowQuestion(text);
        QVERIFY(seen.Shown);
        QCOMPARE(seen.Text, text);
    }

    void AMarkupLikeNameIsShownAsItsCharacters()
    {
        const SeenBox seen = ShowQuestion(QString::fromUtf8("撤销 在 /home/<b>粗体 的重命名?"));
        QVERIFY(seen.Shown);
        QCOMPARE(seen.Text, QString::fromUtf8("撤销 在 /home/<b>粗体 的重命名?"));
    }

    void LinesBreakBetweenWords_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("characters"); // the width, in Chinese characters
        QTest::addColumn<bool>("clear"); // every break after a blank or punctuation
        const QString red = QString::fromUtf8(
            "6 个条目的新名称有问题(已标红),这些条目不会重命名。是否重命名其余条目?");
        const QString fox = QStringLiteral("The quick brown fox jumps over the lazy dog");
        for (int characters : { 6, 9, 12, 15, 20, 40 }) {
            QTest::addRow("Chinese in %d", characters) << red << characters << false;
            QTest::addRow("English in %d", characters) << fox << characters << true;
            QTest::addRow("the undo question in %d", characters)
                << UndoQuestion(5) << characters << true;
        }
        QTest::newRow("a word longer than a line")
            << QStringLiteral("Supercalifragilisticexpialidocious") << 5 << false;
        QTest::newRow("a path without blanks")
            << QString::fromUtf8("/home/u/照片/旅行夏天旅行夏天旅行夏天旅行夏天旅行夏天/海边.jpg")
            << 8 << false;
        QTest::newRow("empty") << QString() << 10 << true;
    }

    void LinesBreakBetweenWords()
    {
        QFETCH(QString, text);
        QFETCH(int, characters);
        QFETCH(bool, clear);
        const QFontMetrics metrics(QApplication::font());
        const int width = metrics.horizontalAdvance(QString::fromUtf8("条")) * characters;
        const QString broken = BreakBetweenWords(text, metrics, width);
        CheckLines(text, broken.split(QLatin1Char('\n')), metrics, width, clear);
        // A text that fits stays whole.
        if (metrics.horizontalAdvance(text) <= width)
            QCOMPARE(broken, text);
    }

    void LineBreaksOfTheTextStay()
    {
        const QFontMetrics metrics(QApplication::font());
        const QString text = QString::fromUtf8("以下条目没有撤销:\n\n照片/海边.jpg\n照片/日落.jpg");
        QCOMPARE(BreakBetweenWords(text, metrics, 1000), text);
    }
};

int main(int argc, char** argv)
{
    return talvik::test::RunWindowTest<BoxTextTest>(argc, argv);
}

#include "box_text_test.moc"
