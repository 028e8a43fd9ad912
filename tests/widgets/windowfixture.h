#pragma once

#include "toolkit/widgets/application.h"
#include "toolkit/widgets/editcontrol.h"
#include "toolkit/widgets/shapecontrol.h"
#include "unit1/tvedurazaravaza.h"

#include <QObject>
#include <QStringList>
#include <QTimer>
#include <QTest>

#include <memory>

Q_DECLARE_METATYPE(vz::toolkit::Colour)

namespace vz::toolkit {
// Lets QCOMPARE print colours as $BBGGRR.
char *toString(const Colour &colour);
} // namespace vz::toolkit

// The factor every deadline of the tests is multiplied by, from VZ_TEST_TIME_SCALE (default 1): a slow
// build, such as one under sanitizers, or a busy machine gets more time, never a different verdict.
double testTimeScale();
// `ms` milliseconds, scaled by testTimeScale().
int scaledMs(int ms);

// How long a window may take to be exposed or activated before a test gives up, scaled.
int windowDeadlineMs();

// The running application's one error display, its window system, and what it hands the windows it creates.
vz::toolkit::ErrorDisplay &errorDisplay();
const vz::toolkit::WindowSystem &windowSystem();
vz::toolkit::FormContext formContext();

// Delivers everything already posted, and whatever that posts in turn, so a test can then check that
// nothing happened, without waiting for a fixed time.
void drainEvents();

// Answers every error box that opens, the way a user would at the keyboard, and keeps what it saw. A box
// is seen when it is shown and answered as soon as its modal loop runs.
class BoxAnswerer : public QObject
{
    Q_OBJECT

public:
    enum class Answer {
        Ok,            // Return pressed and released in the box
        OkByPress,     // only the press goes to the box's window; the caller sends the release where it lands
        Cancel,        // Escape
    };

    explicit BoxAnswerer(Answer answer = Answer::Ok);
    ~BoxAnswerer() override;

    int count() const { return int(m_titles.size()); }
    const QStringList &titles() const { return m_titles; }
    const QStringList &texts() const { return m_texts; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void answer(QWidget *box) const;

    Answer m_answer = Answer::Ok;
    QStringList m_titles;
    QStringList m_texts;
};

// The real main window, built from its stored layout and shown as the program shows it, on the program's
// own platform or with `files` standing in for its way to the user's files.
class OpenWindow
{
public:
    explicit OpenWindow(const vz::toolkit::UserFiles *files = nullptr);
    ~OpenWindow();

    TVedurazaravaza *window() const { return m_window.get(); }
    vz::toolkit::EditControl *cell(int n) const { return m_window->cell(n); }
    vz::toolkit::ShapeControl *square(int n) const { return m_window->square(n); }
    vz::toolkit::EditControl *focusedCell() const;

    // Makes the main window active again, as a window manager does after a box or another window.
    void reactivate() const;
    // Activates another top-level window, so the main window stops being active.
    void deactivate();

private:
    vz::toolkit::Platform m_platform;  // before the window, which keeps it
    std::unique_ptr<TVedurazaravaza> m_window;
    std::unique_ptr<QWidget> m_other;
};

// Types `text` into a cell as the user does right after entering it: the old text is replaced.
void typeInto(vz::toolkit::EditControl *cell, const QString &text);

// Presses and releases an Enter key in `target`, as a user does to commit.
void pressAndReleaseEnter(QWidget *target, Qt::Key key = Qt::Key_Return, Qt::KeyboardModifiers modifiers = {});

// Runs a test class with the program's own application object, as the program runs.
#define VZ_TEST_MAIN(TestClass)                                                                              \
    int main(int argc, char *argv[])                                                                         \
    {                                                                                                        \
        vz::toolkit::Application::prepareEnvironment(argc, argv);                                            \
        vz::toolkit::Application app(argc, argv);                                                            \
        app.initialize();                                                                                    \
        TestClass test;                                                                                      \
        return QTest::qExec(&test, argc, argv);                                                              \
    }
