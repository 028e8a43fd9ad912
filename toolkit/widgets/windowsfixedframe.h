#pragma once

// Windows only: the classic fixed frame of a main window.

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QPoint>
#include <QSize>

class QWidget;

// The frame of a Windows main window that cannot be resized: a caption with the system menu, minimise,
// maximise and close, and no sizing border (no WS_THICKFRAME). Windows then greys Size in the system menu
// and starts no resize from the frame, the keyboard or snapping, while maximise still works.
//
// Qt gives every resizable top-level window a sizing border and writes its style anew on some changes
// (window flags, states, screens); the frame answers WM_STYLECHANGING so that the border never comes
// back. Alt+Space opens Windows' own system menu rather than Qt's copy of it, which would offer Size.
class WindowsFixedFrame : public QObject, public QAbstractNativeEventFilter
{
    Q_OBJECT

public:
    // Gives `window` the fixed frame, with its client area `clientSize` and the top-left corner of its
    // window rectangle (as GetWindowRect reports it) at `outerCorner`. Call it once, before the window is
    // first shown; it creates the native window. Returns the window's position (QWidget::pos()) there.
    // The frame belongs to the window.
    static QPoint apply(QWidget *window, QSize clientSize, QPoint outerCorner);

    ~WindowsFixedFrame() override;

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    explicit WindowsFixedFrame(QWidget *window);

    QWidget *m_window;
};
