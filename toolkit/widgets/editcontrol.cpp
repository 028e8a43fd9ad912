#include "toolkit/widgets/editcontrol.h"

#include "toolkit/widgets/qtcolour.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>

#include <algorithm>
#include <limits>

namespace vz::toolkit {

EditControl::EditControl(QWidget *parent) : QLineEdit(parent)
{
    setMaxLength(std::numeric_limits<int>::max());  // any text can be typed, of any length
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setFocusPolicy(Qt::StrongFocus);
    // The text keeps its colour in every state, whatever the desktop's colour scheme.
    QPalette p = palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        p.setColor(group, QPalette::Text, toQColor(kEditText));
    setPalette(p);
    connect(this, &QLineEdit::selectionChanged, this, &EditControl::updateSelectionColours);
}

Colour EditControl::colour() const
{
    return fromQColor(palette().color(QPalette::Active, QPalette::Base));
}

void EditControl::setColour(Colour colour)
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

void EditControl::selectWholeText()
{
    selectAll();
    m_selectOnRelease = false;
}

bool EditControl::event(QEvent *event)
{
    // Once its window is activated, a line edit that lacks the focus by then loses its selection. The
    // entered edit keeps it, also when a box took the activation again at once: its selection comes back
    // with the window.
    if (event->type() == QEvent::WindowActivate && m_entered)
        return QWidget::event(event);
    return QLineEdit::event(event);
}

void EditControl::keyPressEvent(QKeyEvent *event)
{
    if (!event->isAutoRepeat())
        m_pressedHere.insert(event->key());
    // Enter neither enters the text nor moves the focus; its release is what counts.
    if (isEnterKey(event->key()))
        event->accept();
    else
        QLineEdit::keyPressEvent(event);
}

void EditControl::keyReleaseEvent(QKeyEvent *event)
{
    if (isEnterKey(event->key()))
        event->accept();
    else
        QLineEdit::keyReleaseEvent(event);
    // A release that only ends a repeat, or whose press went elsewhere (such as to the error box it
    // closed), is no key let go here.
    if (!event->isAutoRepeat() && m_pressedHere.remove(event->key()))
        emit keyReleased(event->key());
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
    }
    emit focusLeaving(event->reason());
    // Qt's own handling completes, whatever the owner did.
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

void EditControl::contextMenuEvent(QContextMenuEvent *event)
{
    // As QLineEdit opens it, with what the owner adds.
    QMenu *menu = createStandardContextMenu();
    if (!menu)
        return;
    menu->setAttribute(Qt::WA_DeleteOnClose);
    emit contextMenuAboutToShow(menu);
    menu->popup(event->globalPos());
}

void EditControl::dragEnterEvent(QDragEnterEvent *event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    if (std::any_of(urls.begin(), urls.end(), [](const QUrl &url) { return url.isLocalFile(); })) {
        event->ignore();  // the window under the edit decides what a dropped file does
        return;
    }
    QLineEdit::dragEnterEvent(event);
}

} // namespace vz::toolkit
