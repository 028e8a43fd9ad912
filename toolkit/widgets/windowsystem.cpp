// Qt's plain behaviour, for every window system: no native calls.

#include "toolkit/widgets/windowsystem.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QDialog>

namespace vz::toolkit {

void WindowSystem::prepareEnvironment(int /*argc*/, char ** /*argv*/) const {}

std::string_view WindowSystem::folderSeparators() const { return "/"; }

void WindowSystem::requestPressOnlyKeyRepeat() const {}

std::optional<WindowSystem::KeyCodeSet> WindowSystem::keyCodesDownNow() const { return std::nullopt; }

std::unique_ptr<QAbstractNativeEventFilter> WindowSystem::watchKeyboardFocus(std::function<void()> /*regained*/) const
{
    return nullptr;
}

void WindowSystem::clearNativeTitle(QWidget & /*window*/) const {}

bool WindowSystem::prepareFixedFrame(QWidget & /*window*/, QPoint /*designPosition*/) const { return false; }

std::optional<QRect> WindowSystem::windowSystemGeometry(const QWidget & /*window*/) const { return std::nullopt; }

// Where a window lands is the window manager's choice; asking again once it is on the screen does no harm.
bool WindowSystem::checksPlacementWhenExposed() const { return true; }

QString WindowSystem::programFilePath() const { return QCoreApplication::applicationFilePath(); }

void WindowSystem::errorShown(const QString & /*title*/, const QString & /*text*/) const {}

bool WindowSystem::runsNestedEventLoops() const { return true; }

bool WindowSystem::runsDragLoops() const { return true; }

void WindowSystem::openModal(QDialog &dialog) const { dialog.open(); }

// Window systems give the keyboard back to the box's owner themselves.
void WindowSystem::modalBoxClosed(QWidget * /*owner*/) const {}

// Screen readers ask Qt for a control's name and description through the desktop's accessibility bridge.
void WindowSystem::accessibleTextChanged(const QWidget & /*control*/) const {}

void WindowSystem::programEnded(int /*exitCode*/) const {}

} // namespace vz::toolkit
