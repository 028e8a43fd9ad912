#pragma once

#include <exception>
#include <optional>
#include <string>

// Where Qt hands an event to the program's own code, errors are caught and passed on to the one error
// display (errordisplay.h); they must never unwind through Qt's frames.

// Shows an escaped error: a message when it carried one, nothing otherwise.
void displayEscapedError(const std::optional<std::string> &message);

// False once the program is shutting down or the user chose Cancel in the error box: from then on none of
// the program's handlers runs.
bool handlersRunning();

// Runs `handler` as one event handler of the program. Returns true when it ran to its end.
template <typename Handler>
bool guarded(Handler &&handler) noexcept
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
    displayEscapedError(message);
    return false;
}
