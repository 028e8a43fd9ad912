// Writes pictures of the main window in the states a user sees, so two builds can be compared byte for
// byte: after start-up, after commits, with a selection, active and inactive. A check tool, not a test.
//
//   windowshots OUTPUT_DIR      (prints one line per picture written)

#include "windowfixture.h"

#include <QDir>
#include <QImage>

#include <cstdio>

using namespace vz::toolkit;

namespace {

// What is typed into which cell before the Enter that commits it.
struct Commit
{
    int cell;
    const char *text;
};
constexpr Commit kCommits[] = {{5, "255"}, {12, "0"}, {77, "128"}, {69, "$C9"}, {100, "%1011"}, {33, "7"}};

class Shots
{
public:
    explicit Shots(const QString &dir) : m_dir(dir) {}

    bool take(const OpenWindow &open, const char *name)
    {
        const QString path = m_dir.filePath(QString::fromLatin1(name) + QStringLiteral(".png"));
        const bool saved = open.window()->grab().toImage().save(path);
        std::printf("%s %s\n", saved ? "wrote" : "FAILED", qPrintable(path));
        return saved;
    }

private:
    QDir m_dir;
};

int writeShots(const QString &dir)
{
    if (!QDir().mkpath(dir))
        return 1;
    Shots shots(dir);
    OpenWindow open;
    bool ok = shots.take(open, "01-startup-active");
    open.deactivate();
    ok &= shots.take(open, "02-startup-inactive");
    open.reactivate();
    ok &= shots.take(open, "03-startup-reactivated");

    for (const Commit &commit : kCommits) {
        typeInto(open.cell(commit.cell), QString::fromLatin1(commit.text));
        pressAndReleaseEnter(open.cell(commit.cell));
    }
    ok &= shots.take(open, "04-commits-active");
    open.deactivate();
    ok &= shots.take(open, "05-commits-inactive");
    open.reactivate();

    // A part of the text selected in the focused cell, and in a cell that does not have the focus.
    open.cell(33)->setSelection(0, 1);
    open.cell(58)->setSelection(1, 1);
    ok &= shots.take(open, "06-selections-active");
    open.deactivate();
    ok &= shots.take(open, "07-selections-inactive");
    open.reactivate();

    // Tab moves on: the cell left loses its selection, the next one is entered with all of it selected.
    QTest::keyClick(open.focusedCell(), Qt::Key_Tab);
    ok &= shots.take(open, "08-tabbed-active");
    open.deactivate();
    ok &= shots.take(open, "09-tabbed-inactive");
    return ok ? 0 : 1;
}

} // namespace

int main(int argc, char *argv[])
{
    Application::prepareEnvironment(argc, argv);
    Application app(argc, argv);
    app.initialize();
    if (argc != 2) {
        std::fprintf(stderr, "usage: windowshots OUTPUT_DIR\n");
        return 2;
    }
    return writeShots(QString::fromLocal8Bit(argv[1]));
}
