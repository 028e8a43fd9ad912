#include "toolkit/widgets/application.h"

#include "toolkit/core/guard.h"
#include "toolkit/widgets/controlaccessibility.h"
#include "toolkit/widgets/platform.h"
#include "toolkit/widgets/startupenvironment.h"
#include "toolkit/widgets/windowicon.h"
#include "toolkit/widgets/windowsystem.h"

#include <optional>
#include <string>

namespace vz::toolkit {

// Where the program starts: the one place that asks which platform it runs on.
void Application::prepareEnvironment(int &argc, char **argv)
{
    startupenvironment::prepare(argc, argv, Platform::current().windowSystem);
}

Application::Application(int &argc, char **argv)
    : QApplication(argc, argv),
      m_platform(Platform::current()),
      m_end(m_platform.windowSystem),
      m_errorDisplay(m_platform.windowSystem, m_end),
      m_heldKeys(m_platform.windowSystem)
{
    // A window system was reached.
    startupenvironment::windowSystemReached();
}

Application::~Application()
{
    // The window goes before the application object it belongs to.
    m_mainForm.reset();
}

Application *Application::instance() { return qobject_cast<Application *>(QCoreApplication::instance()); }

void Application::initialize()
{
    m_heldKeys.start();
    m_errorDisplay.setReady();
    setWindowIcon(programWindowIcon());
    // Screen readers ask for the controls' interfaces when they need them; none is made now.
    installControlAccessibility();
}

int Application::run(const std::function<void()> &startUp)
{
    // Start-up runs outside the event loop, so its errors are caught here; the box still shows them.
    if (m_errorDisplay.guard(startUp) && m_mainForm) {
        m_mainForm->showAsMain();
        connect(m_mainForm.get(), &Form::closed, this, &Application::terminate);
        return exec();
    }
    // A box that does not block is answered in the event loop, which ends with the answer.
    if (m_errorDisplay.isShowing()) {
        connect(&m_errorDisplay, &ErrorDisplay::boxClosed, this, &Application::endFailedStartUp);
        exec();
    }
    endFailedStartUp();
    return m_end.exitCode().value_or(kStartupFailureExitCode);
}

// After Cancel the program has ended already, with exit code 0.
void Application::endFailedStartUp() { m_end.end(kStartupFailureExitCode); }

void Application::terminate() { m_end.end(0); }

bool Application::notify(QObject *receiver, QEvent *event)
{
    bool handled = false;
    runGuarded([&] { handled = QApplication::notify(receiver, event); },
               [this](const std::optional<std::string> &message) { m_errorDisplay.show(message); });
    return handled;
}

} // namespace vz::toolkit
