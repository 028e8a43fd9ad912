#pragma once

#include "toolkit/widgets/form.h"
#include "unit1/rules/teachingtext.h"

#include <memory>

namespace vz::toolkit {
class EditControl;
class ShapeControl;
class WindowSystem;
} // namespace vz::toolkit

namespace vz::lab {
class HidingLab;
} // namespace vz::lab

// The main window: a 10 x 10 grid of cells, each an edit holding a grey level painted in its grey, beside
// a 10 x 10 grid of bit squares, shapes showing each level's lowest bit. Everything it shows at start-up
// comes from its stored layout. The hiding lab lives in it: its actions in a menu on the green ground (with
// a hint of it on the ground's tooltip) and below the cells' own menus, on their shortcuts wherever the
// focus is, and picture files dropped on the value grid (opened) or the bit grid (hidden).
class TVedurazaravaza : public vz::toolkit::Form
{
    Q_OBJECT

public:
    // One cell and one square for each place of the grid.
    static constexpr int kCellCount = vz::kCellCount;

    explicit TVedurazaravaza(const vz::toolkit::FormContext &context, QWidget *parent = nullptr);
    ~TVedurazaravaza() override;

    // The creation handler: there is nothing to compute, the layout holds the whole initial state.
    void FormCreate(QObject *sender);
    // The commit of cell n (1..100); serves the handlers Edit1EditingDone ... Edit100EditingDone.
    void commitCell(int n);

    // Cell n's controls, Edit<n> and Shape<n>.
    vz::toolkit::EditControl *cell(int n) const;
    vz::toolkit::ShapeControl *square(int n) const;

    vz::lab::HidingLab &lab() const { return *m_lab; }

protected:
    Handler resolveHandler(std::string_view name) override;
    // Names every cell and square for screen readers and keeps their descriptions and tooltips telling
    // what their colours show; places the hiding lab, and lets it take the picture of a page's address.
    void layoutApplied() override;

    // A right press on the ground: the cells and squares take their own.
    void contextMenuEvent(QContextMenuEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void teachCell(int n) const;
    void teachSquare(int n) const;
    // Where a dragged picture file would go: onto a cell or a square, or nowhere.
    enum class DropTarget { None, ValueGrid, BitGrid };
    DropTarget dropTarget(const QDropEvent &event) const;
    // Where a picture file dropped at `at`, a point of the window, would go.
    DropTarget dropTargetAt(QPoint at) const;

    // Hears of the cells' and squares' names and descriptions, for screen readers that do not ask Qt.
    const vz::toolkit::WindowSystem &m_windowSystem;
    // Not a child object of the window: its children are its 200 controls, in the layout's order.
    std::unique_ptr<vz::lab::HidingLab> m_lab;
};
