// The conversions and formats of instrumentation entities and number types: the conversion they hold or
// inherit, limited to the internal values of their physical limits.

#include "vorl/instr.h"

#include "vorl/conv.h"
#include "vorl/inherit.h"
#include "vorl/messages.h"
#include "vorl/navigator.h"
#include "vorl/project.h"

#include "kvbase/chain.h"
#include "kvconv/build.h"
#include "kvconv/display.h"
#include "kvconv/numbers.h"

#include <functional>
#include <optional>
#include <utility>

namespace {

using kvconv::largest;

using kvconv::StringSettings;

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

// A table that the type's range narrows to one point converts every limit to that point.
bool CanConvertLimits(const KvIConversion& probe) {
    JbSymbol kind = probe.GetKind();
    if (kind == KvVorl::formula || kind == KvVorl::rationalFunction)
        return true;
    return (kind == KvVorl::interpolationTable || kind == KvVorl::discreteTable) && probe.Size() >= 1;
}

/// What a conversion is built from: the entity, its conversion, its physical limits and its string settings.
struct Source {
    const KvBase& base;
    const KvConversion& conversion;
    const kvvorl::LazyText& name;
    const kvconv::StringRule& strings;
    std::optional<double> lowerLimit, upperLimit;
};

// Builds the conversion for the internal values between those of the physical limits. The conversion built
// without bounds (the probe) turns the limits into internal bounds and is then narrowed to them in place;
// `unfit()` decides whether a probe that cannot convert them makes the conversion erroneous.
template <class Unfit> void BuildWithinLimits(KvIConversion& conv, const Source& source, bool* ok, Unfit unfit) {
    const double lowerLimit = source.lowerLimit.value_or(-largest), upperLimit = source.upperLimit.value_or(largest);
    double lower = lowerLimit, upper = upperLimit;
    bool erroneous = false;
    kvconv::BuildReads reads;
    if ((source.lowerLimit || source.upperLimit) && source.conversion.IsValid()) {
        KvIConversion& probe = conv;
        const bool built = kvconv::BuildIConversion(probe, -largest, largest, source.base, source.conversion,
                                                    source.strings, nullptr, source.name, &reads);
        if (built && CanConvertLimits(probe)) {
            reads.narrowing = true;
            lower = -largest;
            upper = largest;
            const bool rising = probe.Slope() >= 0;
            if (source.lowerLimit)
                (rising ? lower : upper) = probe.PhysToHex(lowerLimit, rising ? -1 : 1);
            if (source.upperLimit)
                (rising ? upper : lower) = probe.PhysToHex(upperLimit, rising ? 1 : -1);
        } else {
            erroneous = !built || unfit();
            if (erroneous && !ok)
                return;
        }
    }
    const bool built = kvconv::BuildIConversion(conv, lower, upper, source.base, source.conversion, source.strings, ok,
                                                source.name, &reads);
    if (ok && (!built || erroneous)) {
        const unsigned int n = conv.Size();
        const std::string first = KvVorl::FormatValue(n ? conv.GetInt1(0) : 0.0, conv.IsReal());
        const std::string last = KvVorl::FormatValue(n ? conv.GetInt1(n - 1) : 0.0, conv.IsReal());
        if (source.conversion.IsValid())
            source.base.SemError(Msg::ErroneousConversionDefault, source.name.Get(), first, last);
        else
            source.base.SemWarning(Msg::MissingConversionDefault, source.name.Get(), first, last);
        *ok = false;
    }
}

/// The physical limits, as GetSemLowerLimit and GetSemUpperLimit find them, along the entities of the type chain
/// that the conversion was searched along.
std::pair<std::optional<double>, std::optional<double>> LimitsOf(kvbase::TypeChainEntities& chain) {
    auto limit = [&chain](JbSymbol attr) {
        double value = 0.0;
        return kvbase::FindAlong(chain, attr, value) ? std::optional(value) : std::nullopt;
    };
    std::optional<double> lower = limit(KvVorl::lowerLimit);
    return {lower, limit(KvVorl::upperLimit)};
}

/// The format text and the context of its messages: the entity's name, and the format's when there is one.
template <class Entity>
bool FormatOf(const Entity& entity, std::string& format, bool report, KvNumFormat::FormatType wanted) {
    KvNumFormat numFormat;
    std::string text, context;
    const bool given = entity.GetSemNumFormat(numFormat);
    if (given)
        text = numFormat.InstanceName().Str();
    // Only a report reads the context.
    if (report)
        context = given ? entity.GetRepName() + ": " + numFormat.GetRepName() : entity.GetRepName();
    return KvNumFormat::BuildIFormat(text, format, *entity.GetKvManager(), wanted, report, std::move(context));
}

/// The name of an object's conversion in messages: the object, and the conversion where it has one.
std::string ConversionName(const KvInstrEntity& entity, const KvConversion& conversion) {
    std::string text = KvNavigator(entity).GetRepName();
    return conversion.IsValid() ? text + ": " + conversion.GetRepName() : text;
}

std::string ConversionName(const KvNumberType& type, const KvConversion& conversion) {
    return conversion.IsValid() ? type.GetRepName() + ": " + conversion.GetRepName() : type.GetRepName();
}

/// The source of that name for a LazyText. The formulas' sinks keep its recipe, which holds its own handles.
template <class Entity> struct NameOfConversion {
    const Entity& entity;
    const KvConversion& conversion;

    static std::string Make(const NameOfConversion& n) { return ConversionName(n.entity, n.conversion); }
    static kvvorl::LazyText::Maker Keep(const NameOfConversion& n) {
        return [entity = n.entity, conversion = n.conversion] { return ConversionName(entity, conversion); };
    }
};

} // namespace

// The conversion and the limits are searched along one walk of the type chain: without a word, GetSemConversion
// is that search.
bool KvInstrEntity::GetSemIConversion(KvIConversion& conv, bool* ok) const {
    kvbase::TypeChainEntities chain(*this);
    KvConversion conversion;
    kvbase::FindAlong(chain, KvVorl::conversion, conversion);
    const NameOfConversion<KvInstrEntity> named{*this, conversion};
    const kvvorl::LazyText name(named);
    const kvconv::StringRule strings([this] { return StringSettingsOf(*this); });
    const auto [lowerLimit, upperLimit] = LimitsOf(chain);
    Source source{*this, conversion, name, strings, lowerLimit, upperLimit};
    BuildWithinLimits(conv, source, ok, [] { return true; });
    return true;
}

bool KvInstrEntity::GetSemIFormat(std::string& format, bool report, KvNumFormat::FormatType wanted) const {
    return FormatOf(*this, format, report, wanted);
}

// ---------------------------------------------------------------------------------------------------------------
// Number types

bool KvNumberType::GetSemIConversion(KvIConversion& conv, bool stringConversion, bool* ok) const {
    kvbase::TypeChainEntities chain(*this);
    KvConversion conversion;
    kvbase::FindAlong(chain, KvVorl::conversion, conversion);
    auto conversionText = [&] { return conversion.IsValid() ? conversion.GetRepName() : "++No Conversion++"; };
    const NameOfConversion<KvNumberType> named{*this, conversion};
    const kvvorl::LazyText name(named);
    const auto [lowerLimit, upperLimit] = LimitsOf(chain);
    const kvconv::StringRule strings(stringConversion, 0);
    Source source{*this, conversion, name, strings, lowerLimit, upperLimit};
    // A number type says itself why its limits cannot be converted; a report that is accepted leaves the
    // conversion usable.
    BuildWithinLimits(conv, source, ok,
                      [&] { return !ok || !SemError(Msg::LimitsNotConvertible, GetRepName(), conversionText()); });
    return true;
}

bool KvNumberType::GetSemIFormat(std::string& format, bool report, KvNumFormat::FormatType wanted) const {
    return FormatOf(*this, format, report, wanted);
}

// ---------------------------------------------------------------------------------------------------------------
// The semantic values of number types

namespace {

// The own value alone, with a word that starts empty as it does for the values found along a chain.
struct OwnValueOnly {
    template <class Look> static bool Start(const KvRoot&, Look&) { return false; }
    template <class Look> static bool Beyond(const KvRoot&, Look&) { return false; }
};

} // namespace

bool KvNumberType::GetSemIsReal(bool& real, KvIMode* mode) const {
    return Resolve<OwnValueOnly>(*this, KvVorl::isReal, real, mode);
}

bool KvNumberType::GetSemSigned(bool& isSigned, KvIMode* mode) const {
    const bool found = Resolve<TypeChain>(*this, KvVorl::kv_signed, isSigned, mode);
    // Only the language's own types say whether they are signed; a derived type follows the one it names.
    if (mode && !GetBuiltin())
        mode->SetReadOnly(true);
    return found;
}

bool KvNumberType::GetSemLowerLimit(double& limit, KvIMode* mode) const {
    return Resolve<TypeChain>(*this, KvVorl::lowerLimit, limit, mode);
}

bool KvNumberType::GetSemUpperLimit(double& limit, KvIMode* mode) const {
    return Resolve<TypeChain>(*this, KvVorl::upperLimit, limit, mode);
}

namespace {

template <class T>
bool NumberTypeDisplay(const KvNumberType& type, JbSymbol attr, kvconv::ProjectSwitch allowed, T& out, KvIMode* mode) {
    const bool found = KvRoot::Resolve<KvRoot::TypeChain>(type, attr, out, mode);
    if (mode && kvconv::InheritedAndLocked(type, *mode, allowed))
        mode->SetReadOnly(true);
    return found;
}

} // namespace

bool KvNumberType::GetSemConversion(KvConversion& conversion, KvIMode* mode) const {
    return NumberTypeDisplay(*this, KvVorl::conversion, &KvProjectSettings::GetSemConversionDefaults, conversion, mode);
}

bool KvNumberType::GetSemNumFormat(KvNumFormat& format, KvIMode* mode) const {
    return NumberTypeDisplay(*this, KvVorl::numFormat, &KvProjectSettings::GetSemNumFormatDefaults, format, mode);
}

bool KvNumberType::GetSemPhysUnit(KvPhysUnit& unit, KvIMode* mode) const {
    return NumberTypeDisplay(*this, KvVorl::physUnit, &KvProjectSettings::GetSemPhysUnitDefaults, unit, mode);
}
