// The yardstick for the page's load: a bare Qt window on the same ground, holding one line edit with the
// focus, built and served the same way as the program.

#include <QApplication>
#include <QLineEdit>
#include <QWidget>

namespace {

constexpr QSize kClientSize(1030, 523);
constexpr QRect kEditGeometry(16, 24, 50, 50);
// The program's ground, $008000.
constexpr QColor kGround(0, 128, 0);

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
