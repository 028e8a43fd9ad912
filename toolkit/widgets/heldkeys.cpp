#include "toolkit/widgets/heldkeys.h"

#include "toolkit/widgets/windowsystem.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QWindow>

namespace vz::toolkit {

HeldKeys::HeldKeys(const WindowSystem &windowSystem, QObject *parent)
    : QObject(parent), m_windowSystem(windowSystem)
{
}

HeldKeys::~HeldKeys() = default;

void HeldKeys::start()
{
    if (m_started)
        return;
    m_started = true;
    QCoreApplication::instance()->installEventFilter(this);
    m_windowSystem.requestPressOnlyKeyRepeat();
    m_focusWatcher = m_windowSystem.watchKeyboardFocus([this] { forgetReleasedKeys(); });
}

bool HeldKeys::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        // A key event from the window system goes to its window first, then, the same event, to the widget
        // with the focus: it is counted on its way to the window.
        if (event->spontaneous() && watched->isWindowType())
            return track(*static_cast<QWindow *>(watched), *static_cast<QKeyEvent *>(event));
        break;
    case QEvent::ApplicationStateChange:
        // A key let go while another application had the keyboard was released there.
        if (QGuiApplication::applicationState() != Qt::ApplicationActive)
            m_keysDown.clear();
        break;
    default:
        break;
    }
    return false;
}

bool HeldKeys::track(QWindow &window, QKeyEvent &key)
{
    if (key.type() == QEvent::KeyRelease) {
        if (!key.isAutoRepeat())
            m_keysDown.remove(key.key());
        return false;
    }
    const bool held = m_keysDown.contains(key.key());
    m_keysDown.insert(key.key(), key.nativeScanCode());
    if (!held || key.isAutoRepeat())
        return false;
    QKeyEvent repeat(QEvent::KeyPress, key.key(), key.modifiers(), key.nativeScanCode(), key.nativeVirtualKey(),
                     key.nativeModifiers(), key.text(), true, quint16(key.count()), key.device());
    repeat.setTimestamp(key.timestamp());
    QCoreApplication::sendEvent(&window, &repeat);
    key.setAccepted(repeat.isAccepted());
    return true;
}

void HeldKeys::forgetReleasedKeys() noexcept
{
    // Such as the Enter that closed the error box, let go before the window manager handed the keyboard
    // to the main window: otherwise its next real press would count as held, and commit nothing.
    if (m_keysDown.isEmpty())
        return;
    const std::optional<WindowSystem::KeyCodeSet> down = m_windowSystem.keyCodesDownNow();
    if (!down)
        return;
    m_keysDown.removeIf([&down](const QHash<int, quint32>::iterator entry) {
        const quint32 code = entry.value();
        return code != 0 && code < down->size() && !down->test(code);
    });
}

} // namespace vz::toolkit
