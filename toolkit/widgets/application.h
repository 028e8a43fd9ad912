#pragma once

#include "toolkit/widgets/errordisplay.h"
#include "toolkit/widgets/form.h"
#include "toolkit/widgets/heldkeys.h"
#include "toolkit/widgets/platform.h"
#include "toolkit/widgets/programend.h"

#include <QApplication>

#include <functional>
#include <memory>
#include <stdexcept>

namespace vz::toolkit {

// The application object: start-up, the main window, the event loop and its exit code. It asks which
// platform the program runs on (platform.h) and hands its parts on; it owns the one error display
// (errordisplay.h), which it hands to the windows it creates with the platform, and the held keys
// (heldkeys.h), and the program's end (programend.h). Every event passes it first, as the last net for
// errors.
class Application : public QApplication
{
    Q_OBJECT

public:
    // Process exit code when start-up fails before the loop and the user chooses OK in the error box.
    static constexpr int kStartupFailureExitCode = 217;

    // Must run before the application object exists; see startupenvironment.h.
    static void prepareEnvironment(int &argc, char **argv);

    Application(int &argc, char **argv);
    ~Application() override;

    static Application *instance();

    // Start-up: runs `startUp` (initialise, create the main window), then shows the main window and runs
    // the event loop. Returns the process exit code.
    int run(const std::function<void()> &startUp);

    void setRequireStoredLayout(bool require) { m_requireStoredLayout = require; }

    // Starts the windowing side of the program: the held keys, the icon, accessibility; errors are shown
    // from now on.
    void initialize();

    // Creates the main window, of class T, from its stored layout. The application owns it; there is one.
    template <typename T>
    T *createForm()
    {
        if (m_mainForm)
            throw std::logic_error("the main window exists already");
        auto form = std::make_unique<T>(formContext());
        form->load(m_requireStoredLayout);
        T *created = form.get();
        m_mainForm = std::move(form);
        return created;
    }

    Form *mainForm() const { return m_mainForm.get(); }

    ErrorDisplay &errorDisplay() { return m_errorDisplay; }
    const Platform &platform() const { return m_platform; }
    // What the windows it creates are handed: the error display and the platform.
    FormContext formContext() { return {m_errorDisplay, m_platform}; }

    // The main window has closed: the program ends with exit code 0, and nothing is committed or shown any
    // more.
    void terminate();

    // The last net for errors: the program's handlers catch their own, so nothing should arrive here.
    bool notify(QObject *receiver, QEvent *event) override;

private:
    // After a start-up failure whose error box has been answered.
    void endFailedStartUp();

    const Platform &m_platform;
    ProgramEnd m_end;
    ErrorDisplay m_errorDisplay;
    HeldKeys m_heldKeys;
    bool m_requireStoredLayout = false;
    std::unique_ptr<Form> m_mainForm;
};

} // namespace vz::toolkit
