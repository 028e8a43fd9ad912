#pragma once

#ifdef VZ_HAVE_XCB_XKB
#include <QGuiApplication>
#include <qguiapplication_platform.h>

#include <xcb/xcb.h>

// The program's connection to the X server, or nullptr when it runs on another window system.
inline xcb_connection_t *x11Connection()
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}
#endif
