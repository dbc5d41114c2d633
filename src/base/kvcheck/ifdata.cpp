// The checks of interface data: instances against the element types of their block, run by run and level by
// level, the checks of templates, blocks and AML enumerations that the project check calls by kind, and those of
// smart variables and CCP descriptions.

#include "vorl/ifdata.h"
#include "kvcheck/proxies.h"
#include "kvcheck/smartvalues.h"
#include "vorl/check.h"
#include "vorl/messages.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>

namespace {

using Types = KvAttributeArrayEmbedded<KvIfDataElementType>;
using Instances = KvAttributeArrayEmbedded<KvIfDataElementInstance>;

// What the format of an element type says. A type without format has no property; one with an enumerator that
// is none of the six has none either, and is reported.
struct FormatOf {
    explicit FormatOf(const KvIfDataElementType& type) {
        if (!type.GetFormat(name))
            return;
        present = true;
        blocked =
            name == KvVorl::blockedStruct || name == KvVorl::blockedTaggedStruct || name == KvVorl::blockedTaggedUnion;
        supported = blocked || name == KvVorl::unblockedStruct || name == KvVorl::unblockedTaggedStruct ||
                    name == KvVorl::unblockedTaggedUnion;
    }
    bool Unsupported() const { return present && !supported; }

    JbSymbol name;
    bool present = false;
    bool supported = false; // struct, tagged struct or tagged union
    bool blocked = false;
};

std::string NameOf(const KvIfDataElementType& type) {
    std::string name;
    type.GetName(name);
    return name;
}

// The label of a message insert: an entity and the element type being checked.
std::string Label(const KvRoot& entity, const KvIfDataElementType& type) {
    return entity.GetRepName() + " (" + NameOf(type) + ")";
}

// The bound of a run or of a value list: absent means 1, an embedded integer gives its value (1 without one),
// anything else (an enumerator of `ifDataElementOccurs`, a value that cannot be read) means none.
std::optional<std::int64_t> BoundOf(const KvRoot& holder, JbSymbol attr) {
    if (!holder.HasAttribute(attr))
        return 1;
    JbEntityPtr bound = holder.GetEntity(attr, 0);
    if (!bound || bound->IsDeleted() || !bound->IsKindOf(KvVorl::integer))
        return std::nullopt;
    std::int32_t value = 1;
    KvRoot(bound, true).GetInteger(KvVorl::value, value);
    return value;
}

std::uint32_t SizeOf(const KvAttributeBase& list) { return list.IsValid() ? list.Size() : 0; }

Instances SubInstancesOf(const KvIfDataElementInstance& instance) {
    Instances subs;
    instance.GetSubElements(subs);
    return subs;
}

bool IsStructure(const KvIfDataElementType& type) { return type.HasAttribute(KvVorl::subElements); }

// The smart variable that a value names; empty when it names none that exists, or refers to another kind.
KvRoot SmartVariableOf(const KvValSmartVariable& value) {
    KvRoot variable;
    if (!value.GetEntity(KvVorl::smartVariable, variable) || !variable.IsKindOf(KvVorl::smartVariable))
        return KvRoot();
    return variable;
}

// The two forms of an instance with values. Each answers false where the element check stops at once, and ANDs
// the answers of the findings after which it goes on into `passed`.

// One smart-variable value, which should be the one the type expects, or one of the basic kind.
bool SmartValueFits(const KvIfDataBlock& block, const KvIfDataElementType& type,
                    const KvIfDataElementInstance& instance, const KvIfDataElementInstanceValueArray& values,
                    std::int32_t level, KvINames& names, const KvICheckOptions& options, bool& passed) {
    if (values.Size() != 1) {
        block.SemError(Msg::IfDataSmartVariableCount, block.GetRepName(), Label(instance, type));
        return false;
    }
    const KvValSmartVariable value(values.GetConstAttributePtr()->GetEntity(0), true);
    passed = kvvorl::SmartValuePasses(value, level, names, options, block.GetRepInstanceName(true)) && passed;
    // A value that names no smart variable has been reported: there is nothing to compare.
    const KvRoot used = SmartVariableOf(value);
    if (!used.IsValid())
        return true;
    KvSmartVariable applicable;
    const bool expected = type.GetApplicableSmartVariable(applicable);
    if (expected ? applicable == used : used.GetEnum(KvVorl::kind) == KvVorl::basic)
        return true;
    const std::string why = expected ? "differs from applicable smartVariable" : "not applicable";
    passed =
        block.SemWarning(Msg::IfDataSmartVariableRisky, block.GetRepName(), used.InstanceName().Str(), why) && passed;
    return true;
}

// Texts and special values of a leaf, as many as its AML data type allows; of the special values only `nothing`.
bool TextValuesFit(const KvIfDataBlock& block, const KvIfDataElementType& type, const FormatOf& format,
                   const KvIfDataElementInstance& instance, const KvIfDataElementInstanceValueArray& values,
                   bool& passed) {
    if (IsStructure(type)) {
        block.SemError(Msg::IfDataValueWithSubElements, block.GetRepName(), instance.GetRepName(), Label(type, type));
        return false;
    }
    if (format.supported)
        passed = block.SemError(Msg::IfDataFormatSuperfluous, block.GetRepName(), Label(type, type)) && passed;
    KvIfDataElementAmlDataType aml;
    if (!type.GetAmlDataType(aml)) {
        block.SemError(Msg::IfDataAmlTypeMissing, block.GetRepName(), Label(type, type));
        return false;
    }
    if (values.Size() > 1)
        if (const auto bound = BoundOf(aml, KvVorl::maxOccursOfValue); bound && values.Size() > *bound)
            passed = block.SemError(Msg::IfDataMaxOccurs, block.GetRepName(), Label(instance, type),
                                    static_cast<std::int32_t>(*bound)) &&
                     passed;
    for (std::uint32_t v = 0; v < values.Size(); ++v) {
        if (values.IsValueOfType(KvVorl::string, v) ||
            !values.IsValueOfType(KvVorl::ifDataElementInstanceValueSpecial, v))
            continue;
        JbSymbol special;
        if (values.GetInstanceValueSpecial(special, v) && special == KvVorl::nothing)
            continue;
        const std::string shown =
            "ifDataElementInstanceValueSpecial " + values.GetConstAttributePtr()->GetEntity(v)->Name().Str();
        block.SemError(Msg::IfDataValueNotSupported, block.GetRepName(), shown, Label(instance, type));
        return false;
    }
    return true;
}

// An instance with values: it may hold no sub-elements besides, and its values take one of the two forms.
bool ValuesFit(const KvIfDataBlock& block, const KvIfDataElementType& type, const FormatOf& format,
               const KvIfDataElementInstance& instance, const KvIfDataElementInstanceValueArray& values,
               bool hasSubElements, std::int32_t level, KvINames& names, const KvICheckOptions& options, bool& passed) {
    if (hasSubElements) {
        block.SemError(Msg::IfDataValueWithSubElements, block.GetRepName(), instance.GetRepName(),
                       Label(instance, type));
        return false;
    }
    return values.IsValueOfType(KvVorl::valSmartVariable, 0)
               ? SmartValueFits(block, type, instance, values, level, names, options, passed)
               : TextValuesFit(block, type, format, instance, values, passed);
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Smart-variable values

// A smart-variable value holds what its kind requires, and the smart variable it names exists: one that is gone
// is a finding, not a reason to stop the check.
bool kvvorl::SmartValuePasses(const KvValSmartVariable& value, std::int32_t level, KvINames& names,
                              const KvICheckOptions& options, const std::string& name) {
    return value._ImplCheck(level, names, options, name);
}

// ---------------------------------------------------------------------------------------------------------------
// Checks by kind

bool KvIfDataTemplate::ImplCheck(std::int32_t level, KvINames& names, const KvICheckOptions& options,
                                 const std::string& name) {
    return KvEntity::ImplCheck(level, names, options, name);
}

bool KvIfDataElementAmlDataTypeEnumMember::ImplCheck(std::int32_t level, KvINames& names,
                                                     const KvICheckOptions& options, const std::string& name) {
    return KvEntity::ImplCheck(level, names, options, name);
}

bool KvIfDataElementAmlDataTypeEnum::ImplCheck(std::int32_t level, KvINames& names, const KvICheckOptions& options,
                                               const std::string& name) {
    if (!KvEntity::ImplCheck(level, names, options, name))
        return false;
    bool passed = true;
    KvAttributeArrayEmbedded<KvIfDataElementAmlDataTypeEnumMember> members;
    if (GetMembers(members))
        for (std::uint32_t i = 0; i < members.Size(); ++i)
            passed = members.Get(i).ImplCheck(level, names, options, name) && passed;
    return passed;
}

bool KvIfDataBlock::ImplCheck(std::int32_t level, KvINames& names, const KvICheckOptions& options,
                              const std::string& name) {
    if (!KvEntity::ImplCheck(level, names, options, name))
        return false;
    Instances instances;
    GetElementInstances(instances);
    return _Check(level, names, options, name, instances);
}

// Smart variables and CCP descriptions are judged by the generic rules alone; their uses are checked where they
// stand.

bool KvSmartVariable::ImplCheck(std::int32_t level, KvINames& names, const KvICheckOptions& options,
                                const std::string& name) {
    return KvEntity::ImplCheck(level, names, options, name);
}

bool KvCcp::ImplCheck(std::int32_t level, KvINames& names, const KvICheckOptions& options, const std::string& name) {
    return KvEntity::ImplCheck(level, names, options, name);
}

bool KvCcpCanParam::ImplCheck(std::int32_t level, KvINames& names, const KvICheckOptions& options,
                              const std::string& name) {
    return KvEntity::ImplCheck(level, names, options, name);
}

bool KvCcpChecksum::ImplCheck(std::int32_t level, KvINames& names, const KvICheckOptions& options,
                              const std::string& name) {
    return KvEntity::ImplCheck(level, names, options, name);
}

bool KvCcpEventGroup::ImplCheck(std::int32_t level, KvINames& names, const KvICheckOptions& options,
                                const std::string& name) {
    return KvEntity::ImplCheck(level, names, options, name);
}

// ---------------------------------------------------------------------------------------------------------------
// The proxy

bool KvIfDataProxy::_Check(std::int32_t level, KvINames& names, const KvICheckOptions& options, const std::string& name,
                           JbSymbol scope) {
    if (!KvEntity::ImplCheck(level, names, options, name))
        return false;
    KvIfDataTemplate templ;
    if (!GetTemplate(templ))
        return true;
    const std::uint32_t blocks = templ.GetBlockSize();
    for (std::uint32_t i = 0; i < blocks; ++i) {
        JbEntityPtr entity = templ.GetEntity(KvVorl::blocks, i);
        // References that lead to no defined block are passed over: the template's own check reports them.
        if (!entity || entity->IsDeleted() || entity->IsUndefined() || !entity->IsKindOf(KvVorl::ifDataBlock))
            continue;
        KvIfDataBlock block(entity, true);
        if (!block.HasKind(scope))
            continue;
        Instances instances;
        if (!GetElementInstances(instances))
            return true;
        return block._Check(level, names, options, name, instances);
    }
    return SemError(Msg::IfDataNoBlock, name, templ.GetRepName(), GetRepName());
}

// ---------------------------------------------------------------------------------------------------------------
// One level of instances against the block's element types

bool KvIfDataBlock::_Check(std::int32_t level, KvINames& names, const KvICheckOptions& options, const std::string&,
                           const Instances& instances) {
    Types types;
    GetElementTypes(types);
    return _CheckIfDataElements(types, instances, nullptr, level, names, options);
}

bool KvIfDataBlock::_CheckIfDataElements(const Types& types, const Instances& instances,
                                         const KvIfDataElementType* owner, std::int32_t level, KvINames& names,
                                         const KvICheckOptions& options) {
    std::int32_t cursor = 0;
    for (std::uint32_t i = 0; i < SizeOf(types); ++i)
        if (!_CheckIfDataElement(types.Get(i), instances, cursor, level, names, options))
            return false;
    const std::uint32_t count = SizeOf(instances);
    if (static_cast<std::uint32_t>(cursor) >= count)
        return true;
    // On the block's own level the surplus follows the last element type; a block without types names itself.
    std::string where = GetRepName() + " ()";
    if (owner)
        where = Label(*owner, *owner);
    else if (const std::uint32_t n = SizeOf(types); n > 0)
        where = Label(types.Get(n - 1), types.Get(n - 1));
    SemError(Msg::IfDataTooManyInstances, GetRepName(), static_cast<std::int32_t>(count), cursor, where);
    return false;
}

bool KvIfDataBlock::_CheckIfDataElement(const KvIfDataElementType& type, const Instances& instances,
                                        std::int32_t& cursor, std::int32_t level, KvINames& names,
                                        const KvICheckOptions& options) {
    const FormatOf format(type);
    bool passed = true;
    if (format.Unsupported())
        passed = SemError(Msg::IfDataFormatUnsupported, GetRepName(), Label(type, type), format.name.Str());

    const std::int64_t count = SizeOf(instances);
    if (cursor >= count) {
        SemError(Msg::IfDataInstanceIndexExceeded, GetRepName(), cursor, Label(type, type));
        return false;
    }
    const KvIfDataElementInstance first = instances.Get(static_cast<std::uint32_t>(cursor));
    std::int32_t run = 1;
    const bool counted = first.GetInstanceCount(run);
    if (counted && run == 0) {
        ++cursor;
        return _CheckIfDataElement_TypeOnly(type) && passed;
    }
    // A negative count, like one beyond the list, would walk outside it.
    if (run < 0 || cursor + static_cast<std::int64_t>(run) > count) {
        SemError(Msg::IfDataInstanceCountExceeded, GetRepName(), run, Label(type, type));
        return false;
    }
    if (run > 1)
        if (const auto bound = BoundOf(type, KvVorl::maxOccursOfElement); bound && run > *bound)
            passed =
                SemError(Msg::IfDataMaxOccurs, GetRepName(), Label(first, type), static_cast<std::int32_t>(*bound)) &&
                passed;

    const bool structure = IsStructure(type);
    for (std::int32_t k = 0; k < run; ++k, ++cursor) {
        const KvIfDataElementInstance instance = instances.Get(static_cast<std::uint32_t>(cursor));
        KvIfDataElementInstanceValueArray values;
        const Instances subs = SubInstancesOf(instance);
        if (instance.GetValue(values)) {
            if (!ValuesFit(*this, type, format, instance, values, SizeOf(subs) > 0, level, names, options, passed))
                return false;
            continue;
        }
        if (!structure) {
            SemError(Msg::IfDataSubElementsMissing, GetRepName(), type.GetRepName(), Label(instance, type));
            return false;
        }
        if (SizeOf(subs) == 0) {
            SemError(Msg::IfDataSubElementsMissing, GetRepName(), instance.GetRepName(), Label(instance, type));
            return false;
        }
        if (type.HasAttribute(KvVorl::amlDataType))
            passed = SemError(Msg::IfDataAmlTypeSuperfluous, GetRepName(), Label(type, type)) && passed;
        if (!format.supported) {
            SemError(Msg::IfDataFormatMissing, GetRepName(), Label(type, type));
            return false;
        }
        if (format.blocked && NameOf(type).empty())
            passed = SemError(Msg::IfDataBlockedWithoutName, GetRepName(), type.GetRepName()) && passed;
        Types subTypes;
        type.GetSubElements(subTypes);
        if (!_CheckIfDataElements(subTypes, subs, &type, level, names, options))
            return false;
    }
    return passed;
}

bool KvIfDataBlock::_CheckIfDataElement_TypeOnly(const KvIfDataElementType& type) {
    const FormatOf format(type);
    bool passed = true;
    if (format.Unsupported())
        passed = SemError(Msg::IfDataFormatUnsupported, GetRepName(), Label(type, type), format.name.Str());
    if (IsStructure(type)) {
        if (type.HasAttribute(KvVorl::amlDataType))
            passed = SemError(Msg::IfDataAmlTypeSuperfluous, GetRepName(), Label(type, type)) && passed;
        if (!format.supported)
            passed = SemError(Msg::IfDataFormatMissing, GetRepName(), Label(type, type)) && passed;
        if (format.blocked && NameOf(type).empty())
            passed = SemError(Msg::IfDataBlockedWithoutName, GetRepName(), type.GetRepName()) && passed;
        Types subTypes;
        type.GetSubElements(subTypes);
        for (std::uint32_t i = 0; i < SizeOf(subTypes); ++i)
            passed = _CheckIfDataElement_TypeOnly(subTypes.Get(i)) && passed;
    } else {
        if (format.supported)
            passed = SemError(Msg::IfDataFormatSuperfluous, GetRepName(), Label(type, type)) && passed;
        if (!type.HasAttribute(KvVorl::amlDataType))
            passed = SemError(Msg::IfDataAmlTypeMissing, GetRepName(), Label(type, type)) && passed;
    }
    return passed;
}

void kvcheck::IfDataPasses(const KvAttributeArrayEmbedded<KvIfDataProxy>& proxies, JbSymbol scope, Findings& findings) {
    std::set<JbSymbol> used;
    for (std::uint32_t i = 0; i < proxies.Size(); ++i) {
        KvIfDataProxy proxy = proxies.Get(i);
        KvIfDataTemplate templ;
        if (!proxy.GetEntityPtr() || !proxy.GetTemplate(templ))
            continue;
        if (!used.insert(templ.InstanceName()).second)
            findings.Error(Msg::IfDataTemplateTwice, templ.GetRepName()).Blame(KvVorl::ifData);
        else
            findings.And(
                proxy._Check(findings.LevelBits(), findings.Names(), findings.Options(), findings.Name(), scope));
    }
}
