#pragma once

#include "toolkit/core/guard.h"
#include "toolkit/widgets/programend.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <string>
#include <utility>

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
// the program's handlers run at all: until the program ends (programend.h). The application object owns
// the one display and hands it to the windows it creates; where Qt hands an event to the program's own
// code, the handler runs through guard(), so that no error unwinds through Qt's frames.
class ErrorDisplay : public QObject
{
    Q_OBJECT

public:
    // `windowSystem` opens the box and titles it; `end` ends the program when the user chooses Cancel. Both
    // outlive the display.
    ErrorDisplay(const WindowSystem &windowSystem, ProgramEnd &end);

    // Runs `handler` as one event handler of the program and shows what escapes it. Returns true when it
    // ran to its end; false when it failed, or did not run because the program has ended.
    template <typename Handler>
    bool guard(Handler &&handler) noexcept;

    // Shows an escaped error in one modal error box, unless the program is not ready yet or has ended, or a
    // box is open already; nothing for an error without a message. Cancel ends the program with exit code
    // 0, and no handler runs any more.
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

    // False once the program has ended (its window closed, or Cancel chosen in the error box): nothing is
    // committed or shown any more.
    bool handlersRunning() const { return !m_end.hasEnded(); }
    bool shutdownRequested() const { return m_end.hasEnded(); }

    // Puts `presenter` in place of the error box (the caller keeps it alive while it is set); nullptr
    // brings the box back.
    void setPresenter(ErrorPresenter *presenter) { m_presenter = presenter; }

    // The title of the error box, derived from the running executable's file name.
    QString title() const;

signals:
    // The error box has been answered, and the window under it goes on (after Cancel, the program ends).
    void boxClosed();

private:
    void answered(bool ok);

    const WindowSystem &m_windowSystem;
    ProgramEnd &m_end;
    ErrorPresenter *m_presenter = nullptr;  // none: the modal error box
    bool m_boxesBlock = true;
    bool m_ready = false;
    bool m_showing = false;
};

template <typename Handler>
bool ErrorDisplay::guard(Handler &&handler) noexcept
{
    if (!handlersRunning())
        return false;
    return runGuarded(std::forward<Handler>(handler), [this](const std::optional<std::string> &message) {
        show(message);
    });
}

} // namespace vz::toolkit
