// What a screen reader and a hovering pointer are told about the cells and squares, read in process through
// Qt's accessibility and tooltips, before and after commits.

#include "windowfixture.h"

#include <QAccessible>
#include <QHelpEvent>
#include <QToolTip>

#include <limits>

using namespace vz::toolkit;

namespace {

// Start-up: Edit1 holds 240 (square white), Edit23 holds 217 (square black).
const QString kLevel240 = QStringLiteral("Level 240: bits 1111000 and lowest bit 0 (even)");
const QString kLevel217 = QStringLiteral("Level 217: bits 1101100 and lowest bit 1 (odd)");
const QString kLevel77 = QStringLiteral("Level 77: bits 0100110 and lowest bit 1 (odd)");
const QString kLevel128 = QStringLiteral("Level 128: bits 1000000 and lowest bit 0 (even)");
const QString kLevel1 = QStringLiteral("Level 1: bits 0000000 and lowest bit 1 (odd)");
const QString kOutOfRange = QStringLiteral("Red: the number lies outside 0 to 255");
const QString kBit1 = QStringLiteral("Lowest bit 1, black (odd level)");
const QString kBit0 = QStringLiteral("Lowest bit 0, white (even level)");

const QString kNotANumber = QStringLiteral("abc");

QAccessibleInterface *accessibleOf(QObject *control) { return QAccessible::queryAccessibleInterface(control); }

QString description(QObject *control) { return accessibleOf(control)->text(QAccessible::Description); }

// The tooltip a hover over the middle of `control` shows, or an empty text when none shows.
QString toolTipOf(QWidget *control)
{
    const QPoint middle = control->rect().center();
    QHelpEvent hover(QEvent::ToolTip, middle, control->mapToGlobal(middle));
    QApplication::sendEvent(control, &hover);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}

} // namespace

class AccessibleTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void cellsAndSquaresAtStartUp_data();
    void cellsAndSquaresAtStartUp();
    void textInterfaceReadsTheFocusedCell();
    void characterBoxesLieWhereTheCellDrawsThem_data();
    void characterBoxesLieWhereTheCellDrawsThem();
    void descriptionsFollowEachCommit_data();
    void descriptionsFollowEachCommit();
    void failedCommitChangesNoDescription();
    void typingAloneChangesNoDescription();
    void toolTipsTeachWhatTheDescriptionsSay_data();
    void toolTipsTeachWhatTheDescriptionsSay();
    void explanationsKeptOnTheControlsFollowTheirColours();

private:
    std::unique_ptr<OpenWindow> m_open;
};

void AccessibleTest::init() { m_open = std::make_unique<OpenWindow>(); }

void AccessibleTest::cleanup()
{
    QToolTip::hideText();
    m_open.reset();
}

void AccessibleTest::cellsAndSquaresAtStartUp_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("cellName");
    QTest::addColumn<QString>("cellDescription");
    QTest::addColumn<QString>("squareName");
    QTest::addColumn<QString>("squareDescription");
    QTest::newRow("first") << 1 << "Cell 1, column 1, row 1" << kLevel240 << "Bit of cell 1, column 1, row 1"
                           << kBit0;
    QTest::newRow("odd level") << 23 << "Cell 23, column 3, row 3" << kLevel217
                               << "Bit of cell 23, column 3, row 3" << kBit1;
    QTest::newRow("last") << 100 << "Cell 100, column 10, row 10"
                          << QStringLiteral("Level 60: bits 0011110 and lowest bit 0 (even)")
                          << "Bit of cell 100, column 10, row 10" << kBit0;
}

void AccessibleTest::cellsAndSquaresAtStartUp()
{
    QFETCH(int, n);
    QFETCH(QString, cellName);
    QFETCH(QString, cellDescription);
    QFETCH(QString, squareName);
    QFETCH(QString, squareDescription);

    // The cell stays an editable line of text whose value is its text.
    EditControl *cell = m_open->cell(n);
    QAccessibleInterface *edit = accessibleOf(cell);
    QVERIFY(edit);
    QCOMPARE(edit->role(), QAccessible::EditableText);
    QCOMPARE(edit->text(QAccessible::Name), cellName);
    QCOMPARE(edit->text(QAccessible::Description), cellDescription);
    QCOMPARE(edit->text(QAccessible::Value), cell->text());
    QVERIFY(edit->state().editable);
    QVERIFY(!edit->state().readOnly);
    QVERIFY(edit->state().focusable);
    QVERIFY(edit->editableTextInterface());
    QAccessibleTextInterface *text = edit->textInterface();
    QVERIFY(text);
    QCOMPARE(text->text(0, text->characterCount()), cell->text());
    QCOMPARE(edit->parent()->object(), m_open->window());

    // The square is a read-only graphic that takes no focus and offers nothing to do.
    QAccessibleInterface *square = accessibleOf(m_open->square(n));
    QVERIFY(square);
    QCOMPARE(square->role(), QAccessible::Graphic);
    QCOMPARE(square->text(QAccessible::Name), squareName);
    QCOMPARE(square->text(QAccessible::Description), squareDescription);
    QVERIFY(square->state().readOnly);
    QVERIFY(!square->state().focusable);
    QVERIFY(!square->textInterface());
    QVERIFY(!square->actionInterface() || square->actionInterface()->actionNames().isEmpty());
}

void AccessibleTest::textInterfaceReadsTheFocusedCell()
{
    // At start-up Edit1 holds the focus with its whole text selected.
    EditControl *cell = m_open->cell(1);
    QAccessibleInterface *edit = accessibleOf(cell);
    QVERIFY(edit->state().focused);
    QAccessibleTextInterface *text = edit->textInterface();
    QCOMPARE(text->selectionCount(), 1);
    int start = -1;
    int end = -1;
    text->selection(0, &start, &end);
    QCOMPARE(start, 0);
    QCOMPARE(end, int(cell->text().size()));
    QCOMPARE(text->cursorPosition(), cell->cursorPosition());

    // Readers on Windows ask for the text at the caret by offset -2.
    constexpr int kCaretOffset = -2;
    cell->setCursorPosition(1);
    QCOMPARE(text->textAtOffset(kCaretOffset, QAccessible::CharBoundary, &start, &end), QStringLiteral("4"));
    QCOMPARE(start, 1);
    QCOMPARE(end, 2);
}

void AccessibleTest::characterBoxesLieWhereTheCellDrawsThem_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("caret");
    QTest::newRow("caret at the end") << "240" << 3;
    QTest::newRow("caret inside") << "240" << 1;
    QTest::newRow("scrolled to the end of a long text") << "12345678901234567890" << 20;
}

void AccessibleTest::characterBoxesLieWhereTheCellDrawsThem()
{
    QFETCH(QString, text);
    QFETCH(int, caret);
    EditControl *cell = m_open->cell(1);
    typeInto(cell, text);
    cell->setCursorPosition(caret);
    cell->repaint();  // a line edit scrolls its text into sight when it paints
    QAccessibleTextInterface *reader = accessibleOf(cell)->textInterface();
    QCOMPARE(reader->characterCount(), int(text.size()));

    // Left to right; each one that shows is where the cell itself places the caret for that point.
    const QRect cellBox(cell->mapToGlobal(QPoint(0, 0)), cell->size());
    int previousLeft = std::numeric_limits<int>::min();
    int shown = 0;
    for (int offset = 0; offset < reader->characterCount(); ++offset) {
        const QRect box = reader->characterRect(offset);
        QVERIFY(box.isValid());
        QVERIFY(box.left() > previousLeft);
        previousLeft = box.left();
        if (!cellBox.contains(box))
            continue;
        ++shown;
        QCOMPARE(reader->offsetAtPoint(QPoint(box.left() + 1, box.center().y())), offset);
    }
    QVERIFY(cellBox.contains(reader->characterRect(caret - 1)));  // the caret is always in sight
    QVERIFY(shown > 0);
    QVERIFY(reader->characterRect(reader->characterCount()).isNull());
}

void AccessibleTest::descriptionsFollowEachCommit_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("cellDescription");
    QTest::addColumn<QString>("squareDescription");
    // Shape1 starts white and Shape23 black, so each row shows a square that changes or one left alone.
    QTest::newRow("odd level") << 1 << "77" << kLevel77 << kBit1;
    QTest::newRow("even level") << 23 << "128" << kLevel128 << kBit0;
    QTest::newRow("hex text") << 1 << "$01" << kLevel1 << kBit1;
    QTest::newRow("above the range") << 1 << "256" << kOutOfRange << kBit0;
    QTest::newRow("below the range") << 23 << "-1" << kOutOfRange << kBit1;
}

void AccessibleTest::descriptionsFollowEachCommit()
{
    QFETCH(int, n);
    QFETCH(QString, text);
    QFETCH(QString, cellDescription);
    QFETCH(QString, squareDescription);
    EditControl *cell = m_open->cell(n);
    const QString name = accessibleOf(cell)->text(QAccessible::Name);

    typeInto(cell, text);
    pressAndReleaseEnter(cell);

    QCOMPARE(description(cell), cellDescription);
    QCOMPARE(description(m_open->square(n)), squareDescription);
    QCOMPARE(accessibleOf(cell)->text(QAccessible::Value), text);
    QCOMPARE(accessibleOf(cell)->text(QAccessible::Name), name);  // the place never changes

    // A later commit with a level describes that level again, also after red.
    typeInto(cell, QStringLiteral("240"));
    pressAndReleaseEnter(cell);
    QCOMPARE(description(cell), kLevel240);
    QCOMPARE(description(m_open->square(n)), kBit0);
}

void AccessibleTest::failedCommitChangesNoDescription()
{
    EditControl *cell = m_open->cell(23);
    typeInto(cell, QStringLiteral("77"));
    pressAndReleaseEnter(cell);
    QCOMPARE(description(cell), kLevel77);

    BoxAnswerer boxes;
    typeInto(cell, kNotANumber);
    pressAndReleaseEnter(cell);
    QCOMPARE(boxes.count(), 1);
    m_open->reactivate();

    QCOMPARE(description(cell), kLevel77);
    QCOMPARE(description(m_open->square(23)), kBit1);
    QCOMPARE(accessibleOf(cell)->text(QAccessible::Value), kNotANumber);
}

void AccessibleTest::typingAloneChangesNoDescription()
{
    EditControl *cell = m_open->cell(1);
    typeInto(cell, QStringLiteral("77"));
    QCOMPARE(accessibleOf(cell)->text(QAccessible::Value), QStringLiteral("77"));
    QCOMPARE(description(cell), kLevel240);
    QCOMPARE(description(m_open->square(1)), kBit0);
    QCOMPARE(toolTipOf(cell), kLevel240);
    QCOMPARE(cell->colour(), Colour::grey(240));

    // An edit made by a reader is typing too.
    accessibleOf(cell)->editableTextInterface()->replaceText(0, 2, QStringLiteral("30"));
    QCOMPARE(cell->text(), QStringLiteral("30"));
    QCOMPARE(description(cell), kLevel240);
    QCOMPARE(cell->colour(), Colour::grey(240));
}

void AccessibleTest::toolTipsTeachWhatTheDescriptionsSay_data()
{
    QTest::addColumn<QString>("committed");  // empty: as at start-up
    QTest::addColumn<QString>("cellTip");
    QTest::addColumn<QString>("squareTip");
    QTest::newRow("start-up") << QString() << kLevel217 << kBit1;
    QTest::newRow("even level") << "128" << kLevel128 << kBit0;
    QTest::newRow("red") << "300" << kOutOfRange << kBit1;
}

void AccessibleTest::toolTipsTeachWhatTheDescriptionsSay()
{
    QFETCH(QString, committed);
    QFETCH(QString, cellTip);
    QFETCH(QString, squareTip);
    EditControl *cell = m_open->cell(23);
    ShapeControl *square = m_open->square(23);
    if (!committed.isEmpty()) {
        typeInto(cell, committed);
        pressAndReleaseEnter(cell);
    }
    // The focus is elsewhere: a hover neither moves it nor commits anything.
    typeInto(m_open->cell(5), kNotANumber);
    BoxAnswerer boxes;

    QCOMPARE(toolTipOf(cell), cellTip);
    QCOMPARE(toolTipOf(square), squareTip);
    QCOMPARE(toolTipOf(cell), description(cell));
    QCOMPARE(toolTipOf(square), description(square));

    QCOMPARE(m_open->focusedCell(), m_open->cell(5));
    QVERIFY(m_open->window()->isActiveWindow());
    QCOMPARE(boxes.count(), 0);
    QCOMPARE(m_open->cell(5)->colour(), Colour::grey(240));
}

void AccessibleTest::explanationsKeptOnTheControlsFollowTheirColours()
{
    // Read, hovered and committed: the name, tooltip and description each control keeps are the texts of
    // its place and of the colour it has now, and nothing else is stored on it.
    for (const int n : {1, 23}) {
        EditControl *cell = m_open->cell(n);
        ShapeControl *square = m_open->square(n);
        typeInto(cell, QStringLiteral("300"));
        pressAndReleaseEnter(cell);
        QVERIFY(!description(cell).isEmpty());
        QVERIFY(!description(square).isEmpty());
        QVERIFY(!toolTipOf(cell).isEmpty());
        QVERIFY(!toolTipOf(square).isEmpty());
        QCOMPARE(cell->toolTip(), kOutOfRange);
        QCOMPARE(cell->accessibleDescription(), kOutOfRange);
        QCOMPARE(cell->accessibleName(), accessibleOf(cell)->text(QAccessible::Name));
        for (QWidget *control : {static_cast<QWidget *>(cell), static_cast<QWidget *>(square)}) {
            QCOMPARE(control->toolTip(), description(control));
            QCOMPARE(control->accessibleDescription(), description(control));
            QVERIFY(!control->accessibleName().isEmpty());
            QVERIFY(control->dynamicPropertyNames().isEmpty());
        }
    }
}

VZ_TEST_MAIN(AccessibleTest)
#include "accessible_test.moc"
