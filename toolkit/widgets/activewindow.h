#pragma once

class QWidget;

namespace vz::toolkit {

// Makes Qt take a window as the active one at once (nullptr: none of the program's), as when the window
// system reports an activation. QWidget::activateWindow() only asks the window system, whose answer comes
// later or, with some window managers after a modal box, not at all.
void setActiveWindowNow(QWidget *window);

} // namespace vz::toolkit
