#pragma once

namespace vz::toolkit {

// Lets Qt's accessibility ask for the interfaces of the toolkit's controls: an edit control is an editable
// line of text whose value is its text, a shape a read-only graphic. Each is named and described by the
// control's own accessible name and description.
void installControlAccessibility();

} // namespace vz::toolkit
