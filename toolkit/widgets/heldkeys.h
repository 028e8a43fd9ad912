#pragma once

#include <QHash>

#include <memory>

class QAbstractNativeEventFilter;
class QEvent;
class QKeyEvent;

// Which keys are held down, so that a press of a key that is down already counts as a repeat, also where
// the window system does not mark it as one. When held keys repeat as presses only, as the program asks
// of X11, the repeats of a key whose first press went to another window (such as the error box it closed)
// arrive unmarked. The application object sees every event first and opens a Delivery for each.
class HeldKeys
{
public:
    HeldKeys();
    ~HeldKeys();

    // Asks the window system for press-only repeats and starts watching the keyboard focus; once the
    // application object exists.
    void start();

    // True for a press of a key that is held down already: a repeat.
    bool isHeldPress(const QKeyEvent &event) const;

    // One delivery of an event to one receiver. A key event from the window system is delivered to the
    // window first, then again, the same event, to the widget with the focus: it is counted on its first
    // way through. What a delivery changes is undone when it ends, so a nested event loop (a modal box)
    // leaves the outer key event as it was.
    class Delivery
    {
    public:
        Delivery(HeldKeys &keys, const QEvent &event);
        ~Delivery();
        Delivery(const Delivery &) = delete;
        Delivery &operator=(const Delivery &) = delete;

    private:
        HeldKeys &m_keys;
        const QKeyEvent *m_outerHeldPress;
        const QEvent *m_outerKeyEvent;
    };

private:
    void track(const QEvent &event);
    // Forgets the keys that are no longer down: their releases went to another window.
    void forgetReleasedKeys();

    QHash<int, quint32> m_keysDown;             // pressed, not released yet: key → native scan code
    std::unique_ptr<QAbstractNativeEventFilter> m_focusWatcher;
    const QKeyEvent *m_heldPress = nullptr;    // the press being delivered, when its key was down already
    const QEvent *m_keyEventInDelivery = nullptr;
};
