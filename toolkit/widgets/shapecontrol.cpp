#include "shapecontrol.h"

#include "qtcolour.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

constexpr int kOutlineWidth = 1;

} // namespace

ShapeControl::ShapeControl(QWidget *parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);  // every pixel is painted
}

void ShapeControl::setBrushColour(vz::Colour colour)
{
    if (colour == m_brushColour)
        return;
    m_brushColour = colour;
    update();
    emit brushColourChanged();
}

void ShapeControl::paintEvent(QPaintEvent * /*event*/)
{
    QPainter painter(this);
    const QRect box = rect();
    painter.fillRect(box, toQColor(vz::kBlack));
    painter.fillRect(box.adjusted(kOutlineWidth, kOutlineWidth, -kOutlineWidth, -kOutlineWidth),
                     toQColor(m_brushColour));
}

void ShapeControl::mousePressEvent(QMouseEvent *event)
{
    // Any button; a double click arrives here for each of its presses.
    event->accept();
    emit pressed();
}
