/*
 * Empties the title at the window system itself, past Qt: on X11 by replacing the title properties
 * with zero-length text, on Windows through SetWindowTextW, elsewhere not at all.
 */
#include "nativetitle.h"
#include "x11connection.h"

#include <QWidget>

#if defined(VZ_HAVE_XCB_XKB)
#include <cstdlib>
#include <cstring>
#elif defined(Q_OS_WIN)
#include <windows.h>
#endif

namespace {

#if defined(VZ_HAVE_XCB_XKB)
xcb_atom_t atom(xcb_connection_t *connection, const char *name)
{
    // The 0 has the server create a name it does not know yet; a failed request gives a null
    // reply, which becomes XCB_ATOM_NONE.
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, std::uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t found = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return found;
}
#endif

} // namespace

void clearNativeTitle(QWidget &window)
{
#if defined(VZ_HAVE_XCB_XKB)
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
    // xcb only queues the property changes: without the flush the old title could stay until
    // something else sends the buffer.
    xcb_flush(connection);
#elif defined(Q_OS_WIN)
    SetWindowTextW(reinterpret_cast<HWND>(window.winId()), L"");
#else
    Q_UNUSED(window);
#endif
}
