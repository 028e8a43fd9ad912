#pragma once

#include "colour.h"

#include <QWidget>

#include <functional>

// A bit square: a rectangle with a 1-pixel black outline on its outermost pixels, filled inside in its
// brush colour. It takes no focus; a press of any mouse button on it is reported, nothing else.
class BitSquare : public QWidget
{
    Q_OBJECT

public:
    using Handler = std::function<void()>;

    explicit BitSquare(QWidget *parent = nullptr);

    vz::Colour brushColour() const { return m_brushColour; }
    void setBrushColour(vz::Colour colour);

    // Runs on every press of any mouse button, each press of a double click included.
    void setOnPressed(Handler handler) { m_onPressed = std::move(handler); }

signals:
    // The fill took a new colour.
    void brushColourChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    vz::Colour m_brushColour = vz::kWhite;
    Handler m_onPressed;
};
