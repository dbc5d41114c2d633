// The interface-data model: templates, blocks, element types, AML data types, instances and proxies.

#include "vorl/ifdata.h"
#include "vorl/inherit.h"

#include "kvvorl/library.h"

namespace {

// T names both the handle class and, through T::Kind(), the kind of the list's elements, so the
// two cannot drift apart. Attribute creates what is missing, so merely asking for a writable list
// can change the entity; readers should use the const overloads.
template <class T> KvAttributeArrayEmbedded<T> WritableList(KvRoot& entity, JbSymbol attr) {
    return KvAttributeArrayEmbedded<T>(entity.GetEntityPtr()->Attribute(attr), T::Kind());
}

// The entity referred to at position 0, when it is there and defined.
JbEntityPtr DefinedTarget(const KvRoot& entity, JbSymbol attr) {
    JbEntityPtr target = entity.GetEntity(attr, 0);
    // The null test must stay first, since the other two call into the entity. Callers then have
    // one null check for all three cases.
    if (!target || target->IsDeleted() || target->IsUndefined())
        return nullptr;
    return target;
}

bool TargetIsOfType(const KvRoot& entity, JbSymbol attr, JbSymbol kind) {
    JbEntityPtr target = DefinedTarget(entity, attr);
    // No usable target means false for any kind that is asked for.
    return target && target->IsKindOf(kind);
}

// A bound (maxOccursOfElement, maxOccursOfValue) is an embedded integer holding the number, or an enumerator of
// `ifDataElementOccurs` that stands for no bound.
bool GetIntegerBound(const KvRoot& entity, JbSymbol attr, std::int32_t& bound) {
    JbEntityPtr target = DefinedTarget(entity, attr);
    // An enumerator is refused here and an integer is refused in GetEnumeratorBound, so at most
    // one of the two succeeds for a given bound.
    if (!target || !target->IsKindOf(KvVorl::integer))
        return false;
    return KvRoot(target, true).GetInteger(KvVorl::value, bound);
}

bool GetEnumeratorBound(const KvRoot& entity, JbSymbol attr, JbSymbol& bound) {
    JbEntityPtr target = DefinedTarget(entity, attr);
    if (!target || target->IsKindOf(KvVorl::integer))
        return false;
    // The enumerator's own name is the bound; there is no separate value to read.
    bound = target->Name();
    return true;
}

void SetIntegerBound(KvRoot& entity, JbSymbol attr, std::int32_t bound) {
    // The bound becomes an integer entity embedded at position 0, the form that GetIntegerBound
    // recognises. The number has to go in second, as it belongs to that new entity.
    JbEntityPtr number = entity.GetEntityPtr()->Attribute(attr)->SetEmbedded(0, {KvVorl::integer, JbSymbol()});
    KvRoot(number, true).AddInteger(KvVorl::value, bound);
}

void SetEnumeratorBound(KvRoot& entity, JbSymbol attr, JbSymbol bound) {
    // An enumerator is set by the name of its enumeration and its own name, with nothing embedded
    // for it.
    entity.SetEnum(attr, KvVorl::ifDataElementOccurs, bound, 0);
}

// The referenced entity at position 0 in a handle of class T, whatever the entity's kind.
template <class T> bool ReferenceAs(const KvRoot& entity, JbSymbol attr, T& out) {
    // On failure `out` keeps its old value. On success its class comes from the caller and not
    // from the entity, so where an attribute can hold several kinds, the kind has to be asked for
    // separately.
    KvRoot target;
    if (!entity.GetEntity(attr, target))
        return false;
    out = T(target.GetEntityPtr(), true);
    return true;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Templates

bool KvIfDataTemplate::GetSemProtocolVersion(std::string& version, KvIMode* mode) const {
    // The GetSem methods go through Resolve with TemplateChain instead of reading the attribute
    // directly, and pass `mode` on to it. Use the plain getters where only the entity's own
    // attribute counts.
    return Resolve<TemplateChain, Text>(*this, KvVorl::protocolVersion, version, mode);
}

bool KvIfDataTemplate::GetSemDeviceIdent(std::string& ident, KvIMode* mode) const {
    return Resolve<TemplateChain, Text>(*this, KvVorl::deviceIdent, ident, mode);
}

KvIfDataBlock KvIfDataTemplate::GetBlock(std::uint32_t pos) const {
    // A template refers to its blocks and does not embed them, so a position may lead to an entity
    // that is no longer usable. The template comparison tests for that before it wraps one.
    return KvIfDataBlock(GetEntity(KvVorl::blocks, pos));
}

void KvIfDataTemplate::SetBlock(const KvIfDataBlock& block, std::uint32_t pos) {
    // This writes the reference at the given position, while AddBlock adds one.
    SetEntity(KvVorl::blocks, block.GetEntityPtr(), pos);
}

void KvIfDataTemplate::AddBlock(const KvIfDataBlock& block, std::uint32_t pos) {
    AddEntity(KvVorl::blocks, block.GetEntityPtr(), pos);
}

// ---------------------------------------------------------------------------------------------------------------
// Blocks

bool KvIfDataBlock::HasKind(JbSymbol scope) const {
    // A block can carry several kinds, and a match at any position is enough. A block without
    // kinds serves no scope.
    const std::uint32_t n = GetKindSize();
    for (std::uint32_t i = 0; i < n; ++i) {
        JbSymbol kind;
        // The comparison only counts after a successful read, so a position whose kind cannot be
        // read is skipped.
        if (GetEnum(KvVorl::kind, kind, i) && kind == scope)
            return true;
    }
    return false;
}

// Fills the caller's list for reading; the overload without arguments is the one for changing the
// list.
bool KvIfDataBlock::GetElementTypes(KvAttributeArrayEmbedded<KvIfDataElementType>& types) const {
    return kvvorl::SeenList(*GetEntityPtr(), KvVorl::elementTypes, types);
}

KvAttributeArrayEmbedded<KvIfDataElementType> KvIfDataBlock::GetElementTypes() {
    return WritableList<KvIfDataElementType>(*this, KvVorl::elementTypes);
}

bool KvIfDataBlock::GetElementInstances(KvAttributeArrayEmbedded<KvIfDataElementInstance>& instances) const {
    return kvvorl::SeenList(*GetEntityPtr(), KvVorl::elementInstances, instances);
}

KvAttributeArrayEmbedded<KvIfDataElementInstance> KvIfDataBlock::GetElementInstances() {
    return WritableList<KvIfDataElementInstance>(*this, KvVorl::elementInstances);
}

bool KvIfDataBlock::CopyElementInstancesFromProxy(const KvIfDataProxy& proxy) {
    // All the checks come before the copy, so an invalid proxy or one without instances leaves the
    // block as it was.
    if (!proxy.IsValid())
        return false;
    KvAttributeArrayEmbedded<KvIfDataElementInstance> instances;
    if (!proxy.GetElementInstances(instances))
        return false;
    // Block and proxy keep their instances under the same attribute, elementInstances, so the
    // attribute is copied as a whole and not instance by instance. A null result of the copy is
    // reported as false.
    return !Alive().CopyAttribute(*instances.GetConstAttributePtr()).IsNull();
}

// ---------------------------------------------------------------------------------------------------------------
// Element types

bool KvIfDataElementType::GetSemName(std::string& name, KvIMode* mode) const {
    return Resolve<TemplateChain, Text>(*this, KvVorl::name, name, mode);
}

// Ask for the integer kind to learn whether the bound is a number. An absent bound gives false for
// every kind.
bool KvIfDataElementType::IsMaxOccursOfElementOfType(JbSymbol kind) const {
    return TargetIsOfType(*this, KvVorl::maxOccursOfElement, kind);
}

// The argument type selects the form of the bound. For a stored bound of 5 this overload gives 5
// and the JbSymbol one returns false; for an enumerator it is the other way round. If both return
// false, there is no usable bound.
bool KvIfDataElementType::GetMaxOccursOfElement(std::int32_t& bound) const {
    return GetIntegerBound(*this, KvVorl::maxOccursOfElement, bound);
}

bool KvIfDataElementType::GetMaxOccursOfElement(JbSymbol& bound) const {
    return GetEnumeratorBound(*this, KvVorl::maxOccursOfElement, bound);
}

void KvIfDataElementType::SetMaxOccursOfElement(std::int32_t bound) {
    SetIntegerBound(*this, KvVorl::maxOccursOfElement, bound);
}

// Both setters write position 0 of the same attribute, so an element type has either a number or
// an enumerator as its bound.
void KvIfDataElementType::SetMaxOccursOfElement(JbSymbol bound) {
    SetEnumeratorBound(*this, KvVorl::maxOccursOfElement, bound);
}

bool KvIfDataElementType::GetAmlDataType(KvIfDataElementAmlDataType& type) const {
    return ReferenceAs(*this, KvVorl::amlDataType, type);
}

KvIfDataElementAmlDataType KvIfDataElementType::SetAmlDataType() {
    // The data type is embedded in the element type. The returned handle is on the entity now at
    // position 0, for the caller to fill in.
    return KvIfDataElementAmlDataType(
        Alive().Attribute(KvVorl::amlDataType)->SetEmbedded(0, {KvVorl::ifDataElementAmlDataType, JbSymbol()}));
}

bool KvIfDataElementType::GetApplicableSmartVariable(KvSmartVariable& variable) const {
    return ReferenceAs(*this, KvVorl::applicableSmartVariable, variable);
}

void KvIfDataElementType::SetApplicableSmartVariable(const KvSmartVariable& variable) {
    // The smart variable is only referred to, in contrast to the AML data type, which is embedded.
    SetEntity(KvVorl::applicableSmartVariable, variable.GetEntityPtr());
}

// Sub-elements are element types themselves, so the types form a tree and code that walks it has
// to recurse, as _CompareIfDataElements does.
bool KvIfDataElementType::GetSubElements(KvAttributeArrayEmbedded<KvIfDataElementType>& types) const {
    return kvvorl::SeenList(*GetEntityPtr(), KvVorl::subElements, types);
}

KvAttributeArrayEmbedded<KvIfDataElementType> KvIfDataElementType::GetSubElements() {
    return WritableList<KvIfDataElementType>(*this, KvVorl::subElements);
}

// ---------------------------------------------------------------------------------------------------------------
// AML data types and enumerations

bool KvIfDataElementAmlDataType::IsDataTypeOfType(JbSymbol kind) const {
    // One attribute, dataType, holds a number type, a special type or an enumeration. This test
    // tells them apart.
    return TargetIsOfType(*this, KvVorl::dataType, kind);
}

bool KvIfDataElementAmlDataType::GetNumberType(KvNumberType& type) const {
    // The getters for number types and enumerations do not check the kind. With an enumeration
    // stored, this one would still return true, so ask IsDataTypeOfType first, as DataTypesEqual
    // does.
    return ReferenceAs(*this, KvVorl::dataType, type);
}

void KvIfDataElementAmlDataType::SetNumberType(const KvNumberType& type) {
    SetEntity(KvVorl::dataType, type.GetEntityPtr());
}

bool KvIfDataElementAmlDataType::GetAmlDataTypeEnum(KvIfDataElementAmlDataTypeEnum& type) const {
    return ReferenceAs(*this, KvVorl::dataType, type);
}

void KvIfDataElementAmlDataType::SetAmlDataTypeEnum(const KvIfDataElementAmlDataTypeEnum& type) {
    // This writes the same attribute as SetNumberType, so the data type set last is the one that
    // counts.
    SetEntity(KvVorl::dataType, type.GetEntityPtr());
}

// The bound on the number of values works like the one on the number of elements and uses the same
// helpers, but it is stored in the data type and not in the element type.
bool KvIfDataElementAmlDataType::IsMaxOccursOfValueOfType(JbSymbol kind) const {
    return TargetIsOfType(*this, KvVorl::maxOccursOfValue, kind);
}

bool KvIfDataElementAmlDataType::GetMaxOccursOfValue(std::int32_t& bound) const {
    return GetIntegerBound(*this, KvVorl::maxOccursOfValue, bound);
}

bool KvIfDataElementAmlDataType::GetMaxOccursOfValue(JbSymbol& bound) const {
    return GetEnumeratorBound(*this, KvVorl::maxOccursOfValue, bound);
}

void KvIfDataElementAmlDataType::SetMaxOccursOfValue(std::int32_t bound) {
    SetIntegerBound(*this, KvVorl::maxOccursOfValue, bound);
}

void KvIfDataElementAmlDataType::SetMaxOccursOfValue(JbSymbol bound) {
    SetEnumeratorBound(*this, KvVorl::maxOccursOfValue, bound);
}

bool KvIfDataElementAmlDataTypeEnum::GetMembers(
    KvAttributeArrayEmbedded<KvIfDataElementAmlDataTypeEnumMember>& members) const {
    // The order of the members matters to callers: EnumMembersEqual compares them position by
    // position.
    return kvvorl::SeenList(*GetEntityPtr(), KvVorl::members, members);
}

KvAttributeArrayEmbedded<KvIfDataElementAmlDataTypeEnumMember> KvIfDataElementAmlDataTypeEnum::GetMembers() {
    return WritableList<KvIfDataElementAmlDataTypeEnumMember>(*this, KvVorl::members);
}

bool KvIfDataElementAmlDataTypeEnumMember::GetSemEnumerator(std::string& text, KvIMode* mode) const {
    return Resolve<TemplateChain, Text>(*this, KvVorl::enumerator, text, mode);
}

bool KvIfDataElementAmlDataTypeEnumMember::GetSemValue(std::int32_t& value, KvIMode* mode) const {
    // The value is an integer, so Resolve is called without the Text argument that the text
    // attributes need.
    return Resolve<TemplateChain>(*this, KvVorl::value, value, mode);
}

// ---------------------------------------------------------------------------------------------------------------
// Instances and their values

bool KvIfDataElementInstance::GetValue(KvIfDataElementInstanceValueArray& values) const {
    return kvvorl::SeenList(Alive(), KvVorl::value, values);
}

KvIfDataElementInstanceValueArray KvIfDataElementInstance::GetValue() {
    // The value list may mix strings, smart-variable values and special enumerators, so it has its
    // own array class with one accessor pair for each form.
    return KvIfDataElementInstanceValueArray(OwnCopy(KvVorl::value));
}

bool KvIfDataElementInstance::GetSubElements(KvAttributeArrayEmbedded<KvIfDataElementInstance>& instances) const {
    return kvvorl::SeenList(*GetEntityPtr(), KvVorl::subElements, instances);
}

KvAttributeArrayEmbedded<KvIfDataElementInstance> KvIfDataElementInstance::GetSubElements() {
    // Instances nest in the same way as element types do, each level holding its own list.
    return WritableList<KvIfDataElementInstance>(*this, KvVorl::subElements);
}

bool KvIfDataElementInstanceValueArray::GetString(std::string& text, std::uint32_t pos) const {
    // A missing or removed element gives false here and no exception. Elements of other kinds are
    // not filtered out; whether there is a text depends on their value attribute.
    JbEntityPtr element = At(pos);
    if (!element || element->IsDeleted())
        return false;
    return KvRoot(element, true).GetString(KvVorl::value, text);
}

// A text goes into a `string` of its own. Anything else at the position (a smart-variable value, or a shared
// enumerator) is replaced, never written into.
void KvIfDataElementInstanceValueArray::SetString(const std::string& text, std::uint32_t pos) {
    JbEntityPtr element = At(pos);
    // IsEmbedded matters even when the kind is right: a string that is only referred to may be in
    // use elsewhere, and writing into it would change it there too.
    if (!element || element->IsDeleted() || !element->IsKindOf(KvVorl::string) || !element->IsEmbedded())
        element = PutEmbedded(KvVorl::string, pos, false);
    // At this point the element is an embedded string, either the one that was already there or
    // the one just put in its place.
    KvRoot(element, true).SetString(KvVorl::value, text);
}

bool KvSmartValueList::GetValSmartVariable(KvValSmartVariable& value, std::uint32_t pos) const {
    JbEntityPtr element = At(pos);
    // A text or an enumerator at the position is a normal case in a mixed list and gives false,
    // with `value` unchanged.
    if (!element || element->Kind() != KvVorl::valSmartVariable)
        return false;
    value = KvValSmartVariable(element);
    // The right kind is not enough, because a removed entity keeps its kind. The validity of the
    // handle decides, and by then `value` has been assigned.
    return value.IsValid();
}

KvValSmartVariable KvSmartValueList::SetValSmartVariable(std::uint32_t pos) {
    // Passing false replaces what stands at the position, whatever its kind, so the returned
    // handle is on a smart-variable value.
    return KvValSmartVariable(PutEmbedded(KvVorl::valSmartVariable, pos, false));
}

bool KvIfDataElementInstanceValueArray::GetInstanceValueSpecial(JbSymbol& value, std::uint32_t pos) const {
    JbEntityPtr element = At(pos);
    if (!element || element->Kind() != KvVorl::ifDataElementInstanceValueSpecial)
        return false;
    // A special value is an enumerator and is known by its name, as with the enumerator bounds.
    value = element->Name();
    return true;
}

void KvIfDataElementInstanceValueArray::SetInstanceValueSpecial(JbSymbol value, std::uint32_t pos) {
    // The array wraps an attribute, and the enumerator has to be looked up through an entity, so
    // the attribute's parent is used for that.
    const KvRoot owner(JbEntityPtr(Held().Parent()), true);
    // The enumerator is shared, so a reference to it is stored and not an embedded copy. SetString
    // relies on this difference when it decides whether it may write into an element.
    PutReference(KvRoot(owner.TestEnumExistence(KvVorl::ifDataElementInstanceValueSpecial, value), true), pos, false);
}

// ---------------------------------------------------------------------------------------------------------------
// Proxies

bool KvIfDataProxy::GetTemplate(KvIfDataTemplate& templ) const {
    KvRoot target;
    // Unlike ReferenceAs, this checks the kind, so a reference to anything but a template gives
    // false and `templ` stays as it was.
    if (!GetEntity(KvVorl::kv_template, target) || !target.IsKindOf(KvVorl::ifDataTemplate))
        return false;
    templ = KvIfDataTemplate(target.GetEntityPtr(), true);
    return true;
}

// CopyElementInstancesFromProxy reads the proxy's instances through this const overload, so
// copying from a proxy does not create an empty list in it.
bool KvIfDataProxy::GetElementInstances(KvAttributeArrayEmbedded<KvIfDataElementInstance>& instances) const {
    return kvvorl::SeenList(*GetEntityPtr(), KvVorl::elementInstances, instances);
}

KvAttributeArrayEmbedded<KvIfDataElementInstance> KvIfDataProxy::GetElementInstances() {
    return WritableList<KvIfDataElementInstance>(*this, KvVorl::elementInstances);
}
