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
    for (qsizetype line = 0; line < lines.size() && line < ListedAtMost; ++line)
        text += QLatin1Char('\n') + lines[line];
    if (lines.size() > ListedAtMost)
        text += QString::fromUtf8("\n……(共 %1 项)").arg(lines.size());
    return text;
}

} // namespace

QString UndoQuestion(const talvik::ApplyToUndo& apply)
{
    const QDateTime started
        = QDateTime::fromString(QString::fromStdString(apply.Started), Qt::ISODate);
    const QString when = started.isValid()
        ? started.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
        : DisplayText(apply.Started);
    QString where = apply.Folders.empty() ? QString() : DisplayText(apply.Folders.front());
    if (apply.Folders.size() > 1)
        where += QString::fromUtf8(" 等 %1 个文件夹").arg(apply.Folders.size());
    return QString::fromUtf8("撤销 %1 在 %2 的重命名?(共 %3 个条目)")
        .arg(when, where)
        .arg(apply.Done);
}

QString InterruptedQuestion(const talvik::InterruptedJournal& journal)
{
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
    return parts.join(QStringLiteral("\n\n"));
}

QString ApplyOutcomeText(const talvik::ApplyResult& result)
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
    default:
        return {};
    }
}
