// The edit and shape controls on their own, outside any window built from a layout: what they tell their
// owner. When a commit happens is the window's business (commit_test.cpp).

#include "windowfixture.h"

#include <QSignalSpy>

#include <memory>

using namespace vz::toolkit;

namespace {

// One key event as the test sends it to the edit.
struct KeyStep
{
    // True sends a key press, false a key release.
    bool press = true;
    Qt::Key key = Qt::Key_Return;
    // Marks the event as one the keyboard generates while a key is held down; real presses and the
    // final release have it false.
    bool autoRepeat = false;
};

using KeySteps = QList<KeyStep>;

// The braces fill KeyStep by position. Two of its fields are bool, so swapping them there would
// still compile and silently turn presses into repeats.
constexpr KeyStep press(Qt::Key key, bool autoRepeat = false) { return {true, key, autoRepeat}; }
constexpr KeyStep release(Qt::Key key, bool autoRepeat = false) { return {false, key, autoRepeat}; }

} // namespace

// Lets one column of a test table hold a whole key sequence. The macro specialises a Qt template,
// so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(KeySteps)

class ControlsTest : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs init and cleanup around each test function and each data row, so no key state or
    // selection carries over from one row to the next.
    void init();
    void cleanup();
    void keyReleasedOnlyWhenItsPressCameHere_data();
    void keyReleasedOnlyWhenItsPressCameHere();
    void enterNeitherTypesNorMovesTheFocus();
    void focusLeavingTellsWhyAndWhere();
    void enteredEditKeepsItsSelectionThroughABriefActivation();
    void shapeEmitsPressedForEveryButton();

private:
    // Owns both edits as child widgets; the two raw pointers below are valid only from init to
    // cleanup.
    std::unique_ptr<QWidget> m_window;
    EditControl *m_edit = nullptr;
    EditControl *m_other = nullptr;
};

void ControlsTest::init()
{
    m_window = std::make_unique<QWidget>();
    m_window->resize(200, 100);
    // Tab follows the order of creation, so m_edit has to be made before m_other for Tab to lead
    // from one to the other.
    m_edit = new EditControl(m_window.get());
    m_edit->setGeometry(0, 0, 80, 30);
    m_other = new EditControl(m_window.get());
    m_other->setGeometry(100, 0, 80, 30);
    m_window->show();
    m_window->activateWindow();
    // Focus events reach an edit only while its window is active, so the focus is set after this
    // wait.
    QVERIFY(QTest::qWaitForWindowActive(m_window.get(), windowDeadlineMs()));
    m_edit->setFocus(Qt::TabFocusReason);
}

void ControlsTest::cleanup() { m_window.reset(); }

void ControlsTest::keyReleasedOnlyWhenItsPressCameHere_data()
{
    QTest::addColumn<KeySteps>("steps");
    QTest::addColumn<QList<int>>("released");
    QTest::newRow("Enter pressed and released") << KeySteps{press(Qt::Key_Return), release(Qt::Key_Return)}
                                                << QList<int>{Qt::Key_Return};
    QTest::newRow("keypad Enter") << KeySteps{press(Qt::Key_Enter), release(Qt::Key_Enter)}
                                  << QList<int>{Qt::Key_Enter};
    QTest::newRow("a letter too") << KeySteps{press(Qt::Key_A), release(Qt::Key_A)} << QList<int>{Qt::Key_A};
    QTest::newRow("released without a press") << KeySteps{release(Qt::Key_Return)} << QList<int>{};
    // A repeat arriving first means the key went down elsewhere, so the release that follows must
    // report nothing.
    QTest::newRow("only a repeat came here") << KeySteps{press(Qt::Key_Return, true), release(Qt::Key_Return)}
                                             << QList<int>{};
    // Six events with three releases: the first two are marked as repeats and are passed over, the
    // third is real, so Key_Return is expected once.
    QTest::newRow("held: the repeats' releases do not count, the last one does")
        << KeySteps{press(Qt::Key_Return), release(Qt::Key_Return, true), press(Qt::Key_Return, true),
                    release(Qt::Key_Return, true), press(Qt::Key_Return, true), release(Qt::Key_Return)}
        << QList<int>{Qt::Key_Return};
    // Presses are matched key by key: the Enter release finds no press of its own, and the Return
    // press still waits for its release.
    QTest::newRow("Return's press does not arm keypad Enter")
        << KeySteps{press(Qt::Key_Return), release(Qt::Key_Enter), release(Qt::Key_Return)}
        << QList<int>{Qt::Key_Return};
    QTest::newRow("each press counts once") << KeySteps{press(Qt::Key_Return), release(Qt::Key_Return),
                                                        release(Qt::Key_Return)}
                                            << QList<int>{Qt::Key_Return};
}

void ControlsTest::keyReleasedOnlyWhenItsPressCameHere()
{
    QFETCH(KeySteps, steps);
    QFETCH(QList<int>, released);
    QSignalSpy spy(m_edit, &EditControl::keyReleased);
    // simulateEvent can set the repeat flag, which keyClick cannot. The text is empty, so only the
    // key and the flag play a part.
    for (const KeyStep &step : steps)
        QTest::simulateEvent(m_edit, step.press, step.key, {}, QString(), step.autoRepeat);
    // Each recorded signal is a list of arguments, the key first. Comparing whole lists checks the
    // number and order of signals as well as the keys.
    QList<int> seen;
    for (const QList<QVariant> &signal : std::as_const(spy))
        seen.append(signal.first().toInt());
    QCOMPARE(seen, released);
}

void ControlsTest::enterNeitherTypesNorMovesTheFocus()
{
    typeInto(m_edit, QStringLiteral("123"));
    // QLineEdit emits returnPressed when it handles Return or Enter itself; a count of zero shows
    // that neither key got that far.
    QSignalSpy returnPressed(m_edit, &QLineEdit::returnPressed);
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        QTest::keyClick(m_edit, key);
        QCOMPARE(m_edit->text(), QStringLiteral("123"));
        QVERIFY(m_edit->hasFocus());
    }
    QCOMPARE(returnPressed.count(), 0);
}

void ControlsTest::focusLeavingTellsWhyAndWhere()
{
    QWidget *goesTo = nullptr;
    // The signal carries only the reason, so the destination is read from the application at the
    // moment of emission; read after the key click, it would not show what a handler sees.
    connect(m_edit, &EditControl::focusLeaving, this, [&goesTo] { goesTo = QApplication::focusWidget(); });
    QSignalSpy leaving(m_edit, &EditControl::focusLeaving);

    // To another control: the focus widget is already the one it goes to; the edit is left.
    QTest::keyClick(m_edit, Qt::Key_Tab);
    QCOMPARE(leaving.count(), 1);
    QCOMPARE(leaving.first().first().value<Qt::FocusReason>(), Qt::TabFocusReason);
    QCOMPARE(goesTo, static_cast<QWidget *>(m_other));
    QVERIFY(!m_edit->isEntered());

    // Away with the whole window: the edit stays entered, with its selection.
    m_edit->setFocus(Qt::TabFocusReason);
    QVERIFY(m_edit->isEntered());
    QWidget another;
    another.resize(50, 50);
    another.show();
    another.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&another, windowDeadlineMs()));
    QCOMPARE(leaving.count(), 2);
    QCOMPARE(leaving.last().first().value<Qt::FocusReason>(), Qt::ActiveWindowFocusReason);
    QVERIFY(m_edit->isEntered());
    QCOMPARE(m_edit->selectedText(), m_edit->text());
}

// The window is activated and at once left for another window (a box that opens as another closes): the
// entered edit's selection is there when the window comes back.
void ControlsTest::enteredEditKeepsItsSelectionThroughABriefActivation()
{
    m_edit->setText(QStringLiteral("123"));
    m_edit->selectAll();
    QWidget box;
    box.resize(50, 50);
    box.show();
    box.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&box, windowDeadlineMs()));
    // Losing the window's activation does not end the entered state; the kept selection depends on
    // that.
    QVERIFY(m_edit->isEntered());

    // Both requests are made before events are drained, so the edit's window has no settled time
    // as the active one.
    m_window->activateWindow();
    box.activateWindow();
    drainEvents();
    // Makes sure the box really ended up in front; otherwise the next check would not cover a
    // window that was left again.
    QVERIFY(box.isActiveWindow());
    QCOMPARE(m_edit->selectedText(), QStringLiteral("123"));

    box.hide();
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get(), windowDeadlineMs()));
    QCOMPARE(m_edit->selectedText(), QStringLiteral("123"));
    // An edit that is not entered loses a stale selection as before.
    m_other->setText(QStringLiteral("45"));
    // Selected by the program without ever getting the focus, so m_other holds a selection while
    // not entered.
    m_other->selectAll();
    box.show();
    box.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&box, windowDeadlineMs()));
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get(), windowDeadlineMs()));
    // Polls while events run, since the selection may be cleared only after the window reports
    // itself active.
    QTRY_COMPARE(m_other->selectedText(), QString());
}

void ControlsTest::shapeEmitsPressedForEveryButton()
{
    // A child on the stack: it is destroyed at the end of this function, before cleanup deletes
    // the window, and so leaves the parent's list of children first.
    ShapeControl shape(m_window.get());
    shape.setGeometry(0, 40, 50, 50);
    // A child added to a window already on screen stays hidden until it is shown itself.
    shape.show();
    QSignalSpy pressed(&shape, &ShapeControl::pressed);
    for (const Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton})
        QTest::mouseClick(&shape, button, {}, QPoint(25, 25));
    // Each click is a press and a release, so three signals for three buttons also show that
    // releases emit nothing.
    QCOMPARE(pressed.count(), 3);
    // A press on a shape must leave the focus in the edit, because the window commits the cell
    // that holds the focus at that moment.
    QCOMPARE(shape.focusPolicy(), Qt::NoFocus);
}

VZ_TEST_MAIN(ControlsTest)

#include "controls_test.moc"
