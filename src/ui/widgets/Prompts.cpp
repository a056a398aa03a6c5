#include "ui/widgets/Prompts.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QUrl>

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

Prompts::Answer ShowBox(const Prompts::Prompt& prompt)
{
    QMessageBox box(
        BoxIcon(prompt.Kind), prompt.Title, prompt.Text, QMessageBox::NoButton, prompt.Owner);
    if (prompt.Choice == Prompts::Buttons::YesNo) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        if (prompt.Default)
            box.setDefaultButton(
                *prompt.Default == Prompts::Answer::No ? QMessageBox::No : QMessageBox::Yes);
        return box.exec() == QMessageBox::Yes ? Prompts::Answer::Yes : Prompts::Answer::No;
    }
    box.setStandardButtons(QMessageBox::Ok);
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
