#pragma once

#include "toolkit/core/colour.h"

#include <QLineEdit>
#include <QSet>

class QMenu;

namespace vz::toolkit {

// An edit control: a single-line edit painted in the colour of its background. It tells its owner what the
// user did with it and decides nothing beyond that: which key was let go here after being pressed here,
// that the focus is leaving, that it has been entered. Enter neither enters the text nor moves the focus.
//
// It is entered while it has the focus, and stays entered while the focus is away with its whole window:
// an entered edit keeps its selection, which shows only while the window is active. Entering it selects its
// whole text; entered by a left press, the text is selected when the button is released.
//
// Its context menu is Qt's, which its owner may add to; it opens and lets the program's loop go on. A drag
// that carries files is none of the edit's: it goes on to the window, while a text is dropped into the
// edit as in any line edit.
class EditControl : public QLineEdit
{
    Q_OBJECT

public:
    explicit EditControl(QWidget *parent = nullptr);

    // The background, behind the text; the text and its colour stay as they are.
    Colour colour() const;
    void setColour(Colour colour);

    bool isEntered() const { return m_entered; }
    // The owner takes the entered state away when another edit is entered while the window was away.
    void leave();

    // Selects the whole text, as entering the edit does; later left clicks place the caret as usual.
    void selectWholeText();

    // The main Enter key or the one on the keypad.
    static bool isEnterKey(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }
    // The focus leaves with the whole window (another window activated, minimised, a modal box) or for the
    // edit's own context menu, not for another control: the edit stays entered.
    static bool leavesWithWindow(Qt::FocusReason reason)
    {
        return reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason;
    }

signals:
    // A key was let go here, and its first press (not a repeat of a held key) came here too.
    void keyReleased(int key);
    // The focus is leaving for `reason`; the application's focus widget is already the one it goes to.
    void focusLeaving(Qt::FocusReason reason);
    // The edit has just become entered, before it handles the focus that came with it.
    void entered(Qt::FocusReason reason);
    // The background took a new colour.
    void colourChanged();
    // The edit's context menu is about to open with Qt's edit actions in it: the owner may add its own.
    void contextMenuAboutToShow(QMenu *menu);

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;

private:
    // Gives the edit the inactive colours that hide a selection while it is entered or holds a selection,
    // and takes them away after.
    void updateSelectionColours();

    QSet<int> m_pressedHere;  // keys whose first press came here, not released yet
    bool m_entered = false;
    bool m_selectOnRelease = false;  // entered by a left press: the whole text is selected on release
    bool m_hidesInactiveSelection = false;  // carries the inactive colours that hide a selection
};

} // namespace vz::toolkit
