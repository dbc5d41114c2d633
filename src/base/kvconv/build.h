#pragma once
// The conversion builder for the callers that name the entity in its messages with a text made on demand, and the
// direct table lookups over a table attribute of the caller's choice.

#include "vorl/cdesc.h"
#include "vorl/conv.h"

#include "kvvorl/library.h"

#include <functional>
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
/// except what the first build read with nothing to report.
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
        bool clean = false; ///< read by a silent build with nothing said of it: a reporting read would say nothing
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

/// Whether a conversion of a string kind may serve, and the length its texts are cut to (from 1 on).
struct StringSettings {
    bool allowed = false;
    std::int32_t length = 0;
};

/// The string settings of a request. A build asks for them only where it has texts to give, for a conversion of a
/// string kind or an enum's fallback; settings that the project holds are then read, once for all builds of the
/// request.
class StringRule {
public:
    StringRule(bool allowed, std::int32_t length) : known_(StringSettings{allowed, length}) {}
    explicit StringRule(std::function<StringSettings()> read) : read_(std::move(read)) {}

    bool Allowed() const { return Get().allowed; }
    std::int32_t Length() const { return Get().length; }

private:
    const StringSettings& Get() const {
        if (!known_)
            known_ = read_();
        return *known_;
    }

    std::function<StringSettings()> read_;
    mutable std::optional<StringSettings> known_;
};

/// KvVorl::BuildIConversion, with `name` opening the messages; the name is made only when one is sent. Builds of
/// one request over the same base and conversion may share `reads`.
bool BuildIConversion(KvIConversion& conv, double lower, double upper, const KvBase& base,
                      const KvConversion& conversion, const StringRule& strings, bool* ok, const kvvorl::LazyText& name,
                      BuildReads* reads = nullptr);

/// KvVorl::HexToString and KvVorl::HexToPhys over the rows of `table`, an attribute of `entity` that holds
/// string-table or number-table rows.
bool LookupText(const KvRoot& entity, JbSymbol table, JbSymbol kind, double hex, std::string& text);
bool LookupPhys(const KvRoot& entity, JbSymbol table, JbSymbol kind, double hex, double& phys);

} // namespace kvconv
