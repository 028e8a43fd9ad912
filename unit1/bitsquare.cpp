#include "bitsquare.h"

#include "qtcolour.h"

#include "accessibility.h"
#include "errorguard.h"

#include <QHelpEvent>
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
    if (colour == m_brushColour)
        return;
    m_brushColour = colour;
    update();
    announceDescriptionChanged(this);
}

bool BitSquare::event(QEvent *event)
{
    // The tooltip tells which bit the fill shows; its text is made now, from the fill the square has now.
    if (event->type() == QEvent::ToolTip) {
        guarded([this, event] { showTeachingToolTip(*this, *static_cast<QHelpEvent *>(event)); });
        return true;
    }
    return QWidget::event(event);
}

void BitSquare::paintEvent(QPaintEvent * /*event*/)
{
    QPainter painter(this);
    const QRect box = rect();
    painter.fillRect(box, toQColor(vz::kBlack));
    painter.fillRect(box.adjusted(kOutlineWidth, kOutlineWidth, -kOutlineWidth, -kOutlineWidth),
                     toQColor(m_brushColour));
}

void BitSquare::mousePressEvent(QMouseEvent *event)
{
    // Any button; a double click arrives here for each of its presses.
    event->accept();
    emit pressed();
}
