#include "webpage.h"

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

} // namespace

void prepareMainWindowOnPage(QWidget &window, QSize designSize)
{
    val::global("document").set("title", window.windowTitle().toStdString());
    val size = val::object();
    size.set("width", designSize.width());
    size.set("height", designSize.height());
    // The page makes its canvas at least this large and hands it the keyboard; Qt's screen follows the
    // canvas when the page tells it that its size changed.
    callPage("vzPrepareScreen", size);
}

QString programFilePath()
{
    // The program's file is not on the page's file system; the page says what it loaded.
    const val name = val::global("vzProgramName");
    if (name.typeOf().as<std::string>() != "string")
        return QCoreApplication::applicationFilePath();
    return QString::fromStdString(name.as<std::string>()) + QStringLiteral(".wasm");
}

void noteErrorOnPage(const QString &title, const QString &text)
{
    val::global("console").call<void>("error", (title + QStringLiteral(": ") + text).toStdString());
}

void announceProgramEnd(int exitCode)
{
    // Said once: closing the window after Cancel, say, ends nothing more.
    static bool announced = false;
    if (announced)
        return;
    announced = true;
    const QString name = QFileInfo(programFilePath()).completeBaseName();
    const QString line = QStringLiteral("%1: exit code %2").arg(name).arg(exitCode);
    val::global("console").call<void>("log", line.toStdString());
    callPage("vzProgramEnded", val(exitCode));
}
