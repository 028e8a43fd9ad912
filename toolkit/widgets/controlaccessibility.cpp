#include "controlaccessibility.h"

#include "bitsquare.h"
#include "valuecell.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFontMetrics>

namespace {

// An edit control as a reader meets it: the editable text of a single-line edit box. Qt has an interface
// for line edits of its own, but it places characters as if the text never scrolled sideways, so a long
// text scrolled to its end would be read at the wrong places.
class EditInterface : public QAccessibleWidget,
                           public QAccessibleTextInterface,
                           public QAccessibleEditableTextInterface
{
public:
    explicit EditInterface(ValueCell *cell) : QAccessibleWidget(cell, QAccessible::EditableText) {}

    QString text(QAccessible::Text t) const override
    {
        // The name and the description are the control's own accessible name and description.
        if (t == QAccessible::Value)
            return cell()->displayText();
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

// A shape as a reader meets it: a picture that shows something and takes no input. Qt has no interface
// for it; its name and description are the control's own accessible name and description.
class ShapeInterface : public QAccessibleWidget
{
public:
    explicit ShapeInterface(BitSquare *shape) : QAccessibleWidget(shape, QAccessible::Graphic) {}

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.readOnly = true;
        return s;
    }
};

// Asked for each class of an object's ancestry, most derived first, until one answers.
QAccessibleInterface *interfaceFor(const QString &className, QObject *object)
{
    if (className == QLatin1String(ValueCell::staticMetaObject.className())) {
        if (auto *cell = qobject_cast<ValueCell *>(object))
            return new EditInterface(cell);
    } else if (className == QLatin1String(BitSquare::staticMetaObject.className())) {
        if (auto *shape = qobject_cast<BitSquare *>(object))
            return new ShapeInterface(shape);
    }
    return nullptr;
}

} // namespace

void installControlAccessibility() { QAccessible::installFactory(&interfaceFor); }
