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
/// built twice over the same entities: once without bounds to turn the limits into internal values, then within
/// them. The first build keeps here what it read, the second takes it, so the entities are read and the formulas
/// parsed once. What sends messages when the build reports (the type's range, the parsed formulas) is kept only
/// from a silent build and taken only by one, so a reporting build still sends every message.
struct BuildReads {
    struct Range {
        double min = 0.0, max = 0.0;
        bool isEnum = false, isReal = false, fits = true;
    };
    struct Rows {
        bool present = false, read = false;
        std::vector<std::pair<double, double>> rows;
    };
    struct Text {
        bool present = false;
        std::string text;
    };
    struct Parsed {
        NbFormula formula; // without a sink
        bool failed = false;
    };
    struct Rational {
        double physMin = 0.0, physMax = 0.0;
        bool read = false;
        std::vector<double> coefficients;
    };

    std::optional<KvBase> type;
    std::optional<Range> silentRange;
    std::optional<std::pair<JbSymbol, bool>> kindAndReal;
    std::optional<std::pair<double, double>> rangeLimits;
    std::optional<Rows> numberTable;
    std::optional<Text> formula, inverse;
    std::optional<Parsed> silentFormula, silentInverse;
    std::optional<Rational> rational;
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
