#include "toolkit/widgets/commitcoordinator.h"

#include "toolkit/widgets/activewindow.h"
#include "toolkit/widgets/editcontrol.h"
#include "toolkit/widgets/errordisplay.h"
#include "toolkit/widgets/shapecontrol.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>

namespace vz::toolkit {

CommitCoordinator::CommitCoordinator(QWidget &window, ErrorDisplay &errors) : m_window(window), m_errors(errors) {}

void CommitCoordinator::addEdit(EditControl *edit, Handler editingDone)
{
    m_editingDone.insert(edit, std::move(editingDone));
    connect(edit, &EditControl::keyReleased, this, [this, edit](int key) { keyReleased(edit, key); });
    connect(edit, &EditControl::focusLeaving, this,
            [this, edit](Qt::FocusReason reason) { focusLeaving(edit, reason); });
    connect(edit, &EditControl::entered, this, [this, edit](Qt::FocusReason reason) { entered(edit, reason); });
}

void CommitCoordinator::addShape(ShapeControl *shape)
{
    connect(shape, &ShapeControl::pressed, this, &CommitCoordinator::shapePressed);
}

void CommitCoordinator::watchWindowSystemInput()
{
    if (QWindow *native = m_window.windowHandle())
        native->installEventFilter(this);
}

bool CommitCoordinator::commit(EditControl *edit)
{
    const Handler editingDone = m_editingDone.value(edit);
    if (!editingDone)
        return true;
    return m_errors.guard(editingDone);
}

bool CommitCoordinator::commitWritten(const QList<WrittenText> &texts)
{
    for (const auto &[edit, text] : texts) {
        edit->setText(text);
        if (!commit(edit))
            return false;
    }
    if (auto *focused = qobject_cast<EditControl *>(m_window.focusWidget()))
        focused->selectWholeText();
    return true;
}

void CommitCoordinator::keyReleased(EditControl *edit, int key)
{
    if (EditControl::isEnterKey(key) && commit(edit))
        edit->selectWholeText();  // typing now replaces the value; after a failure the selection stays
}

void CommitCoordinator::focusLeaving(EditControl *edit, Qt::FocusReason reason)
{
    if (EditControl::leavesWithWindow(reason))
        return;
    // By now the application's focus widget is the one being entered.
    auto *next = qobject_cast<EditControl *>(QApplication::focusWidget());
    if (next && next != edit && m_editingDone.contains(next) && m_window.isActiveWindow())
        commit(edit);
}

void CommitCoordinator::shapePressed()
{
    if (auto *edit = qobject_cast<EditControl *>(m_window.focusWidget()); edit && m_editingDone.contains(edit))
        commit(edit);
}

void CommitCoordinator::entered(EditControl *edit, Qt::FocusReason reason)
{
    // The edit entered before, which kept that state while the window was away, is left; it commits when
    // the click that activated the window moved the focus, as when it lands in another edit.
    EditControl *left = m_enteredEdit;
    m_enteredEdit = edit;
    if (!left || left == edit || !left->isEntered())
        return;
    left->leave();
    if (reason == Qt::ActiveWindowFocusReason)
        commit(left);
}

bool CommitCoordinator::eventFilter(QObject *watched, QEvent *event)
{
    // Input from the window system reaches the window before any of its widgets.
    if (watched == m_window.windowHandle() &&
        (event->type() == QEvent::KeyPress || event->type() == QEvent::MouseButtonPress))
        repairActivation();
    return QObject::eventFilter(watched, event);
}

void CommitCoordinator::repairActivation()
{
    // The window holds the keyboard or was clicked, so it is the active window, also when the window
    // manager gave it the focus without saying so (some do after a modal box, whatever order they
    // activate windows in). Entered edits see the window come back (their focus returns with it) before
    // the key or click acts.
    if (m_window.isActiveWindow() || !m_window.isVisible() || QApplication::activeModalWidget() ||
        QApplication::activePopupWidget())
        return;
    setActiveWindowNow(&m_window);
    // And the window manager hears it too, so that its idea and ours stay the same.
    m_window.activateWindow();
}

} // namespace vz::toolkit
