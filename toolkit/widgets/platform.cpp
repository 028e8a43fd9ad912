// Qt's plain behaviour, for every platform: no native calls.

#include "toolkit/widgets/platform.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QRegularExpression>

namespace vz::toolkit {

void Platform::prepareEnvironment(int /*argc*/, char ** /*argv*/) const {}

std::string_view Platform::folderSeparators() const { return "/"; }

void Platform::requestPressOnlyKeyRepeat() const {}

std::optional<Platform::KeyCodeSet> Platform::keyCodesDownNow() const { return std::nullopt; }

std::unique_ptr<QAbstractNativeEventFilter> Platform::watchKeyboardFocus(std::function<void()> /*regained*/) const
{
    return nullptr;
}

void Platform::clearNativeTitle(QWidget & /*window*/) const {}

bool Platform::prepareFixedFrame(QWidget & /*window*/, QPoint /*designPosition*/) const { return false; }

std::optional<QRect> Platform::windowSystemGeometry(const QWidget & /*window*/) const { return std::nullopt; }

QString Platform::programFilePath() const { return QCoreApplication::applicationFilePath(); }

void Platform::errorShown(const QString & /*title*/, const QString & /*text*/) const {}

// Window systems give the keyboard back to the box's owner themselves.
void Platform::errorBoxClosed(QWidget * /*owner*/) const {}

bool Platform::runsNestedEventLoops() const { return true; }

bool Platform::runsDragLoops() const { return true; }

void Platform::openModal(QDialog &dialog) const { dialog.open(); }

void Platform::programEnded(int /*exitCode*/) const {}

// Where a window lands is the window manager's choice; asking again once it is on the screen does no harm.
bool Platform::checksPlacementWhenExposed() const { return true; }

// --- the user's files, in Qt's file dialogs, and no page ------------------------------------------------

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

bool Platform::reachesUserFiles() const { return true; }

void Platform::chooseFileToOpen(QWidget &parent, const QString &title, const QString &nameFilter,
                                std::function<void(const ChosenFile &)> chosen) const
{
    QFileDialog *dialog = fileDialog(parent, title, nameFilter);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [chosen = std::move(chosen)](const QString &path) {
        chosen({QFileInfo(path).fileName(), path, {}});
    });
    openModal(*dialog);
}

void Platform::chooseFileToSave(QWidget &parent, const QString &title, const QString &nameFilters,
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
    openModal(*dialog);
}

void Platform::offerDownload(const QByteArray & /*contents*/, const QString & /*fileName*/) const {}

std::optional<QUrl> Platform::pageAddress() const { return std::nullopt; }

void Platform::setPageAddressFragment(const QString & /*fragment*/) const {}

} // namespace vz::toolkit
