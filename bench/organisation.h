#pragma once
// The checks of the calibration organisation at two sizes, for the growth rows: "check local functions" checks
// one calibration function with a tenth of the objects as local functions, "check log files" the log files of a
// hundredth of the objects as calibration components, as the whole-project check does; "check editor list" and
// "repair editor list" compare both sides of an editor list with a tenth of the objects as members; "check C file"
// and "sort C file" check, and build and sort anew, the member list of a file with a tenth of the objects.

#include <cstdint>
#include <string>

namespace bench {

/// Registers the benchmarks as "<row>/ormlib/<objects>", with projects made in `work`.
void RegisterOrganisation(std::uint32_t objects, const std::string& work, double minTime, int repetitions);

} // namespace bench
