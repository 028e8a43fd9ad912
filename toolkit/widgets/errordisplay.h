#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <exception>
#include <functional>
#include <optional>
#include <string>

class QWidget;

namespace vz::toolkit {

class WindowSystem;

// How the error display puts a message before the user. The program shows the modal error box; tests
// may put in a presenter of their own that records the messages instead.
class ErrorPresenter
{
public:
    using Answered = std::function<void(bool ok)>;
    virtual ~ErrorPresenter() = default;
    // Shows `text` under `title` over `parent` and calls `answered` with the answer, true for OK and false
    // for Cancel: before it returns when the box runs a modal loop of its own, or later when it does not.
    virtual void present(const QString &title, const QString &text, QWidget *parent, Answered answered) = 0;
};

// The one place that shows every error escaping an event handler of the program, and that knows whether
// the program's handlers run at all. The application object owns the one display and hands it to the
// windows it creates; where Qt hands an event to the program's own code, the handler runs through guard(),
// so that no error unwinds through Qt's frames.
class ErrorDisplay : public QObject
{
    Q_OBJECT

public:
    // `windowSystem` opens the box and titles it; it outlives the display.
    explicit ErrorDisplay(const WindowSystem &windowSystem);

    // Runs `handler` as one event handler of the program and shows what escapes it. Returns true when it
    // ran to its end; false when it failed, or did not run because the program is ending.
    template <typename Handler>
    bool guard(Handler &&handler) noexcept;

    // Shows an escaped error in one modal error box, unless the program is not ready yet, is shutting
    // down or the user has ended it from a box, or a box is open already; nothing for an error without a
    // message. Cancel ends the event loop with exit code 0, and no handler runs any more.
    void show(const std::optional<std::string> &message);
    // An error box is open.
    bool isShowing() const { return m_showing; }

    // Whether the box runs a modal loop of its own until it is answered (QDialog::exec), as on the
    // desktop, or is shown and lets the program's loop go on, as where nested loops cannot run; modal
    // either way, so nothing reaches the window under it. The window system's way by default.
    bool boxesBlock() const { return m_boxesBlock; }
    void setBoxesBlock(bool block) { m_boxesBlock = block; }

    // Errors are shown from now on: the windowing side of the program has started.
    void setReady() { m_ready = true; }
    // The program is shutting down: nothing is committed or shown any more.
    void stopHandlers() { m_handlersStopped = true; }

    // False once the program is shutting down or the user chose Cancel in the error box.
    bool handlersRunning() const { return !m_handlersStopped && !m_cancelled; }
    bool shutdownRequested() const { return m_handlersStopped; }
    // The user chose Cancel in an error box.
    bool cancelled() const { return m_cancelled; }

    // Puts `presenter` in place of the error box (the caller keeps it alive while it is set); nullptr
    // brings the box back.
    void setPresenter(ErrorPresenter *presenter) { m_presenter = presenter; }

    // The title of the error box, derived from the running executable's file name.
    QString title() const;

signals:
    // The error box has been answered, and the window under it goes on (after Cancel, the program ends).
    void boxClosed();

private:
    void answered(const QPointer<QWidget> &owner, bool ok);

    const WindowSystem &m_windowSystem;
    ErrorPresenter *m_presenter = nullptr;  // none: the modal error box
    bool m_boxesBlock = true;
    bool m_ready = false;
    bool m_showing = false;
    bool m_cancelled = false;
    bool m_handlersStopped = false;
};

template <typename Handler>
bool ErrorDisplay::guard(Handler &&handler) noexcept
{
    if (!handlersRunning())
        return false;
    std::optional<std::string> message;
    try {
        handler();
        return true;
    } catch (const std::exception &error) {
        message = error.what();
    } catch (...) {
        // Not an error that carries a message: nothing is shown.
    }
    // Shown outside the catch block, so the box's modal loop does not run with an exception in flight.
    show(message);
    return false;
}

} // namespace vz::toolkit
