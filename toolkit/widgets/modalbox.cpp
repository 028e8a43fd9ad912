/*
 * Both ways of opening end in the same closure, which tells the window system first and the caller
 * second; they differ in who runs it and who deletes the box.
 */
#include "toolkit/widgets/modalbox.h"

#include "toolkit/widgets/windowsystem.h"

#include <QDialog>
#include <QPointer>

namespace vz::toolkit {

void openModalBox(const WindowSystem &windowSystem, QDialog *box, bool waits,
                  std::function<void(int result)> answered)
{
    // The window under the box may go while the box is open.
    auto closed = [&windowSystem, owner = QPointer<QWidget>(box->parentWidget()),
                   answered = std::move(answered)](int result) {
        windowSystem.modalBoxClosed(owner);
        if (answered)
            answered(result);
    };
    if (waits) {
        // If the parent window is destroyed during exec(), it takes the box with it: the pointer
        // is then null and the delete does nothing.
        const QPointer<QDialog> open(box);
        closed(box->exec());
        delete open.data();
        return;
    }
    box->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(box, &QDialog::finished, box, std::move(closed));
    windowSystem.openModal(*box);
}

} // namespace vz::toolkit
