// The main window as the program builds it: its controls, what it paints, and how the focus moves.

#include "windowfixture.h"

#include "toolkit/core/layoutdescription.h"
#include "toolkit/widgets/form.h"
#include "windowdesign.h"

#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QScreen>
#include <QStyle>

using namespace vz::toolkit;

namespace {

using vz::design::kControlSize;
constexpr QSize kClientSize(vz::design::kClientWidth, vz::design::kClientHeight);
constexpr QPoint kDesignedCorner(vz::design::kFrameLeft, vz::design::kFrameTop);

QRect expectedCellBox(int n)
{
    return QRect(vz::design::cellLeft(n), vz::design::cellTop(n), kControlSize, kControlSize);
}

QRect expectedSquareBox(int n)
{
    return QRect(vz::design::squareLeft(n), vz::design::squareTop(n), kControlSize, kControlSize);
}

// A client point given from the top-left corner of a cell's or a square's box.
QPoint inCell(int n, int dx, int dy) { return expectedCellBox(n).topLeft() + QPoint(dx, dy); }
// Offsets may leave the box: inSquare(2, 22, -1) is the pixel row just above Shape2, which belongs
// to Shape1.
QPoint inSquare(int n, int dx, int dy) { return expectedSquareBox(n).topLeft() + QPoint(dx, dy); }

// The level serves as red, green and blue alike, so level 60 gives the grey (60, 60, 60).
QColor startupGrey(int n)
{
    const int level = vz::design::startupLevel(n);
    return QColor(level, level, level);
}

// A window class whose layout was never stored.
class TNoStoredLayout : public Form
{
    Q_OBJECT

public:
    TNoStoredLayout() : Form(formContext()) {}

protected:
    // An empty handler for whatever name is asked; the override is there so that the class can be
    // instantiated.
    Handler resolveHandler(std::string_view) override { return {}; }
};

// A window class that reads a layout given in the test.
class TVedurazaravazaWithLayout : public TVedurazaravaza
{
    Q_OBJECT

public:
    // The class name has to agree with the class= entry of the layout text in badLayoutData_data.
    // Otherwise the rows there could be refused for the wrong window class instead of for the
    // mistake they are meant to show.
    TVedurazaravazaWithLayout() : TVedurazaravaza(formContext()) {}
    using TVedurazaravaza::resolveHandler;
};

} // namespace

// Qt Test runs the private slots as tests and calls a slot ending in _data first, to fill the rows
// for the test of that name. Tests that need the running window build an OpenWindow of their own,
// so focus, text and window size do not carry over from one to the next.
class WindowTest : public QObject
{
    Q_OBJECT

private slots:
    void windowHasItsDesignedFrame();
    void everyControlIsBuiltFromTheLayout();
    void paintsGroundOutlinesAndOverlaps_data();
    void paintsGroundOutlinesAndOverlaps();
    void maximisedGridsStayAtTheTopLeft();
    void tabWalksTheCellsInNumberOrder();
    void otherKeysDoNotMoveTheFocus_data();
    void otherKeysDoNotMoveTheFocus();
    void squaresTakeNoFocus();
    void startsInEditOneWithItsTextSelected();
    void leftClickEntrySelectsOnRelease();
    void otherButtonEntrySelectsAtOnce();
    void returnOfTheFocusKeepsTheSelection();
    void cellsTakeAnyText();
    void textSitsOnOneLineAtTheTopLeft();
    void missingStoredLayout();
    void badLayoutData_data();
    void badLayoutData();
    void platformChoice_data();
    void platformChoice();
};

void WindowTest::windowHasItsDesignedFrame()
{
    OpenWindow open;
    TVedurazaravaza *w = open.window();
    QCOMPARE(w->objectName(), QStringLiteral("Vedurazaravaza"));
    QCOMPARE(w->className(), QStringLiteral("TVedurazaravaza"));
    QCOMPARE(w->windowTitle(), QStringLiteral("Vedurazaravaza"));
    QCOMPARE(w->size(), kClientSize);
    // The designed size is also the smallest: the window can grow up to Qt's own limit but cannot
    // shrink below its grids.
    QCOMPARE(w->minimumSize(), kClientSize);
    QCOMPARE(w->maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    QCOMPARE(w->pos(), kDesignedCorner);  // the offscreen platform draws no frame
    QVERIFY(!w->isMaximized());
    const Qt::WindowFlags flags = w->windowFlags();
    // Checked one by one, so that a failure prints the missing flag in hexadecimal.
    for (const Qt::WindowType hint : {Qt::WindowTitleHint, Qt::WindowSystemMenuHint, Qt::WindowMinimizeButtonHint,
                                      Qt::WindowMaximizeButtonHint, Qt::WindowCloseButtonHint})
        QVERIFY2(flags.testFlag(hint), qPrintable(QString::number(hint, 16)));
    const auto [red, green, blue] = vz::design::kGroundRgb;
    QCOMPARE(w->palette().color(QPalette::Window), QColor(red, green, blue));
}

void WindowTest::everyControlIsBuiltFromTheLayout()
{
    OpenWindow open;
    TVedurazaravaza *w = open.window();
    for (int n = 1; n <= TVedurazaravaza::kCellCount; ++n) {
        const QString edit = QStringLiteral("Edit%1").arg(n);
        const QString shape = QStringLiteral("Shape%1").arg(n);
        auto *cell = w->findChild<EditControl *>(edit);
        auto *square = w->findChild<ShapeControl *>(shape);
        // A failed check returns from the test, which keeps the lines below from dereferencing a
        // null pointer and names the number that is missing.
        QVERIFY2(cell && square, qPrintable(edit));
        QCOMPARE(cell->geometry(), expectedCellBox(n));
        QCOMPARE(square->geometry(), expectedSquareBox(n));
        // The designed start-up picture: each cell's level in its grey, a black square for an odd level.
        const int level = vz::design::startupLevel(n);
        QCOMPARE(cell->text(), QString::number(level));
        QCOMPARE(cell->colour(), Colour::grey(std::uint8_t(level)));
        QCOMPARE(cell->palette().color(QPalette::Base), QColor(level, level, level));
        QCOMPARE(square->brushColour(), vz::design::startsBlack(n) ? kBlack : kWhite);
    }
    // Counts direct children alone, because a control may hold widgets of its own. With 100 cells
    // and 100 squares the answer is 200, so a stray extra control fails here even though the loop
    // above found everything it looked for.
    QCOMPARE(w->findChildren<QWidget *>(Qt::FindDirectChildrenOnly).size(), 2 * TVedurazaravaza::kCellCount);
    // Creation order is stacking order: a later square lies on top of an earlier one.
    const QObjectList children = w->children();
    // Positions are taken among all child objects, not just widgets: cells fill 0 to 99 and
    // squares 100 to 199. Anything else created in between, or a raise() of one control, would
    // shift them.
    QCOMPARE(children.indexOf(w->cell(1)), 0);
    QCOMPARE(children.indexOf(w->square(1)), TVedurazaravaza::kCellCount);
    QCOMPARE(children.indexOf(w->square(100)), 2 * TVedurazaravaza::kCellCount - 1);
}

// Each row names one client pixel and the colour it must have. Squares are numbered down the
// columns, ten to a column, so Shape2 lies below Shape1 and Shape11 to its right.
void WindowTest::paintsGroundOutlinesAndOverlaps_data()
{
    QTest::addColumn<QPoint>("pixel");
    QTest::addColumn<QColor>("colour");
    const auto [red, green, blue] = vz::design::kGroundRgb;
    const QColor ground(red, green, blue), black(Qt::black), white(Qt::white);
    constexpr int kMiddle = kControlSize / 2;
    constexpr int kLast = kControlSize - 1;
    // A point of a cell's box below its one line of text, where only the background shows.
    constexpr int kBelowText = 40;
    QTest::newRow("ground, top left") << QPoint(2, 2) << ground;
    QTest::newRow("ground, between the grids")
        << QPoint((expectedCellBox(100).right() + expectedSquareBox(1).left()) / 2, 250) << ground;
    QTest::newRow("ground, bottom right") << QPoint(kClientSize.width() - 1, kClientSize.height() - 1) << ground;
    // Offsets inside a box run from 0 to kControlSize - 1, so kControlSize is the first pixel row
    // beyond Shape10, the last of its column.
    QTest::newRow("ground below the squares") << inSquare(10, 72, kControlSize) << ground;
    QTest::newRow("ground right of the squares") << inSquare(91, kControlSize, 76) << ground;
    QTest::newRow("Shape1 outline corner") << inSquare(1, 0, 0) << black;
    QTest::newRow("Shape1 inside") << inSquare(1, 1, 1) << white;
    // Three points across the shared edge, at offsets -1, 0 and 1 from Shape2's top, must read
    // white, black, white. The outlines therefore merge into a single black line, with no second
    // line next to it.
    QTest::newRow("Shape1 above the line it shares with Shape2") << inSquare(2, 22, -1) << white;
    QTest::newRow("line between Shape1 and Shape2") << inSquare(2, 22, 0) << black;
    QTest::newRow("Shape2 lies over Shape1's outline") << inSquare(2, 22, 1) << white;
    // The same check sideways: offsets -1, 0 and 1 from the left edge of Shape11.
    QTest::newRow("Shape1 left of the line it shares with Shape11") << inSquare(11, -1, 26) << white;
    QTest::newRow("line between Shape1 and Shape11") << inSquare(11, 0, 26) << black;
    QTest::newRow("Shape11 lies over Shape1's outline") << inSquare(11, 1, 26) << white;
    QTest::newRow("Shape8 above the one-row overlap") << inSquare(9, 22, -1) << white;
    QTest::newRow("line between rows 7 and 8") << inSquare(9, 22, 0) << black;
    QTest::newRow("Shape9 below that line") << inSquare(9, 22, 1) << white;
    QTest::newRow("line between rows 8 and 9") << inSquare(10, 22, 0) << black;
    QTest::newRow("Shape10 inside") << inSquare(10, 22, 1) << white;
    QTest::newRow("Shape10 bottom outline") << inSquare(10, 22, kLast) << black;
    QTest::newRow("Shape100 right outline") << inSquare(100, kLast, 23) << black;
    QTest::newRow("Shape3 filled black") << inSquare(3, kMiddle, kMiddle) << black;
    QTest::newRow("Shape69 filled black") << inSquare(69, kMiddle, kMiddle) << black;
    QTest::newRow("Shape70 white below Shape69") << inSquare(70, kMiddle, 13) << white;
    // The cell rows sample the middle of the width at a height clear of the text, so the expected
    // colour is the plain background grey of the cell's level.
    QTest::newRow("Edit43 holds level 0") << inCell(43, kMiddle, kBelowText) << startupGrey(43);
    QTest::newRow("Edit42 holds level 255") << inCell(42, kMiddle, kBelowText) << startupGrey(42);
    QTest::newRow("Edit69 one pixel lower, level 201") << inCell(69, kMiddle, 44) << startupGrey(69);
    QTest::newRow("Edit68 above it, level 120") << inCell(68, kMiddle, kBelowText) << startupGrey(68);
    QTest::newRow("Edit100 level 60") << inCell(100, kMiddle, kBelowText) << startupGrey(100);
}

void WindowTest::paintsGroundOutlinesAndOverlaps()
{
    QFETCH(QPoint, pixel);
    QFETCH(QColor, colour);
    OpenWindow open;
    const QImage image = open.window()->grab().toImage();
    // Also makes sure that one image pixel is one client pixel. On a scaled screen the grabbed
    // image would be larger, and the coordinates of the rows would point elsewhere.
    QCOMPARE(image.size(), kClientSize);
    QCOMPARE(image.pixelColor(pixel), colour);
}

void WindowTest::maximisedGridsStayAtTheTopLeft()
{
    OpenWindow open;
    TVedurazaravaza *w = open.window();
    w->showMaximized();
    // Maximising may take effect only after the window system has answered, so the size is polled
    // until the deadline. Growth in one direction is enough, as a screen may be no larger than the
    // design in the other.
    QTRY_VERIFY_WITH_TIMEOUT(w->width() > kClientSize.width() || w->height() > kClientSize.height(),
                             windowDeadlineMs());
    QVERIFY(w->isMaximized());
    QCOMPARE(w->cell(1)->geometry(), expectedCellBox(1));
    QCOMPARE(w->square(100)->geometry(), expectedSquareBox(100));
    const QImage image = w->grab().toImage();
    // Near the new bottom right corner, outside the designed client area, the ground must have
    // been painted as well. The colour is written out here, so a change to the design's ground has
    // to be made here too.
    QCOMPARE(image.pixelColor(w->width() - 2, w->height() - 2), QColor(0, 128, 0));
    w->showNormal();
    QTRY_COMPARE_WITH_TIMEOUT(w->size(), kClientSize, windowDeadlineMs());
}

void WindowTest::tabWalksTheCellsInNumberOrder()
{
    OpenWindow open;
    QCOMPARE(open.focusedCell(), open.cell(1));
    // A whole round forwards, then backwards, wrapping at both ends.
    for (int step = 1; step <= TVedurazaravaza::kCellCount; ++step) {
        // The key goes to whichever cell has the focus now, so every step builds on the one
        // before.
        QTest::keyClick(open.focusedCell(), Qt::Key_Tab);
        // The remainder wraps the last step: step 1 expects cell 2, step 99 expects cell 100, and
        // step 100 gives 100 % 100 + 1, cell 1 again.
        QCOMPARE(open.focusedCell(), open.cell(step % TVedurazaravaza::kCellCount + 1));
    }
    // The forward round ended in cell 1, so the first step back must wrap to cell 100, and the
    // last, with step 1, returns to cell 1.
    for (int step = TVedurazaravaza::kCellCount; step >= 1; --step) {
        // Qt reports Shift+Tab as Key_Backtab with the Shift modifier, not as Key_Tab.
        QTest::keyClick(open.focusedCell(), Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(open.focusedCell(), open.cell(step));
    }
}

void WindowTest::otherKeysDoNotMoveTheFocus_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::newRow("Ctrl+Tab") << int(Qt::Key_Tab) << Qt::KeyboardModifiers(Qt::ControlModifier);
    QTest::newRow("Ctrl+Shift+Tab") << int(Qt::Key_Backtab)
                                    << Qt::KeyboardModifiers(Qt::ControlModifier | Qt::ShiftModifier);
    QTest::newRow("Alt+Tab") << int(Qt::Key_Tab) << Qt::KeyboardModifiers(Qt::AltModifier);
    for (const auto &[name, key] : {std::pair{"Left", Qt::Key_Left}, {"Right", Qt::Key_Right}, {"Up", Qt::Key_Up},
                                    {"Down", Qt::Key_Down}, {"Home", Qt::Key_Home}, {"End", Qt::Key_End},
                                    {"PageDown", Qt::Key_PageDown}})
        QTest::newRow(name) << int(key) << Qt::KeyboardModifiers();
}

void WindowTest::otherKeysDoNotMoveTheFocus()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    OpenWindow open;
    // Cell 35 is at neither end of the number order, so a wrong move would show in either
    // direction. It is also not the starting cell, so a focus thrown back to cell 1 would be
    // noticed.
    open.cell(35)->setFocus(Qt::TabFocusReason);
    QTest::keyClick(open.cell(35), Qt::Key(key), modifiers);
    QCOMPARE(open.focusedCell(), open.cell(35));
}

void WindowTest::squaresTakeNoFocus()
{
    OpenWindow open;
    // Away from cell 1, where the focus starts, so a click that resets the focus cannot pass for
    // one that leaves it alone.
    open.cell(57)->setFocus(Qt::TabFocusReason);
    QTest::mouseClick(open.square(3), Qt::LeftButton, {}, QPoint(25, 25));
    QCOMPARE(open.focusedCell(), open.cell(57));
    QTest::mouseClick(open.window(), Qt::LeftButton, {}, QPoint(512, 250));  // the ground
    QCOMPARE(open.focusedCell(), open.cell(57));
}

void WindowTest::startsInEditOneWithItsTextSelected()
{
    OpenWindow open;
    QCOMPARE(open.focusedCell(), open.cell(1));
    // 240 is the start-up level of Edit1. As all of it is selected, the 7 typed below replaces it;
    // a mere caret would leave the old digits beside the new one.
    QCOMPARE(open.cell(1)->selectedText(), QStringLiteral("240"));
    QTest::keyClick(open.cell(1), Qt::Key_7);
    QCOMPARE(open.cell(1)->text(), QStringLiteral("7"));
}

void WindowTest::leftClickEntrySelectsOnRelease()
{
    OpenWindow open;
    EditControl *cell = open.cell(30);
    const QPoint inside(20, 10);
    for (int entry = 0; entry < 2; ++entry) {  // the rule starts afresh after the cell is left
        // The press gives the cell the focus but must leave the text unselected; selecting all of
        // it waits for the release.
        QTest::mousePress(cell, Qt::LeftButton, {}, inside);
        QCOMPARE(open.focusedCell(), cell);
        QVERIFY(!cell->hasSelectedText());
        QTest::mouseRelease(cell, Qt::LeftButton, {}, inside);
        QCOMPARE(cell->selectedText(), cell->text());
        // Later clicks place the caret as usual.
        QTest::mouseClick(cell, Qt::LeftButton, {}, inside);
        QVERIFY(!cell->hasSelectedText());
        // Leaving by Tab ends this entry, so the second round presses the mouse on a cell without
        // the focus and has to see the same sequence again.
        QTest::keyClick(cell, Qt::Key_Tab);
        QCOMPARE(open.focusedCell(), open.cell(31));
    }
}

void WindowTest::otherButtonEntrySelectsAtOnce()
{
    OpenWindow open;
    EditControl *cell = open.cell(44);
    // Unlike with the left button, the whole text is already selected at the press, before any
    // release.
    QTest::mousePress(cell, Qt::RightButton, {}, QPoint(20, 10));
    QCOMPARE(open.focusedCell(), cell);
    QCOMPARE(cell->selectedText(), cell->text());
    // The cell's own context menu may have opened; closing it gives the focus back without a new entry.
    if (QWidget *popup = QApplication::activePopupWidget())
        popup->close();
    // The release must not disturb the selection either, whether or not a menu came up in between.
    QTest::mouseRelease(cell, Qt::RightButton, {}, QPoint(20, 10));
    QCOMPARE(cell->selectedText(), cell->text());
}

void WindowTest::returnOfTheFocusKeepsTheSelection()
{
    OpenWindow open;
    EditControl *cell = open.cell(1);
    // Start 1 and length 1 pick the 4 out of 240. A partial selection is needed here: if regaining
    // the focus selected the whole text, a full one would look the same before and after.
    cell->setSelection(1, 1);
    const QColor highlight = cell->palette().color(QPalette::Active, QPalette::Highlight);
    // True as soon as one pixel has exactly the highlight colour of the active palette. This works
    // as long as nothing else in the cell is drawn in that colour.
    const auto showsHighlight = [&] {
        const QImage image = cell->grab().toImage();
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y) == highlight)
                    return true;
        return false;
    };
    // Shows first that the search can find the highlight, without which the negative result after
    // deactivate() would prove nothing.
    QVERIFY(showsHighlight());
    open.deactivate();
    QVERIFY(!showsHighlight());  // kept, but shown only while the cell has the focus
    QCOMPARE(cell->selectedText(), QStringLiteral("4"));
    open.reactivate();
    QVERIFY(showsHighlight());
    QCOMPARE(open.focusedCell(), cell);
    // The old range must come back, not a selection of everything, which would start at 0 and read
    // 240.
    QCOMPARE(cell->selectionStart(), 1);
    QCOMPARE(cell->selectedText(), QStringLiteral("4"));
}

void WindowTest::cellsTakeAnyText()
{
    OpenWindow open;
    EditControl *cell = open.cell(1);
    // Longer than the 32767 characters that QLineEdit allows by default, so the text would come
    // back cut short if that default still applied.
    const QString longText(40000, QLatin1Char('9'));
    // With everything selected, the first character typed replaces the 240 of the start-up picture
    // instead of joining it.
    cell->selectAll();
    QTest::keyClicks(cell, QStringLiteral("x $-1"));
    cell->insert(QStringLiteral("\u00e9"));  // typed through an input method
    QCOMPARE(cell->text(), QStringLiteral("x $-1\u00e9"));
    cell->selectAll();
    cell->insert(longText);  // beyond the usual limit of an edit box
    QCOMPARE(cell->text(), longText);
}

void WindowTest::textSitsOnOneLineAtTheTopLeft()
{
    OpenWindow open;
    // A light cell, so its text shows dark; its box is grabbed without the selection of the focused cell.
    // A pixel darker than middle grey there is ink.
    constexpr int kInk = 128;
    // Cell 1 has the focus at start-up, so cell 2 is drawn without a highlight that could count as
    // ink.
    EditControl *cell = open.cell(2);
    const QImage image = cell->grab().toImage();
    // Inside the edit's frame, which is dark too.
    const int frame = cell->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, cell) + 1;
    // Starts out null, and uniting a null QRect with another yields the other. The first dark
    // pixel therefore sets the rectangle, and later ones stretch it to the bounds of the text.
    QRect ink;
    for (int y = frame; y < image.height() - frame; ++y) {
        for (int x = frame; x < image.width() - frame; ++x) {
            if (qGray(image.pixel(x, y)) < kInk)
                ink |= QRect(x, y, 1, 1);
        }
    }
    // Has to come before the position check: a null QRect has left 0 and bottom -1, which would
    // pass as text in the top left corner.
    QVERIFY2(!ink.isEmpty(), "no text drawn");
    // Left-aligned and in the upper part of the box: the extra height does not centre it.
    QVERIFY2(ink.left() < kControlSize / 4 && ink.bottom() < kControlSize / 2,
             qPrintable(QStringLiteral("text at %1,%2 %3x%4").arg(ink.x()).arg(ink.y()).arg(ink.width()).arg(ink.height())));
}

void WindowTest::missingStoredLayout()
{
    TNoStoredLayout required;
    try {
        // With true a stored layout is required, and its absence must raise a LayoutError whose
        // message names the class, so that the reader can tell which window failed.
        required.load(true);
        QFAIL("a window class without a stored layout was built");
    } catch (const LayoutError &error) {
        const QString message = QString::fromUtf8(error.what());
        QVERIFY2(message.contains(QStringLiteral("TNoStoredLayout")), qPrintable(message));
        QVERIFY2(message.contains(QStringLiteral("stored layout")), qPrintable(message));
        QVERIFY2(message.contains(QStringLiteral("not found")), qPrintable(message));
    }
    TNoStoredLayout optional;
    // With false the same absence is accepted: nothing is thrown, and the form stays without
    // controls.
    optional.load(false);
    QVERIFY(optional.findChildren<QWidget *>().isEmpty());
}

void WindowTest::badLayoutData_data()
{
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QString>("complaint");
    // A window line that is meant to be valid, as is the edit line below, so that a row fails
    // through the one thing it changes or adds. This line ends in a line break; the edit line ends
    // in a space, ready for one more property.
    const QString window = QStringLiteral(
        "form W class=TVedurazaravazaWithLayout caption=\"W\" left=0 top=0 clientwidth=100 clientheight=100 "
        "color=$008000 borderstyle=single\n");
    const QString edit = QStringLiteral("edit Edit1 left=0 top=0 width=50 height=50 text=\"1\" color=$010101 ");
    // Replacing works in place, so it is done on a copy; the rows below still need the unchanged
    // window line. The result names TVedurazaravazaOther, which is not the class under test.
    QTest::newRow("another window class")
        << QString(window).replace(QStringLiteral("WithLayout"), QStringLiteral("Other")) << "not that of";
    QTest::newRow("unknown handler") << window + edit + "oneditingdone=Edit1Clicked\n" << "no handler Edit1Clicked";
    // Shaped like a real handler name, but the cells end at 100, so the number has to be checked
    // as well as the pattern.
    QTest::newRow("handler of no cell") << window + edit + "oneditingdone=Edit101EditingDone\n" << "no handler";
    QTest::newRow("misspelt property") << window + edit + "colour=$000000\n" << "no property colour";
    QTest::newRow("unknown kind") << window + "button Button1 left=0\n" << "unknown kind";
    QTest::newRow("two controls of one name") << window + edit + "\n" + edit + "\n" << "second control";
    QTest::newRow("sizable border") << QString(window).replace("single", "sizeable") << "borderstyle";
}

void WindowTest::badLayoutData()
{
    QFETCH(QString, layout);
    QFETCH(QString, complaint);
    TVedurazaravazaWithLayout form;
    // Keeps the bytes alive while the parser reads them, since a string_view owns nothing.
    const QByteArray data = layout.toUtf8();
    try {
        form.applyLayout(parseLayout(std::string_view(data.constData(), std::size_t(data.size()))));
        QFAIL("bad layout data was accepted");
    } catch (const LayoutError &error) {
        // Either step may refuse the text, parsing or applying; the row asks just for a part of
        // the message, so the wording around it can change.
        QVERIFY2(QString::fromUtf8(error.what()).contains(complaint), error.what());
    }
}

VZ_TEST_MAIN(WindowTest)
void WindowTest::platformChoice_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("platform");  // what the program asks Qt for; empty: Qt's own choice
    QTest::addColumn<QStringList>("left");     // the arguments Qt then reads
#if defined(Q_OS_LINUX)
    // Qt tries the platforms of such a list from left to right, so Wayland is used when X11 cannot
    // be started.
    const QByteArray x11First = "xcb;wayland";
#else
    const QByteArray x11First;
#endif
    QTest::newRow("no options") << QStringList() << x11First << QStringList();
    // The command line already names a platform, so the variable must stay unset and both
    // arguments must remain for Qt to read.
    QTest::newRow("-platform wayland") << QStringList({"-platform", "wayland"}) << QByteArray()
                                       << QStringList({"-platform", "wayland"});
    QTest::newRow("--platform wayland") << QStringList({"--platform", "wayland"}) << QByteArray()
                                        << QStringList({"--platform", "wayland"});
    // Forms Qt does not read name no platform, so they change nothing.
    QTest::newRow("-platform=wayland") << QStringList({"-platform=wayland"}) << x11First
                                       << QStringList({"-platform=wayland"});
    QTest::newRow("--platform=wayland") << QStringList({"--platform=wayland"}) << x11First
                                        << QStringList({"--platform=wayland"});
    QTest::newRow("a word that looks like one") << QStringList({"platform"}) << x11First
                                                << QStringList({"platform"});
    // Qt's options that would place the window elsewhere are taken out with their values.
    QTest::newRow("-geometry") << QStringList({"-geometry", "300x200+10+10"}) << x11First << QStringList();
    // Options on both sides show that exactly two arguments go, the option and its value, and that
    // the rest keep their order.
    QTest::newRow("--qwindowgeometry") << QStringList({"-sync", "--qwindowgeometry", "+0+0", "-sync"})
                                       << x11First << QStringList({"-sync", "-sync"});
    // With nothing after the option there is no value to take out, and the removal must not run
    // past the end of the arguments.
    QTest::newRow("-qwindowgeometry last, no value") << QStringList({"-qwindowgeometry"}) << x11First
                                                     << QStringList();
}

void WindowTest::platformChoice()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, platform);
    QFETCH(QStringList, left);
    const QByteArray saved = qgetenv("QT_QPA_PLATFORM");
    // Cleared first, so that a platform set for the test run itself cannot decide the outcome.
    qunsetenv("QT_QPA_PLATFORM");
    // As in main, the first entry is the program's name, and options start at index 1.
    QList<QByteArray> bytes{QByteArray("vedurazaravaza")};
    for (const QString &argument : arguments)
        bytes.append(argument.toUtf8());
    std::vector<char *> argv;
    // The pointers lead into the arrays held by bytes, so these are taken after the list is
    // complete, and bytes must stay unchanged while argv is in use.
    for (QByteArray &argument : bytes)
        argv.push_back(argument.data());
    // C++ promises main a null pointer at argv[argc]; argc below does not count it.
    argv.push_back(nullptr);

    int argc = int(bytes.size());
    Application::prepareEnvironment(argc, argv.data());
    const QByteArray chosen = qgetenv("QT_QPA_PLATFORM");
    // Done before the first comparison, because a failing QCOMPARE leaves the function at once and
    // the test's value would stay behind for later tests.
    qputenv("QT_QPA_PLATFORM", saved);
    QCOMPARE(chosen, platform);
    QStringList remaining;
    for (int i = 1; i < argc; ++i)
        remaining.append(QString::fromUtf8(argv[std::size_t(i)]));
    QCOMPARE(remaining, left);
    // The shortened list must end in a null pointer again. For -geometry with its value, argc
    // falls from 3 to 1, so argv[1] has to be null.
    QCOMPARE(argv[std::size_t(argc)], nullptr);
}

#include "window_test.moc"
