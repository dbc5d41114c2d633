#include "vorl/instr.h"

#include "vorl/conv.h"
#include "vorl/inherit.h"
#include "vorl/messages.h"
#include "vorl/project.h"

#include "kvconv/numbers.h"

namespace {

using kvconv::largest;

struct StringSettings {
    bool allowed = false;
    std::int32_t length = 0;
};

// The settings name a switch and a length per kind; where several rows match, the later one holds.
StringSettings StringSettingsOf(const KvRoot& entity) {
    StringSettings settings;
    KvProjectSettings project;
    if (!entity.GetProjectSettings(project))
        return settings;
    using Switch = bool (KvProjectSettings::*)(bool&, KvIMode*) const;
    using Length = bool (KvProjectSettings::*)(std::int32_t&, KvIMode*) const;
    struct Row {
        JbSymbol kind;
        Switch allowed;
        Length length;
    };
    const Row rows[] = {
        {KvVorl::kv_map, &KvProjectSettings::GetSemStringConversionForMap,
         &KvProjectSettings::GetSemStringConversionForMapLen},
        {KvVorl::axis, &KvProjectSettings::GetSemStringConversionForAxis,
         &KvProjectSettings::GetSemStringConversionForAxisLen},
        {KvVorl::parameter, &KvProjectSettings::GetSemStringConversionForParameter,
         &KvProjectSettings::GetSemStringConversionForParameterLen},
        {KvVorl::online, &KvProjectSettings::GetSemStringConversionForOnline,
         &KvProjectSettings::GetSemStringConversionForOnlineLen},
    };
    for (const Row& row : rows) {
        if (!entity.IsKindOf(row.kind))
            continue;
        (project.*row.allowed)(settings.allowed, nullptr);
        (project.*row.length)(settings.length, nullptr);
    }
    return settings;
}

bool CanConvertLimits(const KvIConversion& probe) {
    JbSymbol kind = probe.GetKind();
    if (kind == KvVorl::formula || kind == KvVorl::rationalFunction)
        return true;
    return (kind == KvVorl::interpolationTable || kind == KvVorl::discreteTable) && probe.Size() >= 2;
}

} // namespace

bool KvInstrEntity::GetSemIConversion(KvIConversion& conv, bool* ok) const {
    KvConversion conversion;
    Resolve<TypeChain>(*this, KvVorl::conversion, conversion, nullptr);
    std::string name = GetRepName();
    if (conversion.IsValid())
        name += ": " + conversion.GetRepName();
    StringSettings strings = StringSettingsOf(*this);

    double lowerLimit = -largest, upperLimit = largest;
    bool hasLower = Resolve<TypeChain>(*this, KvVorl::lowerLimit, lowerLimit, nullptr);
    bool hasUpper = Resolve<TypeChain>(*this, KvVorl::upperLimit, upperLimit, nullptr);
    double lower = lowerLimit, upper = upperLimit;
    bool erroneous = false;
    if ((hasLower || hasUpper) && conversion.IsValid()) {
        // The physical limits become internal bounds through a conversion built without bounds.
        KvIConversion probe;
        if (KvVorl::BuildIConversion(probe, -largest, largest, *this, conversion, strings.allowed, strings.length,
                                     nullptr, name) &&
            CanConvertLimits(probe)) {
            lower = -largest;
            upper = largest;
            // A formula whose values at the extreme bounds are not finite has no slope; with both limits their
            // internal values say the direction, so that the bounds do not come out reversed.
            bool rising = probe.Slope() > 0 ||
                          (probe.Slope() == 0 &&
                           !(hasLower && hasUpper && probe.PhysToHex(lowerLimit, 0) > probe.PhysToHex(upperLimit, 0)));
            if (hasLower)
                (rising ? lower : upper) = probe.PhysToHex(lowerLimit, rising ? -1 : 1);
            if (hasUpper)
                (rising ? upper : lower) = probe.PhysToHex(upperLimit, rising ? 1 : -1);
        } else {
            erroneous = true;
            if (!ok) {
                conv = probe;
                return true;
            }
        }
    }
    bool built =
        KvVorl::BuildIConversion(conv, lower, upper, *this, conversion, strings.allowed, strings.length, ok, name);
    if (ok && (!built || erroneous)) {
        unsigned int n = conv.Size();
        std::string first = KvVorl::FormatValue(n ? conv.GetInt1(0) : 0.0, conv.IsReal());
        std::string last = KvVorl::FormatValue(n ? conv.GetInt1(n - 1) : 0.0, conv.IsReal());
        if (conversion.IsValid())
            SemError(Msg::ErroneousConversionDefault, name, first, last);
        else
            SemWarning(Msg::MissingConversionDefault, name, first, last);
        *ok = false;
    }
    return true;
}
