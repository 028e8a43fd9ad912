#include "windowsfixedframe.h"

#include <QCoreApplication>
#include <QRect>
#include <QWidget>
#include <QWindow>

#include <windows.h>

namespace {

// The frame changes in place: no move, no size, no change of stacking or activation.
constexpr UINT kFrameChangedOnly =
    SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOOWNERZORDER | SWP_NOACTIVATE;
constexpr UINT kPlaceOnly = SWP_NOZORDER | SWP_NOOWNERZORDER | SWP_NOACTIVATE;

} // namespace

WindowsFixedFrame::WindowsFixedFrame(QWidget *window) : QObject(window), m_window(window)
{
    QCoreApplication::instance()->installNativeEventFilter(this);
}

WindowsFixedFrame::~WindowsFixedFrame()
{
    if (QCoreApplication *application = QCoreApplication::instance())
        application->removeNativeEventFilter(this);
}

QPoint WindowsFixedFrame::apply(QWidget *window, QSize clientSize, QPoint outerCorner)
{
    new WindowsFixedFrame(window);
    const HWND handle = reinterpret_cast<HWND>(window->winId());

    // The style goes through WM_STYLECHANGING like any later one, then Windows draws the new frame.
    SetWindowLongPtrW(handle, GWL_STYLE, GetWindowLongPtrW(handle, GWL_STYLE) & ~LONG_PTR(WS_THICKFRAME));
    SetWindowPos(handle, nullptr, 0, 0, 0, 0, kFrameChangedOnly);

    // The fixed frame is thinner than the sizing one: the window rectangle is made the client area plus
    // the frame as Windows now measures it, with its corner where it belongs.
    RECT outer;
    RECT client;
    GetWindowRect(handle, &outer);
    GetClientRect(handle, &client);
    const int frameWidth = int(outer.right - outer.left) - int(client.right);
    const int frameHeight = int(outer.bottom - outer.top) - int(client.bottom);
    SetWindowPos(handle, nullptr, outerCorner.x(), outerCorner.y(), clientSize.width() + frameWidth,
                 clientSize.height() + frameHeight, kPlaceOnly);

    // Qt hears of both changes as window system events, delivered later. The widget is told its new
    // geometry now, so that showing it does not put back the one it had before.
    POINT origin{0, 0};
    ClientToScreen(handle, &origin);
    window->setGeometry(QRect(QPoint(int(origin.x), int(origin.y)), clientSize));
    return window->pos();
}

bool WindowsFixedFrame::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result)
{
    if (eventType != "windows_generic_MSG")
        return false;
    const auto *msg = static_cast<const MSG *>(message);
    const HWND handle = reinterpret_cast<HWND>(m_window->internalWinId());
    if (!handle || msg->hwnd != handle)
        return false;
    // Whatever style Qt or anyone else sets, it keeps no sizing border. Windows and Qt go on with the
    // message as usual.
    if (msg->message == WM_STYLECHANGING && int(msg->wParam) == GWL_STYLE) {
        reinterpret_cast<STYLESTRUCT *>(msg->lParam)->styleNew &= ~DWORD(WS_THICKFRAME);
        return false;
    }
    // Alt+Space opens Windows' own system menu, which offers what the frame allows (Size greyed). Qt would
    // show a copy of it that offers Size to every window without a fixed-size dialog hint.
    const bool altDown = (HIWORD(msg->lParam) & KF_ALTDOWN) != 0;
    const bool controlDown = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
    if (msg->message == WM_SYSKEYDOWN && msg->wParam == VK_SPACE && altDown && !controlDown) {
        SendMessageW(handle, WM_SYSCOMMAND, SC_KEYMENU, VK_SPACE);
        if (result)
            *result = 0;
        return true;
    }
    return false;
}
