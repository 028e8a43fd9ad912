// A plain Win32 window, no Qt, with the frame styles the main window has: a caption, a system menu,
// minimise and maximise boxes and a fixed frame ("fixed"), or the same with a sizing frame ("sizing").
// It shows what Windows itself (or Wine) does with such a frame, apart from anything the program or Qt
// does: the Wine tests compare the program's title bar with it.
//
//   plainframe "<window caption>" fixed|sizing
//
// Prints one line for each message of interest as it arrives, flushed at once:
//   ncbuttondown hit=2, ncbuttondblclk hit=2, syscommand sc=0xf030, size type=2 client=WxH,
//   entersizemove, exitsizemove
// Ends when the window is closed.

#include <windows.h>

#include <cstdio>
#include <cwchar>

namespace {

constexpr DWORD kFixedStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX |
                              WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
constexpr int kLeft = 200;
constexpr int kTop = 150;
constexpr int kWidth = 640;
constexpr int kHeight = 360;

// Messages printed by name alone, and those printed with the hit-test code in wParam.
struct NamedMessage
{
    UINT message;
    const char *name;
};
constexpr NamedMessage kPlainMessages[] = {{WM_LBUTTONDOWN, "buttondown"},
                                           {WM_LBUTTONDBLCLK, "buttondblclk"},
                                           {WM_ENTERSIZEMOVE, "entersizemove"},
                                           {WM_EXITSIZEMOVE, "exitsizemove"}};
constexpr NamedMessage kHitMessages[] = {{WM_NCLBUTTONDOWN, "ncbuttondown"},
                                         {WM_NCLBUTTONUP, "ncbuttonup"},
                                         {WM_NCLBUTTONDBLCLK, "ncbuttondblclk"}};

LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    for (const NamedMessage &named : kPlainMessages) {
        if (named.message == message)
            std::printf("%s\n", named.name);
    }
    for (const NamedMessage &named : kHitMessages) {
        if (named.message == message)
            std::printf("%s hit=%d\n", named.name, int(wParam));
    }
    switch (message) {
    case WM_SYSCOMMAND:
        std::printf("syscommand sc=0x%x\n", unsigned(wParam & 0xfff0));
        break;
    case WM_SIZE:
        std::printf("size type=%d client=%dx%d\n", int(wParam), LOWORD(lParam), HIWORD(lParam));
        break;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        break;
    }
    std::fflush(stdout);
    return DefWindowProcW(window, message, wParam, lParam);
}

} // namespace

int wmain(int argc, wchar_t *argv[])
{
    if (argc != 3)
        return 2;
    const bool sizing = std::wcscmp(argv[2], L"sizing") == 0;
    if (!sizing && std::wcscmp(argv[2], L"fixed") != 0)
        return 2;

    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSW windowClass = {};
    windowClass.style = CS_DBLCLKS;  // as Qt registers its window classes
    windowClass.lpfnWndProc = windowProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    windowClass.lpszClassName = L"PlainFrame";
    if (!RegisterClassW(&windowClass))
        return 3;

    const DWORD style = kFixedStyle | (sizing ? WS_THICKFRAME : 0);
    HWND window = CreateWindowExW(0, windowClass.lpszClassName, argv[1], style, kLeft, kTop, kWidth, kHeight,
                                  nullptr, nullptr, instance, nullptr);
    if (!window)
        return 4;
    ShowWindow(window, SW_SHOWNORMAL);
    std::printf("shown thickframe=%d\n", sizing ? 1 : 0);
    std::fflush(stdout);

    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}
