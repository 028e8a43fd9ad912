#include "tvedurazaravaza.h"

#include "commitrule.h"
#include "editcontrol.h"
#include "shapecontrol.h"

#include <QAccessible>

#include <optional>
#include <stdexcept>
#include <string>

namespace {

constexpr std::string_view kCommitPrefix = "Edit";
constexpr std::string_view kCommitSuffix = "EditingDone";

// The cell number of a commit handler's name, Edit<n>EditingDone, or nullopt for any other name.
std::optional<int> commitHandlerCell(std::string_view name)
{
    if (!name.ends_with(kCommitSuffix))
        return std::nullopt;
    name.remove_suffix(kCommitSuffix.size());
    return vz::cellNumberInName(name, kCommitPrefix);
}

// A reader's question or a hover must never end in an error box: a text that cannot be made is empty.
template <typename MakeText>
QString teaching(MakeText &&make) noexcept
{
    try {
        return QString::fromStdString(make());
    } catch (...) {
        return {};
    }
}

// The same text as the tooltip and as the description a screen reader speaks. A listening reader hears
// of a new text on a shown control; controls not shown yet, as while the window is built, are nobody's news.
void explain(QWidget &control, const QString &text)
{
    if (control.accessibleDescription() == text)
        return;
    control.setToolTip(text);
    control.setAccessibleDescription(text);
    if (QAccessible::isActive() && control.isVisible()) {
        QAccessibleEvent changed(&control, QAccessible::DescriptionChanged);
        QAccessible::updateAccessibility(&changed);
    }
}

} // namespace

TVedurazaravaza::TVedurazaravaza(ErrorDisplay &errors, QWidget *parent) : Form(errors, parent) {}

void TVedurazaravaza::FormCreate(QObject * /*sender*/) {}

EditControl *TVedurazaravaza::cell(int n) const
{
    return qobject_cast<EditControl *>(control(QStringLiteral("Edit%1").arg(n)));
}

ShapeControl *TVedurazaravaza::square(int n) const
{
    return qobject_cast<ShapeControl *>(control(QStringLiteral("Shape%1").arg(n)));
}

Form::Handler TVedurazaravaza::resolveHandler(std::string_view name)
{
    if (name == "FormCreate")
        return [this] { FormCreate(this); };
    if (const std::optional<int> n = commitHandlerCell(name))
        return [this, n = *n] { commitCell(n); };
    return {};
}

void TVedurazaravaza::commitCell(int n)
{
    EditControl *edit = cell(n);
    ShapeControl *shape = square(n);
    if (!edit || !shape)
        throw std::logic_error("Edit" + std::to_string(n) + " or Shape" + std::to_string(n) + " is missing");
    const vz::CommitOutcome outcome = vz::commitOutcome(edit->text().toStdString());
    edit->setColour(outcome.cell);
    if (outcome.square)
        shape->setBrushColour(*outcome.square);
}

void TVedurazaravaza::layoutApplied()
{
    for (int n = 1; n <= kCellCount; ++n) {
        EditControl *edit = cell(n);
        ShapeControl *shape = square(n);
        if (!edit || !shape)
            continue;  // a layout without them has no cells to explain
        edit->setAccessibleName(teaching([n] { return vz::cellName(n); }));
        shape->setAccessibleName(teaching([n] { return vz::squareName(n); }));
        teachCell(n);
        teachSquare(n);
        connect(edit, &EditControl::colourChanged, this, [this, n] { teachCell(n); });
        connect(shape, &ShapeControl::brushColourChanged, this, [this, n] { teachSquare(n); });
    }
}

void TVedurazaravaza::teachCell(int n) const
{
    if (EditControl *edit = cell(n))
        explain(*edit, teaching([edit] { return vz::cellTeaching(edit->colour()); }));
}

void TVedurazaravaza::teachSquare(int n) const
{
    if (ShapeControl *shape = square(n))
        explain(*shape, teaching([shape] { return vz::squareTeaching(shape->brushColour()); }));
}
