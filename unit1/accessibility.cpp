#include "accessibility.h"

#include "bitsquare.h"
#include "teachingtext.h"
#include "tvedurazaravaza.h"
#include "valuecell.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QToolTip>

#include <optional>
#include <string>
#include <string_view>

namespace {

static_assert(vz::kCellCount == TVedurazaravaza::kCellCount, "the texts count the cells the window holds");

// The layout names the controls of cell N Edit<N> and Shape<N>.
constexpr std::string_view kCellPrefix = "Edit";
constexpr std::string_view kSquarePrefix = "Shape";

// A reader's question or a hover must never end in an error box: a text that cannot be made is empty.
template <typename MakeText>
QString teaching(MakeText &&make) noexcept
{
    try {
        const std::string text = make();
        return QString::fromUtf8(text.data(), qsizetype(text.size()));
    } catch (...) {
        return {};
    }
}

std::optional<int> cellNumber(const QObject &control, std::string_view prefix)
{
    return vz::cellNumberInName(control.objectName().toStdString(), prefix);
}

QString cellTeachingText(const ValueCell &cell)
{
    return teaching([&cell] { return vz::cellTeaching(cell.colour()); });
}

QString squareTeachingText(const BitSquare &square)
{
    return teaching([&square] { return vz::squareTeaching(square.brushColour()); });
}

// A value cell as a reader meets it: the editable text of a single-line edit box, named after its place
// and described by what its colour shows.
class ValueCellInterface : public QAccessibleWidget,
                           public QAccessibleTextInterface,
                           public QAccessibleEditableTextInterface
{
public:
    explicit ValueCellInterface(ValueCell *cell) : QAccessibleWidget(cell, QAccessible::EditableText) {}

    QString text(QAccessible::Text t) const override
    {
        switch (t) {
        case QAccessible::Name:
            if (const std::optional<int> n = cellNumber(*cell(), kCellPrefix))
                return teaching([n] { return vz::cellName(*n); });
            break;
        case QAccessible::Description:
            return cellTeachingText(*cell());
        case QAccessible::Value:
            return cell()->displayText();
        default:
            break;
        }
        return QAccessibleWidget::text(t);
    }

    // A reader may set the value as typing would; like typing, that commits nothing.
    void setText(QAccessible::Text t, const QString &text) override
    {
        if (t == QAccessible::Value)
            cell()->setText(text);
        else
            QAccessibleWidget::setText(t, text);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.editable = true;
        s.readOnly = cell()->isReadOnly();
        s.selectableText = true;
        return s;
    }

    void *interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        if (t == QAccessible::EditableTextInterface)
            return static_cast<QAccessibleEditableTextInterface *>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    // The text interface: the cell holds one selection at most.
    void selection(int selectionIndex, int *startOffset, int *endOffset) const override
    {
        *startOffset = *endOffset = 0;
        if (selectionIndex != 0 || !cell()->hasSelectedText())
            return;
        *startOffset = cell()->selectionStart();
        *endOffset = cell()->selectionEnd();
    }
    int selectionCount() const override { return cell()->hasSelectedText() ? 1 : 0; }
    void addSelection(int startOffset, int endOffset) override { setSelection(0, startOffset, endOffset); }
    void removeSelection(int selectionIndex) override
    {
        if (selectionIndex == 0)
            cell()->deselect();
    }
    void setSelection(int selectionIndex, int startOffset, int endOffset) override
    {
        if (selectionIndex == 0)
            cell()->setSelection(startOffset, endOffset - startOffset);
    }
    int cursorPosition() const override { return cell()->cursorPosition(); }
    void setCursorPosition(int position) override { cell()->setCursorPosition(position); }
    QString text(int startOffset, int endOffset) const override
    {
        if (startOffset > endOffset)
            return {};
        return cell()->displayText().mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return int(cell()->displayText().size()); }

    // Readers on Windows name the caret's place by a special offset.
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundary, int *startOffset,
                             int *endOffset) const override
    {
        return QAccessibleTextInterface::textBeforeOffset(atCaret(offset), boundary, startOffset, endOffset);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundary, int *startOffset,
                            int *endOffset) const override
    {
        return QAccessibleTextInterface::textAfterOffset(atCaret(offset), boundary, startOffset, endOffset);
    }
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundary, int *startOffset,
                         int *endOffset) const override
    {
        return QAccessibleTextInterface::textAtOffset(atCaret(offset), boundary, startOffset, endOffset);
    }

    // Where the caret stands is known (the box the cell reports for it is centred on it); a character
    // lies as far from the caret as the text between them is wide.
    QRect characterRect(int offset) const override
    {
        const QString shown = cell()->displayText();
        if (offset < 0 || offset >= shown.size())
            return {};
        const QFontMetrics metrics(cell()->font());
        const QRect caret = cell()->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        const int caretX = caret.x() + caret.width() / 2;
        const int x = caretX + metrics.horizontalAdvance(shown.left(offset)) -
                      metrics.horizontalAdvance(shown.left(cell()->cursorPosition()));
        const QRect box(x, caret.y(), metrics.horizontalAdvance(shown.mid(offset, 1)), caret.height());
        return box.translated(cell()->mapToGlobal(QPoint(0, 0)));
    }
    int offsetAtPoint(const QPoint &point) const override
    {
        return cell()->cursorPositionAt(cell()->mapFromGlobal(point));
    }
    void scrollToSubstring(int startIndex, int endIndex) override
    {
        // Moving the caret over the range is how a single-line edit box scrolls.
        cell()->setCursorPosition(endIndex);
        cell()->setCursorPosition(startIndex);
    }
    QString attributes(int offset, int *startOffset, int *endOffset) const override
    {
        // The text is plain: no run carries attributes.
        *startOffset = *endOffset = offset;
        return {};
    }

    // The editable text interface: edits replace the text as typing does.
    void deleteText(int startOffset, int endOffset) override
    {
        cell()->setText(cell()->text().remove(startOffset, endOffset - startOffset));
    }
    void insertText(int offset, const QString &text) override
    {
        cell()->setText(cell()->text().insert(offset, text));
    }
    void replaceText(int startOffset, int endOffset, const QString &text) override
    {
        cell()->setText(cell()->text().replace(startOffset, endOffset - startOffset, text));
    }

private:
    // The offset IAccessible2 uses for "where the caret is".
    static constexpr int kCaretOffset = -2;

    ValueCell *cell() const { return static_cast<ValueCell *>(widget()); }
    int atCaret(int offset) const { return offset == kCaretOffset ? cell()->cursorPosition() : offset; }
};

// A bit square as a reader meets it: a read-only graphic named after its cell, described by its bit.
class BitSquareInterface : public QAccessibleWidget
{
public:
    explicit BitSquareInterface(BitSquare *square) : QAccessibleWidget(square, QAccessible::Graphic) {}

    QString text(QAccessible::Text t) const override
    {
        switch (t) {
        case QAccessible::Name:
            if (const std::optional<int> n = cellNumber(*square(), kSquarePrefix))
                return teaching([n] { return vz::squareName(*n); });
            break;
        case QAccessible::Description:
            return squareTeachingText(*square());
        default:
            break;
        }
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.readOnly = true;
        return s;
    }

private:
    BitSquare *square() const { return static_cast<BitSquare *>(widget()); }
};

// Asked for each class of an object's ancestry, most derived first, until one answers.
QAccessibleInterface *interfaceFor(const QString &className, QObject *object)
{
    if (className == QLatin1String(ValueCell::staticMetaObject.className())) {
        if (auto *cell = qobject_cast<ValueCell *>(object))
            return new ValueCellInterface(cell);
    } else if (className == QLatin1String(BitSquare::staticMetaObject.className())) {
        if (auto *square = qobject_cast<BitSquare *>(object))
            return new BitSquareInterface(square);
    }
    return nullptr;
}

void showToolTip(QWidget &control, const QHelpEvent &event, const QString &text)
{
    // Tied to the control's box: the tip goes when the pointer leaves the control.
    QToolTip::showText(event.globalPos(), text, &control, control.rect());
}

} // namespace

void installAccessibleInterfaces() { QAccessible::installFactory(&interfaceFor); }

void announceDescriptionChanged(QWidget *control)
{
    if (!QAccessible::isActive() || !control->isVisible())
        return;
    QAccessibleEvent changed(control, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&changed);
}

void showTeachingToolTip(ValueCell &cell, const QHelpEvent &event)
{
    showToolTip(cell, event, cellTeachingText(cell));
}

void showTeachingToolTip(BitSquare &square, const QHelpEvent &event)
{
    showToolTip(square, event, squareTeachingText(square));
}
