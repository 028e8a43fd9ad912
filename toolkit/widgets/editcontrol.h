#pragma once

#include "colour.h"

#include <QLineEdit>

class HeldKeys;

// An edit control: a single-line edit painted in the colour of its background. It emits editingDone() on
// the occasions its text is committed: an Enter released here whose press came here, and the focus
// leaving it for another edit control of the same window while the window is active.
//
// It is entered while it has the focus, and stays entered while the focus is away with its whole window:
// an entered edit keeps its selection, which shows only while the window is active.
class EditControl : public QLineEdit
{
    Q_OBJECT

public:
    explicit EditControl(QWidget *parent = nullptr);

    // The background, behind the text; the text and its colour stay as they are.
    vz::Colour colour() const;
    void setColour(vz::Colour colour);

    // Tells which key presses are repeats of a held key; without it, only the ones the event marks.
    void setHeldKeys(const HeldKeys *keys) { m_heldKeys = keys; }

    bool isEntered() const { return m_entered; }
    // The owner takes the entered state away when another edit is entered while the window was away.
    void leave();

    // Emits editingDone(). Returns false when a receiver rejected it (see rejectEditing()).
    bool commit();
    // Called by a receiver of editingDone() that could not finish its work: the Enter that committed then
    // leaves the selection as it was.
    void rejectEditing() { m_editingRejected = true; }

signals:
    // The text is committed.
    void editingDone();
    // The edit has just become entered, before it handles the focus that came with it.
    void entered(Qt::FocusReason reason);
    // The background took a new colour.
    void colourChanged();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    // Gives the edit the inactive colours that hide a selection while it is entered or holds a selection,
    // and takes them away after.
    void updateSelectionColours();
    bool &enterKeyDown(int key);

    const HeldKeys *m_heldKeys = nullptr;
    bool m_entered = false;
    bool m_editingRejected = false;
    bool m_returnDown = false;  // the press of this Enter key came to this edit
    bool m_keypadEnterDown = false;
    bool m_selectOnRelease = false;  // entered by a left press: the whole text is selected on release
    bool m_hidesInactiveSelection = false;  // carries the inactive colours that hide a selection
};
