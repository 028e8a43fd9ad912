/*
 * Replays one stored list of cell steps through a callback, as it stands for redo and with each
 * step's ends swapped for undo.
 */
#include "lab/cellschange.h"

#include <utility>

namespace vz::lab {

CellsChange::CellsChange(const QString &title, std::vector<CellStep> steps, Apply apply)
    : QUndoCommand(title), m_steps(std::move(steps)), m_apply(std::move(apply))
{
}

void CellsChange::redo() { m_apply(text(), m_steps); }

void CellsChange::undo()
{
    // The swap works on a copy, so m_steps still serves a later redo.
    std::vector<CellStep> back;
    back.reserve(m_steps.size());
    for (const CellStep &step : m_steps)
        back.push_back({step.cell, step.to, step.from});
    m_apply(text(), back);
}

} // namespace vz::lab
