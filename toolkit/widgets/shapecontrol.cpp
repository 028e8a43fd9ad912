#include "toolkit/widgets/shapecontrol.h"

#include "toolkit/widgets/qtcolour.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace vz::toolkit {

namespace {

// The outline's width in logical pixels.
constexpr int kOutlineWidth = 1;

// The outline's width in whole device pixels at `scale` device pixels per logical one: at least one, and
// never more than the scale, so that where two squares overlap by one logical pixel the upper one still
// covers the lower one's outline, and every line between neighbours is one outline wide.
int outlineDevicePixels(qreal scale) { return std::max(1, int(std::floor(scale * kOutlineWidth))); }

} // namespace

ShapeControl::ShapeControl(QWidget *parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    // A right press is a press like any other: no context menu, neither its own nor the window's under it.
    setContextMenuPolicy(Qt::PreventContextMenu);
    setAttribute(Qt::WA_OpaquePaintEvent);  // every pixel is painted
}

void ShapeControl::setBrushColour(Colour colour)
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
    // Painted in the device's own pixels, so that a scaled desktop shows crisp squares. Qt clips a widget
    // to its box with each corner rounded to the nearest device pixel; the box here is rounded alike and
    // filled whole, and the outline takes the same whole device pixels on every side.
    const QTransform toDevice = painter.deviceTransform();
    const QPoint topLeft = toDevice.map(QPointF(0, 0)).toPoint();
    const QPoint bottomRight = toDevice.map(QPointF(width(), height())).toPoint();
    const QRect box(topLeft, QSize(bottomRight.x() - topLeft.x(), bottomRight.y() - topLeft.y()));
    const int outline = outlineDevicePixels(toDevice.m11());
    painter.setTransform(toDevice.inverted());
    painter.fillRect(box, toQColor(kBlack));
    painter.fillRect(box.adjusted(outline, outline, -outline, -outline), toQColor(m_brushColour));
}

void ShapeControl::mousePressEvent(QMouseEvent *event)
{
    // Any button; a double click arrives here for each of its presses.
    event->accept();
    emit pressed();
}

} // namespace vz::toolkit
