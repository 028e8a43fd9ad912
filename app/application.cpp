#include "application.h"

#include "accessibility.h"
#include "errorbox.h"
#include "errorguard.h"
#include "errortext.h"
#include "form.h"
#include "keyrepeat.h"
#include "programtitle.h"
#include "windowicon.h"

#include <QWidget>

#include <cstring>

namespace {

bool namesPlatform(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        const char *option = argv[i][0] == '-' && argv[i][1] == '-' ? argv[i] + 1 : argv[i];
        if (std::strcmp(option, "-platform") == 0 || std::strncmp(option, "-platform=", 10) == 0)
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
    setWindowIcon(programWindowIcon());
    // Screen readers ask for the cells' and squares' interfaces when they need them; none is made now.
    installAccessibleInterfaces();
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

    m_handlingError = true;
    ErrorBox box(programTitle(), QString::fromStdString(vz::errorBoxText(*message)), activeWindow());
    const int choice = box.exec();
    m_handlingError = false;
    if (choice == QDialog::Accepted)
        return;

    // Cancel ends the program at once through the ordinary shutdown; no handler of the program runs any more.
    m_errorMessagesOff = true;
    exit(0);
}

bool Application::notify(QObject *receiver, QEvent *event)
{
    // The last net: the program's handlers catch their own errors, so nothing should arrive here.
    std::optional<std::string> message;
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &error) {
        message = error.what();
    } catch (...) {
    }
    displayEscapedError(message);
    return false;
}
