#pragma once

#include <QApplication>
#include <QHash>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class Form;
class KeyboardFocusWatcher;
class QKeyEvent;

// The application object: start-up, the event loop, and the one place that shows every error escaping an
// event handler.
class Application : public QApplication
{
    Q_OBJECT

public:
    // Process exit code when start-up fails before the loop and the user chooses OK in the error box.
    static constexpr int kStartupFailureExitCode = 217;

    // How the error display puts a message before the user. The program shows the modal error box; tests
    // may put in a presenter of their own that records the messages instead.
    class ErrorPresenter
    {
    public:
        virtual ~ErrorPresenter() = default;
        // Shows `text` under `title` over `parent` and waits for the answer: true for OK, false for Cancel.
        virtual bool present(const QString &title, const QString &text, QWidget *parent) = 0;
    };

    // Must run before the application object exists: the layout is in exact pixels, and on Linux the X11
    // platform keeps the window at its designed place also in a Wayland session. Qt's options that would
    // move or size the first window are taken out of the arguments, so the window keeps its designed
    // place. Until the application object exists, a failure to reach any display ends the process with
    // one line on standard error and kNoDisplayExitCode.
    static void prepareEnvironment(int &argc, char **argv);

    // Process exit code when no window system could be reached at all.
    static constexpr int kNoDisplayExitCode = 1;

    Application(int &argc, char **argv);
    ~Application() override;

    static Application *instance();

    // Start-up: runs `startUp` (initialise, create the main window), then shows the main window and runs
    // the event loop. Returns the process exit code.
    int run(const std::function<void()> &startUp);

    void setRequireStoredLayout(bool require) { m_requireStoredLayout = require; }

    // Starts the windowing side of the program and sets the application's icon.
    void initialize();

    // Creates a window of class T from its stored layout. The first one created is the main window.
    template <typename T>
    T *createForm()
    {
        auto form = std::make_unique<T>();
        form->load(m_requireStoredLayout);
        T *created = form.get();
        adopt(std::move(form));
        return created;
    }

    Form *mainForm() const { return m_mainForm.get(); }

    // The application error display, for an escaped error: shows one modal error box, unless the
    // program is not initialised yet, is shutting down or the user has ended it from a box.
    void showEscapedError(const std::optional<std::string> &message);

    // Sets terminate requested: the event loop ends; nothing is committed or shown any more.
    void terminate();

    // Puts `presenter` in place of the error box (the caller keeps it alive while it is set); nullptr
    // brings the box back.
    void setErrorPresenter(ErrorPresenter *presenter) { m_errorPresenter = presenter; }

    bool terminateRequested() const { return m_terminateRequested; }
    bool errorMessagesOff() const { return m_errorMessagesOff; }

    // The title of the error box, derived from the running executable's file name.
    static QString programTitle();

    bool notify(QObject *receiver, QEvent *event) override;

    // True for a press of a key that is held down already: a repeat, also where the window system does not
    // mark it as one. When held keys repeat as presses only, as the program asks of X11, the repeats of a
    // key whose first press went to another window (such as the error box it closed) arrive unmarked.
    bool isHeldKeyPress(const QKeyEvent &event) const;

private:
    void adopt(std::unique_ptr<Form> form);
    // Keeps track of the keys held down, for isHeldKeyPress().
    void trackKey(const QEvent &event);
    // Forgets the keys that are no longer down: their releases went to another window.
    void forgetReleasedKeys();

    std::unique_ptr<Form> m_mainForm;
    std::vector<std::unique_ptr<Form>> m_otherForms;
    ErrorPresenter *m_errorPresenter = nullptr;  // none: the modal error box
    bool m_requireStoredLayout = false;
    bool m_initialized = false;
    bool m_handlingError = false;
    bool m_errorMessagesOff = false;
    bool m_terminateRequested = false;
    QHash<int, quint32> m_keysDown;              // pressed, not released yet: key → native scan code
    std::unique_ptr<KeyboardFocusWatcher> m_focusWatcher;
    const QKeyEvent *m_heldKeyPress = nullptr;  // the press being delivered, when its key was down already
    const QEvent *m_keyEventInDelivery = nullptr;
};
