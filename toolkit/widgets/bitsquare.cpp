/*
 * Draws a square of one colour inside a black outline and passes mouse presses to a stored
 * callback through guarded.
 */
#include "bitsquare.h"

#include "errorguard.h"
#include "qtcolour.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

constexpr int kOutlineWidth = 1;

} // namespace

BitSquare::BitSquare(QWidget *parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);  // every pixel is painted
}

void BitSquare::setBrushColour(vz::Colour colour)
{
    // An equal colour causes neither a repaint nor a signal.
    if (colour == m_brushColour)
        return;
    m_brushColour = colour;
    update();
    emit brushColourChanged();
}

void BitSquare::paintEvent(QPaintEvent * /*event*/)
{
    QPainter painter(this);
    const QRect box = rect();
    painter.fillRect(box, toQColor(vz::kBlack));
    // Painted over the black, leaving a one-pixel rim: a 10x10 box gets an 8x8 fill.
    painter.fillRect(box.adjusted(kOutlineWidth, kOutlineWidth, -kOutlineWidth, -kOutlineWidth),
                     toQColor(m_brushColour));
}

void BitSquare::mousePressEvent(QMouseEvent *event)
{
    // Any button; a double click arrives here for each of its presses.
    event->accept();
    if (m_onPressed)
        guarded(m_onPressed);
}
