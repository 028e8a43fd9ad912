#pragma once

#include <optional>

namespace vz::toolkit {

class WindowSystem;

// The one place that ends the program, with its exit code: the main window closed (0), Cancel in the
// error box (0), a failed start-up whose box was answered with OK. The first end is the program's end; a
// later one changes nothing, so the window closing after Cancel, say, ends nothing more.
class ProgramEnd
{
public:
    // `windowSystem` is told of the end; it outlives this.
    explicit ProgramEnd(const WindowSystem &windowSystem);

    ProgramEnd(const ProgramEnd &) = delete;
    ProgramEnd &operator=(const ProgramEnd &) = delete;

    // Ends the program's event loops with `exitCode`, unless the program has ended already. The window
    // system hears of it first: on a web page Qt may end the runtime within the loop's end.
    void end(int exitCode);

    bool hasEnded() const { return m_exitCode.has_value(); }
    // The code the program ended with; nullopt while it runs.
    std::optional<int> exitCode() const { return m_exitCode; }

private:
    const WindowSystem &m_windowSystem;
    std::optional<int> m_exitCode;
};

} // namespace vz::toolkit
