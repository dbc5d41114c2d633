// The check that every type and instance runs: nine steps in a fixed order over a navigator on the entity, then
// on request the check of the types and instances that refer to it. Each step reports and goes on; the verdict
// is the AND of the notification's answers.

#include "kvcheck/basecheck.h"

#include "kvbase/arraysize.h"
#include "kvinstr/forms.h"
#include "kvvorl/library.h"

#include "vorl/cal.h"
#include "vorl/ifdata.h"
#include "vorl/instr.h"
#include "vorl/layout.h"
#include "vorl/messages.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace {

// The types and instances whose base check is under way on this thread. The check of referrers does not enter
// one of them again, so that entities that refer to each other end.
thread_local std::vector<const JbEntity*> checksUnderWay;

class CheckUnderWay {
public:
    explicit CheckUnderWay(const KvBase& entity) { checksUnderWay.push_back(entity.GetEntityPtr().get()); }
    ~CheckUnderWay() { checksUnderWay.pop_back(); }
    CheckUnderWay(const CheckUnderWay&) = delete;
    CheckUnderWay& operator=(const CheckUnderWay&) = delete;
};

bool UnderWay(const KvRoot& entity) {
    return std::find(checksUnderWay.begin(), checksUnderWay.end(), entity.GetEntityPtr().get()) != checksUnderWay.end();
}

// ---------------------------------------------------------------------------------------------------------------
// Array dimensions

// Whether an element of an array size gives a number, as KvBaseArraySize::GetSemInteger evaluates it.
bool DimensionEvaluates(const KvRoot& element) {
    if (!element.IsDefined())
        return false;
    std::int32_t size = 0;
    const JbSymbol kind = element.TypeName();
    if (kind == KvVorl::integer)
        return true;
    if (kind == KvVorl::cEnumerator)
        return KvCEnumerator(element.GetEntityPtr(), true).GetSemIntValue(size);
    if (kind == KvVorl::cDefine) {
        const KvCDefine define(element.GetEntityPtr(), true);
        double real = 0.0;
        return define.GetSemIntValue(size) || define.GetRealValue(real);
    }
    return false;
}

bool SizeUnknown(const KvBaseArraySize& sizes) {
    for (std::uint32_t i = 0; i < sizes.Size() && i < 3; ++i)
        if (!DimensionEvaluates(sizes.Get(i)))
            return true;
    return false;
}

// The type's dimensions as the entity's are counted: the string length of an ASCII scheme on neither side.
std::uint32_t CountedDimensions(const KvBase& entity, const KvBaseArraySize& sizes) {
    KvMappingScheme scheme;
    bool ascii = false;
    const bool string = entity.GetSemMappingScheme(scheme) && scheme.GetSemIsAscii(ascii) && ascii;
    return string && sizes.Size() > 0 ? sizes.Size() - 1 : sizes.Size();
}

// Own dimensions on top of an array type: the entity's dimensions differ from its type's.
void NoArrayOfArrayType(KvBaseCheckContext& c, Findings& findings) {
    KvBase type;
    if (!c.entity.GetSemType(type, static_cast<KvIMode*>(nullptr)) || !type.IsValid() || type.IsKindOf(KvVorl::cTag))
        return;
    KvBaseArraySize sizes;
    if (!type.GetSemArraySize(sizes))
        return;
    const std::uint32_t n = CountedDimensions(c.entity, sizes);
    if (n == 0)
        return;
    bool differs = n != static_cast<std::uint32_t>(c.dimensionCount);
    for (std::uint32_t i = 0; !differs && i < n && i < 3; ++i)
        differs = sizes.GetSemInteger(i) != c.dimensions[i];
    if (differs && c.entity.TypeName() != KvVorl::cPointer) {
        findings.And(c.navigator.SemError(Msg::ArrayOfArrayType, c.name));
        findings.Names().Add(KvVorl::arraySize);
    }
}

void ArrayDimensionsAreFew(KvBaseCheckContext& c, Findings& findings) {
    if (!c.Level(kvcheck::basicOrMember))
        return;
    std::int32_t* d = c.dimensions;
    // The navigator stands on the entity itself. An element has the dimensions its array leaves it; anything
    // else reads its own, and the sizes they came from are judged below without a second walk of its chain.
    const bool element = c.navigator.GetKind() == KvVorl::mkArrayElem;
    KvBaseArraySize sizes;
    bool hasSizes = false;
    std::int32_t count = element ? c.navigator._GetSemIntArraySize(d[0], d[1], d[2], nullptr, c.navigator.Size() - 1)
                                 : kvbase::IntArraySize(c.entity, d[0], d[1], d[2], nullptr, sizes, hasSizes);
    if (count > 3) {
        findings.And(c.navigator.SemError(Msg::TooManyDimensions, c.name, count, 3));
        findings.Names().Add(KvVorl::arraySize);
        count = 3;
    }
    // A last dimension without size (char text[]) is no dimension.
    if (count >= 1 && d[count - 1] == 0)
        --count;
    c.dimensionCount = count;
    c.sizeUnknown = !element && hasSizes && SizeUnknown(sizes);
    if (c.Level(kvCheckLimits) && !element && count >= 1)
        NoArrayOfArrayType(c, findings);
}

// ---------------------------------------------------------------------------------------------------------------
// The C name

// An element is named by its indices, which need no test.
void NameIsACName(KvBaseCheckContext& c, Findings& findings) {
    if (!c.Level(kvcheck::basicOrMember) || c.navigator.GetKind() == KvVorl::mkArrayElem ||
        c.navigator.GetKind() == KvVorl::mkCalMember)
        return;
    if (!c.entity.CNameCheck()) {
        findings.Names().Add(KvVorl::name);
        findings.Fail();
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Attributes that must stay empty

void Append(KvINames& list, std::initializer_list<JbSymbol> attributes) {
    for (JbSymbol attribute : attributes)
        list += attribute;
}

// The attributes that must stay empty, gathered without a list on the heap: at most 27, for a calibration member
// of an array that is a type.
class EmptyAttributes {
public:
    void Append(std::initializer_list<JbSymbol> attributes) {
        for (JbSymbol attribute : attributes)
            list_[size_++] = attribute;
    }
    std::span<const JbSymbol> View() const { return {list_.data(), size_}; }

private:
    std::array<JbSymbol, 32> list_{};
    std::size_t size_ = 0;
};

// What a member or element takes from its definition or its array, and what only a top-level entity holds.
EmptyAttributes AttributesThatMustStayEmpty(const KvBaseCheckContext& c) {
    EmptyAttributes list;
    const KvNavigator& nav = c.navigator;
    if (nav.Size() > 1)
        list.Append({KvVorl::kv_typedef, KvVorl::declFile, KvVorl::defFile, KvVorl::sourceSection, KvVorl::memoryRegion,
                     KvVorl::modifier});
    if (c.IsType())
        list.Append({KvVorl::modifier, KvVorl::byteOffset, KvVorl::bitOffset, KvVorl::defFile});
    else
        list.Append({KvVorl::kv_typedef});
    const bool materialised = nav.Size() - 1 < nav.GetRealLevels();
    switch (nav.GetKind()) {
    case KvVorl::mkRoot:
        list.Append({KvVorl::instanceOf, KvVorl::bitFieldWidth});
        break;
    case KvVorl::mkArrayElem:
        if (materialised)
            list.Append({KvVorl::mappingScheme, KvVorl::type, KvVorl::arraySize, KvVorl::byteSize, KvVorl::bitSize,
                         KvVorl::isConst, KvVorl::byteOffset, KvVorl::bitOffset, KvVorl::elemType, KvVorl::isVirtual});
        list.Append({KvVorl::bitFieldWidth});
        break;
    case KvVorl::mkCompoundMember:
        if (materialised)
            list.Append({KvVorl::mappingScheme, KvVorl::type, KvVorl::arraySize, KvVorl::byteSize, KvVorl::bitSize,
                         KvVorl::isConst, KvVorl::bitFieldWidth, KvVorl::byteOffset, KvVorl::bitOffset,
                         KvVorl::elemType, KvVorl::isVirtual});
        break;
    case KvVorl::mkCalMember:
        list.Append({KvVorl::mappingScheme, KvVorl::type, KvVorl::arraySize, KvVorl::byteSize, KvVorl::bitSize,
                     KvVorl::isConst, KvVorl::compoundMembers, KvVorl::calMembers, KvVorl::calComponent,
                     KvVorl::bitFieldWidth, KvVorl::byteOffset, KvVorl::bitOffset, KvVorl::value, KvVorl::elemType,
                     KvVorl::isVirtual});
        break;
    case KvVorl::mkTagMember:
        list.Append({KvVorl::compoundMembers, KvVorl::isVirtual, KvVorl::calMembers});
        break;
    }
    if (c.dimensionCount >= 1)
        list.Append({KvVorl::calMembers, KvVorl::bitFieldWidth});
    return list;
}

void NoSuperfluousAttributes(KvBaseCheckContext& c, Findings& findings) {
    if (!c.Level(kvcheck::basicOrMember))
        return;
    findings.And(kvvorl::AttributesNotSet(c.entity, AttributesThatMustStayEmpty(c).View(), findings.Names(), c.name));
}

// ---------------------------------------------------------------------------------------------------------------
// The rules of instances

bool IsVirtualAxis(const KvBase& entity) {
    bool on = false;
    return entity.IsKindOf(KvVorl::axis) && KvAxis(entity.GetEntityPtr(), true).GetSemIsVirtual(on) && on;
}

void StaticAndMemoryFit(KvBaseCheckContext& c, Findings& findings) {
    if (!c.Level(kvCheckBasic))
        return;
    bool isStatic = false;
    c.entity.GetSemIsStatic(isStatic);
    const bool topLevelInstance = c.navigator.Size() == 1 && !c.IsType();
    if (isStatic && !topLevelInstance)
        findings.Error(Msg::MustNotHaveValue, "isStatic").Blame(KvVorl::isStatic);
    if (!topLevelInstance)
        return;
    KvMemRegion region;
    if (!c.entity.GetSemMemoryRegion(region) && c.entity.TypeName() != KvVorl::cEnumerator && !IsVirtualAxis(c.entity))
        findings.Error(Msg::NoMemoryRegion).Blame(KvVorl::memoryRegion);
    KvCFile file;
    if (isStatic && c.entity.GetSemDeclFile(file))
        findings.Error(Msg::StaticWithDeclFile).Blame(KvVorl::isStatic).Blame(KvVorl::declFile);
}

bool Unenclosed(const KvRoot& entity) {
    const JbEntity* parent = entity.GetEntityPtr()->Parent();
    return !parent || !parent->Parent();
}

// As the navigator's getter of a calibration function, which searches the enclosing entities and then the type
// chain. Where the navigator stands on the entity alone, the dispatch found its chain without a branch and nothing
// on that chain is enclosed by another entity, the search reads the entities of the chain in its order.
bool FunctionOf(const KvBaseCheckContext& c, JbSymbol attribute, KvCalFunction& function,
                bool (KvNavigator::*getter)(KvCalFunction&, KvIMode*) const) {
    const std::vector<KvRoot>* chain = kvcheck::ChainFound(c.entity);
    const KvNavigator& nav = c.navigator;
    if (chain && nav.Size() == 1 && nav.GetRealLevels() == 1 && std::all_of(chain->begin(), chain->end(), Unenclosed))
        return kvcheck::FirstAlong(*chain, attribute, function);
    return (nav.*getter)(function, nullptr);
}

void CalibrationFunctionsFit(KvBaseCheckContext& c, Findings& findings) {
    if (!c.Level(kvcheck::basicOrMember))
        return;
    const KvNavigator& nav = c.navigator;
    KvINames& names = findings.Names();
    KvCalFunction local, function;
    const bool hasLocal = FunctionOf(c, KvVorl::calFunctionLocal, local, &KvNavigator::GetSemCalFunctionLocal);
    const bool hasFunction = FunctionOf(c, KvVorl::calFunction, function, &KvNavigator::GetSemCalFunction);
    const std::uint32_t references = c.entity.GetSize(KvVorl::calFunctionRef);
    if (hasLocal) {
        if (c.entity.TypeName() != KvVorl::online) {
            findings.And(nav.SemError(Msg::LocalFunctionNotOnline, c.name, local.GetRepName()));
            names += KvVorl::calFunctionLocal;
        }
        if (hasFunction) {
            findings.And(nav.SemError(Msg::LocalAndDefFunction, c.name));
            Append(names, {KvVorl::calFunction, KvVorl::calFunctionLocal});
        }
        if (references > 0) {
            findings.And(nav.SemError(Msg::LocalFunctionReferenced, c.name, local.GetRepName()));
            Append(names, {KvVorl::calFunctionLocal, KvVorl::calFunctionRef});
        }
    }
    if (!hasFunction)
        return;
    for (std::uint32_t pos = 0; pos < references; ++pos) {
        if (c.entity.GetEntity(KvVorl::calFunctionRef, pos) != function.GetEntityPtr())
            continue;
        findings.And(nav.SemError(Msg::FunctionDefAndRef, c.name, function.GetRepName()));
        Append(names, {KvVorl::calFunction, KvVorl::calFunctionRef});
    }
}

// Each template's data are checked once, in the scope of the entity's kind; a second proxy for the same template
// is a fault of its own.
void InterfaceDataFitItsTemplates(KvBaseCheckContext& c, Findings& findings) {
    if (!c.Level(kvcheck::basicOrMember) || !c.entity.IsKindOf(KvVorl::instrEntity))
        return;
    KvAttributeArrayEmbedded<KvIfDataProxy> proxies;
    if (!c.entity.GetIfData(proxies))
        return;
    const KvICheckOptions repairOnly(c.Repair());
    // Nearly every entity carries one proxy: the first template is kept aside, so that no list is made for it.
    std::optional<JbSymbol> first;
    std::vector<JbSymbol> more;
    for (std::uint32_t i = 0; i < proxies.Size(); ++i) {
        KvIfDataProxy proxy = proxies.Get(i);
        KvIfDataTemplate templ;
        if (!proxy.IsDefined() || !proxy.GetTemplate(templ))
            continue;
        const JbSymbol name = templ.InstanceName();
        if (first == name || std::find(more.begin(), more.end(), name) != more.end()) {
            findings.Error(Msg::IfDataTemplateTwice, templ.GetRepName()).Blame(KvVorl::ifData);
            continue;
        }
        if (!first)
            first = name;
        else
            more.push_back(name);
        findings.And(proxy._Check(c.level, findings.Names(), repairOnly, c.name, c.entity.TypeName()));
    }
}

// Only numbers stored in the entity itself may be rewritten: a reference to a define or an enumerator, an
// expression or a text would be lost, and a value seen elsewhere would become the entity's own.
bool OnlyNumbers(const KvAttributeBase& list) {
    const JbConstAttributePtr attribute = list.GetConstAttributePtr();
    for (std::uint32_t i = 0; attribute && i < attribute->Size(); ++i) {
        const JbEntity* element = attribute->EntityAt(i);
        if (!element || element->IsDeleted())
            return false;
        const JbSymbol kind = element->Kind();
        if (kind == KvVorl::valArray) {
            const KvVal row(JbEntityPtr(const_cast<JbEntity*>(element)), true);
            if (!OnlyNumbers(row.GetValArray()))
                return false;
        } else if (kind != KvVorl::valInt && kind != KvVorl::valReal) {
            return false;
        }
    }
    return true;
}

void InitialValueFitsTheType(KvBaseCheckContext& c, Findings& findings) {
    if (!c.Level(kvCheckMember | kvCheckLimits))
        return;
    // An enumerator has no type to hold its value against; its own rule judges what the value gives.
    if (c.entity.TypeName() == KvVorl::cPointer || c.entity.TypeName() == KvVorl::cEnumerator)
        return;
    // Only a repair asks where the value comes from.
    KvBaseValue stored;
    KvIMode origin;
    if (!(c.Repair() ? c.entity.GetSemValue(stored, &origin)
                     : kvcheck::TypeChainValue(c.entity, KvVorl::value, stored, &KvBase::GetSemValue)))
        return;
    // A map's values take their shape from its axes, and a slot that leads to something other than an axis gives
    // them none: the map's own rules report that slot, and its values are judged once the slot is mended.
    if (c.entity.IsKindOf(KvVorl::kv_map) && kvinstr::ASlotLeadsToANonAxis(KvMap(c.entity.GetEntityPtr(), true)))
        return;
    KvIValues values;
    KvIMode mode;
    if (!c.entity.GetSemIValues(values, false, &mode, true, std::string())) {
        findings.Fail();
        findings.Names().Add(KvVorl::value);
        return;
    }
    if (!c.Repair() || values.GetDim() < 1)
        return;
    if (!origin.IsIndirect() && !origin.IsInTemplate() && !mode.IsReadOnly() && OnlyNumbers(stored))
        c.entity.SetSemIValues(values, false);
}

// The sections around the declaration and the definition; a member or element is written inside its instance and
// has none of its own to check here.
void SourceSectionsFit(KvBaseCheckContext& c, Findings& findings) {
    if (!c.Level(kvCheckBasic | kvCheckDependents))
        return;
    findings.And(c.entity._CheckSourceSections(&findings.Names(), KvICheckOptions(c.Repair())));
}

void InstanceRulesHold(KvBaseCheckContext& c, Findings& findings) {
    StaticAndMemoryFit(c, findings);
    CalibrationFunctionsFit(c, findings);
    InterfaceDataFitItsTemplates(c, findings);
    if (findings.Passed())
        SourceSectionsFit(c, findings);
    if (findings.Passed() && c.Level(kvCheckLimits))
        findings.And(c.entity.CheckVarCriterion(&c.navigator, &findings.Names()));
    if (findings.Passed())
        InitialValueFitsTheType(c, findings);
}

// ---------------------------------------------------------------------------------------------------------------
// The mapping scheme

std::string SchemeText(const KvMappingScheme& scheme) {
    std::string display;
    if (!scheme.GetSemDisplayName(display))
        display = scheme.GetRepInstanceName(false);
    return scheme.GetRepTypeName() + " " + display;
}

void MappingSchemeFits(KvBaseCheckContext& c, Findings& findings) {
    if (!c.Level(kvCheckBasic) || !c.Level(kvCheckLimits | kvCheckReferrers) ||
        c.navigator.GetKind() == KvVorl::mkArrayElem)
        return;
    KvMappingScheme scheme;
    if (!c.reads.MappingScheme(scheme))
        return;
    // The text is built only for a report: nearly every entity fits its scheme.
    auto text = [&scheme] { return SchemeText(scheme); };
    const KvNavigator& nav = c.navigator;
    std::int32_t size = 0;
    c.entity.GetSemByteSize(size);
    KvNumberType dataType;
    std::int32_t dataSize = 0;
    if (scheme.GetSemDataType(dataType) && dataType.GetSemByteSize(dataSize) && dataSize != 0) {
        if (dataSize < size) {
            findings.And(nav.SemError(Msg::DataTypeTooSmall, c.name, text(), dataSize, size));
            findings.Names().Add(KvVorl::mappingScheme);
        } else {
            size = dataSize;
        }
    }
    bool ascii = false, valueBlock = false;
    scheme.GetSemIsAscii(ascii);
    scheme.GetSemIsValBlk(valueBlock);
    const bool libBit = c.reads.IsLibBit();
    if (ascii && size != 1) {
        findings.And(nav.SemError(Msg::AsciiElemSizeNotOne, c.name, text(), size));
        Append(findings.Names(), {KvVorl::mappingScheme, KvVorl::elemType, KvVorl::type});
    }
    if ((ascii || valueBlock || libBit) && c.dimensions[0] <= 0) {
        findings.And(nav.SemError(Msg::SchemeNeedsArray, c.name, text()));
        Append(findings.Names(), {KvVorl::arraySize, KvVorl::mappingScheme});
    }
}

// ---------------------------------------------------------------------------------------------------------------
// The steps, and the check of referrers

std::int32_t Saturate(std::int64_t value) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX));
}

using Step = void (*)(KvBaseCheckContext&, Findings&);

const Step steps[] = {
    ArrayDimensionsAreFew,
    NameIsACName,
    kvcheck::ArrayElementsAreValid,
    kvcheck::MembersMatchTheirDefinitions,
    kvcheck::MemberListIsLocal,
    kvcheck::NoForbiddenLocalInstances,
    NoSuperfluousAttributes,
    InstanceRulesHold,
    MappingSchemeFits,
};

// A referrer reads through these attributes what the check of this entity decided; through a type it may pass
// that on to its own referrers.
std::int32_t RecheckLevel(JbSymbol attribute) {
    if (attribute == KvVorl::instanceOf || attribute == KvVorl::axes || attribute == KvVorl::online)
        return kvCheckBasic | kvCheckReferrers;
    if (attribute == KvVorl::elemType || attribute == KvVorl::type)
        return kvCheckBasic | kvCheckDependents | kvCheckReferrers;
    return 0;
}

bool ReferrersPass(const KvBase& entity, const std::string& name, const KvICheckOptions& options) {
    bool passed = true;
    for (KvEntity::RevRefIterator it = entity.RevRefBegin(); it != entity.RevRefEnd(); it.Next()) {
        const JbConstAttributePtr attribute = it.ConstAttribute();
        const std::int32_t level = attribute ? RecheckLevel(attribute->Name()) : 0;
        if (level == 0)
            continue;
        KvEntity referrer(it.Entity(), true);
        if (!referrer.IsKindOf(KvVorl::base) || UnderWay(referrer))
            continue;
        try {
            KvINames names;
            passed = referrer.CheckVirtual(level, names, options, std::string()) && passed;
        } catch (JbException* raised) {
            const JbExceptionHolder holder(raised);
            std::string text = raised->Text().substr(0, 255);
            const std::string where =
                name + " (inverse reference: " + referrer.TypeName().Str() + " " + referrer.InstanceName().Str() + ")";
            passed = entity.SemError(Msg::ExceptionCaught, text, where) && passed;
            break;
        }
    }
    return passed;
}

} // namespace

bool KvBase::ImplCheck(std::int32_t level, KvINames& names, const KvICheckOptions& options, std::string name) {
    KvEntityReads reads(*this, options);
    return kvcheck::BaseCheck(*this, level, names, options, name, reads);
}

bool kvcheck::BaseCheck(KvBase& entity, std::int32_t level, KvINames& names, const KvICheckOptions& options,
                        const std::string& given, KvEntityReads& reads) {
    KvNavigator navigator(entity);
    // An entity that is no member of what holds it is checked on its own.
    if (navigator.Size() == 0 || navigator.GetCurrent() != entity)
        navigator = entity;
    const std::string made = given.empty() ? navigator.GetRepName() : std::string();
    const std::string& name = given.empty() ? made : given;
    if (!kvcheck::EntityCheck(entity, level, names, options, name))
        return false;
    const CheckUnderWay mark(entity);
    KvBaseCheckContext c{entity, navigator, level, names, options, name, reads};
    bool passed = true;
    for (Step step : steps) {
        Findings findings = Findings::Borrowing(entity, level, names, c.options, name);
        step(c, findings);
        passed = findings.Passed() && passed;
    }
    if (passed && c.Level(kvCheckDependents))
        passed = ReferrersPass(entity, name, options);
    return passed;
}

namespace {

bool Defined(const KvRoot& entity) { return entity.GetEntityPtr() && entity.IsDefined(); }

// A product of counts, held far beyond any 32-bit figure rather than wrapping.
std::int64_t Times(std::int64_t a, std::int64_t b) {
    constexpr std::int64_t bound = INT64_C(1) << 48;
    std::int64_t product = 0;
    if (__builtin_mul_overflow(a, b, &product))
        return (a < 0) != (b < 0) ? -bound : bound;
    return std::clamp(product, -bound, bound);
}

std::uint32_t ValueCount(const KvVarCriterion& criterion) {
    KvAttributeArray<KvVarCriterionValue> values;
    return criterion.GetVarCriterionValues(values) ? values.Size() : 0;
}

// The combinations of the criteria's values that are not forbidden. A forbidden pair removes one combination for
// each side that states it, as often as the criterion it names is listed.
std::int64_t ValidCombinations(const std::vector<KvVarCriterion>& criteria) {
    std::int64_t combinations = 1;
    for (const KvVarCriterion& criterion : criteria)
        if (Defined(criterion))
            combinations = Times(combinations, std::max<std::uint32_t>(1, ValueCount(criterion)));
    for (const KvVarCriterion& criterion : criteria) {
        KvAttributeArray<KvVarCriterionValue> values;
        if (!Defined(criterion) || !criterion.GetVarCriterionValues(values))
            continue;
        for (std::uint32_t v = 0; v < values.Size(); ++v) {
            KvAttributeArray<KvVarCriterionValue> forbidden;
            const KvVarCriterionValue value = values.Get(v);
            if (!Defined(value) || !value.GetForbiddenComb(forbidden))
                continue;
            for (std::uint32_t f = 0; f < forbidden.Size(); ++f) {
                const KvVarCriterionValue other = forbidden.Get(f);
                if (!Defined(other))
                    continue;
                const JbEntity* owner = other.GetEntityPtr()->Parent();
                combinations -= std::count_if(criteria.begin(), criteria.end(), [owner](const KvVarCriterion& listed) {
                    return listed.GetEntityPtr().get() == owner;
                });
            }
        }
    }
    return combinations;
}

} // namespace

bool KvBase::CheckVarCriterion(KvNavigator* navigator, KvINames* names) const {
    const std::uint32_t count = GetSize(KvVorl::varCriterion);
    if (count == 0)
        return true;
    std::vector<KvVarCriterion> criteria;
    for (std::uint32_t pos = 0; pos < count; ++pos)
        criteria.emplace_back(GetEntity(KvVorl::varCriterion, pos), true);
    const std::int64_t combinations = ValidCombinations(criteria);
    KvNavigator own;
    if (!navigator) {
        own = KvNavigator(*this);
        navigator = &own;
    }
    std::int32_t d[3] = {-1, -1, -1};
    const std::int32_t dimensions = navigator->GetCurrent().GetSemIntArraySize(d[0], d[1], d[2]);
    std::int64_t elements = 1;
    for (std::int32_t i = 0; i < dimensions && i < 3; ++i)
        elements = Times(elements, d[i]);
    if (elements == combinations)
        return true;
    if (names) {
        names->Add(KvVorl::arraySize);
        names->Add(KvVorl::varCriterion);
    }
    return navigator->SemError(Msg::CriterionArraySize, navigator->GetRepName(), Saturate(elements),
                               Saturate(combinations));
}
