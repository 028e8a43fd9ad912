#pragma once

#include "lab/rules/celllevels.h"

#include <QString>
#include <QUndoCommand>

#include <functional>
#include <vector>

namespace vz::lab {

// One cell of a change: what it showed before and what it shows after.
struct CellStep
{
    int cell = 0;
    CellShown from;
    CellShown to;
};

// The cells one action of the hiding lab changed, as one step of the lab's undo stack: undone, each cell
// goes back to what it showed before; redone, to what the action left. A cell the user has changed since
// keeps what the user gave it, in either direction.
class CellsChange : public QUndoCommand
{
public:
    // Brings each cell that shows a step's `from` to its `to`, and leaves any other cell alone. It runs
    // inside QUndoStack, so nothing may escape it; `title` names the action in a box that tells a fault.
    using Apply = std::function<void(const QString &title, const std::vector<CellStep> &steps)>;

    // `title` is the action's name, which the lab's undo and redo items show. Pushed onto a stack, the
    // change is made at once.
    CellsChange(const QString &title, std::vector<CellStep> steps, Apply apply);

    void redo() override;
    void undo() override;

private:
    std::vector<CellStep> m_steps;
    Apply m_apply;
};

} // namespace vz::lab
