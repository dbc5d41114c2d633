// The check that every measurement, parameter, axis and map runs after that of its C instance, the fit of a
// conversion to a number format, and the checks of number formats and units.

#include "vorl/check.h"
#include "vorl/conv.h"
#include "vorl/inherit.h"
#include "vorl/instr.h"
#include "vorl/layout.h"
#include "vorl/messages.h"
#include "vorl/navigator.h"

#include "kvcheck/convformat.h"

#include <string>
#include <utility>

namespace {

constexpr double lowestReal = -1.7976931348623157e308;
constexpr double highestReal = 1.7976931348623157e308;

bool IsLibBit(const KvInstrEntity& entity) {
    KvMappingScheme scheme;
    bool libBit = false;
    return entity.GetSemMappingScheme(scheme) && scheme.GetSemIsLibBit(libBit) && libBit;
}

// ---------------------------------------------------------------------------------------------------------------
// Level 1: the type

// A bit of a library is laid out by its scheme alone; anything else needs a type to have values at all.
void TheTypeSuitsTheScheme(const KvInstrEntity& entity, bool libBit, KvBase& type, Findings& findings) {
    KvBase elemType;
    if (libBit) {
        if (entity.GetSemElemType(elemType))
            findings.Error(Msg::LibBitWithElemType).Blame(KvVorl::elemType);
        return;
    }
    if (!entity.GetSemType(type, 0) || type == entity)
        findings.Error(Msg::NoTypeOrElemType).Blame(KvVorl::type).Blame(KvVorl::elemType);
}

// An axis or a map is an array by its own sizes; an element that is an array itself would nest a further one.
void AnAxisOrMapElementIsNoArray(const KvInstrEntity& entity, const KvBase& type, Findings& findings) {
    const JbSymbol kind = entity.TypeName();
    if (kind != KvVorl::axis && kind != KvVorl::kv_map)
        return;
    KvBase element;
    if (!entity.GetSemElemType(element)) {
        // The entity itself stands at the end of its chain when it has no type: it has no element to test.
        if (!type.IsValid() || type == entity)
            return;
        element = type;
    }
    if (element.GetSemIntArraySize() != 0)
        findings.Error(Msg::ElemTypeWithArray).Blame(KvVorl::elemType);
}

// ---------------------------------------------------------------------------------------------------------------
// Level 2

// Where the chains that an entity inherits its references along begin: its definition, and its type or else its
// element type. Read once for all the references that the rule below compares; removing a reference, as its
// repair does, moves neither.
struct InheritedChains {
    KvRoot definition, type;
    bool hasDefinition, hasType;

    explicit InheritedChains(const KvInstrEntity& entity)
        : hasDefinition(kvvorl::Link(entity, KvVorl::instanceOf, definition)),
          hasType(kvvorl::Link(entity, KvVorl::type, type) || kvvorl::Link(entity, KvVorl::elemType, type)) {}

    // Whether the reference that the entity would inherit, were it not its own, is `own`: the one of its
    // definition's chain, else of its type's chain, else of its element type's.
    bool Give(JbSymbol attribute, const KvRoot& own) const {
        std::int32_t steps = 0;
        KvRoot inherited;
        bool found = hasDefinition && KvVorl::GetTypeChainValue(definition, inherited, &steps, attribute, 0);
        if (!found && hasType)
            found = KvVorl::GetTypeChainValue(type, inherited, &steps, attribute, 0);
        return found && inherited == own;
    }
};

// An own reference that only repeats what the type chain gives anyway hides later changes of the type.
void NoReferenceRepeatsTheInherited(KvInstrEntity& entity, const InheritedChains& chains, JbSymbol attribute,
                                    Findings& findings) {
    KvRoot own;
    if (!std::as_const(entity).GetEntity(attribute, own))
        return;
    if (!chains.Give(attribute, own))
        return;
    // What may not be changed here is only reported: a removal could never be saved.
    const bool repair = findings.Repair() && !entity.ReadOnly(attribute);
    entity.SemWarning(Msg::RedundantReference, entity.GetRepName(), own.GetRepName(),
                      repair ? "-> attribute removed, reusing inherited one!" : "");
    if (repair)
        entity.RemoveValues(attribute);
}

// Physical limits are converted into internal ones: only a conversion that computes in both directions, or a
// table, can do that; limits that leave one row of a table are converted by that row.
bool ConvertsPhysicalValues(const KvIConversion& conv) {
    const JbSymbol kind = conv.GetKind();
    return kind == KvVorl::formula || kind == KvVorl::rationalFunction ||
           (kvcheck::IsTableKind(kind) && conv.Size() > 0);
}

void TheLimitsCanBeConverted(const KvInstrEntity& entity, const KvIConversion& conv, Findings& findings) {
    if (ConvertsPhysicalValues(conv))
        return;
    KvConversion conversion;
    const std::string conversionName =
        entity.GetSemConversion(conversion) ? conversion.GetRepName() : std::string("++No Conversion++");
    double lower = 0.0, upper = 0.0;
    const std::pair<bool, JbSymbol> limits[] = {{entity.GetSemLowerLimit(lower), KvVorl::lowerLimit},
                                                {entity.GetSemUpperLimit(upper), KvVorl::upperLimit}};
    for (auto [present, attribute] : limits) {
        if (!present)
            continue;
        // The message opens with the entity's own name, whatever name the check was given.
        findings.And(entity.SemError(Msg::LimitsNotConvertible, entity.GetRepName(), conversionName));
        findings.Names() += attribute;
    }
}

void TheLimitsAreOrdered(const KvInstrEntity& entity, Findings& findings) {
    double lower = lowestReal, upper = highestReal;
    entity.GetSemLowerLimit(lower);
    entity.GetSemUpperLimit(upper);
    if (lower > upper)
        findings.Error(Msg::LimitsReversed, KvVorl::FormatRealValue(lower), KvVorl::FormatRealValue(upper))
            .Blame(KvVorl::lowerLimit)
            .Blame(KvVorl::upperLimit);
}

void TheConversionServesTheLimits(const KvInstrEntity& entity, Findings& findings) {
    KvIConversion conv;
    bool usable = true;
    entity.GetSemIConversion(conv, &usable);
    TheLimitsCanBeConverted(entity, conv, findings);
    TheLimitsAreOrdered(entity, findings);
    if (!usable) {
        findings.Fail();
        findings.Names() += KvVorl::conversion;
        findings.Names() += KvVorl::conversion;
    }
}

void TheFormatFitsTheConversion(const KvInstrEntity& entity, Findings& findings) {
    KvNumFormat format;
    if (!entity.GetSemNumFormat(format))
        return;
    KvNumFormat::FormatType type = KvNumFormat::FormatNone;
    KvNumFormat::CheckFormat(format.InstanceName().Str(), type, *entity.GetKvManager(), false, "");
    if (!entity.ImplCheckConvFormat(type)) {
        findings.Fail();
        findings.Names() += KvVorl::numFormat;
        findings.Names() += KvVorl::conversion;
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Number formats

// The users of a format print their values with it, so its type must suit each one's conversion.
bool ItsUsersConversionsFit(const KvNumFormat& format, KvNumFormat::FormatType type) {
    bool passed = true;
    auto each = [&](auto check) {
        for (KvEntity::RevRefIterator it = format.RevRefBegin(); it != format.RevRefEnd(); it.Next()) {
            JbConstAttributePtr attribute = it.ConstAttribute();
            if (attribute && attribute->Name() == KvVorl::numFormat)
                check(KvRoot(it.Entity(), true));
        }
    };
    each([&](const KvRoot& user) {
        if (user.IsKindOf(KvVorl::numberType))
            passed = KvNumberType(user.GetEntityPtr(), true).ImplCheckConvFormat(type) && passed;
    });
    each([&](const KvRoot& user) {
        if (user.IsKindOf(KvVorl::instrEntity))
            passed = KvInstrEntity(user.GetEntityPtr(), true).ImplCheckConvFormat(type) && passed;
    });
    return passed;
}

} // namespace

bool KvInstrEntity::ImplCheckConvFormat(KvNumFormat::FormatType type) const {
    return kvcheck::ConversionFitsFormat(*this, type, [this] { return KvNavigator(*this).GetRepName(); });
}

bool KvInstrEntity::ImplCheck(std::int32_t level, KvINames& names, const KvICheckOptions& options, std::string name) {
    Findings findings(*this, level, names, options, std::move(name));
    findings.And(KvBase::ImplCheck(level, names, options, findings.Name()));
    if (findings.Level(kvCheckBasic)) {
        const bool libBit = IsLibBit(*this);
        KvBase type;
        TheTypeSuitsTheScheme(*this, libBit, type, findings);
        if (!findings.Passed())
            return false;
        if (!libBit)
            AnAxisOrMapElementIsNoArray(*this, type, findings);
    }
    if (!findings.Passed() || !findings.Level(kvCheckLimits))
        return findings.Passed();
    const InheritedChains chains(*this);
    for (JbSymbol attribute : {KvVorl::conversion, KvVorl::physUnit, KvVorl::numFormat})
        NoReferenceRepeatsTheInherited(*this, chains, attribute, findings);
    TheConversionServesTheLimits(*this, findings);
    TheFormatFitsTheConversion(*this, findings);
    return findings.Passed();
}

bool KvNumFormat::ImplCheck(std::int32_t level, KvINames& names, const KvICheckOptions& options, std::string name) {
    bool passed = KvEntity::ImplCheck(level, names, options, name);
    FormatType type = FormatNone;
    // With level 4 alone the text is still read, silently, to learn what the users must fit.
    if (level & (kvCheckBasic | kvCheckDependents))
        passed = CheckFormat(InstanceName().Str(), type, *GetKvManager(), (level & kvCheckBasic) != 0, name) && passed;
    if ((level & kvCheckDependents) && type != FormatNone)
        passed = ItsUsersConversionsFit(*this, type) && passed;
    return passed;
}

bool KvPhysUnit::ImplCheck(std::int32_t level, KvINames& names, const KvICheckOptions& options, std::string name) {
    return KvEntity::ImplCheck(level, names, options, std::move(name));
}
