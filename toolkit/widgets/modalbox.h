#pragma once

#include <functional>

class QDialog;

namespace vz::toolkit {

class WindowSystem;

// The one way the program opens a box over a window: the error box, the lab's boxes and the name of a
// download alike. `box`, made with `new` for this one answer and with the window under it as its parent, is
// modal and goes once answered. Where `waits` is set it runs a loop of its own until it is answered
// (QDialog::exec); otherwise it opens through the window system (WindowSystem::openModal) and the program's
// loop goes on, which works where no nested loop can run. Once it is answered, the window system hears that
// the window under it goes on (WindowSystem::modalBoxClosed), and then `answered`, if any, has the box's
// result.
void openModalBox(const WindowSystem &windowSystem, QDialog *box, bool waits,
                  std::function<void(int result)> answered = {});

} // namespace vz::toolkit
