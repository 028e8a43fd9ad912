#include "tvedurazaravaza.h"

#include "bitsquare.h"
#include "commitrule.h"
#include "valuecell.h"

#include <charconv>
#include <stdexcept>
#include <string>

namespace {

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
