// The user's files by their paths, in Qt's file dialogs, and no page.

#include "toolkit/widgets/userfiles.h"

#include "toolkit/widgets/windowsystem.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QRegularExpression>

namespace vz::toolkit {

namespace {

// The file dialogs open over their window (openModal) and let the program's loop go on: no nested loop
// waits for the answer, which comes through the dialog's signal. Each is made when asked for and goes when
// answered.
QFileDialog *fileDialog(QWidget &parent, const QString &title, const QString &nameFilters)
{
    auto *dialog = new QFileDialog(&parent, title, QString(), nameFilters);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    return dialog;
}

// The ending a name filter's first pattern gives a file: "png" for "PNG picture (*.png)".
QString firstEnding(const QString &nameFilter)
{
    static const QRegularExpression pattern(QStringLiteral("\\*\\.(\\w+)"));
    return pattern.match(nameFilter).captured(1);
}

} // namespace

UserFiles::UserFiles(const WindowSystem &windowSystem) : m_windowSystem(windowSystem) {}

bool UserFiles::reachesUserFiles() const { return true; }

void UserFiles::chooseFileToOpen(QWidget &parent, const QString &title, const QString &nameFilter,
                                 std::function<void(const ChosenFile &)> chosen) const
{
    QFileDialog *dialog = fileDialog(parent, title, nameFilter);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [chosen = std::move(chosen)](const QString &path) {
        chosen({QFileInfo(path).fileName(), path, {}, std::nullopt, {}});
    });
    m_windowSystem.openModal(*dialog);
}

void UserFiles::chooseFileToSave(QWidget &parent, const QString &title, const QString &nameFilters,
                                 const QString &suggestedName, std::function<void(const QString &)> chosen) const
{
    QFileDialog *dialog = fileDialog(parent, title, nameFilters);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->selectFile(suggestedName);
    // A name typed without an ending takes that of the format chosen in the dialog.
    dialog->setDefaultSuffix(firstEnding(dialog->selectedNameFilter()));
    QObject::connect(dialog, &QFileDialog::filterSelected, dialog,
                     [dialog](const QString &filter) { dialog->setDefaultSuffix(firstEnding(filter)); });
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog, std::move(chosen));
    m_windowSystem.openModal(*dialog);
}

// Qt's drag events carry a dropped file's path (the window takes them itself).
void UserFiles::takeDroppedFiles(QWidget & /*window*/, qint64 /*mostBytes*/, std::function<bool(QPoint)> /*takesAt*/,
                                 std::function<void(QPoint, const ChosenFile &)> /*dropped*/) const
{
}

void UserFiles::offerDownload(const QByteArray & /*contents*/, const QString & /*fileName*/) const {}

std::optional<QUrl> UserFiles::pageAddress() const { return std::nullopt; }

void UserFiles::setPageAddressFragment(const QString & /*fragment*/) const {}

} // namespace vz::toolkit
