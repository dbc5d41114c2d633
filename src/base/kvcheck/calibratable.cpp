// The checks of calibratable entities, parameters, measurements, axes and maps: what makes each usable on the
// ECU. They repair nothing.

#include "kvbase/typerange.h"
#include "kvcheck/basecheck.h"
#include "kvvorl/library.h"

#include "vorl/check.h"
#include "vorl/instr.h"
#include "vorl/layout.h"
#include "vorl/messages.h"
#include "vorl/navigator.h"
#include "vorl/values.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

bool HasFraction(double value) { return value != std::floor(value); }

std::string Real(double value) { return KvVorl::FormatRealValue(value); }

// The text for a context of the navigator's lookups: the check's name and the attribute in quotes.
std::string Context(const Findings& findings, JbSymbol attribute) {
    return findings.Name() + " '" + attribute.Str() + "'";
}

// The name of a navigator's position in messages; empty where it stands on nothing, so that a faulty reference
// is reported and not followed.
std::string RepName(const KvNavigator& nav) {
    return nav.Size() > 0 && nav.GetCurrent().IsValid() ? nav.GetRepName() : std::string();
}

bool IsOfKind(const KvNavigator& nav, JbSymbol kind) {
    return nav.Size() > 0 && nav.GetCurrent().IsValid() && nav.GetCurrent().IsKindOf(kind);
}

// A scheme as messages name it: its kind and its display name, else its name.
std::string SchemeText(const KvMappingScheme& scheme) {
    std::string display;
    if (!scheme.GetSemDisplayName(display))
        display = scheme.GetRepInstanceName(false);
    return scheme.GetRepTypeName() + " " + display;
}

// What the type of an entity says about its values: whether there is one, its range and whether it is real.
struct TypeRange {
    bool known = false;
    bool real = false;
    double min = 0.0, max = 0.0;
    KvBase type;

    TypeRange(const KvBase& entity, KvEntityReads& reads) {
        known = reads.Type(type);
        if (known) {
            bool isEnum = false;
            const kvvorl::LazyText name([&entity] { return entity.GetRepName(); });
            kvbase::RangeOfType(entity, type, min, max, isEnum, real, false, name);
        }
    }
    std::string Value(double value) const { return KvVorl::FormatValue(value, real); }
    bool Holds(double value) const { return value >= min && value <= max; }
};

// A value that the type stores as an integer must be whole; where there is no type nothing says it is real.
void IsWholeUnlessReal(Findings& findings, const TypeRange& range, JbSymbol attribute, double value) {
    if (!range.real && HasFraction(value))
        findings.Error(Msg::NotIntegerValue, attribute.Str(), Real(value)).Blame(attribute);
}

// A parameter, measurement, axis or map is laid out by a scheme of its own sort. A missing scheme blames the
// attribute only when the report is refused.
void TheSchemeIsOfKind(KvEntityReads& reads, JbSymbol kind, Findings& findings) {
    KvMappingScheme scheme;
    if (!reads.MappingScheme(scheme)) {
        if (!findings.Error(Msg::NoMappingScheme).Accepted())
            findings.Names() += KvVorl::mappingScheme;
        return;
    }
    if (!scheme.IsKindOf(kind) && !findings.Error(Msg::WrongMappingScheme, SchemeText(scheme)).Accepted())
        findings.Names() += KvVorl::mappingScheme;
}

// ---------------------------------------------------------------------------------------------------------------
// Calibratable entities

void IncrementsAndDeltaAreInRange(const KvCalEntity& entity, double increment, double factor, Findings& findings) {
    std::int32_t maxDelta = 0;
    kvcheck::TypeChainValue(entity, KvVorl::maxDelta, maxDelta, &KvCalEntity::GetSemMaxDelta);
    if (increment < 0.0)
        findings.Error(Msg::MustNotBeNegative, KvVorl::increment.Str(), Real(increment)).Blame(KvVorl::increment);
    if (factor < 0.0)
        findings.Error(Msg::MustNotBeNegative, KvVorl::incrementFactor.Str(), Real(factor))
            .Blame(KvVorl::incrementFactor);
    if (maxDelta < 0)
        findings.Error(Msg::MustNotBeNegative, KvVorl::maxDelta.Str(), Real(maxDelta)).Blame(KvVorl::maxDelta);
    if (maxDelta > 100)
        findings.Error(Msg::PercentAbove100, KvVorl::maxDelta.Str(), Real(maxDelta)).Blame(KvVorl::maxDelta);
}

// ---------------------------------------------------------------------------------------------------------------
// Axes

void AVirtualAxisHasNoMemory(const KvAxis& axis, Findings& findings) {
    bool isVirtual = false;
    if (!axis.GetSemIsVirtual(isVirtual) || !isVirtual)
        return;
    KvMemRegion region;
    if (axis.GetSemMemoryRegion(region))
        findings.Error(Msg::VirtualWithMemoryRegion).Blame(KvVorl::memoryRegion).Blame(KvVorl::isVirtual);
    bool untunable = false;
    if (!axis.GetSemUntunable(untunable) || !untunable)
        findings.Error(Msg::VirtualTunable).Blame(KvVorl::untunable).Blame(KvVorl::isVirtual);
}

// The computed points of an equidistant axis must be values of its type, from the first to the last.
void EquidistantPointsFitTheType(const KvAxis& axis, KvEntityReads& reads, Findings& findings) {
    double start = 0.0, shift = 0.0;
    if (!axis.GetSemEquidistantStart(start) || !axis.GetSemEquidistantShift(shift))
        return;
    if (shift < 0.0) {
        findings.Warning(Msg::MustNotBeNegative, KvVorl::equidistantShift.Str(), Real(shift));
        return;
    }
    const TypeRange range(axis, reads);
    IsWholeUnlessReal(findings, range, KvVorl::equidistantStart, start);
    IsWholeUnlessReal(findings, range, KvVorl::equidistantShift, shift);
    if (!range.known)
        return;
    auto outOfRange = [&](double point) {
        return findings.Error(Msg::InitValueOutOfRange, range.Value(point), range.type.GetRepName(),
                              range.Value(range.min), range.Value(range.max));
    };
    if (!range.Holds(start))
        outOfRange(start).Blame(KvVorl::equidistantStart);
    std::int32_t size = 0;
    if (!axis.GetSemAxisSize(size))
        return;
    const double last = (static_cast<double>(size) - 1.0) * shift + start;
    if (!range.Holds(last))
        outOfRange(last).Blame(KvVorl::equidistantStart).Blame(KvVorl::equidistantShift);
}

// Each map lays out an embedded axis inside its own memory, so one such axis can serve one map only.
void AnEmbeddedAxisServesOneMap(const KvAxis& axis, KvEntityReads& reads, Findings& findings) {
    KvMappingScheme scheme;
    bool embedded = false;
    if (!reads.MappingScheme(scheme) || !scheme.IsKindOf(KvVorl::mappingSchemeAxis) ||
        !scheme.GetSemIsEmbedded(embedded) || !embedded)
        return;
    std::int32_t uses = 0;
    for (KvEntity::RevRefIterator it = axis.RevRefBegin(); it != axis.RevRefEnd(); it.Next()) {
        JbConstAttributePtr attribute = it.ConstAttribute();
        if (attribute && attribute->Name() == KvVorl::axes && KvRoot(it.Entity(), true).IsKindOf(KvVorl::kv_map))
            ++uses;
    }
    if (uses > 1 && !findings.Error(Msg::EmbeddedAxisShared, SchemeText(scheme), uses).Accepted())
        findings.Names() += KvVorl::mappingScheme;
}

// The measurement behind an axis gives its current point: one value of an online.
void TheMeasurementIsOneOnline(const KvAxis& axis, const KvNavigator& nav, Findings& findings) {
    KvNavigator online;
    bool ok = true;
    const std::string what = Context(findings, KvVorl::online);
    if (!nav.GetSemOnline(online, nullptr, &ok, &what)) {
        // Without a measurement there is nothing to test; one that cannot be followed is a fault of the axis.
        KvBase target;
        if (!ok && axis.GetSemOnline(target)) {
            findings.Names() += KvVorl::online;
            findings.Fail();
        }
        return;
    }
    if (!ok) {
        findings.Names() += KvVorl::online;
        findings.Fail();
        return;
    }
    bool answer = true;
    if (!IsOfKind(online, KvVorl::online)) {
        answer = axis.SemError(Msg::OnlineRefNotOnline, findings.Name(), RepName(online));
    } else {
        std::int32_t d1 = 0, d2 = 0, d3 = 0;
        if (online._GetSemIntArraySize(d1, d2, d3, nullptr, online.Size() - 1) >= 1 && nav.GetSemIntArraySize() == 0)
            answer = axis.SemError(Msg::ReferencesWholeArray, findings.Name(), online.GetRepName());
        else
            return;
    }
    if (!answer || !findings.Passed()) {
        findings.Names() += KvVorl::online;
        findings.Fail();
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Maps

void TheMapHasASchemeOfMaps(KvEntityReads& reads, Findings& findings) {
    KvMappingScheme scheme;
    if (!reads.MappingScheme(scheme)) {
        // A map cannot be laid out without one, whatever the notification lets pass.
        findings.Error(Msg::NoMappingScheme).Blame(KvVorl::mappingScheme);
        findings.Fail();
        return;
    }
    if (!scheme.IsKindOf(KvVorl::mappingSchemeMap) &&
        !findings.Error(Msg::WrongMappingScheme, SchemeText(scheme)).Accepted())
        findings.Names() += KvVorl::mappingScheme;
}

void TheMapHasOneToThreeAxes(const KvMap& map, Findings& findings) {
    KvAxisArray axes;
    const std::uint32_t n = map.GetSemAxes(axes) ? axes.Size() : 0;
    if (n < 1) {
        if (!findings.Error(Msg::NoAxis).Accepted())
            findings.Names() += KvVorl::axes;
    } else if (n > 3) {
        if (!findings.Error(Msg::TooManyAxes, static_cast<std::int32_t>(n)).Accepted())
            findings.Names() += KvVorl::axes;
    }
}

void OnlyAOneAxisMapIsCompared(const KvMap& map, Findings& findings) {
    KvBase quantity;
    if (map.GetSemComparisonQuantity(quantity) && KvNavigator(map).GetSemNumberOfAxes() != 1)
        findings.Error(Msg::ComparisonQuantityNotAllowed).Blame(KvVorl::comparisonQuantity);
}

// The scheme of the map lays out an embedded axis's values: it needs an element for them, for this axis or all.
bool HasPlaceForAxis(const KvMappingScheme& mapScheme, std::int32_t number) {
    KvMappingElementArray elements;
    if (!mapScheme.IsValid() || !mapScheme.GetSemMappingElements(elements))
        return false;
    for (std::uint32_t i = 0; i < elements.Size(); ++i) {
        JbSymbol kind;
        std::int32_t axisNumber = 0;
        if (elements.GetKind(kind, i) && kind == KvVorl::axisValues && elements.GetAxisNumber(axisNumber, i) &&
            (axisNumber == -1 || axisNumber == number))
            return true;
    }
    return false;
}

// The rules of one axis of a map, each found through the map's navigator. `axesOk` stays false once a slot
// fails in a way that the others cannot be judged after.
struct MapAxisRules {
    const KvMap& map;
    const KvNavigator& nav;
    Findings& findings;
    const KvMappingScheme& mapScheme;
    const kvvorl::LazyText& mapSchemeText;
    bool axesOk = true;

    void Check(std::uint32_t slot) {
        const std::int32_t number = static_cast<std::int32_t>(slot) + 1;
        const std::string what = Context(findings, KvVorl::axis);
        KvNavigator axisNav;
        bool ok = true, untunable = false;
        double maxGradient = 0.0;
        const bool found = nav.GetSemAxis(axisNav, slot, untunable, maxGradient, nullptr, &ok, &what);
        KvBase target;
        // A slot that refers to nothing names no axis: that is the finding, not a fault of the lookup.
        if (!found && axesOk && !map.GetSemAxis(target, slot)) {
            axesOk = nav.SemError(Msg::MapAxisRefNotAxis, findings.Name(), number, std::string());
            return;
        }
        if (!ok || !axesOk) {
            axesOk = false;
            return;
        }
        if (!IsOfKind(axisNav, KvVorl::axis)) {
            axesOk = nav.SemError(Msg::MapAxisRefNotAxis, findings.Name(), number, RepName(axisNav));
            return;
        }
        std::int32_t d1 = 0, d2 = 0, d3 = 0;
        if (axisNav._GetSemIntArraySize(d1, d2, d3, nullptr, axisNav.Size() - 1) >= 1 &&
            nav.GetSemIntArraySize() == 0) {
            axesOk = nav.SemError(Msg::ReferencesWholeArray, findings.Name(), axisNav.GetRepName());
            return;
        }
        const KvAxis axis(axisNav.GetCurrent().GetEntityPtr(), true);
        std::int32_t size = 0;
        if (!axis.GetSemAxisSize(size))
            axesOk = nav.SemError(Msg::MapAxisWithoutSize, findings.Name(), number);
        else if (size < 1)
            axesOk = nav.SemError(Msg::MapAxisSizeTooSmall, findings.Name(), number, size);
        KvMappingScheme axisScheme;
        if (!axis.GetSemMappingScheme(axisScheme) || !axisScheme.IsKindOf(KvVorl::mappingSchemeAxis))
            return;
        bool embedded = false;
        if (axisScheme.GetSemIsEmbedded(embedded) && embedded && !HasPlaceForAxis(mapScheme, number) &&
            !nav.SemError(Msg::NoPlaceForEmbeddedAxis, findings.Name(), mapSchemeText.Get(), axisNav.GetRepName()))
            axesOk = false;
        if (!axesOk) {
            findings.Names() += KvVorl::mappingScheme;
            findings.Names() += KvVorl::axes;
            findings.Fail();
            axesOk = true;
        }
    }
};

void TheAxesFitTheMap(const KvMap& map, KvEntityReads& reads, Findings& findings) {
    const KvNavigator nav(map);
    const std::uint32_t n = nav.GetSemNumberOfAxes();
    if (n == 0)
        return;
    KvMappingScheme scheme;
    const bool hasScheme = reads.MappingScheme(scheme);
    // Only a message names the scheme, and nearly every map sends none.
    const kvvorl::LazyText schemeText([&] { return hasScheme ? SchemeText(scheme) : std::string(); });
    bool alternate = false;
    if (scheme.IsValid() && scheme.IsKindOf(KvVorl::mappingSchemeMap) && scheme.GetSemAlternate(alternate) &&
        alternate && n > 1 &&
        !nav.SemError(Msg::AlternateWithSeveralAxes, findings.Name(), schemeText.Get(), static_cast<std::int32_t>(n))) {
        findings.Names() += KvVorl::mappingScheme;
        findings.Names() += KvVorl::axes;
        findings.Fail();
    }
    MapAxisRules rules{map, nav, findings, scheme, schemeText};
    // A map has three axes at most; the count finding covers any beyond.
    for (std::uint32_t slot = 0; slot < std::min<std::uint32_t>(n, 3); ++slot)
        rules.Check(slot);
    if (!rules.axesOk) {
        findings.Names() += KvVorl::axes;
        findings.Fail();
    }
}

} // namespace

bool KvCalEntity::ImplCheck(std::int32_t level, KvINames& names, const KvICheckOptions& options, std::string name) {
    KvEntityReads reads(*this, options);
    return kvcheck::CalEntityCheck(*this, level, names, options, name, reads);
}

bool kvcheck::CalEntityCheck(KvCalEntity& entity, std::int32_t level, KvINames& names, const KvICheckOptions& options,
                             const std::string& name, KvEntityReads& reads) {
    Findings findings = Findings::Borrowing(entity, level, names, options, name);
    findings.And(kvcheck::InstrEntityCheck(entity, level, names, options, findings.Name(), reads));
    double increment = 0.0, factor = 0.0;
    kvcheck::TypeChainValue(entity, KvVorl::increment, increment, &KvCalEntity::GetSemIncrement);
    kvcheck::TypeChainValue(entity, KvVorl::incrementFactor, factor, &KvCalEntity::GetSemIncrementFactor);
    if (findings.Level(kvCheckBasic))
        IncrementsAndDeltaAreInRange(entity, increment, factor, findings);
    if (findings.Level(kvCheckLimits)) {
        const TypeRange range(entity, reads);
        IsWholeUnlessReal(findings, range, KvVorl::increment, increment);
        IsWholeUnlessReal(findings, range, KvVorl::incrementFactor, factor);
    }
    return findings.Passed();
}

bool KvParameter::ImplCheck(std::int32_t level, KvINames& names, const KvICheckOptions& options, std::string name) {
    Findings findings(*this, level, names, options, std::move(name));
    KvEntityReads reads(*this, options);
    if (!kvcheck::CalEntityCheck(*this, level, names, options, findings.Name(), reads))
        return false;
    if (findings.Level(kvCheckBasic))
        TheSchemeIsOfKind(reads, KvVorl::mappingSchemeParameter, findings);
    return findings.Passed();
}

bool KvOnline::ImplCheck(std::int32_t level, KvINames& names, const KvICheckOptions& options, std::string name) {
    Findings findings(*this, level, names, options, std::move(name));
    KvEntityReads reads(*this, options);
    findings.And(kvcheck::InstrEntityCheck(*this, level, names, options, findings.Name(), reads));
    if (findings.Level(kvCheckBasic)) {
        // The read reports what it finds in the values; those findings are the values', not the check's verdict.
        KvIValues values;
        GetSemIValues(values, false, nullptr, false, "");
        TheSchemeIsOfKind(reads, KvVorl::mappingSchemeOnline, findings);
    }
    return findings.Passed();
}

bool KvAxis::ImplCheck(std::int32_t level, KvINames& names, const KvICheckOptions& options, std::string name) {
    Findings findings(*this, level, names, options, std::move(name));
    KvEntityReads reads(*this, options);
    findings.And(kvcheck::CalEntityCheck(*this, level, names, options, findings.Name(), reads));
    const KvNavigator nav(*this);
    if (findings.Level(kvCheckBasic)) {
        std::int32_t size = 0;
        if (!GetSemAxisSize(size)) {
            findings.And(nav.SemError(Msg::NoAxisSize, findings.Name()));
            findings.Names() += KvVorl::axisSize;
        }
        TheSchemeIsOfKind(reads, KvVorl::mappingSchemeAxis, findings);
        AVirtualAxisHasNoMemory(*this, findings);
        EquidistantPointsFitTheType(*this, reads, findings);
    }
    if (findings.Level(kvCheckLimits)) {
        double threshold = 0.0;
        GetSemThreshold(threshold);
        IsWholeUnlessReal(findings, TypeRange(*this, reads), KvVorl::threshold, threshold);
    }
    if (findings.Level(kvCheckLimits | kvCheckReferrers)) {
        AnEmbeddedAxisServesOneMap(*this, reads, findings);
        TheMeasurementIsOneOnline(*this, nav, findings);
    }
    return findings.Passed();
}

bool KvMap::ImplCheck(std::int32_t level, KvINames& names, const KvICheckOptions& options, std::string name) {
    Findings findings(*this, level, names, options, std::move(name));
    KvEntityReads reads(*this, options);
    if (!kvcheck::CalEntityCheck(*this, level, names, options, findings.Name(), reads))
        return false;
    if (findings.Level(kvCheckBasic)) {
        TheMapHasASchemeOfMaps(reads, findings);
        TheMapHasOneToThreeAxes(*this, findings);
        OnlyAOneAxisMapIsCompared(*this, findings);
    }
    if (!findings.Passed())
        return false;
    if (findings.Level(kvCheckLimits | kvCheckReferrers))
        TheAxesFitTheMap(*this, reads, findings);
    return findings.Passed();
}
