#pragma once

#include "lab/rules/result.h"
#include "unit1/rules/cellgrid.h"

#include <QString>

// A picture in a page address: the 100 levels as base64url (RFC 4648, section 5) without padding, one byte
// per cell in cell order, for the fragment after "#". 100 bytes take 134 characters.
namespace vz::lab {

inline constexpr int kLinkLength = 134;

QString linkFragment(const LevelGrid& levels);

// The levels a fragment holds. Refused, with the reason, unless it is exactly what linkFragment writes for
// some picture: 134 characters of A-Z, a-z, 0-9, "-" and "_", the last one carrying no stray bits.
Result<LevelGrid> levelsFromLinkFragment(const QString& fragment);

} // namespace vz::lab
