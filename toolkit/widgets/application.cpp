#include "application.h"

#include "errorbox.h"
#include "errorguard.h"
#include "errortext.h"
#include "form.h"
#include "keyrepeat.h"
#include "programtitle.h"
#include "controlaccessibility.h"
#include "webpage.h"
#include "windowicon.h"

#include <QFileInfo>
#include <QKeyEvent>
#include <QScopedValueRollback>
#include <QStringList>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <cstring>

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
        std::_Exit(Application::kNoDisplayExitCode);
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

// The program's own error display: one modal error box, answered by the user.
class ErrorBoxPresenter : public Application::ErrorPresenter
{
public:
    bool present(const QString &title, const QString &text, QWidget *parent) override
    {
        ErrorBox box(title, text, parent);
        return box.exec() == QDialog::Accepted;
    }
};

#if defined(Q_OS_LINUX)
bool namesPlatform(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        // Qt reads "-platform name" and "--platform name"; nothing else names a platform.
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0)
            return true;
    }
    return false;
}
#endif

} // namespace

void displayEscapedError(const std::optional<std::string> &message)
{
    if (Application *app = Application::instance())
        app->showEscapedError(message);
}

bool handlersRunning()
{
    const Application *app = Application::instance();
    return app && !app->terminateRequested() && !app->errorMessagesOff();
}

void Application::prepareEnvironment(int &argc, char **argv)
{
    argc = withoutPlacement(argc, argv);
    g_commandName = argc > 0 ? QFileInfo(QString::fromLocal8Bit(argv[0])).fileName() : QString();
    if (!QCoreApplication::instance()) {
        g_startupNotes.clear();
        g_previousHandler = qInstallMessageHandler(startupMessage);
        g_watchingStartup = true;
    }
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    qunsetenv("QT_SCALE_FACTOR");
    qunsetenv("QT_SCREEN_SCALE_FACTORS");
#if defined(Q_OS_LINUX)
    // A platform the user names explicitly wins; otherwise X11 first, where windows are placed exactly.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !namesPlatform(argc, argv))
        qputenv("QT_QPA_PLATFORM", "xcb;wayland");
    // The program writes nothing: without a session bus, none is launched for it (D-Bus would start one
    // that outlives the program and leaves its address in the home folder). The user's standard bus in
    // the runtime folder is found without an address.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS") &&
        (runtime.isEmpty() || !QFileInfo(runtime + QStringLiteral("/bus")).exists()))
        qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
#else
    Q_UNUSED(argc);
    Q_UNUSED(argv);
#endif
}

Application::Application(int &argc, char **argv) : QApplication(argc, argv)
{
    // A window system was reached: what the platform said on the way is shown as usual.
    if (g_watchingStartup) {
        g_watchingStartup = false;
        qInstallMessageHandler(g_previousHandler);
        g_previousHandler = nullptr;
        for (const QString &note : std::as_const(g_startupNotes))
            qWarning("%s", qUtf8Printable(note));
        g_startupNotes.clear();
    }
}

Application::~Application()
{
    // The windows go before the application object they belong to.
    m_otherForms.clear();
    m_mainForm.reset();
}

Application *Application::instance() { return qobject_cast<Application *>(QCoreApplication::instance()); }

QString Application::programTitle()
{
    return QString::fromStdString(vz::programTitle(programFilePath().toStdString()));
}

void Application::initialize()
{
    requestPressOnlyKeyRepeat();
    if (!m_focusWatcher)
        m_focusWatcher = watchKeyboardFocus([this] { forgetReleasedKeys(); });
    m_initialized = true;
    setWindowIcon(programWindowIcon());
    // Screen readers ask for the controls' interfaces when they need them; none is made now.
    installControlAccessibility();
}

void Application::adopt(std::unique_ptr<Form> form)
{
    if (!m_mainForm)
        m_mainForm = std::move(form);
    else
        m_otherForms.push_back(std::move(form));
}

int Application::run(const std::function<void()> &startUp)
{
    // Start-up runs outside the event loop, so its errors are caught here; the box still shows them.
    if (!guarded(startUp) || !m_mainForm) {
        const int code = m_errorMessagesOff ? 0 : kStartupFailureExitCode;
        announceProgramEnd(code);
        return code;
    }
    m_mainForm->showAsMain();
    connect(m_mainForm.get(), &Form::closed, this, &Application::terminate);
    return exec();
}

void Application::terminate()
{
    m_terminateRequested = true;
    quit();
    announceProgramEnd(0);
}

void Application::showEscapedError(const std::optional<std::string> &message)
{
    // A drag in progress, such as a selection with the button held, ends.
    if (QWidget *grabber = QWidget::mouseGrabber())
        grabber->releaseMouse();
    if (!message)
        return;
    if (m_errorMessagesOff || m_terminateRequested || !m_initialized || m_handlingError)
        return;

    bool ok = false;
    {
        const QScopedValueRollback handling(m_handlingError, true);
        ErrorBoxPresenter box;
        ErrorPresenter &presenter = m_errorPresenter ? *m_errorPresenter : box;
        const QString title = programTitle();
        const QString text = QString::fromStdString(vz::errorBoxText(*message));
        noteErrorOnPage(title, text);
        ok = presenter.present(title, text, activeWindow());
    }
    if (ok)
        return;

    // Cancel ends the program at once through the ordinary shutdown; no handler of the program runs any more.
    m_errorMessagesOff = true;
    exit(0);
    announceProgramEnd(0);
}

void Application::trackKey(const QEvent &event)
{
    switch (event.type()) {
    case QEvent::KeyPress: {
        const auto &key = static_cast<const QKeyEvent &>(event);
        m_keysDown.insert(key.key(), key.nativeScanCode());
        break;
    }
    case QEvent::KeyRelease:
        if (!static_cast<const QKeyEvent &>(event).isAutoRepeat())
            m_keysDown.remove(static_cast<const QKeyEvent &>(event).key());
        break;
    case QEvent::ApplicationStateChange:
        // A key let go while another application had the keyboard was released there.
        if (applicationState() != Qt::ApplicationActive)
            m_keysDown.clear();
        break;
    default:
        break;
    }
}

void Application::forgetReleasedKeys()
{
    // Such as the Enter that closed the error box, let go before the window manager handed the keyboard
    // to the main window: otherwise its next real press would count as held, and commit nothing.
    if (m_keysDown.isEmpty())
        return;
    const std::optional<KeyCodeSet> down = keyCodesDownNow();
    if (!down)
        return;
    m_keysDown.removeIf([&down](const QHash<int, quint32>::iterator entry) {
        const quint32 code = entry.value();
        return code != 0 && code < down->size() && !down->test(code);
    });
}

bool Application::isHeldKeyPress(const QKeyEvent &event) const
{
    return event.isAutoRepeat() || &event == m_heldKeyPress;
}

bool Application::notify(QObject *receiver, QEvent *event)
{
    // A key event from the window system comes here for the window first, then again, the same event,
    // for the widget with the focus: it is counted on its first way through.
    const QKeyEvent *outerHeldPress = m_heldKeyPress;
    const QEvent *outerKeyEvent = m_keyEventInDelivery;
    const bool isKey = event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease;
    if (isKey && event->spontaneous() && event != m_keyEventInDelivery) {
        m_keyEventInDelivery = event;
        const auto *key = static_cast<const QKeyEvent *>(event);
        if (event->type() == QEvent::KeyPress)
            m_heldKeyPress = m_keysDown.contains(key->key()) ? key : nullptr;
        trackKey(*event);
    } else if (event->type() == QEvent::ApplicationStateChange) {
        trackKey(*event);
    }

    if (event->spontaneous() && (event->type() == QEvent::KeyPress || event->type() == QEvent::MouseButtonPress)) {
        if (const auto *widget = qobject_cast<QWidget *>(receiver)) {
            if (auto *form = qobject_cast<Form *>(widget->window()))
                form->noticeWindowSystemInput();
        }
    }

    // The last net: the program's handlers catch their own errors, so nothing should arrive here.
    std::optional<std::string> message;
    try {
        const bool handled = QApplication::notify(receiver, event);
        m_heldKeyPress = outerHeldPress;
        m_keyEventInDelivery = outerKeyEvent;
        return handled;
    } catch (const std::exception &error) {
        message = error.what();
    } catch (...) {
    }
    m_heldKeyPress = outerHeldPress;
    m_keyEventInDelivery = outerKeyEvent;
    displayEscapedError(message);
    return false;
}
