#include "tvedurazaravaza.h"

#include "bitsquare.h"
#include "commitrule.h"
#include "teachingtext.h"
#include "valuecell.h"

#include <QAccessible>

#include <charconv>
#include <stdexcept>
#include <string>

namespace {

static_assert(vz::kCellCount == TVedurazaravaza::kCellCount, "the texts count the cells the window holds");

constexpr std::string_view kCommitPrefix = "Edit";
constexpr std::string_view kCommitSuffix = "EditingDone";

// The cell number of a commit handler's name, Edit<n>EditingDone, or 0 for any other name.
int commitHandlerCell(std::string_view name)
{
    if (!name.starts_with(kCommitPrefix) || !name.ends_with(kCommitSuffix))
        return 0;
    const std::string_view digits =
        name.substr(kCommitPrefix.size(), name.size() - kCommitPrefix.size() - kCommitSuffix.size());
    int n = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    const bool whole = !digits.empty() && digits.front() != '0' && ec == std::errc{} &&
                       end == digits.data() + digits.size();
    return whole && n >= 1 && n <= TVedurazaravaza::kCellCount ? n : 0;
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

TVedurazaravaza::TVedurazaravaza(QWidget *parent) : Form(parent) {}

void TVedurazaravaza::FormCreate(QObject * /*sender*/) {}

ValueCell *TVedurazaravaza::cell(int n) const
{
    return qobject_cast<ValueCell *>(control(QStringLiteral("Edit%1").arg(n)));
}

BitSquare *TVedurazaravaza::square(int n) const
{
    return qobject_cast<BitSquare *>(control(QStringLiteral("Shape%1").arg(n)));
}

Form::Handler TVedurazaravaza::resolveHandler(std::string_view name)
{
    if (name == "FormCreate")
        return [this] { FormCreate(this); };
    if (const int n = commitHandlerCell(name))
        return [this, n] { EditEditingDone(n); };
    return {};
}

void TVedurazaravaza::EditEditingDone(int n)
{
    ValueCell *edit = cell(n);
    BitSquare *shape = square(n);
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
        ValueCell *edit = cell(n);
        BitSquare *shape = square(n);
        if (!edit || !shape)
            continue;  // a layout without them has no cells to explain
        edit->setAccessibleName(teaching([n] { return vz::cellName(n); }));
        shape->setAccessibleName(teaching([n] { return vz::squareName(n); }));
        teachCell(n);
        teachSquare(n);
        connect(edit, &ValueCell::colourChanged, this, [this, n] { teachCell(n); });
        connect(shape, &BitSquare::brushColourChanged, this, [this, n] { teachSquare(n); });
    }
}

void TVedurazaravaza::teachCell(int n) const
{
    if (ValueCell *edit = cell(n))
        explain(*edit, teaching([edit] { return vz::cellTeaching(edit->colour()); }));
}

void TVedurazaravaza::teachSquare(int n) const
{
    if (BitSquare *shape = square(n))
        explain(*shape, teaching([shape] { return vz::squareTeaching(shape->brushColour()); }));
}
