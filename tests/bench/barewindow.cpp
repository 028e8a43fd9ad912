// The yardstick for the program's start-up: a bare Qt window of the same client size holding one line
// edit with the focus, measured by the same probe.

#include "frameprobe.h"
#include "windowdesign.h"

#include <QApplication>
#include <QLineEdit>
#include <QWidget>

namespace {

// The main window's client size and place, and one cell's geometry, so both probes paint alike.
constexpr QSize kClientSize(vz::design::kClientWidth, vz::design::kClientHeight);
constexpr QPoint kFramePosition(vz::design::kFrameLeft, vz::design::kFrameTop);
constexpr QRect kEditGeometry(vz::design::cellLeft(1), vz::design::cellTop(1), vz::design::kControlSize,
                              vz::design::kControlSize);

} // namespace

int main(int argc, char *argv[])
{
    FrameProbe::mark("main");
    QApplication app(argc, argv);
    FrameProbe::mark("application");
    FrameProbe probe(argc, argv);
    FrameProbe::mark("initialised");
    QWidget window;
    window.setWindowTitle(QStringLiteral("bare window"));
    auto *edit = new QLineEdit(QStringLiteral("240"), &window);
    edit->setGeometry(kEditGeometry);
    window.resize(kClientSize);
    window.move(kFramePosition);
    probe.watch(&window);
    FrameProbe::mark("window-built");
    edit->setFocus();
    window.show();
    return app.exec();
}
