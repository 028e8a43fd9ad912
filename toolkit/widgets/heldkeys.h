#pragma once

#include <QHash>
#include <QObject>

#include <memory>

class QAbstractNativeEventFilter;
class QKeyEvent;
class QWindow;

namespace vz::toolkit {

class WindowSystem;

// Which keys are held down, so that a press of a key that is down already reaches the program as what it
// is, a repeat, also where the window system does not mark it as one. When held keys repeat as presses
// only, as the program asks of X11, the repeats of a key whose first press went to another window (such as
// the error box it closed) arrive unmarked; such a press is delivered as a repeat instead. An event filter
// of the application: it sees each key event from the window system on its way to its window, before any
// widget.
class HeldKeys : public QObject
{
    Q_OBJECT

public:
    // `windowSystem` repeats keys as presses and tells which keys are down; it outlives the held keys.
    explicit HeldKeys(const WindowSystem &windowSystem, QObject *parent = nullptr);
    ~HeldKeys() override;

    // Once the application object exists: filters its events, asks the window system for press-only
    // repeats and starts watching the keyboard focus.
    void start();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Notes a key event reaching `window`; true when it was delivered again, as a repeat, instead.
    bool track(QWindow &window, QKeyEvent &key);
    // Forgets the keys that are no longer down: their releases went to another window.
    void forgetReleasedKeys() noexcept;

    const WindowSystem &m_windowSystem;
    QHash<int, quint32> m_keysDown;  // pressed, not released yet: key → native scan code
    std::unique_ptr<QAbstractNativeEventFilter> m_focusWatcher;
    bool m_started = false;
};

} // namespace vz::toolkit
