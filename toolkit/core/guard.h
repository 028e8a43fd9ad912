#pragma once

#include <exception>
#include <optional>
#include <string>
#include <utility>

namespace vz::toolkit {

// Runs `handler` where control came from Qt (an event, a signal, a dialog's answer) and hands what escapes
// it to `failed`: its message, or nullopt for something thrown that carries none. Nothing unwinds through
// Qt's frames. `failed` runs outside the catch block, so a box it shows does not run its loop with an
// exception in flight. True when the handler ran to its end.
template <typename Handler, typename Failed>
bool runGuarded(Handler &&handler, Failed &&failed) noexcept
{
    std::optional<std::string> message;
    try {
        std::forward<Handler>(handler)();
        return true;
    } catch (const std::exception &error) {
        message = error.what();
    } catch (...) {
        // Not an error that carries a message.
    }
    std::forward<Failed>(failed)(message);
    return false;
}

} // namespace vz::toolkit
