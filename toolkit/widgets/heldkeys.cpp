#include "heldkeys.h"

#include "errorguard.h"
#include "platform.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QKeyEvent>

HeldKeys::HeldKeys() = default;

HeldKeys::~HeldKeys() = default;

void HeldKeys::start()
{
    Platform::current().requestPressOnlyKeyRepeat();
    if (!m_focusWatcher)
        m_focusWatcher = Platform::current().watchKeyboardFocus([this] { guarded([this] { forgetReleasedKeys(); }); });
}

bool HeldKeys::isHeldPress(const QKeyEvent &event) const
{
    return event.isAutoRepeat() || &event == m_heldPress;
}

HeldKeys::Delivery::Delivery(HeldKeys &keys, const QEvent &event)
    : m_keys(keys), m_outerHeldPress(keys.m_heldPress), m_outerKeyEvent(keys.m_keyEventInDelivery)
{
    const bool isKey = event.type() == QEvent::KeyPress || event.type() == QEvent::KeyRelease;
    if (isKey && event.spontaneous() && &event != keys.m_keyEventInDelivery) {
        keys.m_keyEventInDelivery = &event;
        const auto &key = static_cast<const QKeyEvent &>(event);
        if (event.type() == QEvent::KeyPress)
            keys.m_heldPress = keys.m_keysDown.contains(key.key()) ? &key : nullptr;
        keys.track(event);
    } else if (event.type() == QEvent::ApplicationStateChange) {
        keys.track(event);
    }
}

HeldKeys::Delivery::~Delivery()
{
    m_keys.m_heldPress = m_outerHeldPress;
    m_keys.m_keyEventInDelivery = m_outerKeyEvent;
}

void HeldKeys::track(const QEvent &event)
{
    switch (event.type()) {
    case QEvent::KeyPress: {
        const auto &key = static_cast<const QKeyEvent &>(event);
        m_keysDown.insert(key.key(), key.nativeScanCode());
        break;
    }
    case QEvent::KeyRelease:
        if (!static_cast<const QKeyEvent &>(event).isAutoRepeat())
            m_keysDown.remove(static_cast<const QKeyEvent &>(event).key());
        break;
    case QEvent::ApplicationStateChange:
        // A key let go while another application had the keyboard was released there.
        if (QGuiApplication::applicationState() != Qt::ApplicationActive)
            m_keysDown.clear();
        break;
    default:
        break;
    }
}

void HeldKeys::forgetReleasedKeys()
{
    // Such as the Enter that closed the error box, let go before the window manager handed the keyboard
    // to the main window: otherwise its next real press would count as held, and commit nothing.
    if (m_keysDown.isEmpty())
        return;
    const std::optional<Platform::KeyCodeSet> down = Platform::current().keyCodesDownNow();
    if (!down)
        return;
    m_keysDown.removeIf([&down](const QHash<int, quint32>::iterator entry) {
        const quint32 code = entry.value();
        return code != 0 && code < down->size() && !down->test(code);
    });
}
