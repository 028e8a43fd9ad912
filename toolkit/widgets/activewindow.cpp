#include "toolkit/widgets/activewindow.h"

#include <QApplication>

namespace vz::toolkit {

void setActiveWindowNow(QWidget *window)
{
    // Qt 6.5 deprecates QApplication::setActiveWindow in favour of QWidget::activateWindow(), which asks the
    // window system and does not change Qt's own idea until it answers; nothing public replaces it.
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    QApplication::setActiveWindow(window);
    QT_WARNING_POP
}

} // namespace vz::toolkit
