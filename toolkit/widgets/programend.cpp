/*
 * Latches the first exit code, then passes it to the window system and to Qt.
 */
#include "toolkit/widgets/programend.h"

#include "toolkit/widgets/windowsystem.h"

#include <QCoreApplication>

namespace vz::toolkit {

ProgramEnd::ProgramEnd(const WindowSystem &windowSystem) : m_windowSystem(windowSystem) {}

void ProgramEnd::end(int exitCode)
{
    // Tests for presence, not value: an earlier end with code 0 returns here too.
    if (m_exitCode)
        return;
    m_exitCode = exitCode;
    m_windowSystem.programEnded(exitCode);
    QCoreApplication::exit(exitCode);
}

} // namespace vz::toolkit
