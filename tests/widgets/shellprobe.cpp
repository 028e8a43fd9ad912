// Runs the program's real start-up with one scripted situation, answers any error box as told, and
// prints what it saw, so tests can check what ends the process and with which exit code.
//
//   shellprobe <situation> <ok|cancel> <blocking|open>
//   situations: missing-layout, before-initialise, commit-abc, close-with-abc
//   blocking: the error box runs a modal loop of its own; open: it opens and the program's loop goes on.

#include "app/startup.h"
#include "windowfixture.h"

#include <cstdio>
#include <cstring>

using namespace vz::toolkit;

namespace {

// A window class whose layout was never stored.
class TMissingLayout : public Form
{
    Q_OBJECT

public:
    using Form::Form;

protected:
    Handler resolveHandler(std::string_view) override { return {}; }
};

EditControl *firstCell(Application &app) { return static_cast<TVedurazaravaza *>(app.mainForm())->cell(1); }

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 4)
        return 2;
    const QByteArray situation = argv[1];
    const auto answer = std::strcmp(argv[2], "cancel") == 0 ? BoxAnswerer::Answer::Cancel : BoxAnswerer::Answer::Ok;

    const bool boxesBlock = std::strcmp(argv[3], "open") != 0;
    Application::prepareEnvironment(argc, argv);
    Application app(argc, argv);
    app.errorDisplay().setBoxesBlock(boxesBlock);
    BoxAnswerer boxes(answer);

    const int code = app.run([&] {
        // The real start-up cannot fail before it initialises the application; this tries what would happen.
        if (situation == "before-initialise")
            throw std::runtime_error("failed before the application was initialised");
        if (situation == "missing-layout") {
            startProgram<TMissingLayout>(app);
            return;
        }
        startProgram(app);
        // Once the loop runs, the first cell gets a text that is not a number.
        QTimer::singleShot(0, &app, [&] {
            EditControl *cell = firstCell(app);
            cell->setText(QStringLiteral("abc"));
            if (situation == "close-with-abc") {
                app.mainForm()->close();
                return;
            }
            QTest::keyClick(cell, Qt::Key_Return);
            if (answer == BoxAnswerer::Answer::Cancel)
                QTest::keyClick(cell, Qt::Key_Return);  // after Cancel no handler runs: no second box
            else
                app.mainForm()->close();
        });
    });

    std::printf("boxes=%d\n", boxes.count());
    for (int i = 0; i < boxes.count(); ++i)
        std::printf("title=%s\ntext=%s\n", qPrintable(boxes.titles().at(i)),
                    qPrintable(QString(boxes.texts().at(i)).replace(QStringLiteral("\r\n"), QStringLiteral("|"))));
    std::fflush(stdout);
    return code;
}

#include "shellprobe.moc"
