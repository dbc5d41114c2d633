// The check that every measurement, parameter, axis and map runs after that of its C instance, the fit of a
// conversion to a number format, and the checks of number formats and units.

#include "vorl/check.h"
#include "vorl/conv.h"
#include "vorl/inherit.h"
#include "vorl/instr.h"
#include "vorl/layout.h"
#include "vorl/messages.h"
#include "vorl/navigator.h"

#include "kvcheck/basecheck.h"
#include "kvcheck/convformat.h"

#include <span>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr double lowestReal = -1.7976931348623157e308;
constexpr double highestReal = 1.7976931348623157e308;

// ---------------------------------------------------------------------------------------------------------------
// Level 1: the type

// A bit of a library is laid out by its scheme alone; anything else needs a type to have values at all.
void TheTypeSuitsTheScheme(const KvInstrEntity& entity, bool libBit, KvEntityReads& reads, KvBase& type,
                           Findings& findings) {
    KvBase elemType;
    if (libBit) {
        if (entity.GetSemElemType(elemType))
            findings.Error(Msg::LibBitWithElemType).Blame(KvVorl::elemType);
        return;
    }
    if (!reads.Type(type) || type == entity)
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

// The entities that an entity inherits its references from, in the order in which its type chain searches them:
// its definition's chain, then its type's chain or else its element type's, each entity before the chains that
// leave it. Walked once, when the first own reference asks, for all the references that the rule below compares;
// removing a reference, as its repair does, moves none of the links.
class InheritedChains {
public:
    explicit InheritedChains(const KvInstrEntity& entity) : entity_(entity) {}

    // Whether the reference that the entity would inherit, were it not its own, is `own`: the first one along
    // the chains. A search that finds none before the bound of the type level ends there, as each lookup does.
    bool Give(JbSymbol attribute, const KvRoot& own) {
        if (!walked_)
            Walk();
        for (const KvRoot& holder : seen_) {
            KvRoot inherited;
            if (KvRoot::ValueForm<KvRoot>::Read(holder, attribute, inherited, 0))
                return inherited == own;
        }
        if (bound_.GetEntityPtr())
            bound_.MaxLevelTerminate();
        return false;
    }

private:
    // The dispatch may have walked the chain already; the entity itself stands first in its walk.
    void Walk() {
        walked_ = true;
        if (const std::vector<KvRoot>* found = kvcheck::ChainFound(entity_)) {
            seen_ = std::span<const KvRoot>(*found).subspan(1);
            return;
        }
        std::int32_t steps = 0;
        KvRoot start;
        if (kvvorl::Link(entity_, KvVorl::instanceOf, start))
            Enter(start, steps);
        if (!bound_.GetEntityPtr() &&
            (kvvorl::Link(entity_, KvVorl::type, start) || kvvorl::Link(entity_, KvVorl::elemType, start)))
            Enter(start, steps);
        seen_ = chain_;
    }

    // The steps count every link followed, as the lookups count them; the entity reached at the bound is kept
    // instead of walked.
    void Enter(const KvRoot& at, std::int32_t& steps) {
        if (steps >= KvVorl::Max_Type_Level) {
            bound_ = at;
            return;
        }
        chain_.push_back(at);
        KvRoot next;
        if (kvvorl::Link(at, KvVorl::instanceOf, next)) {
            ++steps;
            Enter(next, steps);
            if (bound_.GetEntityPtr())
                return;
        }
        // A type hides the element type.
        if (kvvorl::Link(at, KvVorl::type, next) ||
            (at.IsKindOf(KvVorl::instrEntity) && kvvorl::Link(at, KvVorl::elemType, next))) {
            ++steps;
            Enter(next, steps);
        }
    }

    const KvInstrEntity& entity_;
    bool walked_ = false;
    std::vector<KvRoot> chain_;
    std::span<const KvRoot> seen_;
    KvRoot bound_;
};

// An own reference that only repeats what the type chain gives anyway hides later changes of the type.
void NoReferenceRepeatsTheInherited(KvInstrEntity& entity, InheritedChains& chains, JbSymbol attribute,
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
    KvEntityReads reads(*this, options);
    return kvcheck::InstrEntityCheck(*this, level, names, options, name, reads);
}

bool kvcheck::InstrEntityCheck(KvInstrEntity& entity, std::int32_t level, KvINames& names,
                               const KvICheckOptions& options, const std::string& name, KvEntityReads& reads) {
    Findings findings = Findings::Borrowing(entity, level, names, options, name);
    findings.And(kvcheck::BaseCheck(entity, level, names, options, findings.Name(), reads));
    if (findings.Level(kvCheckBasic)) {
        const bool libBit = reads.IsLibBit();
        KvBase type;
        TheTypeSuitsTheScheme(entity, libBit, reads, type, findings);
        if (!findings.Passed())
            return false;
        if (!libBit)
            AnAxisOrMapElementIsNoArray(entity, type, findings);
    }
    if (!findings.Passed() || !findings.Level(kvCheckLimits))
        return findings.Passed();
    InheritedChains chains(entity);
    for (JbSymbol attribute : {KvVorl::conversion, KvVorl::physUnit, KvVorl::numFormat})
        NoReferenceRepeatsTheInherited(entity, chains, attribute, findings);
    TheConversionServesTheLimits(entity, findings);
    TheFormatFitsTheConversion(entity, findings);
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
