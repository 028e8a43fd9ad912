#include "errorbox.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTextLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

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
// characters; shown in pieces of this size, only the pieces in sight are laid out.
constexpr qsizetype kLongParagraph = 2000;
constexpr qsizetype kPieceLength = 1000;

// The text as the view shows it: paragraphs longer than kLongParagraph go on in pieces of their own.
QString inViewablePieces(const QString &text)
{
    if (text.size() <= kLongParagraph)
        return text;
    QString pieces;
    pieces.reserve(text.size() + text.size() / kPieceLength + 1);
    qsizetype run = 0;
    for (const QChar c : text) {
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
            run = 0;
        } else if (run == kPieceLength) {
            pieces += QLatin1Char('\n');
            run = 0;
        }
        pieces += c;
        if (c != QLatin1Char('\n') && c != QLatin1Char('\r'))
            ++run;
    }
    return pieces;
}

} // namespace

ErrorBox::ErrorBox(const QString &title, const QString &text, QWidget *parent)
    : QDialog(parent), m_text(text)
{
    setWindowTitle(title);
    setModal(true);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);

    auto *icon = new QLabel(this);
    const int iconSize = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical, nullptr, this).pixmap(iconSize));
    icon->setAlignment(Qt::AlignTop | Qt::AlignHCenter);

    m_view = new QPlainTextEdit(this);
    m_view->setObjectName(QStringLiteral("message"));
    m_view->setReadOnly(true);
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setFocusPolicy(Qt::NoFocus);  // the buttons keep the keyboard, so Enter is OK
    m_view->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_view->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_view->setBackgroundRole(QPalette::Window);
    m_view->viewport()->setAutoFillBackground(false);
    m_view->setPlainText(inViewablePieces(text));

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
    for (QString paragraph : text.split(QLatin1Char('\n'))) {
        if (paragraph.endsWith(QLatin1Char('\r')))
            paragraph.chop(1);
        QTextLayout layout(paragraph, font);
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
        for (const QString &line : m_text.split(QLatin1Char('\n')))
            natural = std::max(natural, metrics.horizontalAdvance(line));
        textWidth = std::min(natural, widest);
        textHeight = wrappedLineCount(m_text, m_view->font(), textWidth) * metrics.lineSpacing();
        // Measured to fit: a scroll bar would only take width and wrap the text anew.
        if (textHeight + margins <= tallest)
            m_view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    m_view->setFixedWidth(textWidth + margins);
    m_view->setFixedHeight(std::min(textHeight + margins, tallest));
    // The box keeps the size its contents give it: no sizing border, no maximise.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}
