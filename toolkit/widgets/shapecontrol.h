#pragma once

#include "toolkit/core/colour.h"

#include <QWidget>

namespace vz::toolkit {

// A shape control: a rectangle with a 1-pixel black outline on its outermost pixels, filled inside in its
// brush colour; on a scaled desktop its edges and outline fall on whole device pixels. It takes no focus;
// it emits pressed() for a press of any mouse button, nothing else.
class ShapeControl : public QWidget
{
    Q_OBJECT

public:
    explicit ShapeControl(QWidget *parent = nullptr);

    Colour brushColour() const { return m_brushColour; }
    void setBrushColour(Colour colour);

signals:
    // A mouse button was pressed on it: every press, each press of a double click included.
    void pressed();
    // The fill took a new colour.
    void brushColourChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    Colour m_brushColour = kWhite;
};

} // namespace vz::toolkit
