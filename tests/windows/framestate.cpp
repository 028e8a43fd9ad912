// Reports how Windows sees the frame of the running main window, as the window system itself answers:
// its styles, its rectangles, what its system menu offers and the non-client hit test along its edges.
// The Wine tests start it beside the program and compare its lines with what the frame must be.
//
//   framestate "<window caption>" [buttons]
//
// Prints one "key=value" line each and "end=1" last; exit code 1 when no such window exists.

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <iterator>

namespace {

// How far inside the outer edge the edge probes lie: within any frame's sizing border.
constexpr int kEdgeInset = 2;

void printHit(const char *where, HWND window, int x, int y)
{
    const LRESULT hit = SendMessageW(window, WM_NCHITTEST, 0, MAKELPARAM(x, y));
    std::printf("hit.%s=%ld\n", where, long(hit));
}

} // namespace

int wmain(int argc, wchar_t *argv[])
{
    if (argc != 2 && argc != 3)
        return 2;
    HWND window = FindWindowW(nullptr, argv[1]);
    if (!window)
        return 1;

    const LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
    std::printf("style.thickframe=%d\n", (style & WS_THICKFRAME) != 0);
    std::printf("style.maximizebox=%d\n", (style & WS_MAXIMIZEBOX) != 0);
    std::printf("style.minimizebox=%d\n", (style & WS_MINIMIZEBOX) != 0);
    std::printf("style.sysmenu=%d\n", (style & WS_SYSMENU) != 0);
    std::printf("style.caption=%d\n", (style & WS_CAPTION) == WS_CAPTION);

    RECT outer;
    GetWindowRect(window, &outer);
    RECT client;
    GetClientRect(window, &client);
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    std::printf("outer=%ld,%ld,%ld,%ld\n", outer.left, outer.top, outer.right - outer.left,
                outer.bottom - outer.top);
    std::printf("client=%ld,%ld,%ld,%ld\n", origin.x, origin.y, client.right, client.bottom);
    std::printf("zoomed=%d\n", IsZoomed(window) ? 1 : 0);

    const int midX = (outer.left + outer.right) / 2;
    const int midY = (outer.top + outer.bottom) / 2;
    printHit("left", window, outer.left + kEdgeInset, midY);
    printHit("right", window, outer.right - 1 - kEdgeInset, midY);
    printHit("top", window, midX, outer.top + kEdgeInset);
    printHit("bottom", window, midX, outer.bottom - 1 - kEdgeInset);
    printHit("topleft", window, outer.left + kEdgeInset, outer.top + kEdgeInset);
    printHit("topright", window, outer.right - 1 - kEdgeInset, outer.top + kEdgeInset);
    printHit("bottomleft", window, outer.left + kEdgeInset, outer.bottom - 1 - kEdgeInset);
    printHit("bottomright", window, outer.right - 1 - kEdgeInset, outer.bottom - 1 - kEdgeInset);
    printHit("caption", window, midX, (outer.top + origin.y) / 2);
    printHit("client", window, origin.x + client.right / 2, origin.y + client.bottom / 2);

    // On request, the title-bar buttons, found by the hit test along the middle of the title bar: the
    // centre of each. One pass, since each probe is a message to the program.
    if (argc == 3 && std::wcscmp(argv[2], L"buttons") == 0) {
        const int captionY = (outer.top + origin.y) / 2;
        const struct {
            const char *name;
            LRESULT hit;
        } buttons[] = {{"minimize", HTMINBUTTON}, {"maximize", HTMAXBUTTON}, {"close", HTCLOSE}};
        int first[std::size(buttons)];
        int last[std::size(buttons)];
        std::fill(std::begin(first), std::end(first), -1);
        for (int x = outer.left; x < outer.right; ++x) {
            const LRESULT hit = SendMessageW(window, WM_NCHITTEST, 0, MAKELPARAM(x, captionY));
            for (std::size_t i = 0; i < std::size(buttons); ++i) {
                if (hit == buttons[i].hit) {
                    if (first[i] < 0)
                        first[i] = x;
                    last[i] = x;
                }
            }
        }
        for (std::size_t i = 0; i < std::size(buttons); ++i) {
            if (first[i] >= 0)
                std::printf("button.%s=%d,%d\n", buttons[i].name, (first[i] + last[i]) / 2, captionY);
        }
    }

    // The last line tells the reader that it has the whole report.
    std::printf("end=1\n");
    std::fflush(stdout);
    return 0;
}
