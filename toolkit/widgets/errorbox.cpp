#include "toolkit/widgets/errorbox.h"

#include "toolkit/widgets/windowsystem.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QMimeData>
#include <QMouseEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <vector>

namespace vz::toolkit {

namespace {

// The widest the text may be, in average characters, before it wraps, as message boxes usually do.
constexpr int kTextWidthInCharacters = 60;
// Beyond this many characters the text certainly needs the whole height the screen allows, so it is not
// laid out just to find that out.
constexpr int kMeasureLimit = 20000;
// Room kept free around the box on the screen, in pixels.
constexpr int kScreenMargin = 48;
constexpr int kCaretRoom = 4;
// The text view lays out a paragraph as a whole, which takes far too long for one of a million
// characters; a paragraph longer than kLongParagraph is shown in pieces of about kPieceLength characters,
// so only the pieces in sight are laid out.
constexpr qsizetype kLongParagraph = 2000;
constexpr qsizetype kPieceLength = 1000;
// Enough characters to fill the first two lines of a piece, however wide the box.
constexpr qsizetype kSampleLength = 600;

// The paragraphs of `text`, as views of it: what lies between its line breaks, LF or CR LF (whose CR
// belongs to no paragraph).
QList<QStringView> paragraphs(const QString &text)
{
    QList<QStringView> found = QStringView(text).split(QLatin1Char('\n'));
    for (QStringView &paragraph : found) {
        if (paragraph.endsWith(QLatin1Char('\r')))
            paragraph.chop(1);
    }
    return found;
}

} // namespace

// The message as the box shows it. A long paragraph goes on in pieces that each start on a line of their
// own; a piece holds whole lines as far as the characters of a line can be counted, so the pieces read as
// one wrapped paragraph. Copying gives the message's own characters: the pieces add no line breaks.
class MessageView : public QPlainTextEdit
{
public:
    explicit MessageView(QWidget *parent) : QPlainTextEdit(parent) {}

    // Shows `text` wrapped to `lineWidth` pixels of text.
    void setMessage(const QString &text, int lineWidth)
    {
        m_text = text;
        m_blockStarts.clear();
        QString shown;
        shown.reserve(text.size() + text.size() / kPieceLength + 1);
        for (const QStringView paragraph : paragraphs(m_text)) {
            const qsizetype start = paragraph.data() - m_text.constData();
            appendLine(shown, start, start + paragraph.size(), lineWidth);
        }
        setPlainText(shown);
    }

    // The message's own characters between two places of the view.
    QString originalText(int from, int to) const
    {
        const qsizetype begin = originalOffset(from);
        return m_text.mid(begin, originalOffset(to) - begin);
    }

    // Where a drag cannot run (WindowSystem::runsDragLoops), a press on the selection starts a new selection, as
    // a press elsewhere does, instead of a drag.
    void setDragsSelection(bool drags) { m_dragsSelection = drags; }

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        // The cursor moves to the pressed place without the selection, so the view sees no press on one.
        if (!m_dragsSelection && event->button() == Qt::LeftButton && !(event->modifiers() & Qt::ShiftModifier))
            setTextCursor(cursorForPosition(event->position().toPoint()));
        QPlainTextEdit::mousePressEvent(event);
    }

    QMimeData *createMimeDataFromSelection() const override
    {
        const QTextCursor cursor = textCursor();
        auto *copied = new QMimeData;
        copied->setText(originalText(cursor.selectionStart(), cursor.selectionEnd()));
        return copied;
    }

private:
    void appendLine(QString &shown, qsizetype from, qsizetype to, int lineWidth)
    {
        Pieces pieces{to - from, to - from};
        if (to - from > kLongParagraph)
            pieces = measurePieces(from, to, lineWidth);
        qsizetype length = pieces.first;
        do {
            if (!m_blockStarts.empty())
                shown += QLatin1Char('\n');
            m_blockStarts.push_back(from);
            length = std::min(length, to - from);
            shown += QStringView(m_text).mid(from, length);
            from += length;
            length = pieces.next;
        } while (from < to);
    }

    // How long the pieces of a long paragraph are: the first, then each of the others.
    struct Pieces
    {
        qsizetype first = 0;
        qsizetype next = 0;
    };

    // Pieces of about kPieceLength characters that end where a line of the paragraph starting at `from`
    // ends: the first piece holds its first line and then, like every later piece, as many lines as long
    // as its second line as fit. A run of like characters, such as the digits of a long number, is cut
    // exactly where the view wraps it anyway.
    Pieces measurePieces(qsizetype from, qsizetype to, int lineWidth) const
    {
        // Laid out as the view lays out its own lines.
        QTextLayout sample(m_text.mid(from, std::min(to - from, kSampleLength)), document()->defaultFont());
        sample.setTextOption(document()->defaultTextOption());
        sample.beginLayout();
        QTextLine first = sample.createLine();
        first.setLineWidth(lineWidth);
        QTextLine second = sample.createLine();
        if (second.isValid())
            second.setLineWidth(lineWidth);
        sample.endLayout();
        const qsizetype head = std::max<qsizetype>(1, first.textLength());
        const qsizetype perLine = second.isValid() ? std::max<qsizetype>(1, second.textLength()) : head;
        const qsizetype linesPerPiece = std::max<qsizetype>(1, kPieceLength / perLine);
        return {head + (linesPerPiece - 1) * perLine, linesPerPiece * perLine};
    }

    qsizetype originalOffset(int position) const
    {
        const QTextBlock block = document()->findBlock(position);
        if (!block.isValid() || std::size_t(block.blockNumber()) >= m_blockStarts.size())
            return m_text.size();
        return m_blockStarts[std::size_t(block.blockNumber())] + (position - block.position());
    }

    QString m_text;
    std::vector<qsizetype> m_blockStarts;  // where in the message each block of the view starts
    bool m_dragsSelection = true;
};

ErrorBox::ErrorBox(const WindowSystem &windowSystem, const QString &title, const QString &text, QWidget *parent)
    : QDialog(parent), m_windowSystem(windowSystem), m_text(text)
{
    setWindowTitle(title);
    setModal(true);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);

    auto *icon = new QLabel(this);
    const int iconSize = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical, nullptr, this).pixmap(iconSize));
    icon->setAlignment(Qt::AlignTop | Qt::AlignHCenter);

    m_view = new MessageView(this);
    m_view->setObjectName(QStringLiteral("message"));
    m_view->setReadOnly(true);
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setFocusPolicy(Qt::NoFocus);  // the buttons keep the keyboard, so Enter is OK
    m_view->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_view->setDragsSelection(m_windowSystem.runsDragLoops());
    m_view->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_view->setBackgroundRole(QPalette::Window);
    m_view->viewport()->setAutoFillBackground(false);

    auto *buttons = new QDialogButtonBox(this);
    m_ok = buttons->addButton(tr("&OK"), QDialogButtonBox::AcceptRole);
    m_cancel = buttons->addButton(tr("Cancel"), QDialogButtonBox::RejectRole);
    m_ok->setDefault(true);
    m_ok->setFocus();
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *row = new QHBoxLayout;
    row->addWidget(icon);
    row->addWidget(m_view, 1);
    auto *column = new QVBoxLayout(this);
    column->addLayout(row, 1);
    column->addWidget(buttons);

    fitToScreen();
}

namespace {

int wrappedLineCount(const QString &text, const QFont &font, int width)
{
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    int lines = 0;
    for (const QStringView paragraph : paragraphs(text)) {
        QTextLayout layout(paragraph.toString(), font);
        layout.setTextOption(option);
        layout.beginLayout();
        int paragraphLines = 0;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            ++paragraphLines;
        }
        layout.endLayout();
        lines += std::max(1, paragraphLines);
    }
    return lines;
}

} // namespace

void ErrorBox::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The title is the program's own, also when that is empty.
    if (windowTitle().isEmpty())
        m_windowSystem.clearNativeTitle(*this);
}

void ErrorBox::fitToScreen()
{
    const QScreen *screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 800, 600);

    const QFontMetrics metrics(m_view->font());
    const int widest = std::min(metrics.averageCharWidth() * kTextWidthInCharacters,
                                available.width() - 4 * kScreenMargin);
    const int tallest = available.height() - 4 * kScreenMargin;
    // The view keeps a margin around its text and room for the caret at the end of a line.
    const int margins = int(std::ceil(m_view->document()->documentMargin())) * 2 + kCaretRoom;

    // A short text keeps a snug box; a text too long to measure cheaply takes all the room there is.
    int textWidth = widest;
    int textHeight = tallest;
    if (m_text.size() <= kMeasureLimit) {
        int natural = 0;
        for (const QStringView paragraph : paragraphs(m_text))
            natural = std::max(natural, metrics.horizontalAdvance(paragraph.toString()));
        textWidth = std::min(natural, widest);
        textHeight = wrappedLineCount(m_text, m_view->font(), textWidth) * metrics.lineSpacing();
        // Measured to fit: a scroll bar would only take width and wrap the text anew.
        if (textHeight + margins <= tallest)
            m_view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    // A text that needs scrolling has its scroll bar beside the width of its lines, not taken from it.
    int scrollBar = 0;
    if (m_view->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff) {
        m_view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        scrollBar = m_view->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_view);
    }
    m_view->setFixedWidth(textWidth + margins + scrollBar);
    m_view->setFixedHeight(std::min(textHeight + margins, tallest));
    m_view->setMessage(m_text, textWidth + kCaretRoom);
    // The box keeps the size its contents give it: no sizing border, no maximise.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

} // namespace vz::toolkit
