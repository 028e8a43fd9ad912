#pragma once

#include <QObject>
#include <QPoint>
#include <QSize>
#include <QTimer>

class QWidget;

namespace vz::toolkit {

class WindowSystem;

// Keeps a top-level window at its designed place and size. The window tells it when it is about to be
// shown, resized or moved, and hands it its native events.
//
// A fixed frame: window managers offer maximise only to windows they may resize, so the window gets a
// minimum size equal to its design and no maximum, which keeps the frame from shrinking while maximise
// still works. A frame the window manager still let the user drag larger goes back to its designed size
// once the size has stopped changing, and to where it stood before the drag: a drag of a left or top edge
// moves the corner as it resizes. What the window system itself offers (on Windows, no sizing border)
// comes from the window system (windowsystem.h).
class FixedFrame : public QObject
{
    Q_OBJECT

public:
    // `windowSystem` sets up what the window system itself offers; it outlives the frame.
    FixedFrame(QWidget &window, const WindowSystem &windowSystem);

    // The window's designed client size and outer corner, frame included; the frame is fixed from now on.
    void fix(QSize designSize, QPoint designPosition);
    bool isFixed() const { return m_fixed; }

    // Shows the window at its designed place.
    void show();
    // From the window's resizeEvent() and moveEvent().
    void resized();
    void moved();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool isRestingAtDesignedSize() const;
    bool isMaximised() const;
    void keepDesignedSize();
    void placeFrame(QPoint corner);

    QWidget &m_window;
    const WindowSystem &m_windowSystem;
    bool m_fixed = false;
    QSize m_designSize;
    QPoint m_designPosition;
    QPoint m_restPosition;  // the frame's corner when it last stood in its designed size
    bool m_placementChecked = false;  // the window manager's first placement was looked at
    QTimer m_sizeCheck;
};

} // namespace vz::toolkit
