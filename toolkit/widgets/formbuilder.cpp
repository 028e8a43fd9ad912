/*
 * Turns a parsed layout into live widgets: it sets up the given window from the window entry, then
 * makes one child control for each control entry. What the form needs afterwards, such as the
 * controls by name, the bound handlers and the designed place and size, travels back in a
 * BuiltLayout. The window entry goes first, so a layout meant for another class is refused before
 * any control exists. Handler names are resolved while building, so an unknown one fails the load
 * instead of a later event.
 */
#include "toolkit/widgets/formbuilder.h"

#include "toolkit/widgets/editcontrol.h"
#include "toolkit/widgets/qtcolour.h"
#include "toolkit/widgets/shapecontrol.h"

#include <algorithm>
#include <array>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace vz::toolkit {

namespace {

// Never returns, which createControl() relies on: past its last branch the control pointer would
// otherwise still be null.
[[noreturn]] void fail(const LayoutEntry &entry, const std::string &what)
{
    throw LayoutError(entry.line(), what);
}

// The properties each kind of entry knows.
constexpr std::array<std::string_view, 9> kWindowKeys = {"class", "caption", "left", "top", "clientwidth",
                                                         "clientheight", "color", "borderstyle", "oncreate"};
constexpr std::array<std::string_view, 9> kEditKeys = {"left", "top", "width", "height", "autosize", "text",
                                                       "color", "taborder", "oneditingdone"};
// Without taborder here, a shape that carries one is refused, so shapes never enter the tab chain.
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

FormBuilder::FormBuilder(QWidget &window, const QString &className, Resolver resolve)
    : m_window(window), m_className(className), m_resolve(std::move(resolve))
{
}

BuiltLayout FormBuilder::build(const LayoutDescription &layout)
{
    BuiltLayout built;
    applyWindowEntry(layout.window, built);

    std::vector<std::pair<int, QWidget *>> tabOrder;
    for (const LayoutEntry &entry : layout.controls) {
        QWidget *control = createControl(entry, built);
        built.controls.insert(control->objectName(), control);
        if (entry.has("taborder"))
            tabOrder.emplace_back(entry.integer("taborder"), control);
    }
    // Stable, so controls with equal numbers keep their layout order. Controls A, B, C with
    // taborder 2, 0, 1 become B, C, A: the loop links B to C, then C to A, and B gets the first
    // focus.
    std::stable_sort(tabOrder.begin(), tabOrder.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    for (std::size_t i = 1; i < tabOrder.size(); ++i)
        QWidget::setTabOrder(tabOrder[i - 1].second, tabOrder[i].second);
    built.firstInTabOrder = tabOrder.empty() ? nullptr : tabOrder.front().second;
    return built;
}

void FormBuilder::applyWindowEntry(const LayoutEntry &entry, BuiltLayout &built)
{
    requireKnownKeys(entry, kWindowKeys);
    // The class must match exactly, case included, although Form lower-cases the name to find the
    // stored layout.
    if (entry.kind() != "form" || QString::fromStdString(entry.word("class")) != m_className)
        fail(entry, "the layout is not that of window class " + m_className.toStdString());
    m_window.setObjectName(QString::fromStdString(entry.name()));
    m_window.setWindowTitle(QString::fromStdString(entry.text("caption")));

    QPalette ground = m_window.palette();
    ground.setColor(QPalette::Window, toQColor(entry.colour("color")));
    m_window.setPalette(ground);
    m_window.setAutoFillBackground(true);

    if (entry.word("borderstyle") != "single")
        fail(entry, "borderstyle " + entry.word("borderstyle") + " is not supported");
    // CustomizeWindowHint drops the default decorations, so each wanted one is listed. Changing
    // flags hides a visible window, so the layout is applied before showing.
    m_window.setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                            Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    // Only recorded here; Form::applyLayout() passes both to FixedFrame::fix().
    built.clientSize = QSize(entry.integer("clientwidth"), entry.integer("clientheight"));
    built.position = QPoint(entry.integer("left"), entry.integer("top"));

    // Bound now but run by Form::load(), once the controls exist.
    if (entry.has("oncreate"))
        built.onCreate = handler(entry, "oncreate");
}

QWidget *FormBuilder::createControl(const LayoutEntry &entry, BuiltLayout &built)
{
    QWidget *control = nullptr;
    if (entry.kind() == "edit")
        control = createEdit(entry, built);
    else if (entry.kind() == "shape")
        control = createShape(entry);
    else
        fail(entry, "unknown kind of control " + entry.kind());

    const QString name = QString::fromStdString(entry.name());
    // Controls are keyed by name, so a second insert would replace the first, which
    // Form::control() could then no longer find.
    if (built.controls.contains(name))
        fail(entry, "a second control is named " + entry.name());
    control->setObjectName(name);
    QRect box = geometryOf(entry);
    // The size hint overrides the height in the layout while the top stays: top 10, height 21 and
    // a hint of 25 give a box from 10 to 35.
    if (entry.has("autosize") && entry.boolean("autosize"))
        box.setHeight(control->sizeHint().height());  // sized to its font, as an edit box sizes itself
    control->setGeometry(box);
    return control;
}

QWidget *FormBuilder::createEdit(const LayoutEntry &entry, BuiltLayout &built)
{
    requireKnownKeys(entry, kEditKeys);
    auto *edit = new EditControl(&m_window);
    edit->setText(QString::fromStdString(entry.text("text")));
    edit->setColour(entry.colour("color"));
    // An edit without this key gets no entry, and the lookup in Form::applyLayout() then yields an
    // empty handler.
    if (entry.has("oneditingdone"))
        built.editingDone.insert(edit, handler(entry, "oneditingdone"));
    return edit;
}

QWidget *FormBuilder::createShape(const LayoutEntry &entry)
{
    requireKnownKeys(entry, kShapeKeys);
    auto *shape = new ShapeControl(&m_window);
    if (entry.has("brushcolor"))
        shape->setBrushColour(entry.colour("brushcolor"));
    return shape;
}

FormBuilder::Handler FormBuilder::handler(const LayoutEntry &entry, std::string_view key) const
{
    const std::string &name = entry.word(key);
    Handler bound = m_resolve(name);
    if (!bound)
        fail(entry, "window class " + m_className.toStdString() + " has no handler " + name);
    return bound;
}

} // namespace vz::toolkit
