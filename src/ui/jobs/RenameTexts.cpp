/*
 * Builds the Chinese texts of the boxes shown around applying and undoing renames, from the
 * engine's results. A local helper caps any list at ten lines plus a total. The status-only text
 * is the part of an apply's outcome that concerns the whole apply; the undo and apply texts each
 * gather several such parts and join them with blank lines, so a text comes out empty when no part
 * applies.
 */
#include "ui/jobs/RenameTexts.h"

#include "platform/PathText.h"
#include "ui/widgets/DisplayText.h"

#include <QDateTime>
#include <QStringList>

namespace {

// A box lists this many lines of one kind at most, then how many there are in all.
constexpr qsizetype ListedAtMost = 10;

// The heading, then the lines, at most ListedAtMost of them.
QString Listed(const char* heading, const QStringList& lines)
{
    QString text = QString::fromUtf8(heading);
    // Only the first ListedAtMost lines are kept; with 12 lines the box shows the heading, 10
    // lines, then "……(共 12 项)", the total and not the count left out.
    for (qsizetype line = 0; line < lines.size() && line < ListedAtMost; ++line)
        text += QLatin1Char('\n') + lines[line];
    if (lines.size() > ListedAtMost)
        text += QString::fromUtf8("\n……(共 %1 项)").arg(lines.size());
    return text;
}

// What the apply's status alone needs said.
QString StatusText(const talvik::ApplyResult& result)
{
    switch (result.Status) {
    case talvik::ApplyStatus::DestinationIsSource:
        return QString::fromUtf8(
            "所选文件夹是列表中的源文件夹或包含源文件夹:没有复制,也没有重命名。");
    case talvik::ApplyStatus::ChosenFolderFailed:
        return QString::fromUtf8("无法使用所选文件夹,原因见各行的状态。");
    case talvik::ApplyStatus::JournalRefused:
        return QString::fromUtf8("无法写入重命名日志,没有重命名任何条目:\n")
            + DisplayText(result.Error);
    case talvik::ApplyStatus::JournalBroken:
        return QString::fromUtf8("无法继续写入重命名日志,重命名已停止:\n")
            + DisplayText(result.Error);
    // Every other status needs no word on the whole, so ApplyOutcomeText stays empty unless
    // entries were left under temporary names.
    default:
        return {};
    }
}

} // namespace

QString UndoQuestion(const talvik::ApplyToUndo& apply)
{
    // Started is read as ISO text and shown in local time; when it does not parse, the stored text
    // is shown as it is.
    const QDateTime started
        = QDateTime::fromString(QString::fromStdString(apply.Started), Qt::ISODate);
    const QString when = started.isValid()
        ? started.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
        : DisplayText(apply.Started);
    // With no folders the place is empty; with FolderCount 3 it reads "<first folder> 等 3 个文件夹".
    QString where = apply.Folders.empty() ? QString() : DisplayText(apply.Folders.front());
    if (apply.FolderCount > 1)
        where += QString::fromUtf8(" 等 %1 个文件夹").arg(apply.FolderCount);
    // The clause about an earlier undo appears only when that undo left at least one entry.
    const QString count = apply.LeftLastTime > 0
        ? QString::fromUtf8("共 %1 个条目,其中 %2 个上次未能撤销")
              .arg(apply.Done)
              .arg(apply.LeftLastTime)
        : QString::fromUtf8("共 %1 个条目").arg(apply.Done);
    return QString::fromUtf8("撤销 %1 在 %2 的重命名?(%3)").arg(when, where, count);
}

QString InterruptedQuestion(const talvik::InterruptedJournal& journal)
{
    // An Undo journal asks to finish that undo; any other kind asks to take back the renames
    // already done.
    const char* text = journal.Kind == talvik::JournalKind::Undo
        ? "上次的撤销没有完成(已完成 %1/%2 个条目)。\n是否完成撤销?"
        : "上次的重命名没有完成(已完成 %1/%2 个条目)。\n是否撤销已完成的重命名?";
    return QString::fromUtf8(text).arg(journal.Done).arg(journal.Planned);
}

QString UndoProblems(
    const talvik::UndoReport& report, const std::vector<talvik::EntryUndo>& unshown)
{
    QStringList parts;
    if (!report.JournalError.empty())
        parts.append(QString::fromUtf8("撤销没有完成:\n") + DisplayText(report.JournalError));
    if (!unshown.empty()) {
        QStringList lines;
        for (const talvik::EntryUndo& entry : unshown)
            lines.append(DisplayText(talvik::JoinPath(entry.Rename.Folder, entry.Rename.To))
                + QString::fromUtf8(" (撤销失败:%1)").arg(entry.Error));
        parts.append(Listed("以下条目没有撤销:", lines));
    }
    if (!report.Problems.empty()) {
        QStringList lines;
        for (const std::string& problem : report.Problems)
            lines.append(DisplayText(problem));
        parts.append(Listed("重命名日志中有无法使用的行:", lines));
    }
    if (report.Left > 0)
        parts.append(QString::fromUtf8("%1 个条目这次未能撤销,原因消除后(例如磁盘重新接上)可再按 "
                                       "Ctrl+Z 撤销。")
                         .arg(report.Left));
    // With no journal error, no unshown entries, no problems and Left 0, no part is added and the
    // result is empty.
    return parts.join(QStringLiteral("\n\n"));
}

QString PassedOverText(const std::vector<std::string>& passedOver)
{
    QStringList lines;
    for (const std::string& line : passedOver)
        lines.append(DisplayText(line));
    return Listed("重命名日志文件夹中有不是日志的文件,已跳过:", lines);
}

QString ApplyOutcomeText(const talvik::ApplyResult& result)
{
    if (!result.LeftUnderTemporaryName.empty()) {
        QStringList lines;
        for (const std::string& path : result.LeftUnderTemporaryName)
            lines.append(DisplayText(path));
        const QString stranded = Listed(
            "以下条目改名的第二步失败,原名已被占用,无法改回,仍在临时名称下(可按 Ctrl+Z 撤销):",
            lines);
        const QString rest = StatusText(result);
        // The status text, when there is one, comes first, then a blank line, then the entries
        // stranded under temporary names.
        return rest.isEmpty() ? stranded : rest + QStringLiteral("\n\n") + stranded;
    }
    return StatusText(result);
}
