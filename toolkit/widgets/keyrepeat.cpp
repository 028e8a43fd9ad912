#include "keyrepeat.h"

#include "errorguard.h"
#include "x11connection.h"

#ifdef VZ_HAVE_XCB_XKB
// xcb's XKB header names a member "explicit", which C++ reserves.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

#include <cstdlib>
#endif

#include <QCoreApplication>

#include <memory>

void requestPressOnlyKeyRepeat()
{
#ifdef VZ_HAVE_XCB_XKB
    xcb_connection_t *connection = x11Connection();
    if (!connection)
        return;
    // XKB's "detectable auto-repeat", for this program's connection only.
    std::free(xcb_xkb_use_extension_reply(connection, xcb_xkb_use_extension(connection, 1, 0), nullptr));
    const auto flag = XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT;
    std::free(xcb_xkb_per_client_flags_reply(
        connection, xcb_xkb_per_client_flags(connection, XCB_XKB_ID_USE_CORE_KBD, flag, flag, 0, 0, 0), nullptr));
#endif
}

std::optional<KeyCodeSet> keyCodesDownNow()
{
#ifdef VZ_HAVE_XCB_XKB
    xcb_connection_t *connection = x11Connection();
    if (!connection)
        return std::nullopt;
    const std::unique_ptr<xcb_query_keymap_reply_t, decltype(&std::free)> reply(
        xcb_query_keymap_reply(connection, xcb_query_keymap(connection), nullptr), &std::free);
    if (!reply)
        return std::nullopt;
    // One bit per key code, the lowest bit of the first byte for key code 0.
    KeyCodeSet down;
    constexpr std::size_t bitsPerByte = 8;
    for (std::size_t code = 0; code < down.size(); ++code)
        down[code] = (reply->keys[code / bitsPerByte] >> (code % bitsPerByte)) & 1U;
    return down;
#else
    return std::nullopt;
#endif
}

bool KeyboardFocusWatcher::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result)
{
    Q_UNUSED(result);
#ifdef VZ_HAVE_XCB_XKB
    if (eventType == "xcb_generic_event_t") {
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        constexpr auto sentByClientBit = 0x80;  // set on events that another client sent
        if ((event->response_type & ~sentByClientBit) == XCB_FOCUS_IN)
            guarded(m_regained);
    }
#else
    Q_UNUSED(eventType);
    Q_UNUSED(message);
#endif
    return false;  // Qt handles the event as usual
}

std::unique_ptr<KeyboardFocusWatcher> watchKeyboardFocus(std::function<void()> regained)
{
#ifdef VZ_HAVE_XCB_XKB
    if (x11Connection()) {
        auto watcher = std::make_unique<KeyboardFocusWatcher>(std::move(regained));
        QCoreApplication::instance()->installNativeEventFilter(watcher.get());
        return watcher;
    }
#else
    Q_UNUSED(regained);
#endif
    return nullptr;  // no other window system loses releases this way: nothing to watch
}
