// The platform seam on X11 (Linux and other Unix desktops). The program may still run on another Qt
// platform there, such as Wayland named with -platform: every function then does what the plain fallback
// does.

#include "toolkit/widgets/platform.h"

#include "toolkit/widgets/devicepixels.h"
#include "toolkit/widgets/userfiles.h"
#include "toolkit/widgets/windowsystem.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QWidget>
#include <qguiapplication_platform.h>

#include <xcb/xcb.h>
// xcb's XKB header names a member "explicit", which C++ reserves: the usual remedy renames it while the
// header is read, which Clang would otherwise warn of.
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wkeyword-macro"
#endif
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit
#if defined(__clang__)
#pragma clang diagnostic pop
#endif

#include <cstdlib>
#include <cstring>

namespace vz::toolkit {

namespace {

// The program's connection to the X server, or nullptr when it runs on another window system.
xcb_connection_t *x11Connection()
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

bool namesPlatform(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        // Qt reads "-platform name" and "--platform name"; nothing else names a platform.
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0)
            return true;
    }
    return false;
}

xcb_atom_t atom(xcb_connection_t *connection, const char *name)
{
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, std::uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t found = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return found;
}

// Calls its function each time the X server hands the keyboard focus to one of the program's windows.
class KeyboardFocusWatcher final : public QAbstractNativeEventFilter
{
public:
    explicit KeyboardFocusWatcher(std::function<void()> regained) : m_regained(std::move(regained)) {}

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr * /*result*/) override
    {
        if (eventType == "xcb_generic_event_t") {
            const auto *event = static_cast<const xcb_generic_event_t *>(message);
            constexpr auto sentByClientBit = 0x80;  // set on events that another client sent
            if ((event->response_type & ~sentByClientBit) == XCB_FOCUS_IN)
                m_regained();
        }
        return false;  // Qt handles the event as usual
    }

private:
    std::function<void()> m_regained;
};

// X11: held keys repeat as presses only, the keyboard is asked which keys are down, an empty title is
// written straight to the window. A fixed frame needs nothing native: window managers offer maximise only
// to windows they may resize, the window's minimum size keeps the frame from shrinking, and FixedFrame puts
// back a size the user dragged. The user's files are reached by their paths, as Qt's plain way does.
class X11WindowSystem final : public WindowSystem
{
public:
    void prepareEnvironment(int argc, char **argv) const override;
    void requestPressOnlyKeyRepeat() const override;
    std::optional<KeyCodeSet> keyCodesDownNow() const override;
    std::unique_ptr<QAbstractNativeEventFilter> watchKeyboardFocus(std::function<void()> regained) const override;
    void clearNativeTitle(QWidget &window) const override;
    std::optional<QRect> windowSystemGeometry(const QWidget &window) const override;
    void modalBoxClosed(QWidget *owner) const override;
};

void X11WindowSystem::prepareEnvironment(int argc, char **argv) const
{
    // A platform the user names explicitly wins; otherwise X11 first, where windows are placed exactly.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !namesPlatform(argc, argv))
        qputenv("QT_QPA_PLATFORM", "xcb;wayland");
    // The program writes nothing: without a session bus, none is launched for it (D-Bus would start one
    // that outlives the program and leaves its address in the home folder). The user's standard bus in
    // the runtime folder is found without an address.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS") &&
        (runtime.isEmpty() || !QFileInfo(runtime + QStringLiteral("/bus")).exists()))
        qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
}

void X11WindowSystem::requestPressOnlyKeyRepeat() const
{
    xcb_connection_t *connection = x11Connection();
    if (!connection)
        return;
    // XKB's "detectable auto-repeat", for this program's connection only.
    std::free(xcb_xkb_use_extension_reply(connection, xcb_xkb_use_extension(connection, 1, 0), nullptr));
    const auto flag = XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT;
    std::free(xcb_xkb_per_client_flags_reply(
        connection, xcb_xkb_per_client_flags(connection, XCB_XKB_ID_USE_CORE_KBD, flag, flag, 0, 0, 0), nullptr));
}

std::optional<WindowSystem::KeyCodeSet> X11WindowSystem::keyCodesDownNow() const
{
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
}

std::unique_ptr<QAbstractNativeEventFilter> X11WindowSystem::watchKeyboardFocus(std::function<void()> regained) const
{
    if (!x11Connection())
        return nullptr;  // no other window system loses releases this way: nothing to watch
    auto watcher = std::make_unique<KeyboardFocusWatcher>(std::move(regained));
    QCoreApplication::instance()->installNativeEventFilter(watcher.get());
    return watcher;
}

void X11WindowSystem::clearNativeTitle(QWidget &window) const
{
    xcb_connection_t *connection = x11Connection();
    if (!connection)
        return;
    const auto id = xcb_window_t(window.winId());
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 0, "");
    const xcb_atom_t utf8 = atom(connection, "UTF8_STRING");
    for (const char *name : {"_NET_WM_NAME", "_NET_WM_VISIBLE_NAME"}) {
        if (const xcb_atom_t property = atom(connection, name); property != XCB_ATOM_NONE && utf8 != XCB_ATOM_NONE)
            xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, property, utf8, 8, 0, "");
    }
    xcb_flush(connection);
}

std::optional<QRect> X11WindowSystem::windowSystemGeometry(const QWidget &window) const
{
    xcb_connection_t *connection = x11Connection();
    if (!connection || !window.testAttribute(Qt::WA_WState_Created))
        return std::nullopt;
    const auto id = xcb_window_t(window.winId());
    const std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> size(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, id), nullptr), &std::free);
    if (!size)
        return std::nullopt;
    const std::unique_ptr<xcb_translate_coordinates_reply_t, decltype(&std::free)> place(
        xcb_translate_coordinates_reply(connection, xcb_translate_coordinates(connection, id, size->root, 0, 0),
                                        nullptr),
        &std::free);
    if (!place)
        return std::nullopt;
    // The X server counts device pixels.
    return devicepixels::toLogical(QRect(place->dst_x, place->dst_y, size->width, size->height), window);
}

// A window manager hands the focus back to the owner when its box unmaps, but one that took the box's
// focus as given by someone else may not, or only late: the owner asks to be active again itself.
void X11WindowSystem::modalBoxClosed(QWidget *owner) const
{
    if (owner && owner->isVisible() && !owner->isMinimized())
        owner->activateWindow();
}

} // namespace

const Platform &Platform::current()
{
    static const X11WindowSystem windowSystem;
    static const UserFiles userFiles(windowSystem);
    static const Platform x11{windowSystem, userFiles};
    return x11;
}

} // namespace vz::toolkit
