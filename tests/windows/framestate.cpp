// Reports how Windows sees the frame of the running main window, as the window system itself answers:
// its styles, its rectangles and the non-client hit test along its edges; on request where its title-bar
// buttons are, or what its open system menu shows. The Wine tests start it beside the program and compare
// its lines with what the frame must be.
//
//   framestate "<window caption>" [buttons|menu]
//
// Prints one "key=value" line each and "end=1" last; exit code 1 when no such window exists.

#include <windows.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <iterator>
#include <map>
#include <vector>

namespace {

// How far inside the outer edge the edge probes lie: within any frame's sizing border.
constexpr int kEdgeInset = 2;

void printHit(const char *where, HWND window, int x, int y)
{
    const LRESULT hit = SendMessageW(window, WM_NCHITTEST, 0, MAKELPARAM(x, y));
    std::printf("hit.%s=%ld\n", where, long(hit));
}

// The entries of a window's system menu, in the order Windows puts them; a separator comes before Close.
constexpr std::array<const char *, 5> kMenuEntriesBeforeSeparator = {"restore", "move", "size", "minimize",
                                                                     "maximize"};
constexpr const char *kMenuEntryAfterSeparator = "close";
// How far inside the pop-up's edges its items lie: past its border.
constexpr int kMenuBorder = 4;
// Blank rows an item's text may have inside it, between its letters and a mnemonic's underline.
constexpr int kMenuRowsInsideItem = 2;
// A separator is a line this many rows high at most, across most of the menu.
constexpr int kSeparatorRows = 3;
// Text darker than this in every channel is the menu's own text colour; greyed text is lighter.
constexpr int kDarkText = 64;
// Text lighter than this in every channel is the selected item's text on the selection colour.
constexpr int kLightText = 224;

struct Pixel {
    int red;
    int green;
    int blue;
    bool operator==(const Pixel &) const = default;
    bool dark() const { return red < kDarkText && green < kDarkText && blue < kDarkText; }
    bool light() const { return red > kLightText && green > kLightText && blue > kLightText; }
};

// What the open system menu of `window` shows, read from the screen as the user sees it: each entry
// enabled (drawn in the menu's text colour) or greyed. Windows' menus are not readable from another
// process under Wine, so the pixels are the way to see what the menu draws.
void printSystemMenu(HWND window)
{
    HWND popup = nullptr;
    while ((popup = FindWindowExW(nullptr, popup, L"#32768", nullptr))) {
        if (IsWindowVisible(popup) && GetWindow(popup, GW_OWNER) == window)
            break;
    }
    if (!popup) {
        std::printf("menu=none\n");
        return;
    }
    RECT box;
    GetWindowRect(popup, &box);
    const int width = box.right - box.left;
    const int height = box.bottom - box.top;
    std::printf("menu=%ld,%ld,%d,%d\n", box.left, box.top, width, height);

    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void *bits = nullptr;
    HBITMAP image = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ previous = SelectObject(memory, image);
    BitBlt(memory, 0, 0, width, height, screen, box.left, box.top, SRCCOPY);
    const auto *pixels = static_cast<const DWORD *>(bits);
    auto at = [&](int x, int y) {
        const DWORD p = pixels[y * width + x];
        return Pixel{int((p >> 16) & 0xff), int((p >> 8) & 0xff), int(p & 0xff)};
    };

    // The menu's ground is the colour most of its inside has; rows with anything else on them belong to
    // an item or a separator.
    std::map<DWORD, int> colours;
    for (int y = kMenuBorder; y < height - kMenuBorder; ++y) {
        for (int x = kMenuBorder; x < width - kMenuBorder; ++x)
            ++colours[pixels[y * width + x] & 0xffffff];
    }
    const auto commonest = std::max_element(colours.begin(), colours.end(),
                                            [](const auto &a, const auto &b) { return a.second < b.second; });
    const DWORD groundValue = commonest == colours.end() ? 0 : commonest->first;
    const Pixel ground{int((groundValue >> 16) & 0xff), int((groundValue >> 8) & 0xff), int(groundValue & 0xff)};
    struct Band {
        int top;
        int bottom;  // exclusive
        int filledRows = 0;
        bool dark = false;
        bool light = false;
    };
    std::vector<Band> bands;
    int blankRun = kMenuRowsInsideItem + 1;
    bool previousFilled = false;
    for (int y = kMenuBorder; y < height - kMenuBorder; ++y) {
        int ink = 0;
        bool dark = false;
        bool light = false;
        for (int x = kMenuBorder; x < width - kMenuBorder; ++x) {
            const Pixel p = at(x, y);
            if (p == ground)
                continue;
            ++ink;
            dark = dark || p.dark();
            light = light || p.light();
        }
        if (ink == 0) {
            ++blankRun;
            continue;
        }
        // The selection colour fills whole rows: where it begins or ends, so does an item.
        const bool filled = ink * 2 > width - 2 * kMenuBorder;
        if (blankRun > kMenuRowsInsideItem || bands.empty() || filled != previousFilled)
            bands.push_back({y, y + 1});
        previousFilled = filled;
        Band &band = bands.back();
        band.bottom = y + 1;
        band.filledRows += filled ? 1 : 0;
        band.dark = band.dark || dark;
        band.light = band.light || light;
        blankRun = 0;
    }
    SelectObject(memory, previous);
    DeleteObject(image);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);

    // Items before the first separator are the standard entries, the one after it is Close.
    std::size_t entry = 0;
    bool afterSeparator = false;
    for (const Band &band : bands) {
        const bool separator = band.bottom - band.top <= kSeparatorRows && band.filledRows > 0;
        if (separator) {
            if (afterSeparator)
                break;  // Wine adds entries of its own after Close
            afterSeparator = true;
            continue;
        }
        const char *name = nullptr;
        if (!afterSeparator && entry < kMenuEntriesBeforeSeparator.size())
            name = kMenuEntriesBeforeSeparator[entry++];
        else if (afterSeparator)
            name = kMenuEntryAfterSeparator;
        if (!name) {
            std::printf("menu.unexpected=%d\n", band.top);
            continue;
        }
        // The selected item is drawn on the selection colour, its text light when it is enabled.
        const bool selected = band.filledRows > kSeparatorRows;
        const bool enabled = selected ? band.light : band.dark;
        std::printf("menu.%s=%s\n", name, enabled ? "enabled" : "greyed");
        if (afterSeparator)
            break;
    }
}

} // namespace

int wmain(int argc, wchar_t *argv[])
{
    // Rectangles in the screen's own pixels, as the window system has them at any DPI: a process that does
    // not declare itself DPI-aware is told them scaled to 96 DPI.
    SetProcessDPIAware();
    if (argc != 2 && argc != 3)
        return 2;
    const bool buttonsWanted = argc == 3 && std::wcscmp(argv[2], L"buttons") == 0;
    const bool menuWanted = argc == 3 && std::wcscmp(argv[2], L"menu") == 0;
    if (argc == 3 && !buttonsWanted && !menuWanted)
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

    // On request, the title-bar buttons and the system menu's icon, found by the hit test along the middle
    // of the title bar: the centre of each. One pass, since each probe is a message to the program.
    if (buttonsWanted) {
        const int captionY = (outer.top + origin.y) / 2;
        const struct {
            const char *name;
            LRESULT hit;
        } buttons[] = {{"sysmenu", HTSYSMENU},
                       {"minimize", HTMINBUTTON},
                       {"maximize", HTMAXBUTTON},
                       {"close", HTCLOSE}};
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

    if (menuWanted)
        printSystemMenu(window);

    // The last line tells the reader that it has the whole report.
    std::printf("end=1\n");
    std::fflush(stdout);
    return 0;
}
