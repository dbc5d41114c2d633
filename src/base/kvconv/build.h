#pragma once
// The conversion builder for the callers that name the entity in its messages with a text made on demand, and the
// direct table lookups over a table attribute of the caller's choice.

#include "vorl/cdesc.h"
#include "vorl/conv.h"

#include "kvvorl/library.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kvconv {

/// What the builds of one request read of the type and the conversion. A conversion within physical limits is
/// first built without bounds, to turn the limits into internal values. Where that serves, the same object is then
/// narrowed to them: the formula objects it holds are kept and the tables clipped again from the rows kept here,
/// so the entities are read and the formulas parsed once. Where it does not serve, a reporting build follows,
/// taking what the first build read; what sends messages (the type's range, the formula texts) it reads again,
/// except a range that the first build found with nothing to report.
struct BuildReads {
    struct Range {
        double min = 0.0, max = 0.0;
        bool isEnum = false, isReal = false, fits = true;
        bool clean = false; ///< found with nothing to report: a reporting read would give the same, silently
    };
    struct Rows {
        bool present = false, read = false;
        std::vector<std::pair<double, double>> rows;
    };
    struct Text {
        bool present = false;
        std::string text;
    };
    struct Rational {
        double physMin = 0.0, physMax = 0.0;
        bool read = false;
        std::vector<double> coefficients;
        // The direction, and the internal values at the low and the high end where they can be computed.
        int slope = 1;
        std::optional<double> lowEnd, highEnd;
    };

    std::optional<KvBase> type;
    std::optional<Range> silentRange;
    std::optional<std::pair<JbSymbol, bool>> kindAndReal;
    std::optional<std::pair<double, double>> rangeLimits;
    std::optional<Rows> numberTable;
    std::optional<Text> formula, inverse;
    std::optional<Rational> rational;
    /// Set by the caller when the object holds the build over the whole range from these reads, which converted
    /// the limits: the next build narrows it to the new bounds instead of building it again.
    bool narrowing = false;
};

/// KvVorl::BuildIConversion, with `name` opening the messages; the name is made only when one is sent. Builds of
/// one request over the same base and conversion may share `reads`.
bool BuildIConversion(KvIConversion& conv, double lower, double upper, const KvBase& base,
                      const KvConversion& conversion, bool stringConversion, std::int32_t stringLen, bool* ok,
                      const kvvorl::LazyText& name, BuildReads* reads = nullptr);

/// KvVorl::HexToString and KvVorl::HexToPhys over the rows of `table`, an attribute of `entity` that holds
/// string-table or number-table rows.
bool LookupText(const KvRoot& entity, JbSymbol table, JbSymbol kind, double hex, std::string& text);
bool LookupPhys(const KvRoot& entity, JbSymbol table, JbSymbol kind, double hex, double& phys);

} // namespace kvconv
