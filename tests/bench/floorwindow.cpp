// The floor of the program's design: a window of the same size holding 100 line edits, each with a palette
// of its own grey, and 100 plain widgets where the squares are, built in code, measured by the same probe.
// Whatever the program spends above this goes to reading its layout, its icon and its own controls.

#include "frameprobe.h"
#include "windowdesign.h"

#include <QApplication>
#include <QLineEdit>
#include <QPalette>
#include <QWidget>

namespace {

// The main window's client size and place, and its grids, so that all probes paint alike.
constexpr QSize kClientSize(vz::design::kClientWidth, vz::design::kClientHeight);
constexpr QPoint kFramePosition(vz::design::kFrameLeft, vz::design::kFrameTop);
constexpr int kGridSize = vz::design::kSide;
constexpr int kPitch = vz::design::kPitch;
constexpr int kControlSize = vz::design::kControlSize;
constexpr QPoint kCellsCorner(vz::design::kCellLeft, vz::design::kGridTop);
constexpr QPoint kSquaresCorner(vz::design::kSquareLeft, vz::design::kGridTop);
constexpr int kLevelStep = 37;  // spreads the greys over 0..255
constexpr int kLevels = 256;

QRect gridBox(QPoint corner, int index)
{
    return QRect(corner.x() + kPitch * (index / kGridSize), corner.y() + kPitch * (index % kGridSize),
                 kControlSize, kControlSize);
}

} // namespace

int main(int argc, char *argv[])
{
    FrameProbe::mark("main");
    QApplication app(argc, argv);
    FrameProbe::mark("application");
    FrameProbe probe(argc, argv);
    FrameProbe::mark("initialised");
    QWidget window;
    window.setWindowTitle(QStringLiteral("floor window"));
    QPalette ground = window.palette();
    const auto [red, green, blue] = vz::design::kGroundRgb;
    ground.setColor(QPalette::Window, QColor(red, green, blue));
    window.setPalette(ground);
    window.setAutoFillBackground(true);
    QLineEdit *first = nullptr;
    for (int i = 0; i < kGridSize * kGridSize; ++i) {
        const int level = (i * kLevelStep) % kLevels;
        auto *edit = new QLineEdit(QString::number(level), &window);
        QPalette grey = edit->palette();
        grey.setColor(QPalette::Base, QColor(level, level, level));
        edit->setPalette(grey);
        edit->setGeometry(gridBox(kCellsCorner, i));
        if (!first)
            first = edit;
    }
    for (int i = 0; i < kGridSize * kGridSize; ++i) {
        auto *square = new QWidget(&window);
        square->setGeometry(gridBox(kSquaresCorner, i));
    }
    window.resize(kClientSize);
    window.move(kFramePosition);
    probe.watch(&window);
    FrameProbe::mark("window-built");
    first->setFocus();
    first->selectAll();
    window.show();
    return app.exec();
}
