// Qt's plain behaviour, for every platform: no native calls.

#include "platform.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>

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

void Platform::programEnded(int /*exitCode*/) const {}

// Where a window lands is the window manager's choice; asking again once it is on the screen does no harm.
bool Platform::checksPlacementWhenExposed() const { return true; }
