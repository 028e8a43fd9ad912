#include "unit1/tvedurazaravaza.h"

#include "lab/hidinglab.h"
#include "toolkit/widgets/editcontrol.h"
#include "toolkit/widgets/platform.h"
#include "toolkit/widgets/shapecontrol.h"
#include "toolkit/widgets/windowsystem.h"
#include "unit1/rules/commitrule.h"

#include <QAccessible>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QUrl>

#include <optional>
#include <stdexcept>
#include <string>

using vz::lab::HidingLab;
using vz::toolkit::EditControl;
using vz::toolkit::Form;
using vz::toolkit::FormContext;
using vz::toolkit::ShapeControl;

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
// The window system hears of it too, for a screen reader that does not ask Qt (a web page's).
void explain(QWidget &control, const QString &text, const vz::toolkit::WindowSystem &windowSystem)
{
    if (control.accessibleDescription() == text)
        return;
    control.setToolTip(text);
    control.setAccessibleDescription(text);
    if (QAccessible::isActive() && control.isVisible()) {
        QAccessibleEvent changed(&control, QAccessible::DescriptionChanged);
        QAccessible::updateAccessibility(&changed);
    }
    windowSystem.accessibleTextChanged(control);
}

void name(QWidget &control, const QString &text, const vz::toolkit::WindowSystem &windowSystem)
{
    control.setAccessibleName(text);
    windowSystem.accessibleTextChanged(control);
}

// The one local file a drag carries, or an empty path.
QString draggedFile(const QMimeData *data)
{
    const QList<QUrl> urls = data ? data->urls() : QList<QUrl>();
    return urls.size() == 1 && urls.first().isLocalFile() ? urls.first().toLocalFile() : QString();
}

// A drag that carries one local file and may copy it: the file is read, never moved, since a drop that
// moved it would let the file manager remove it.
bool carriesFileToCopy(const QDropEvent &event)
{
    return !draggedFile(event.mimeData()).isEmpty() && (event.possibleActions() & Qt::CopyAction);
}

} // namespace

TVedurazaravaza::TVedurazaravaza(const FormContext &context, QWidget *parent)
    : Form(context, parent),
      m_windowSystem(context.platform.windowSystem),
      m_lab(std::make_unique<HidingLab>(*this, [this](int n) { return cell(n); }, [this](int n) { return square(n); },
                                        commits(), context.platform.windowSystem, context.platform.userFiles))
{
}

TVedurazaravaza::~TVedurazaravaza() = default;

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
        name(*edit, teaching([n] { return vz::cellName(n); }), m_windowSystem);
        name(*shape, teaching([n] { return vz::squareName(n); }), m_windowSystem);
        teachCell(n);
        teachSquare(n);
        connect(edit, &EditControl::colourChanged, this, [this, n] { teachCell(n); });
        connect(shape, &ShapeControl::brushColourChanged, this, [this, n] { teachSquare(n); });
        // The lab's actions below Qt's edit actions.
        connect(edit, &EditControl::contextMenuAboutToShow, this, [this](QMenu *menu) {
            menu->addSeparator();
            menu->addActions(m_lab->actions());
        });
    }
    // Their shortcuts work wherever the focus is in the window.
    addActions(m_lab->actions());
    // Only a hover over the bare ground shows it: the cells and squares have their own.
    setToolTip(HidingLab::menuHint());
    if (m_lab->opensDroppedFiles()) {
        setAcceptDrops(true);
    } else {
        // The browser hands over a dropped file's contents: the lab takes them where a drop would land.
        m_lab->takeDroppedFiles([this](QPoint at) {
            switch (dropTargetAt(at)) {
            case DropTarget::ValueGrid:
                return HidingLab::DropAction::Open;
            case DropTarget::BitGrid:
                return HidingLab::DropAction::Hide;
            case DropTarget::None:
                break;
            }
            return HidingLab::DropAction::Refuse;
        });
    }
    m_lab->startFromPageAddress();
}

void TVedurazaravaza::contextMenuEvent(QContextMenuEvent *event)
{
    m_lab->popUpMenu(event->globalPos());
}

TVedurazaravaza::DropTarget TVedurazaravaza::dropTarget(const QDropEvent &event) const
{
    if (!carriesFileToCopy(event))
        return DropTarget::None;
    return dropTargetAt(event.position().toPoint());
}

TVedurazaravaza::DropTarget TVedurazaravaza::dropTargetAt(QPoint at) const
{
    QWidget *under = childAt(at);
    if (qobject_cast<EditControl *>(under))
        return DropTarget::ValueGrid;
    if (qobject_cast<ShapeControl *>(under))
        return DropTarget::BitGrid;
    return DropTarget::None;
}

void TVedurazaravaza::dragEnterEvent(QDragEnterEvent *event)
{
    // Taken wherever it enters, so that the moves that follow say where it may land.
    if (carriesFileToCopy(*event)) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    }
}

void TVedurazaravaza::dragMoveEvent(QDragMoveEvent *event)
{
    if (dropTarget(*event) == DropTarget::None) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void TVedurazaravaza::dropEvent(QDropEvent *event)
{
    const DropTarget target = dropTarget(*event);
    if (target == DropTarget::None) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    const QString path = draggedFile(event->mimeData());
    if (target == DropTarget::ValueGrid)
        m_lab->openPictureAt(path);
    else
        m_lab->hidePictureAt(path);
}

void TVedurazaravaza::teachCell(int n) const
{
    if (EditControl *edit = cell(n))
        explain(*edit, teaching([edit] { return vz::cellTeaching(edit->colour()); }), m_windowSystem);
}

void TVedurazaravaza::teachSquare(int n) const
{
    if (ShapeControl *shape = square(n))
        explain(*shape, teaching([shape] { return vz::squareTeaching(shape->brushColour()); }), m_windowSystem);
}
