// The platform seam on a web page (Qt for WebAssembly), where the browser is the window system: one canvas
// is the screen, the page keeps what the program reports, and there is no process that exits.

#include "platform.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QWidget>

#include <emscripten/val.h>

#include <string>

using emscripten::val;

namespace {

// The page's hook, when the page that loaded the program provides it (index.html does).
void callPage(const char *function, const val &argument)
{
    val hook = val::global(function);
    if (hook.typeOf().as<std::string>() == "function")
        hook(argument);
}

class WasmPlatform final : public Platform
{
public:
    // Before the main window is first shown: the page takes its caption as its title, and the screen is at
    // least the window's size, so a smaller page scrolls rather than cuts the window; the keyboard goes to
    // it. The page has no frame to fix and no place to put it.
    bool prepareFixedFrame(QWidget &window, QPoint /*designPosition*/) const override
    {
        val::global("document").set("title", window.windowTitle().toStdString());
        val size = val::object();
        size.set("width", window.width());
        size.set("height", window.height());
        // The page makes its canvas at least this large and hands it the keyboard; Qt's screen follows the
        // canvas when the page tells it that its size changed.
        callPage("vzPrepareScreen", size);
        return false;
    }

    QString programFilePath() const override
    {
        // The program's file is not on the page's file system; the page says what it loaded.
        const val name = val::global("vzProgramName");
        if (name.typeOf().as<std::string>() != "string")
            return Platform::programFilePath();
        return QString::fromStdString(name.as<std::string>()) + QStringLiteral(".wasm");
    }

    // The browser keeps what a page reports in its console.
    void errorShown(const QString &title, const QString &text) const override
    {
        val::global("console").call<void>("error", (title + QStringLiteral(": ") + text).toStdString());
    }

    // Qt for WebAssembly leaves no window active when a modal box closes, so keys reach none: the window
    // under the box is made active again, as a desktop's window manager does.
    void errorBoxClosed(QWidget *owner) const override
    {
        if (owner && owner->isVisible())
            owner->activateWindow();
    }

    // Linked with ASYNCIFY, Qt suspends the program in a modal loop until the browser hands it the next
    // event; linked without (CMake's VZ_WASM_NESTED_EVENT_LOOPS), a modal box opens and returns.
    bool runsNestedEventLoops() const override { return VZ_WASM_NESTED_EVENT_LOOPS; }

    // A drag's loop would spin without ever handing the browser back: with ASYNCIFY, the one suspension
    // Emscripten allows is the error box's; without, there is none.
    bool runsDragLoops() const override { return false; }

    // The page shows that the program has ended and offers to start again, and writes the code to its
    // console. Said once: closing the window after Cancel, say, ends nothing more.
    void programEnded(int exitCode) const override
    {
        static bool announced = false;
        if (announced)
            return;
        announced = true;
        const QString name = QFileInfo(programFilePath()).completeBaseName();
        const QString line = QStringLiteral("%1: exit code %2").arg(name).arg(exitCode);
        val::global("console").call<void>("log", line.toStdString());
        callPage("vzProgramEnded", val(exitCode));
    }
};

} // namespace

const Platform &Platform::current()
{
    static const WasmPlatform wasm;
    return wasm;
}
