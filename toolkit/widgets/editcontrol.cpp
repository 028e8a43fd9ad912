#include "editcontrol.h"

#include "heldkeys.h"
#include "qtcolour.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>

#include <limits>
#include <utility>

namespace {

bool isEnter(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

// The focus leaves with the whole window (another window activated, minimised, a modal box) or for the
// edit's own context menu: the edit stays entered and keeps its selection.
bool leavesWithWindow(Qt::FocusReason reason)
{
    return reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason;
}

} // namespace

EditControl::EditControl(QWidget *parent) : QLineEdit(parent)
{
    setMaxLength(std::numeric_limits<int>::max());  // any text can be typed, of any length
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setFocusPolicy(Qt::StrongFocus);
    // The text keeps its colour in every state, whatever the desktop's colour scheme.
    QPalette p = palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        p.setColor(group, QPalette::Text, toQColor(vz::kEditText));
    setPalette(p);
    connect(this, &QLineEdit::selectionChanged, this, &EditControl::updateSelectionColours);
}

vz::Colour EditControl::colour() const
{
    return fromQColor(palette().color(QPalette::Active, QPalette::Base));
}

void EditControl::setColour(vz::Colour colour)
{
    const QColor base = toQColor(colour);
    if (palette().color(QPalette::Active, QPalette::Base) == base)
        return;  // the same colour again changes nothing
    QPalette p = palette();
    p.setColor(QPalette::Base, base);
    setPalette(p);
    emit colourChanged();
}

void EditControl::updateSelectionColours()
{
    // A selection shows only while the window is active: in an inactive window it is kept but drawn as
    // plain text. Only the entered edit and an edit holding a selection carry the inactive colours that
    // hide it; the others look alike in both states, so activating or leaving the window repaints none of
    // them. The entered edit keeps them while it is edited, so commits and typing change no palette.
    const bool hide = m_entered || hasSelectedText();
    if (hide == m_hidesInactiveSelection)
        return;
    m_hidesInactiveSelection = hide;
    // Built afresh on the application's palette: what is not set here follows the window again.
    const QPalette current = palette();
    QPalette p;
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        p.setColor(group, QPalette::Base, current.color(group, QPalette::Base));
        p.setColor(group, QPalette::Text, current.color(group, QPalette::Text));
    }
    if (hide) {
        p.setColor(QPalette::Inactive, QPalette::Highlight, Qt::transparent);
        p.setColor(QPalette::Inactive, QPalette::HighlightedText, current.color(QPalette::Inactive, QPalette::Text));
    }
    setPalette(p);
}

void EditControl::leave()
{
    m_entered = false;
    updateSelectionColours();
}

bool EditControl::commit()
{
    // A commit from inside a receiver of another one keeps the outer answer apart.
    const bool outerRejected = std::exchange(m_editingRejected, false);
    emit editingDone();
    const bool done = !m_editingRejected;
    m_editingRejected = outerRejected;
    return done;
}

bool &EditControl::enterKeyDown(int key) { return key == Qt::Key_Enter ? m_keypadEnterDown : m_returnDown; }

void EditControl::keyPressEvent(QKeyEvent *event)
{
    if (!isEnter(event->key())) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    // Enter commits on its release; it never enters the text nor moves the focus. Repeats of a held key
    // are swallowed, so only a press that started here arms the release: not the repeats of an Enter
    // whose first press closed the error box.
    const bool repeat = m_heldKeys ? m_heldKeys->isHeldPress(*event) : event->isAutoRepeat();
    if (!repeat)
        enterKeyDown(event->key()) = true;
    event->accept();
}

void EditControl::keyReleaseEvent(QKeyEvent *event)
{
    if (!isEnter(event->key())) {
        QLineEdit::keyReleaseEvent(event);
        return;
    }
    event->accept();
    if (event->isAutoRepeat())
        return;
    bool &down = enterKeyDown(event->key());
    if (!down)
        return;  // pressed elsewhere, such as in the error box it closed
    down = false;
    if (commit()) {
        selectAll();
        m_selectOnRelease = false;
    }
}

void EditControl::focusInEvent(QFocusEvent *event)
{
    const Qt::FocusReason reason = event->reason();
    const bool wasEntered = m_entered;
    if (!wasEntered) {
        m_entered = true;
        // The click that activated the window may have landed here: the owner lets the edit that had the
        // focus when the window was left go, and commits it, before this one is entered.
        emit entered(reason);
    }
    QLineEdit::focusInEvent(event);
    if (wasEntered)
        return;  // the focus comes back with the window: the selection stays as it was
    updateSelectionColours();
    const bool byMouse = reason == Qt::MouseFocusReason || reason == Qt::ActiveWindowFocusReason;
    if (byMouse && (QGuiApplication::mouseButtons() & Qt::LeftButton))
        m_selectOnRelease = true;
    else
        selectAll();
}

void EditControl::focusOutEvent(QFocusEvent *event)
{
    if (!leavesWithWindow(event->reason())) {
        m_entered = false;
        m_selectOnRelease = false;
        // By now the application's focus widget is the widget being entered.
        const auto *next = qobject_cast<EditControl *>(QApplication::focusWidget());
        if (next && next != this && next->window() == window() && window()->isActiveWindow())
            commit();
    }
    // Qt's own handling completes, also after a failed commit.
    QLineEdit::focusOutEvent(event);
    updateSelectionColours();
}

void EditControl::mouseReleaseEvent(QMouseEvent *event)
{
    QLineEdit::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && m_selectOnRelease) {
        m_selectOnRelease = false;
        selectAll();
    }
}
