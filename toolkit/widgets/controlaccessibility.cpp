#include "toolkit/widgets/controlaccessibility.h"

#include "toolkit/widgets/editcontrol.h"
#include "toolkit/widgets/shapecontrol.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFontMetrics>

namespace vz::toolkit {

namespace {

// An edit control as a reader meets it: the editable text of a single-line edit box. Qt has an interface
// for line edits of its own, but it places characters as if the text never scrolled sideways, so a long
// text scrolled to its end would be read at the wrong places.
class EditInterface : public QAccessibleWidget,
                           public QAccessibleTextInterface,
                           public QAccessibleEditableTextInterface
{
public:
    explicit EditInterface(EditControl *edit) : QAccessibleWidget(edit, QAccessible::EditableText) {}

    QString text(QAccessible::Text t) const override
    {
        // The name and the description are the control's own accessible name and description.
        if (t == QAccessible::Value)
            return edit()->displayText();
        return QAccessibleWidget::text(t);
    }

    // A reader may set the value as typing would; like typing, that commits nothing.
    void setText(QAccessible::Text t, const QString &text) override
    {
        if (t == QAccessible::Value)
            edit()->setText(text);
        else
            QAccessibleWidget::setText(t, text);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.editable = true;
        s.readOnly = edit()->isReadOnly();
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

    // The text interface: the edit holds one selection at most.
    void selection(int selectionIndex, int *startOffset, int *endOffset) const override
    {
        *startOffset = *endOffset = 0;
        if (selectionIndex != 0 || !edit()->hasSelectedText())
            return;
        *startOffset = edit()->selectionStart();
        *endOffset = edit()->selectionEnd();
    }
    int selectionCount() const override { return edit()->hasSelectedText() ? 1 : 0; }
    void addSelection(int startOffset, int endOffset) override { setSelection(0, startOffset, endOffset); }
    void removeSelection(int selectionIndex) override
    {
        if (selectionIndex == 0)
            edit()->deselect();
    }
    void setSelection(int selectionIndex, int startOffset, int endOffset) override
    {
        if (selectionIndex == 0)
            edit()->setSelection(startOffset, endOffset - startOffset);
    }
    int cursorPosition() const override { return edit()->cursorPosition(); }
    void setCursorPosition(int position) override { edit()->setCursorPosition(position); }
    QString text(int startOffset, int endOffset) const override
    {
        if (startOffset > endOffset)
            return {};
        return edit()->displayText().mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return int(edit()->displayText().size()); }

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

    // Where the caret stands is known (the box the edit reports for it is centred on it); a character
    // lies as far from the caret as the text between them is wide.
    QRect characterRect(int offset) const override
    {
        const QString shown = edit()->displayText();
        if (offset < 0 || offset >= shown.size())
            return {};
        const QFontMetrics metrics(edit()->font());
        const QRect caret = edit()->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        const int caretX = caret.x() + caret.width() / 2;
        const int x = caretX + metrics.horizontalAdvance(shown.left(offset)) -
                      metrics.horizontalAdvance(shown.left(edit()->cursorPosition()));
        const QRect box(x, caret.y(), metrics.horizontalAdvance(shown.mid(offset, 1)), caret.height());
        return box.translated(edit()->mapToGlobal(QPoint(0, 0)));
    }
    int offsetAtPoint(const QPoint &point) const override
    {
        return edit()->cursorPositionAt(edit()->mapFromGlobal(point));
    }
    void scrollToSubstring(int startIndex, int endIndex) override
    {
        // Moving the caret over the range is how a single-line edit box scrolls.
        edit()->setCursorPosition(endIndex);
        edit()->setCursorPosition(startIndex);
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
        edit()->setText(edit()->text().remove(startOffset, endOffset - startOffset));
    }
    void insertText(int offset, const QString &text) override
    {
        edit()->setText(edit()->text().insert(offset, text));
    }
    void replaceText(int startOffset, int endOffset, const QString &text) override
    {
        edit()->setText(edit()->text().replace(startOffset, endOffset - startOffset, text));
    }

private:
    // The offset IAccessible2 uses for "where the caret is".
    static constexpr int kCaretOffset = -2;

    EditControl *edit() const { return static_cast<EditControl *>(widget()); }
    int atCaret(int offset) const { return offset == kCaretOffset ? edit()->cursorPosition() : offset; }
};

// A shape as a reader meets it: a picture that shows something and takes no input. Qt has no interface
// for it; its name and description are the control's own accessible name and description.
class ShapeInterface : public QAccessibleWidget
{
public:
    explicit ShapeInterface(ShapeControl *shape) : QAccessibleWidget(shape, QAccessible::Graphic) {}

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
    if (className == QLatin1String(EditControl::staticMetaObject.className())) {
        if (auto *edit = qobject_cast<EditControl *>(object))
            return new EditInterface(edit);
    } else if (className == QLatin1String(ShapeControl::staticMetaObject.className())) {
        if (auto *shape = qobject_cast<ShapeControl *>(object))
            return new ShapeInterface(shape);
    }
    return nullptr;
}

} // namespace

void installControlAccessibility() { QAccessible::installFactory(&interfaceFor); }

} // namespace vz::toolkit
