#include "ui/widgets/Prompts.h"

#include "ui/widgets/LineBreaks.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QUrl>

#include <algorithm>

namespace {

struct Answerers {
    Prompts::Answerer Message;
    Prompts::FolderAnswerer Folder;
    Prompts::AddressOpener Address;
};

Answerers& Current()
{
    static Answerers answerers;
    return answerers;
}

QMessageBox::Icon BoxIcon(Prompts::Icon icon)
{
    switch (icon) {
    case Prompts::Icon::Information:
        return QMessageBox::Information;
    case Prompts::Icon::Error:
        return QMessageBox::Critical;
    case Prompts::Icon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

// A message box wraps its text only when the box would be wider than Qt's limit (half the
// screen, at most 500 pixels), and then breaks Chinese between any two characters, also inside a
// word ("条\n目"). The text is broken here instead, between words, for the room the box gives it
// within that limit, so the box never wraps it again.
void BreakTextForBox(QMessageBox& box, const QString& text)
{
    auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    const QScreen* screen = box.screen();
    if (label == nullptr || screen == nullptr || box.layout() == nullptr)
        return;
    const int limit = std::min(screen->availableGeometry().width() / 2, 500);
    box.layout()->activate();
    const int needed = box.layout()->totalMinimumSize().width();
    if (needed <= limit)
        return;
    // The icon, the margins and the label's own frame, with a character to spare for the
    // label's rounding of the text's width.
    const QFontMetrics metrics = label->fontMetrics();
    const int around = needed - label->minimumSizeHint().width() + metrics.averageCharWidth();
    box.setText(BreakBetweenWords(text, metrics, std::max(limit - around, 1)));
}

Prompts::Answer ShowBox(const Prompts::Prompt& prompt)
{
    QMessageBox box(
        BoxIcon(prompt.Kind), prompt.Title, QString(), QMessageBox::NoButton, prompt.Owner);
    // Names in a text are shown as their characters, never read as markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(prompt.Text);
    if (prompt.Choice == Prompts::Buttons::YesNo) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        if (prompt.Default)
            box.setDefaultButton(
                *prompt.Default == Prompts::Answer::No ? QMessageBox::No : QMessageBox::Yes);
        BreakTextForBox(box, prompt.Text);
        return box.exec() == QMessageBox::Yes ? Prompts::Answer::Yes : Prompts::Answer::No;
    }
    box.setStandardButtons(QMessageBox::Ok);
    BreakTextForBox(box, prompt.Text);
    box.exec();
    return Prompts::Answer::Ok;
}

} // namespace

Prompts::Answer Prompts::Show(const Prompt& prompt)
{
    if (Current().Message)
        return Current().Message(prompt);
    const QPointer<QWidget> focus = QApplication::focusWidget();
    const Answer answer = ShowBox(prompt);
    if (focus)
        focus->setFocus(Qt::OtherFocusReason);
    return answer;
}

void Prompts::SetAnswerer(Answerer answerer)
{
    Current().Message = std::move(answerer);
}

QString Prompts::ChooseFolder(const FolderRequest& request)
{
    if (Current().Folder)
        return Current().Folder(request);
    return QFileDialog::getExistingDirectory(
        request.Owner, request.Title, QString(), QFileDialog::ShowDirsOnly);
}

void Prompts::SetFolderAnswerer(FolderAnswerer answerer)
{
    Current().Folder = std::move(answerer);
}

void Prompts::OpenAddress(const QString& address)
{
    if (Current().Address) {
        Current().Address(address);
        return;
    }
    QDesktopServices::openUrl(QUrl(address));
}

void Prompts::SetAddressOpener(AddressOpener opener)
{
    Current().Address = std::move(opener);
}
