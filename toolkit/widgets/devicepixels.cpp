#include "toolkit/widgets/devicepixels.h"

#include <QScreen>
#include <QWidget>

namespace vz::toolkit {

namespace {

// How the screen of `window` maps one kind of pixel to the other: its top-left corner, the same in both,
// and the number of device pixels to a logical one.
struct Scale
{
    QPointF origin;
    qreal ratio;
};

Scale scaleOf(const QWidget &window)
{
    const QScreen *screen = window.screen();
    return {screen ? QPointF(screen->geometry().topLeft()) : QPointF(), window.devicePixelRatioF()};
}

} // namespace

namespace devicepixels {

QRect toLogical(const QRect &native, const QWidget &window)
{
    const auto [origin, ratio] = scaleOf(window);
    const QPointF corner = origin + (QPointF(native.topLeft()) - origin) / ratio;
    return QRect(corner.toPoint(), (QSizeF(native.size()) / ratio).toSize());
}

QRect toNative(const QRect &logical, const QWidget &window)
{
    const auto [origin, ratio] = scaleOf(window);
    const QPointF corner = origin + (QPointF(logical.topLeft()) - origin) * ratio;
    return QRect(corner.toPoint(), (QSizeF(logical.size()) * ratio).toSize());
}

} // namespace devicepixels

} // namespace vz::toolkit
