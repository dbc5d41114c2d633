// Mapping schemes: their values and their list of mapping elements.

#include "vorl/cdesc.h"
#include "vorl/inherit.h"
#include "vorl/layout.h"

// ---------------------------------------------------------------------------------------------------------------
// The scheme

bool KvMappingScheme::GetDataType(KvNumberType& type) const { return GetEntity(KvVorl::dataType, type); }

// The scheme's attribute receives the entity behind the wrapper, not the wrapper object itself.
void KvMappingScheme::SetDataType(const KvNumberType& type) { SetEntity(KvVorl::dataType, type.GetEntityPtr()); }

// A scheme that lacks the attribute altogether has no list and answers false, the same as a list
// without this kind.
bool KvMappingScheme::HasMappingKind(JbSymbol kind) const {
    JbConstAttributePtr list = Alive().ConstAttribute(KvVorl::mappingKind);
    return list && list->Entity({KvVorl::mappingKind, kind});
}

// Constness of the scheme picks the overload: a const scheme goes through View and a non-const one
// through OwnCopy, so code that merely reads should hold the scheme as const.
KvMappingElementArray KvMappingScheme::GetMappingElements() const {
    return KvMappingElementArray(View(KvVorl::mappingElements));
}

KvMappingElementArray KvMappingScheme::GetMappingElements() {
    return KvMappingElementArray(OwnCopy(KvVorl::mappingElements));
}

// Reads the scheme's own attribute without walking a chain. GetSemMappingElements is the form that
// also follows the template chain and reports the origin through its mode word.
bool KvMappingScheme::GetMappingElements(KvMappingElementArray& elements) const {
    return ValueForm<KvMappingElementArray>::Read(*this, KvVorl::mappingElements, elements, 0);
}

// The result says whether a value was found, while `on` carries the value. An explicit false
// therefore returns true with `on` false, and a caller has to test both, as IsAsciiScheme does.
bool KvMappingScheme::GetSemIsAscii(bool& on, KvIMode* mode) const {
    return Resolve<TemplateChain>(*this, KvVorl::isAscii, on, mode);
}

bool KvMappingScheme::GetSemIsLibBit(bool& on, KvIMode* mode) const {
    return Resolve<TemplateChain>(*this, KvVorl::isLibBit, on, mode);
}

bool KvMappingScheme::GetSemIsValBlk(bool& on, KvIMode* mode) const {
    return Resolve<TemplateChain>(*this, KvVorl::isValBlk, on, mode);
}

bool KvMappingScheme::GetSemByRows(bool& on, KvIMode* mode) const {
    return Resolve<TemplateChain>(*this, KvVorl::byRows, on, mode);
}

bool KvMappingScheme::GetSemAlternate(bool& on, KvIMode* mode) const {
    return Resolve<TemplateChain>(*this, KvVorl::alternate, on, mode);
}

bool KvMappingScheme::GetSemIsEmbedded(bool& on, KvIMode* mode) const {
    return Resolve<TemplateChain>(*this, KvVorl::isEmbedded, on, mode);
}

bool KvMappingScheme::GetSemIsArray(bool& on, KvIMode* mode) const {
    return Resolve<TemplateChain>(*this, KvVorl::isArray, on, mode);
}

bool KvMappingScheme::GetSemDataTypeKind(JbSymbol& kind, KvIMode* mode) const {
    return Resolve<TemplateChain>(*this, KvVorl::dataTypeKind, kind, mode);
}

// Unlike GetDataType, which asks this scheme alone, this follows the template chain, so the two
// can differ for a scheme without a data type of its own.
bool KvMappingScheme::GetSemDataType(KvNumberType& type, KvIMode* mode) const {
    return Resolve<TemplateChain>(*this, KvVorl::dataType, type, mode);
}

// Each of the five alignments is resolved from its own attribute. None falls back to another here,
// so a found word alignment says nothing about the byte alignment.
bool KvMappingScheme::GetSemAlignmentByte(std::int32_t& bytes, KvIMode* mode) const {
    return Resolve<TemplateChain>(*this, KvVorl::alignmentByte, bytes, mode);
}

bool KvMappingScheme::GetSemAlignmentWord(std::int32_t& bytes, KvIMode* mode) const {
    return Resolve<TemplateChain>(*this, KvVorl::alignmentWord, bytes, mode);
}

bool KvMappingScheme::GetSemAlignmentLong(std::int32_t& bytes, KvIMode* mode) const {
    return Resolve<TemplateChain>(*this, KvVorl::alignmentLong, bytes, mode);
}

bool KvMappingScheme::GetSemAlignmentFloat(std::int32_t& bytes, KvIMode* mode) const {
    return Resolve<TemplateChain>(*this, KvVorl::alignmentFloat, bytes, mode);
}

bool KvMappingScheme::GetSemAlignmentDouble(std::int32_t& bytes, KvIMode* mode) const {
    return Resolve<TemplateChain>(*this, KvVorl::alignmentDouble, bytes, mode);
}

bool KvMappingScheme::GetSemMappingElements(KvMappingElementArray& elements, KvIMode* mode) const {
    return Resolve<TemplateChain>(*this, KvVorl::mappingElements, elements, mode);
}

// The ValueCount form makes the walk deliver a number instead of the list. Resolve's result is
// dropped because the starting 0 already serves as the answer when nothing is written.
std::uint32_t KvMappingScheme::GetSemMappingKindSize(KvIMode* mode) const {
    std::uint32_t size = 0;
    Resolve<TemplateChain, ValueCount>(*this, KvVorl::mappingKind, size, mode);
    return size;
}

// ---------------------------------------------------------------------------------------------------------------
// The elements

namespace {

// An enumerator that does not exist is refused before the element is reached, since reaching one beyond the end
// appends it.
void RequireEnumerator(const KvAttributeBase& list, JbSymbol kind, JbSymbol value) {
    // The test is made on the entity that holds the list, since the element itself may not exist
    // yet. The list must therefore have an attribute pointer, which is dereferenced unchecked.
    KvRoot(JbEntityPtr(list.GetAttributePtr()->Parent()), true).TestEnumExistence(kind, value);
}

} // namespace

// Common path of most element getters. It takes the element through GetConstEntity, so a read does
// not go the appending way of the setters. When there is no entity at `i`, the && stops before the
// read, the result is false and `out` keeps what the caller put there.
template <class T> bool KvMappingElementArray::Read(JbSymbol attr, T& out, std::uint32_t i) const {
    KvRoot element = GetConstEntity(i);
    return element.GetEntityPtr() && KvRoot::ValueForm<T>::Read(element, attr, out, 0);
}

bool KvMappingElementArray::GetKind(JbSymbol& kind, std::uint32_t i) const { return Read(KvVorl::kind, kind, i); }

void KvMappingElementArray::SetKind(JbSymbol kind, std::uint32_t i) {
    RequireEnumerator(*this, KvVorl::mappingElementKind, kind);
    // The attribute and its enumeration have different names here, so both symbols are passed. In
    // SetDataTypeKind one symbol serves as both.
    GetEntity(i).SetEnum(KvVorl::kind, KvVorl::mappingElementKind, kind);
}

bool KvMappingElementArray::GetAxisNumber(std::int32_t& axis, std::uint32_t i) const {
    return Read(KvVorl::axisNumber, axis, i);
}

// Setting may lengthen the list: with two elements, index 2 appends a third and gives it this axis
// number. The same holds for the other setters that go through GetEntity.
void KvMappingElementArray::SetAxisNumber(std::int32_t axis, std::uint32_t i) {
    GetEntity(i).SetInteger(KvVorl::axisNumber, axis);
}

// A missing element, a missing value and a stored false all give false here. The overload with the
// reference tells a stored false from the rest by its result.
bool KvMappingElementArray::GetAxisDecrIndex(std::uint32_t i) const {
    bool on = false;
    GetAxisDecrIndex(on, i);
    return on;
}

bool KvMappingElementArray::GetAxisDecrIndex(bool& on, std::uint32_t i) const {
    return Read(KvVorl::axisDecrIndex, on, i);
}

void KvMappingElementArray::SetAxisDecrIndex(bool on, std::uint32_t i) {
    GetEntity(i).SetBoolean(KvVorl::axisDecrIndex, on);
}

bool KvMappingElementArray::GetDataType(KvNumberType& type, std::uint32_t i) const {
    KvRoot found;
    if (!Read(KvVorl::dataType, found, i))
        return false;
    // The value is read as a plain root first, so its kind is tested before it is wrapped as a
    // number type and before `type` is touched.
    found.TestIsKindOf(KvVorl::numberType);
    type = KvNumberType(found.GetEntityPtr(), true);
    return true;
}

void KvMappingElementArray::SetDataType(const KvNumberType& type, std::uint32_t i) {
    GetEntity(i).SetEntity(KvVorl::dataType, type.GetEntityPtr());
}

// Goes to GetString directly instead of through Read, and so has to repeat the check for a missing
// element.
bool KvMappingElementArray::GetMemberName(std::string& name, std::uint32_t i) const {
    KvRoot element = GetConstEntity(i);
    return element.GetEntityPtr() && element.GetString(KvVorl::memberName, name);
}

void KvMappingElementArray::SetMemberName(const std::string& name, std::uint32_t i) {
    GetEntity(i).SetString(KvVorl::memberName, name);
}

bool KvMappingElementArray::GetPointerSize(std::int32_t& bytes, std::uint32_t i) const {
    return Read(KvVorl::pointerSize, bytes, i);
}

void KvMappingElementArray::SetPointerSize(std::int32_t bytes, std::uint32_t i) {
    GetEntity(i).SetInteger(KvVorl::pointerSize, bytes);
}

bool KvMappingElementArray::GetDataTypeKind(JbSymbol& kind, std::uint32_t i) const {
    return Read(KvVorl::dataTypeKind, kind, i);
}

void KvMappingElementArray::SetDataTypeKind(JbSymbol kind, std::uint32_t i) {
    // Must stay ahead of GetEntity: with the order reversed, a refused kind could leave a newly
    // appended element behind.
    RequireEnumerator(*this, KvVorl::dataTypeKind, kind);
    GetEntity(i).SetEnum(KvVorl::dataTypeKind, KvVorl::dataTypeKind, kind);
}

// Starts from false and ignores the inner result, so an element without the flag counts as not
// multiplied.
bool KvMappingElementArray::GetMultiplied(std::uint32_t i) const {
    bool on = false;
    GetMultiplied(on, i);
    return on;
}

bool KvMappingElementArray::GetMultiplied(bool& on, std::uint32_t i) const { return Read(KvVorl::multiplied, on, i); }

void KvMappingElementArray::SetMultiplied(bool on, std::uint32_t i) { GetEntity(i).SetBoolean(KvVorl::multiplied, on); }

bool KvMappingElementArray::GetFixAxisSize(std::int32_t& size, std::uint32_t i) const {
    return Read(KvVorl::fixAxisSize, size, i);
}

// The size is stored as given; no range is checked here, so a caller that needs a positive size
// has to ensure it.
void KvMappingElementArray::SetFixAxisSize(std::int32_t size, std::uint32_t i) {
    GetEntity(i).SetInteger(KvVorl::fixAxisSize, size);
}
