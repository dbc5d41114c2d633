#pragma once
// The checks of C types that must stay near-linear in the size of one type, for the growth rows: "check enum"
// checks an enum tag with a hundredth of the objects as enumerators, and each enumerator, whose value is counted
// along the tag's list; "check type instances" checks a struct type with a fifth of the objects as instances,
// and each instance, whose compound members mirror the type's.

#include <cstdint>
#include <string>

namespace bench {

/// Registers the benchmarks as "<row>/ormlib/<objects>", with projects made in `work`.
void RegisterTypes(std::uint32_t objects, const std::string& work, double minTime, int repetitions);

} // namespace bench
