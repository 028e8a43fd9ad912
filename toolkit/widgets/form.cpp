#include "form.h"

#include "bitsquare.h"
#include "qtcolour.h"
#include "valuecell.h"
#include "webpage.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMoveEvent>
#include <QWindow>
#include <QFile>

#include <algorithm>
#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace {

using vz::LayoutEntry;
using vz::LayoutError;

[[noreturn]] void fail(const LayoutEntry &entry, const std::string &what)
{
    throw LayoutError("layout line " + std::to_string(entry.line()) + ": " + what);
}

// The properties each kind of entry knows.
constexpr std::array<std::string_view, 9> kWindowKeys = {"class", "caption", "left", "top", "clientwidth",
                                                         "clientheight", "color", "borderstyle", "oncreate"};
constexpr std::array<std::string_view, 9> kEditKeys = {"left", "top", "width", "height", "autosize", "text",
                                                       "color", "taborder", "oneditingdone"};
constexpr std::array<std::string_view, 5> kShapeKeys = {"left", "top", "width", "height", "brushcolor"};

// Refuses keys a kind of entry does not know, so a misspelt property cannot pass unnoticed.
void requireKnownKeys(const LayoutEntry &entry, std::span<const std::string_view> known)
{
    if (const std::string *key = entry.unknownKey(known))
        fail(entry, entry.name() + " has no property " + *key);
}

QRect geometryOf(const LayoutEntry &entry)
{
    return QRect(entry.integer("left"), entry.integer("top"), entry.integer("width"), entry.integer("height"));
}

} // namespace

namespace {

// How long a size may differ from the design before it is put back: long enough for a window manager's
// maximise to arrive as a state change, short enough to read as the frame refusing the drag.
constexpr int kSizeSettleMs = 150;

} // namespace

Form::Form(QWidget *parent) : QWidget(parent)
{
    m_sizeCheck.setSingleShot(true);
    m_sizeCheck.setInterval(kSizeSettleMs);
    connect(&m_sizeCheck, &QTimer::timeout, this, &Form::keepDesignedSize);
}

QString Form::className() const
{
    const QString qualified = QString::fromLatin1(metaObject()->className());
    return qualified.mid(qualified.lastIndexOf(QLatin1Char(':')) + 1);
}

QString Form::storedLayoutPath(const QString &className)
{
    return QStringLiteral(":/layouts/%1.layout").arg(className.toLower());
}

void Form::load(bool requireStoredLayout)
{
    QFile file(storedLayoutPath(className()));
    if (!file.open(QIODevice::ReadOnly)) {
        if (requireStoredLayout)
            throw LayoutError("The stored layout of window class " + className().toStdString() + " was not found");
        return;
    }
    const QByteArray stored = file.readAll();
    applyLayout(vz::parseLayout(std::string_view(stored.constData(), std::size_t(stored.size()))));
    if (m_onCreate)
        m_onCreate();
}

void Form::applyLayout(const vz::LayoutDescription &layout)
{
    applyWindowEntry(layout.window);

    std::vector<std::pair<int, QWidget *>> tabOrder;
    for (const LayoutEntry &entry : layout.controls) {
        QWidget *control = createControl(entry);
        if (entry.has("taborder"))
            tabOrder.emplace_back(entry.integer("taborder"), control);
    }
    std::stable_sort(tabOrder.begin(), tabOrder.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    for (std::size_t i = 1; i < tabOrder.size(); ++i)
        setTabOrder(tabOrder[i - 1].second, tabOrder[i].second);
    m_firstInTabOrder = tabOrder.empty() ? nullptr : tabOrder.front().second;
    layoutApplied();
}

void Form::applyWindowEntry(const LayoutEntry &entry)
{
    requireKnownKeys(entry, kWindowKeys);
    if (entry.kind() != "form" || QString::fromStdString(entry.word("class")) != className())
        fail(entry, "the layout is not that of window class " + className().toStdString());
    setObjectName(QString::fromStdString(entry.name()));
    setWindowTitle(QString::fromStdString(entry.text("caption")));


    QPalette ground = palette();
    ground.setColor(QPalette::Window, toQColor(entry.colour("color")));
    setPalette(ground);
    setAutoFillBackground(true);

    if (entry.word("borderstyle") != "single")
        fail(entry, "borderstyle " + entry.word("borderstyle") + " is not supported");
    m_fixedFrame = true;
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    // Window managers offer maximise only to windows they may resize: a minimum size and no maximum keep
    // the frame from shrinking while maximise still works. On Windows the hit test also removes the
    // sizing border.
    const QSize client(entry.integer("clientwidth"), entry.integer("clientheight"));
    setMinimumSize(client);
    m_designSize = client;
    resize(client);
    m_designPosition = QPoint(entry.integer("left"), entry.integer("top"));
    m_restPosition = m_designPosition;
    move(m_designPosition);  // the outer corner, frame included

    if (entry.has("oncreate"))
        m_onCreate = handler(entry, "oncreate");
}

QWidget *Form::createControl(const LayoutEntry &entry)
{
    QWidget *control = nullptr;
    if (entry.kind() == "edit") {
        requireKnownKeys(entry, kEditKeys);
        auto *cell = new ValueCell(this);
        cell->setText(QString::fromStdString(entry.text("text")));
        cell->setColour(entry.colour("color"));
        if (entry.has("oneditingdone"))
            cell->setOnEditingDone(handler(entry, "oneditingdone"));
        control = cell;
    } else if (entry.kind() == "shape") {
        requireKnownKeys(entry, kShapeKeys);
        auto *square = new BitSquare(this);
        square->setOnPressed([this] { commitFocusedCell(); });
        if (entry.has("brushcolor"))
            square->setBrushColour(entry.colour("brushcolor"));
        control = square;
    } else {
        fail(entry, "unknown kind of control " + entry.kind());
    }

    const QString name = QString::fromStdString(entry.name());
    if (m_controls.contains(name))
        fail(entry, "a second control is named " + entry.name());
    control->setObjectName(name);
    QRect box = geometryOf(entry);
    if (entry.has("autosize") && entry.boolean("autosize"))
        box.setHeight(control->sizeHint().height());  // sized to its font, as an edit box sizes itself
    control->setGeometry(box);
    m_controls.insert(name, control);
    return control;
}

Form::Handler Form::handler(const LayoutEntry &entry, std::string_view key)
{
    const std::string &name = entry.word(key);
    Handler bound = resolveHandler(name);
    if (!bound)
        fail(entry, "window class " + className().toStdString() + " has no handler " + name);
    return bound;
}

void Form::showAsMain()
{
    if (m_firstInTabOrder)
        m_firstInTabOrder->setFocus(Qt::OtherFocusReason);
#ifdef Q_OS_WIN
    if (m_fixedFrame)
        placeWindowRect();
#endif
    prepareMainWindowOnPage(*this, m_designSize);
    show();
#ifndef Q_OS_WIN
    // Some window managers place a window that reaches past the screen's edge where they see fit, yet
    // honour a move asked for once the window is on the screen. (Windows places it as asked.)
    if (QWindow *native = windowHandle())
        native->installEventFilter(this);
#endif
}

bool Form::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_placementChecked && event->type() == QEvent::Expose && watched == windowHandle() &&
        windowHandle()->isExposed()) {
        m_placementChecked = true;
        watched->removeEventFilter(this);
        if (!(windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) && pos() != m_designPosition) {
            m_restPosition = m_designPosition;
            move(m_designPosition);
        }
    }
    return QWidget::eventFilter(watched, event);
}

void Form::noticeWindowSystemInput()
{
    if (isActiveWindow() || !isVisible() || QApplication::activeModalWidget() || QApplication::activePopupWidget())
        return;
    // Entered cells see the window come back (their focus returns with it) before the key or click acts.
    QApplication::setActiveWindow(this);
    // And the window manager hears it too, so that its idea and ours stay the same.
    activateWindow();
}

void Form::commitFocusedCell()
{
    if (auto *cell = qobject_cast<ValueCell *>(focusWidget()))
        cell->commit();
}

void Form::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_fixedFrame && size() != m_designSize)
        m_sizeCheck.start();
}

void Form::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    // Moved as a whole, by its title bar or by the window manager: that is its place from now on.
    if (m_fixedFrame && isRestingAtDesignedSize() && !m_sizeCheck.isActive())
        m_restPosition = pos();
}

bool Form::isRestingAtDesignedSize() const
{
    return !(windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) && size() == m_designSize;
}

void Form::keepDesignedSize()
{
    if (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))
        return;
    if (size() != m_designSize)
        resize(m_designSize);
    if (pos() != m_restPosition)
        move(m_restPosition);
}

void Form::closeEvent(QCloseEvent *event)
{
    event->accept();
    emit closed();
}

#ifdef Q_OS_WIN
void Form::placeWindowRect()
{
    // Qt places the frame without the sizing border that Windows 10 and later leave invisible; the window
    // rectangle, which Windows reports as the window's place, includes it. The native window is created
    // here, still hidden, and moved by the difference before it is first shown.
    RECT placed;
    if (GetWindowRect(reinterpret_cast<HWND>(winId()), &placed))
        move(pos() + m_designPosition - QPoint(placed.left, placed.top));
    m_restPosition = pos();
}

bool Form::nativeEvent(const QByteArray &eventType, void *message, qintptr *result)
{
    // A fixed frame: the sizing edges answer as plain border, while maximise stays available.
    auto *msg = static_cast<MSG *>(message);
    if (m_fixedFrame && eventType == "windows_generic_MSG" && msg->message == WM_NCHITTEST) {
        const LRESULT hit = DefWindowProcW(msg->hwnd, msg->message, msg->wParam, msg->lParam);
        if (hit >= HTLEFT && hit <= HTBOTTOMRIGHT) {
            *result = HTBORDER;
            return true;
        }
    }
    return QWidget::nativeEvent(eventType, message, result);
}
#endif
