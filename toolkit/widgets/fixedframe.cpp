#include "toolkit/widgets/fixedframe.h"

#include "toolkit/widgets/windowsystem.h"

#include <QEvent>
#include <QWidget>
#include <QWindow>

namespace vz::toolkit {

namespace {

// How long a size may differ from the design before it is put back: long enough for a window manager's
// maximise to arrive as a state change, short enough to read as the frame refusing the drag.
constexpr int kSizeSettleMs = 150;
// How often the designed size is asked for again while the window keeps another one: some window managers
// (xfwm4) ignore the request while their own resize goes on, a drag held still or a keyboard resize, and
// tell nothing when it ends. Short enough that the window is back soon after that end.
constexpr int kSizeRetryMs = 250;

} // namespace

FixedFrame::FixedFrame(QWidget &window, const WindowSystem &windowSystem)
    : m_window(window), m_windowSystem(windowSystem)
{
    m_sizeCheck.setSingleShot(true);
    connect(&m_sizeCheck, &QTimer::timeout, this, &FixedFrame::keepDesignedSize);
}

void FixedFrame::fix(QSize designSize, QPoint designPosition)
{
    m_fixed = true;
    m_window.setMinimumSize(designSize);
    m_designSize = designSize;
    m_window.resize(designSize);
    m_designPosition = designPosition;
    m_restPosition = designPosition;
    m_window.move(designPosition);  // the outer corner, frame included
}

void FixedFrame::show()
{
    if (m_fixed && m_windowSystem.prepareFixedFrame(m_window, m_designPosition))
        m_restPosition = m_window.pos();
    m_window.show();
    if (!m_windowSystem.checksPlacementWhenExposed())
        return;
    if (QWindow *native = m_window.windowHandle())
        native->installEventFilter(this);
}

bool FixedFrame::eventFilter(QObject *watched, QEvent *event)
{
    QWindow *native = m_window.windowHandle();
    if (!m_placementChecked && event->type() == QEvent::Expose && watched == native && native->isExposed()) {
        m_placementChecked = true;
        watched->removeEventFilter(this);
        if (!isMaximised() && m_window.pos() != m_designPosition) {
            m_restPosition = m_designPosition;
            m_window.move(m_designPosition);
        }
    }
    return QObject::eventFilter(watched, event);
}

void FixedFrame::resized()
{
    if (m_fixed && m_window.size() != m_designSize)
        m_sizeCheck.start(kSizeSettleMs);
}

void FixedFrame::moved()
{
    // Moved as a whole, by its title bar or by the window manager: that is its place from now on.
    if (m_fixed && isRestingAtDesignedSize() && !m_sizeCheck.isActive())
        m_restPosition = m_window.pos();
}

bool FixedFrame::isMaximised() const
{
    return m_window.windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen);
}

bool FixedFrame::isRestingAtDesignedSize() const { return !isMaximised() && m_window.size() == m_designSize; }

void FixedFrame::keepDesignedSize()
{
    if (isMaximised())
        return;
    // An earlier request that the window manager ignored left Qt believing in the designed size; Qt learns
    // the size the window has, so that asking again reaches the window manager.
    if (const std::optional<QRect> actual = m_windowSystem.windowSystemGeometry(m_window);
        actual && actual->size() != m_designSize && actual->size() != m_window.size())
        m_window.setGeometry(*actual);
    const bool resizing = m_window.size() != m_designSize;
    if (resizing) {
        m_window.resize(m_designSize);
        // Asked again until it is granted; a size change on the way starts the wait anew.
        m_sizeCheck.start(kSizeRetryMs);
    }
    // Qt resizes a window from its client area's corner in logical pixels, which on a scaled desktop may be
    // rounded from a device pixel between two logical ones: the frame's corner is put back after it.
    if (m_window.pos() != m_restPosition || resizing)
        placeFrame(m_restPosition);
}

void FixedFrame::placeFrame(QPoint corner)
{
    // A window places its frame by the outer corner as given, in the device pixel it falls on.
    if (QWindow *native = m_window.windowHandle())
        native->setFramePosition(corner);
    else
        m_window.move(corner);
}

} // namespace vz::toolkit
