#include "application.h"

#include "errorbox.h"
#include "errorguard.h"
#include "errortext.h"
#include "form.h"
#include "keyrepeat.h"
#include "programtitle.h"
#include "controlaccessibility.h"

#include <QIcon>
#include <QKeyEvent>
#include <QScopedValueRollback>
#include <QWidget>

#include <cstring>

namespace {

bool namesPlatform(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        // Qt reads "-platform name" and "--platform name"; nothing else names a platform.
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0)
            return true;
    }
    return false;
}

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

void Application::prepareEnvironment(int argc, char **argv)
{
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    qunsetenv("QT_SCALE_FACTOR");
    qunsetenv("QT_SCREEN_SCALE_FACTORS");
#if defined(Q_OS_LINUX)
    // A platform the user names explicitly wins; otherwise X11 first, where windows are placed exactly.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !namesPlatform(argc, argv))
        qputenv("QT_QPA_PLATFORM", "xcb;wayland");
#else
    Q_UNUSED(argc);
    Q_UNUSED(argv);
#endif
}

Application::Application(int &argc, char **argv) : QApplication(argc, argv) {}

Application::~Application()
{
    // The windows go before the application object they belong to.
    m_otherForms.clear();
    m_mainForm.reset();
}

Application *Application::instance() { return qobject_cast<Application *>(QCoreApplication::instance()); }

QString Application::programTitle()
{
    return QString::fromStdString(vz::programTitle(QCoreApplication::applicationFilePath().toStdString()));
}

void Application::initialize()
{
    requestPressOnlyKeyRepeat();
    m_initialized = true;
    setWindowIcon(QIcon(QStringLiteral(":/MAINICON")));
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
    if (!guarded(startUp) || !m_mainForm)
        return m_errorMessagesOff ? 0 : kStartupFailureExitCode;
    m_mainForm->showAsMain();
    connect(m_mainForm.get(), &Form::closed, this, &Application::terminate);
    return exec();
}

void Application::terminate()
{
    m_terminateRequested = true;
    quit();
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

    int choice = QDialog::Rejected;
    {
        const QScopedValueRollback handling(m_handlingError, true);
        ErrorBox box(programTitle(), QString::fromStdString(vz::errorBoxText(*message)), activeWindow());
        choice = box.exec();
    }
    if (choice == QDialog::Accepted)
        return;

    // Cancel ends the program at once through the ordinary shutdown; no handler of the program runs any more.
    m_errorMessagesOff = true;
    exit(0);
}

void Application::trackKey(const QEvent &event)
{
    switch (event.type()) {
    case QEvent::KeyPress:
        m_keysDown.insert(static_cast<const QKeyEvent &>(event).key());
        break;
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

bool Application::isHeldKeyPress(const QKeyEvent &event) const
{
    return event.isAutoRepeat() || &event == m_heldKeyPress;
}

bool Application::notify(QObject *receiver, QEvent *event)
{
    // A press is delivered once through here, then handed on from widget to parent inside Qt.
    const QKeyEvent *outerHeldPress = m_heldKeyPress;
    if (event->type() == QEvent::KeyPress && event->spontaneous()) {
        const auto *press = static_cast<const QKeyEvent *>(event);
        m_heldKeyPress = m_keysDown.contains(press->key()) ? press : nullptr;
    }
    if (event->spontaneous() || event->type() == QEvent::ApplicationStateChange)
        trackKey(*event);

    // The last net: the program's handlers catch their own errors, so nothing should arrive here.
    std::optional<std::string> message;
    try {
        const bool handled = QApplication::notify(receiver, event);
        m_heldKeyPress = outerHeldPress;
        return handled;
    } catch (const std::exception &error) {
        message = error.what();
    } catch (...) {
    }
    m_heldKeyPress = outerHeldPress;
    displayEscapedError(message);
    return false;
}
