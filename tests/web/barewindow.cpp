// The yardstick for the page's load: a bare Qt window on the same ground, holding one line edit with the
// focus, built and served the same way as the program.

#include <QApplication>
#include <QLineEdit>
#include <QWidget>

namespace {

// The designed window's numbers, from the tests' description of it (tests/web/CMakeLists.txt).
constexpr QSize kClientSize(VZ_CLIENT_WIDTH, VZ_CLIENT_HEIGHT);
constexpr QRect kEditGeometry(VZ_CELL_LEFT, VZ_GRID_TOP, VZ_CONTROL_SIZE, VZ_CONTROL_SIZE);
constexpr QColor kGround(VZ_GROUND_RED, VZ_GROUND_GREEN, VZ_GROUND_BLUE);

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("bare window"));
    QPalette ground = window.palette();
    ground.setColor(QPalette::Window, kGround);
    window.setPalette(ground);
    window.setAutoFillBackground(true);
    auto *edit = new QLineEdit(QStringLiteral("240"), &window);
    edit->setGeometry(kEditGeometry);
    window.resize(kClientSize);
    edit->setFocus();
    window.show();
    return app.exec();
}
