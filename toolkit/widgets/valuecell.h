#pragma once

#include "colour.h"

#include <QLineEdit>

#include <functional>

class Form;

// A value cell: a single-line edit box painted in the colour of its background. It raises its
// editing-done event on the occasions the program commits a cell: an Enter released here whose press came
// here, and the focus leaving it for another value cell while the window is active.
class ValueCell : public QLineEdit
{
    Q_OBJECT

public:
    using Handler = std::function<void()>;

    explicit ValueCell(QWidget *parent = nullptr);

    void setOnEditingDone(Handler handler) { m_onEditingDone = std::move(handler); }

    // The background, behind the text; the text and its colour stay as they are.
    vz::Colour colour() const;
    void setColour(vz::Colour colour);

    // Raises the editing-done event where errors are caught; true when its handler ran to its end.
    bool commit();

signals:
    // The background took a new colour.
    void colourChanged();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    // The window that keeps track of which of its cells is entered.
    Form *form() const;
    bool isEntered() const;
    // Gives the cell the inactive colours that hide a selection while it is entered or holds a selection,
    // and takes them away after.
    void updateSelectionColours();
    bool &enterKeyDown(int key);

    Handler m_onEditingDone;
    bool m_returnDown = false;  // the press of this Enter key came to this cell
    bool m_keypadEnterDown = false;
    bool m_selectOnRelease = false;  // entered by a left press: the whole text is selected on release
    bool m_hidesInactiveSelection = false;  // carries the inactive colours that hide a selection
};
