#include "toolkit/widgets/contextmenukey.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeySequence>
#include <QVariant>
#include <QWidget>

namespace vz::toolkit {

namespace {

const QKeySequence kContextMenuKey(Qt::SHIFT | Qt::Key_F10);

// Where the keyboard's menu of `widget` opens, in its own coordinates: below its text cursor where it has
// one, else at its middle.
QPoint menuPoint(const QWidget &widget)
{
    const QRect cursor = widget.inputMethodQuery(Qt::ImCursorRectangle).toRect();
    if (cursor.isValid() && widget.rect().contains(cursor.bottomLeft()))
        return cursor.bottomLeft();
    return widget.rect().center();
}

} // namespace

ContextMenuKey::ContextMenuKey(QWidget &window) : m_window(window)
{
    m_key.setShortcut(kContextMenuKey);
    m_key.setShortcutContext(Qt::WindowShortcut);
    connect(&m_key, &QAction::triggered, this, &ContextMenuKey::openMenu);
    window.addAction(&m_key);
}

void ContextMenuKey::openMenu()
{
    QWidget *target = m_window.focusWidget() ? m_window.focusWidget() : &m_window;
    const QPoint at = menuPoint(*target);
    QContextMenuEvent event(QContextMenuEvent::Keyboard, at, target->mapToGlobal(at),
                            QApplication::keyboardModifiers());
    QApplication::sendEvent(target, &event);
}

} // namespace vz::toolkit
