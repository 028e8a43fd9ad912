#pragma once

#include <QAction>
#include <QObject>

class QWidget;

namespace vz::toolkit {

// Shift+F10 opens the context menu of the control that holds a window's focus, or the window's own where
// no control holds it, as the Menu key does. Windows and GTK desktops give it this meaning, and laptops
// without a Menu key rely on it; Qt on X11 and in a browser gives it none. The menu opens at the text cursor
// of the control, or at its middle, as a menu asked for by the keyboard does.
//
// A shortcut of the window: it comes before the controls see the key, which none of them uses. Where the
// window system itself turns Shift+F10 into a menu (Windows), it leaves a key that Qt takes as a shortcut
// to Qt, so the menu opens once.
class ContextMenuKey : public QObject
{
    Q_OBJECT

public:
    explicit ContextMenuKey(QWidget &window);

private:
    void openMenu();

    QWidget &m_window;
    // Not a child of the window, whose children are its controls alone.
    QAction m_key;
};

} // namespace vz::toolkit
