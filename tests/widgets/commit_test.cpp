// When a value cell commits, what a commit paints, and what a failed commit leaves behind.

#include "toolkit/widgets/activewindow.h"
#include "recordingpresenter.h"
#include "windowfixture.h"
#include "windowdesign.h"

#include <QApplication>

using namespace vz::toolkit;

namespace {

const QString kNotANumber = QStringLiteral("abc");

Colour grey(int level) { return Colour::grey(std::uint8_t(level)); }

// Records, when a cell is entered, the colour another cell has at that moment.
class EntryWitness : public QObject
{
public:
    EntryWitness(EditControl *entered, EditControl *watched) : m_watched(watched) { entered->installEventFilter(this); }
    std::optional<Colour> seen;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::FocusIn && !seen)
            seen = m_watched->colour();
        return false;
    }

private:
    EditControl *m_watched = nullptr;
};

} // namespace

class CommitTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void enterCommitsOnItsRelease_data();
    void enterCommitsOnItsRelease();
    void committedTextPaintsCellAndSquare_data();
    void committedTextPaintsCellAndSquare();
    void enterWhosePressWentElsewhereCommitsNothing();
    void heldEnterCommitsOnceOnRelease();
    void focusMoveToAnotherCellCommitsFirst_data();
    void focusMoveToAnotherCellCommitsFirst();
    void squarePressCommitsTheFocusedCell_data();
    void squarePressCommitsTheFocusedCell();
    void everyPressOfADoubleClickCommits();
    void noCommitWithoutAnOccasion_data();
    void noCommitWithoutAnOccasion();
    void failedCommitShowsOneBoxAndChangesNothing_data();
    void failedCommitShowsOneBoxAndChangesNothing();
    void enterThatClosedTheBoxCommitsNothing_data();
    void enterThatClosedTheBoxCommitsNothing();
    void unchangedBadTextFailsAgainOnEveryOccasion();
    void inputReachingAnInactiveWindowActivatesIt_data();
    void inputReachingAnInactiveWindowActivatesIt();

private:
    std::unique_ptr<OpenWindow> m_open;
};

void CommitTest::init() { m_open = std::make_unique<OpenWindow>(); }

void CommitTest::cleanup() { m_open.reset(); }

void CommitTest::enterCommitsOnItsRelease_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::newRow("Return") << int(Qt::Key_Return) << Qt::KeyboardModifiers();
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::KeypadModifier);
    QTest::newRow("Shift+Return") << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::ShiftModifier);
    QTest::newRow("Ctrl+Return") << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::ControlModifier);
    QTest::newRow("Alt+keypad Enter") << int(Qt::Key_Enter)
                                      << Qt::KeyboardModifiers(Qt::AltModifier | Qt::KeypadModifier);
}

void CommitTest::enterCommitsOnItsRelease()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    EditControl *cell = m_open->cell(23);
    typeInto(cell, QStringLiteral("77"));
    const Colour before = cell->colour();

    QTest::keyPress(cell, Qt::Key(key), modifiers);
    QCOMPARE(cell->colour(), before);  // nothing on the press
    QTest::keyRelease(cell, Qt::Key(key), modifiers);

    QCOMPARE(cell->colour(), grey(77));
    QCOMPARE(m_open->square(23)->brushColour(), kBlack);
    QCOMPARE(cell->text(), QStringLiteral("77"));  // Enter never enters the text
    QCOMPARE(m_open->focusedCell(), cell);         // nor moves the focus
    QCOMPARE(cell->selectedText(), cell->text());  // typing now replaces the value
}

void CommitTest::committedTextPaintsCellAndSquare_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("text");
    QTest::addColumn<Colour>("cell");
    QTest::addColumn<Colour>("square");
    // Shape23 starts black and Shape1 white, so each row shows a change or a square left alone.
    QTest::newRow("even level clears the bit") << 23 << "240" << Colour(0xF0F0F0) << kWhite;
    QTest::newRow("odd level sets it") << 1 << "77" << Colour(0x4D4D4D) << kBlack;
    QTest::newRow("0 is black on white") << 1 << "0" << kBlack << kWhite;
    QTest::newRow("255 is white on black") << 1 << "255" << kWhite << kBlack;
    QTest::newRow("hex text stays as typed") << 1 << "$FF" << kWhite << kBlack;
    QTest::newRow("minus hex wraps to 1") << 1 << "-$FFFFFFFF" << Colour(0x010101) << kBlack;
    QTest::newRow("-1 is red, square left") << 23 << "-1" << kRed << kBlack;
    QTest::newRow("256 is red, square left") << 1 << "256" << kRed << kWhite;
    QTest::newRow("$FFFFFFFF is -1, red") << 23 << "$FFFFFFFF" << kRed << kBlack;
}

void CommitTest::committedTextPaintsCellAndSquare()
{
    QFETCH(int, n);
    QFETCH(QString, text);
    QFETCH(Colour, cell);
    QFETCH(Colour, square);
    typeInto(m_open->cell(n), text);
    pressAndReleaseEnter(m_open->cell(n));
    QCOMPARE(m_open->cell(n)->colour(), cell);
    QCOMPARE(m_open->square(n)->brushColour(), square);
    QCOMPARE(m_open->cell(n)->text(), text);
    QCOMPARE(m_open->cell(n)->palette().color(QPalette::Text), QApplication::palette().color(QPalette::Text));

    // A red cell committed again with a level turns grey, and its square follows the new level.
    typeInto(m_open->cell(n), QStringLiteral("8"));
    pressAndReleaseEnter(m_open->cell(n));
    QCOMPARE(m_open->cell(n)->colour(), grey(8));
    QCOMPARE(m_open->square(n)->brushColour(), kWhite);
}

void CommitTest::enterWhosePressWentElsewhereCommitsNothing()
{
    BoxAnswerer boxes;
    EditControl *first = m_open->cell(5);
    EditControl *second = m_open->cell(6);
    second->setText(kNotANumber);  // set from outside, so leaving it commits nothing
    typeInto(first, QStringLiteral("77"));

    // The press goes to Edit5; the focus moves (by the program) and the release reaches Edit6.
    QTest::keyPress(first, Qt::Key_Return);
    second->setFocus(Qt::OtherFocusReason);
    QTest::keyRelease(second, Qt::Key_Return);
    QCOMPARE(boxes.count(), 0);  // Edit6 holds a bad text, so a commit of it would show a box

    // A release alone, with no press at all, commits nothing either.
    QTest::keyRelease(second, Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(boxes.count(), 0);
}

void CommitTest::heldEnterCommitsOnceOnRelease()
{
    BoxAnswerer boxes;
    EditControl *cell = m_open->cell(12);
    typeInto(cell, kNotANumber);
    constexpr int kRepeats = 15;
    QTest::simulateEvent(cell, true, Qt::Key_Return, {}, QStringLiteral("\r"), false);
    for (int i = 0; i < kRepeats; ++i) {
        QTest::simulateEvent(cell, false, Qt::Key_Return, {}, QStringLiteral("\r"), true);
        QTest::simulateEvent(cell, true, Qt::Key_Return, {}, QStringLiteral("\r"), true);
    }
    QCOMPARE(boxes.count(), 0);
    QTest::simulateEvent(cell, false, Qt::Key_Return, {}, QStringLiteral("\r"), false);
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(cell->text(), kNotANumber);
}

void CommitTest::focusMoveToAnotherCellCommitsFirst_data()
{
    QTest::addColumn<QString>("move");
    QTest::addColumn<int>("next");
    QTest::newRow("Tab") << "tab" << 6;
    QTest::newRow("Shift+Tab") << "backtab" << 4;
    QTest::newRow("click into another cell") << "click" << 60;
}

void CommitTest::focusMoveToAnotherCellCommitsFirst()
{
    QFETCH(QString, move);
    QFETCH(int, next);
    EditControl *left = m_open->cell(5);
    typeInto(left, QStringLiteral("77"));
    EntryWitness witness(m_open->cell(next), left);

    if (move == QLatin1String("tab"))
        QTest::keyClick(left, Qt::Key_Tab);
    else if (move == QLatin1String("backtab"))
        QTest::keyClick(left, Qt::Key_Backtab, Qt::ShiftModifier);
    else
        QTest::mouseClick(m_open->cell(next), Qt::LeftButton, {}, QPoint(20, 10));

    QCOMPARE(m_open->focusedCell(), m_open->cell(next));
    QCOMPARE(left->colour(), grey(77));
    QCOMPARE(m_open->square(5)->brushColour(), kBlack);
    QVERIFY(witness.seen.has_value());
    QCOMPARE(*witness.seen, grey(77));  // committed before the next cell was entered
}

void CommitTest::squarePressCommitsTheFocusedCell_data()
{
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::newRow("left") << Qt::LeftButton;
    QTest::newRow("right") << Qt::RightButton;
    QTest::newRow("middle") << Qt::MiddleButton;
}

void CommitTest::squarePressCommitsTheFocusedCell()
{
    QFETCH(Qt::MouseButton, button);
    EditControl *cell = m_open->cell(57);
    typeInto(cell, QStringLiteral("7"));
    cell->setSelection(0, 1);
    const Colour shape3 = m_open->square(3)->brushColour();

    QTest::mousePress(m_open->square(3), button, {}, QPoint(25, 25));
    QCOMPARE(cell->colour(), grey(7));
    QCOMPARE(m_open->square(57)->brushColour(), kBlack);
    QCOMPARE(m_open->square(3)->brushColour(), shape3);  // the pressed square is not the one committed
    QCOMPARE(m_open->focusedCell(), cell);
    QCOMPARE(cell->selectionStart(), 0);
    QCOMPARE(cell->selectedText(), QStringLiteral("7"));
    QTest::mouseRelease(m_open->square(3), button, {}, QPoint(25, 25));
}

void CommitTest::everyPressOfADoubleClickCommits()
{
    // Each commit of a text that is not a number is one failure shown.
    RecordingPresenter commits;
    m_open->cell(1)->setText(kNotANumber);
    // The sequence X11 delivers for a double click: press, release, double click, release.
    ShapeControl *square = m_open->square(40);
    const QPointF at(10, 10);
    const QPointF global = square->mapToGlobal(at);
    for (const auto &[type, buttons] : {std::pair{QEvent::MouseButtonPress, Qt::MouseButtons(Qt::LeftButton)},
                                        {QEvent::MouseButtonRelease, Qt::MouseButtons()},
                                        {QEvent::MouseButtonDblClick, Qt::MouseButtons(Qt::LeftButton)},
                                        {QEvent::MouseButtonRelease, Qt::MouseButtons()}}) {
        QMouseEvent event(type, at, global, Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(square, &event);
    }
    QCOMPARE(commits.count(), 2);
    QCOMPARE(m_open->focusedCell(), m_open->cell(1));
}

void CommitTest::noCommitWithoutAnOccasion_data()
{
    QTest::addColumn<QString>("action");
    for (const char *action : {"deactivate and come back", "press on the ground", "press on the focused cell",
                               "Ctrl+Tab", "arrow keys", "Enter pressed, never released", "hide the window"})
        QTest::newRow(action) << QString::fromLatin1(action);
}

void CommitTest::noCommitWithoutAnOccasion()
{
    QFETCH(QString, action);
    BoxAnswerer boxes;
    EditControl *cell = m_open->cell(9);
    const Colour colour = cell->colour();
    typeInto(cell, kNotANumber);

    if (action == QLatin1String("deactivate and come back")) {
        m_open->deactivate();
        m_open->reactivate();
    } else if (action == QLatin1String("press on the ground")) {
        QTest::mouseClick(m_open->window(), Qt::LeftButton, {}, QPoint(512, 250));
        QTest::mouseClick(m_open->window(), Qt::RightButton, {}, QPoint(5, 5));
    } else if (action == QLatin1String("press on the focused cell")) {
        QTest::mouseClick(cell, Qt::LeftButton, {}, QPoint(10, 10));
        QTest::mouseClick(cell, Qt::LeftButton, {}, QPoint(30, 10));
    } else if (action == QLatin1String("Ctrl+Tab")) {
        QTest::keyClick(cell, Qt::Key_Tab, Qt::ControlModifier);
    } else if (action == QLatin1String("arrow keys")) {
        for (const Qt::Key key : {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down})
            QTest::keyClick(cell, key);
    } else if (action == QLatin1String("Enter pressed, never released")) {
        QTest::keyPress(cell, Qt::Key_Return);
    } else if (action == QLatin1String("hide the window")) {
        m_open->window()->hide();
        m_open->window()->show();
        m_open->reactivate();
    }
    QCOMPARE(boxes.count(), 0);
    QCOMPARE(m_open->focusedCell(), cell);
    QCOMPARE(cell->colour(), colour);
    if (action == QLatin1String("Enter pressed, never released"))
        QTest::keyRelease(m_open->window(), Qt::Key_Return);  // let go at last, where no cell takes it
}

void CommitTest::failedCommitShowsOneBoxAndChangesNothing_data()
{
    QTest::addColumn<QString>("occasion");
    QTest::newRow("Enter") << "enter";
    QTest::newRow("Tab") << "tab";
    QTest::newRow("click into another cell") << "click";
    QTest::newRow("press on a square") << "square";
}

void CommitTest::failedCommitShowsOneBoxAndChangesNothing()
{
    QFETCH(QString, occasion);
    BoxAnswerer boxes;
    EditControl *cell = m_open->cell(5);
    // A red cell first, so the test also shows that a failure keeps red as red.
    typeInto(cell, QStringLiteral("300"));
    pressAndReleaseEnter(cell);
    QCOMPARE(cell->colour(), kRed);
    typeInto(cell, kNotANumber);
    cell->setSelection(1, 1);
    const Colour square = m_open->square(5)->brushColour();

    if (occasion == QLatin1String("enter"))
        pressAndReleaseEnter(cell);
    else if (occasion == QLatin1String("tab"))
        QTest::keyClick(cell, Qt::Key_Tab);
    else if (occasion == QLatin1String("click"))
        QTest::mouseClick(m_open->cell(77), Qt::LeftButton, {}, QPoint(20, 10));
    else
        QTest::mouseClick(m_open->square(90), Qt::LeftButton, {}, QPoint(20, 10));

    QCOMPARE(boxes.count(), 1);
    QCOMPARE(boxes.texts().first(), QString::fromStdString(vz::design::invalidInteger(kNotANumber.toStdString()) + "." +
                                                           vz::design::boxSentences()));
    m_open->reactivate();
    QCOMPARE(cell->text(), kNotANumber);
    QCOMPARE(cell->colour(), kRed);
    QCOMPARE(m_open->square(5)->brushColour(), square);
    if (occasion == QLatin1String("enter") || occasion == QLatin1String("square")) {
        QCOMPARE(m_open->focusedCell(), cell);
        QCOMPARE(cell->selectionStart(), 1);
        QCOMPARE(cell->selectedText(), QStringLiteral("b"));
    } else {
        // Either cell may hold the focus after a failed move, as long as nothing more is committed.
        QVERIFY(m_open->focusedCell() == cell || m_open->focusedCell() == m_open->cell(occasion == "tab" ? 6 : 77));
    }
    // Whatever the failed commit left posted is delivered: it must not open a second box.
    drainEvents();
    QCOMPARE(boxes.count(), 1);
}

void CommitTest::enterThatClosedTheBoxCommitsNothing_data()
{
    // How many repeated presses of the held key reach the cell after the box has closed, before the release.
    QTest::addColumn<int>("repeats");
    QTest::newRow("released at once") << 0;
    QTest::newRow("held: three repeats") << 3;
}

void CommitTest::enterThatClosedTheBoxCommitsNothing()
{
    QFETCH(int, repeats);
    // Keys as the window system delivers them, to the window that has the keyboard. OK is chosen by the
    // press of an Enter; its release, and any repeats while the user holds it, arrive in the cell afterwards.
    QWindow *main = m_open->window()->windowHandle();
    BoxAnswerer boxes(BoxAnswerer::Answer::OkByPress);
    EditControl *cell = m_open->cell(5);
    typeInto(cell, kNotANumber);
    QTest::keyClick(main, Qt::Key_Return);
    QCOMPARE(boxes.count(), 1);
    m_open->reactivate();
    // Held keys repeat as presses only, and X does not mark the ones that reach the cell after the box has
    // closed as repeats; then comes the one release.
    for (int i = 0; i < repeats; ++i)
        QTest::keyPress(main, Qt::Key_Return);
    QTest::keyRelease(main, Qt::Key_Return);
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(m_open->focusedCell(), cell);
    QCOMPARE(cell->colour(), grey(240));

    // The user's next Enter is a press of its own and commits again.
    QTest::keyPress(main, Qt::Key_Return);
    QTest::keyRelease(main, Qt::Key_Return);
    QCOMPARE(boxes.count(), 2);
    m_open->reactivate();
    QTest::keyRelease(main, Qt::Key_Return);
}

void CommitTest::unchangedBadTextFailsAgainOnEveryOccasion()
{
    BoxAnswerer boxes;
    EditControl *cell = m_open->cell(5);
    typeInto(cell, kNotANumber);
    pressAndReleaseEnter(cell);
    m_open->reactivate();
    pressAndReleaseEnter(cell);
    m_open->reactivate();
    QTest::mousePress(m_open->square(1), Qt::LeftButton, {}, QPoint(5, 5));
    m_open->reactivate();
    QCOMPARE(boxes.count(), 3);
    QCOMPARE(cell->text(), kNotANumber);
}


void CommitTest::inputReachingAnInactiveWindowActivatesIt_data()
{
    QTest::addColumn<bool>("activatedUnderTheBox");
    QTest::newRow("box closed, no activation followed") << false;
    QTest::newRow("activated while the box was open, deactivated as it closed") << true;
}

// Some window managers hand the keyboard back to the main window after the error box without telling the
// program that it is active again (kwin after a click on the main window under the box; others when the
// main window was activated while the box was open). The keys that the window system then delivers to the
// main window show that it has the keyboard: cells commit on Tab, and the entered cell selects its text.
void CommitTest::inputReachingAnInactiveWindowActivatesIt()
{
    QFETCH(bool, activatedUnderTheBox);
    QWidget *main = m_open->window();
    EditControl *cell = m_open->cell(1);
    typeInto(cell, kNotANumber);
    {
        BoxAnswerer boxes;
        if (activatedUnderTheBox) {
            // The window manager activates the main window while the box is open; the box then closes.
            QTimer::singleShot(0, main, [main] { main->windowHandle()->requestActivate(); });
        }
        QTest::mousePress(m_open->square(3), Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(boxes.count(), 1);
    }
    // The window system reports no active window of the program, whatever it did while the box was open.
    if (main->isActiveWindow()) {
        setActiveWindowNow(nullptr);
        QVERIFY(!main->isActiveWindow());
    }
    QCOMPARE(m_open->focusedCell(), cell);

    // Keys as the window system delivers them to the window that holds its keyboard focus.
    QWindow *native = main->windowHandle();
    QTest::keyClick(native, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(native, Qt::Key_7);
    QTest::keyClick(native, Qt::Key_Tab);
    QVERIFY(main->isActiveWindow());
    QCOMPARE(cell->text(), QStringLiteral("7"));
    QCOMPARE(cell->colour(), grey(7));
    QCOMPARE(m_open->square(1)->brushColour(), kBlack);
    EditControl *next = m_open->cell(2);
    QCOMPARE(m_open->focusedCell(), next);
    QVERIFY(next->hasFocus());
    QCOMPARE(next->selectedText(), next->text());
    QTest::keyClick(native, Qt::Key_5);
    QCOMPARE(next->text(), QStringLiteral("5"));
}

VZ_TEST_MAIN(CommitTest)
#include "commit_test.moc"
