// The platform seam on Windows. Held keys already arrive as repeated presses marked as repeats, and Qt
// reaches the window system as it is: the keyboard and the environment keep the plain behaviour.

#include "platform.h"

#include <QWidget>

#include <windows.h>

namespace {

class WindowsPlatform final : public Platform
{
public:
    // Module paths use backslashes; a drive letter ends with a colon.
    std::string_view folderSeparators() const override { return "\\/:"; }

    void clearNativeTitle(QWidget &window) const override
    {
        SetWindowTextW(reinterpret_cast<HWND>(window.winId()), L"");
    }

    bool prepareFixedFrame(QWidget &window, QPoint designPosition) const override
    {
        // Qt places the frame without the sizing border that Windows 10 and later leave invisible; the
        // window rectangle, which Windows reports as the window's place, includes it. The native window is
        // created here, still hidden, and moved by the difference before it is first shown.
        RECT placed;
        if (GetWindowRect(reinterpret_cast<HWND>(window.winId()), &placed))
            window.move(window.pos() + designPosition - QPoint(placed.left, placed.top));
        return true;
    }

    bool fixedFrameEvent(QWidget & /*window*/, const QByteArray &eventType, void *message,
                         qintptr *result) const override
    {
        // The sizing edges answer as plain border, while maximise stays available.
        auto *msg = static_cast<MSG *>(message);
        if (eventType == "windows_generic_MSG" && msg->message == WM_NCHITTEST) {
            const LRESULT hit = DefWindowProcW(msg->hwnd, msg->message, msg->wParam, msg->lParam);
            if (hit >= HTLEFT && hit <= HTBOTTOMRIGHT) {
                *result = HTBORDER;
                return true;
            }
        }
        return false;
    }

    // Windows places a window as asked.
    bool checksPlacementWhenExposed() const override { return false; }
};

} // namespace

const Platform &Platform::current()
{
    static const WindowsPlatform windows;
    return windows;
}
