#pragma once
// What the navigator's files share about the entities of its levels: the indices in an element's name, and
// whether a member stores anything.

#include "ormlib/entity.h"

#include <cstdint>
#include <string_view>

namespace kvnav {

/// The indices of an element named "[i]", "[i][j]" or "[i][j][k]" into `indices`; answers how many were read.
std::uint32_t ParseIndices(std::string_view name, std::int32_t (&indices)[3]);

/// Whether neither the entity nor any entity of its template chain stores anything besides the link to its
/// definition: a value in another attribute (an empty list does not count), or a nested entity of its own.
bool HoldsNothing(const JbEntity& entity);

} // namespace kvnav
