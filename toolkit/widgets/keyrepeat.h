#pragma once

#include <QAbstractNativeEventFilter>

#include <bitset>
#include <functional>
#include <memory>
#include <optional>

// Asks the window system to report a held key as repeated presses and one release at the end. On X11 a
// held key otherwise arrives as release/press pairs that Qt does not always mark as repeats, and a value
// cell commits on every Enter release. Elsewhere repeats already come as presses, and this does nothing.
void requestPressOnlyKeyRepeat();

// The keys held down at this moment, by native scan code, where the window system can tell (X11); none
// elsewhere.
using KeyCodeSet = std::bitset<256>;
std::optional<KeyCodeSet> keyCodesDownNow();

// Calls `regained` each time the X server hands the keyboard focus to one of the program's windows. While
// another window had it, a key let go sent its release there, where the program never sees it: the caller
// can look again which keys are down. It stops watching when destroyed.
class KeyboardFocusWatcher final : public QAbstractNativeEventFilter
{
public:
    explicit KeyboardFocusWatcher(std::function<void()> regained) : m_regained(std::move(regained)) {}

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    std::function<void()> m_regained;
};

// A watcher installed on the running application, on X11; nullptr on other window systems.
std::unique_ptr<KeyboardFocusWatcher> watchKeyboardFocus(std::function<void()> regained);
