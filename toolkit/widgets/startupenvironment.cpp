#include "toolkit/widgets/startupenvironment.h"

#include "toolkit/widgets/windowsystem.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QStringList>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace vz::toolkit {

namespace {

// Qt's options that place the first window it shows, each followed by a value.
bool placesWindow(const char *option)
{
    for (const char *name : {"-geometry", "--geometry", "-qwindowgeometry", "--qwindowgeometry"}) {
        if (std::strcmp(option, name) == 0)
            return true;
    }
    return false;
}

// Takes the options that would move the window out of the arguments; returns the new count.
int withoutPlacement(int argc, char **argv)
{
    int kept = argc > 0 ? 1 : 0;
    for (int i = 1; i < argc; ++i) {
        if (placesWindow(argv[i])) {
            ++i;  // and its value
            continue;
        }
        argv[kept++] = argv[i];
    }
    if (kept < argc)
        argv[kept] = nullptr;
    return kept;
}

// What the platform said while the application object was being made: shown only if it fails.
bool g_watchingStartup = false;
QtMessageHandler g_previousHandler = nullptr;
QStringList g_startupNotes;
QString g_commandName;  // how the program was started, for the one line

void startupMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    const bool fromPlatform = context.category && std::strncmp(context.category, "qt.qpa", 6) == 0;
    if (type == QtFatalMsg) {
        // No window system could be reached: one clear line instead of Qt's advice, and no core dump.
        const QString reason = g_startupNotes.isEmpty() ? message.section(QLatin1Char('\n'), 0, 0)
                                                        : g_startupNotes.first();
        const QString line = QStringLiteral("%1: cannot open a window: %2\n")
                                 .arg(g_commandName, reason.trimmed());
        std::fputs(line.toLocal8Bit().constData(), stderr);
        std::fflush(stderr);
        std::_Exit(startupenvironment::kNoDisplayExitCode);
    }
    if (fromPlatform) {
        g_startupNotes.append(message);
        return;
    }
    if (g_previousHandler)
        g_previousHandler(type, context, message);
    else
        std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
}

} // namespace

namespace startupenvironment {

void prepare(int &argc, char **argv, const WindowSystem &windowSystem)
{
    argc = withoutPlacement(argc, argv);
    g_commandName = argc > 0 ? QFileInfo(QString::fromLocal8Bit(argv[0])).fileName() : QString();
    if (!QCoreApplication::instance()) {
        g_startupNotes.clear();
        g_previousHandler = qInstallMessageHandler(startupMessage);
        g_watchingStartup = true;
    }
    // The layout is in the desktop's logical pixels and Qt scales it to the screen's. The factor is taken
    // as the desktop gives it (Qt 6's default, said here because the layout relies on it): 150 % draws
    // the window at 1.5 times its design, not rounded to 2. QT_SCALE_FACTOR_ROUNDING_POLICY still wins.
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    windowSystem.prepareEnvironment(argc, argv);
}

void windowSystemReached()
{
    if (!g_watchingStartup)
        return;
    g_watchingStartup = false;
    qInstallMessageHandler(g_previousHandler);
    g_previousHandler = nullptr;
    for (const QString &note : std::as_const(g_startupNotes))
        qWarning("%s", qUtf8Printable(note));
    g_startupNotes.clear();
}

} // namespace startupenvironment

} // namespace vz::toolkit
