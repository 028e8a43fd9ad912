#pragma once

#include "colour.h"

#include <QWidget>

// A bit square: a rectangle with a 1-pixel black outline on its outermost pixels, filled inside in its
// brush colour. It takes no focus; a press of any mouse button on it is reported, nothing else.
class BitSquare : public QWidget
{
    Q_OBJECT

public:
    explicit BitSquare(QWidget *parent = nullptr);

    vz::Colour brushColour() const { return m_brushColour; }
    void setBrushColour(vz::Colour colour);

signals:
    void pressed();

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    vz::Colour m_brushColour = vz::kWhite;
};
