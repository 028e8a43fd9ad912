// The platform seam on Windows. Held keys already arrive as repeated presses marked as repeats, and Qt
// reaches the window system as it is: the keyboard and the environment keep the plain behaviour, and the
// user's files are reached by their paths in Qt's file dialogs, which are Windows' own.

#include "toolkit/widgets/platform.h"

#include "toolkit/widgets/devicepixels.h"
#include "toolkit/widgets/userfiles.h"
#include "toolkit/widgets/windowsystem.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QObject>
#include <QRect>
#include <QWidget>

#include <windows.h>

namespace vz::toolkit {

namespace {

// The frame changes in place: no move, no size, no change of stacking or activation.
constexpr UINT kFrameChangedOnly =
    SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOOWNERZORDER | SWP_NOACTIVATE;
constexpr UINT kPlaceOnly = SWP_NOZORDER | SWP_NOOWNERZORDER | SWP_NOACTIVATE;

// The frame of a Windows main window that cannot be resized: a caption with the system menu, minimise,
// maximise and close, and no sizing border (no WS_THICKFRAME). Windows then greys Size in the system menu
// and starts no resize from the frame, the keyboard or snapping, while maximise still works.
//
// Qt gives every resizable top-level window a sizing border and writes its style anew on some changes
// (window flags, states, screens); the frame answers WM_STYLECHANGING so that the border never comes
// back. Alt+Space opens Windows' own system menu rather than Qt's copy of it, which would offer Size.
// It belongs to the window, and filters the application's native events while the window lives.
class WindowsFixedFrame final : public QObject, public QAbstractNativeEventFilter
{
public:
    explicit WindowsFixedFrame(QWidget &window) : QObject(&window), m_window(window)
    {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }

    ~WindowsFixedFrame() override
    {
        if (QCoreApplication *application = QCoreApplication::instance())
            application->removeNativeEventFilter(this);
    }

    // Gives the window the fixed frame, with its client area at its present size and the top-left corner
    // of its window rectangle (as GetWindowRect reports it) at `outerCorner`. Creates the native window.
    void apply(QPoint outerCorner)
    {
        const QSize clientSize = m_window.size();
        const HWND handle = reinterpret_cast<HWND>(m_window.winId());

        // The style goes through WM_STYLECHANGING like any later one, then Windows draws the new frame.
        SetWindowLongPtrW(handle, GWL_STYLE, GetWindowLongPtrW(handle, GWL_STYLE) & ~LONG_PTR(WS_THICKFRAME));
        SetWindowPos(handle, nullptr, 0, 0, 0, 0, kFrameChangedOnly);

        // The fixed frame is thinner than the sizing one: the window rectangle is made the client area plus
        // the frame as Windows now measures it, with its corner where it belongs. Windows counts device
        // pixels, the design logical ones.
        RECT outer;
        RECT client;
        GetWindowRect(handle, &outer);
        GetClientRect(handle, &client);
        const int frameWidth = int(outer.right - outer.left) - int(client.right);
        const int frameHeight = int(outer.bottom - outer.top) - int(client.bottom);
        const QRect native = devicepixels::toNative(QRect(outerCorner, clientSize), m_window);
        SetWindowPos(handle, nullptr, native.x(), native.y(), native.width() + frameWidth,
                     native.height() + frameHeight, kPlaceOnly);

        // Qt hears of both changes as window system events, delivered later. The widget is told its new
        // geometry now, so that showing it does not put back the one it had before.
        POINT origin{0, 0};
        ClientToScreen(handle, &origin);
        const QRect placed = devicepixels::toLogical(QRect(int(origin.x), int(origin.y), native.width(),
                                                           native.height()), m_window);
        m_window.setGeometry(QRect(placed.topLeft(), clientSize));
    }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override
    {
        if (eventType != "windows_generic_MSG")
            return false;
        const auto *msg = static_cast<const MSG *>(message);
        const HWND handle = reinterpret_cast<HWND>(m_window.internalWinId());
        if (!handle || msg->hwnd != handle)
            return false;
        // Whatever style Qt or anyone else sets, it keeps no sizing border. Windows and Qt go on with the
        // message as usual.
        if (msg->message == WM_STYLECHANGING && int(msg->wParam) == GWL_STYLE) {
            reinterpret_cast<STYLESTRUCT *>(msg->lParam)->styleNew &= ~DWORD(WS_THICKFRAME);
            return false;
        }
        // Alt+Space opens Windows' own system menu, which offers what the frame allows (Size greyed). Qt
        // would show a copy of it that offers Size to every window without a fixed-size dialog hint.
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

private:
    QWidget &m_window;
};

class WindowsWindowSystem final : public WindowSystem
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
        (new WindowsFixedFrame(window))->apply(designPosition);
        return true;
    }

    // Windows places a window as asked.
    bool checksPlacementWhenExposed() const override { return false; }
};

} // namespace

const Platform &Platform::current()
{
    static const WindowsWindowSystem windowSystem;
    static const UserFiles userFiles(windowSystem);
    static const Platform windows{windowSystem, userFiles};
    return windows;
}

} // namespace vz::toolkit
