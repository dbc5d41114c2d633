// Whether another template of the project can serve in place of one: the same device, and blocks that cover
// this template's blocks with element types that compare equal.

#include "vorl/ifdata.h"
#include "vorl/iterators.h"
#include "vorl/manager.h"

#include <optional>
#include <string>

namespace {

using Types = KvAttributeArrayEmbedded<KvIfDataElementType>;

// A missing text reads as an empty one, so two templates that both lack a device identifier count
// as having the same one.
std::string TextOf(const KvRoot& entity, JbSymbol attr) {
    std::string text;
    entity.GetString(attr, text);
    return text;
}

// The optional keeps "no number" apart from 0: two missing numbers compare equal, but a missing
// one and a stored 0 do not.
std::optional<std::int32_t> IntegerOf(const KvRoot& entity, JbSymbol attr) {
    std::int32_t value = 0;
    if (!entity.GetInteger(attr, value))
        return std::nullopt;
    return value;
}

std::optional<JbSymbol> FormatOf(const KvIfDataElementType& type) {
    JbSymbol format;
    // As with the integers, a type without a format matches only another type without one.
    if (!type.GetFormat(format))
        return std::nullopt;
    return format;
}

// A number bound equals the same number; any two enumerators, which both mean "no bound", are equal.
bool BoundsEqual(const KvRoot& own, const KvRoot& their, JbSymbol attr) {
    // A bound present on one side only is already a difference, whatever it says. Past the next
    // check both sides have the attribute.
    if (own.HasAttribute(attr) != their.HasAttribute(attr))
        return false;
    if (!own.HasAttribute(attr))
        return true;
    // Yields the integer entity of a bound, or nothing when the bound is an enumerator or its
    // target cannot be used.
    auto numberOf = [attr](const KvRoot& holder) -> std::optional<KvRoot> {
        JbEntityPtr bound = holder.GetEntity(attr, 0);
        if (!bound || bound->IsDeleted() || bound->IsUndefined() || !bound->IsKindOf(KvVorl::integer))
            return std::nullopt;
        return KvRoot(bound, true);
    };
    const auto a = numberOf(own);
    const auto b = numberOf(their);
    // One side has a number and the other has not, for example 3 against an enumerator.
    if (a.has_value() != b.has_value())
        return false;
    // When a is empty, b is too, because of the check above, so neither is dereferenced. Otherwise
    // the numbers decide: 3 and 3 match, 3 and 4 do not.
    return !a || IntegerOf(*a, KvVorl::value) == IntegerOf(*b, KvVorl::value);
}

bool EnumMembersEqual(const KvIfDataElementAmlDataTypeEnum& own, const KvIfDataElementAmlDataTypeEnum& their) {
    KvAttributeArrayEmbedded<KvIfDataElementAmlDataTypeEnumMember> a, b;
    own.GetMembers(a);
    their.GetMembers(b);
    // Equal sizes are needed before the loop, which uses one index for both lists.
    if (a.Size() != b.Size())
        return false;
    for (std::uint32_t i = 0; i < a.Size(); ++i) {
        const auto x = a.Get(i);
        const auto y = b.Get(i);
        std::string tx, ty;
        const bool hx = x.GetEnumerator(tx), hy = y.GetEnumerator(ty);
        // Comparing hx with hy as well as the texts keeps a member without an enumerator apart
        // from one whose enumerator is an empty text. Members are paired by position, so A=0, B=1
        // does not equal B=1, A=0.
        if (hx != hy || tx != ty || IntegerOf(x, KvVorl::value) != IntegerOf(y, KvVorl::value))
            return false;
    }
    return true;
}

// The data types compare by their form: the very same number type, a special type of the same name, or
// enumerations with the same members in the same order. A type without data type is not compared.
bool DataTypesEqual(const KvIfDataElementAmlDataType& own, const KvIfDataElementAmlDataType& their) {
    // Number types are compared as entities, so both sides must refer to the same one.
    if (own.IsDataTypeOfType(KvVorl::numberType))
        return their.IsDataTypeOfType(KvVorl::numberType) &&
               own.GetEntity(KvVorl::dataType, 0) == their.GetEntity(KvVorl::dataType, 0);
    if (own.IsDataTypeOfType(KvVorl::ifDataElementAmlDataTypeSpecial)) {
        JbSymbol a, b;
        return their.IsDataTypeOfType(KvVorl::ifDataElementAmlDataTypeSpecial) && own.GetAmlDataTypeSpecial(a) &&
               their.GetAmlDataTypeSpecial(b) && a == b;
    }
    if (own.IsDataTypeOfType(KvVorl::ifDataElementAmlDataTypeEnum)) {
        KvIfDataElementAmlDataTypeEnum a, b;
        return their.IsDataTypeOfType(KvVorl::ifDataElementAmlDataTypeEnum) && own.GetAmlDataTypeEnum(a) &&
               their.GetAmlDataTypeEnum(b) && EnumMembersEqual(a, b);
    }
    return true;
}

bool AmlTypesEqual(const KvIfDataElementType& own, const KvIfDataElementType& their) {
    KvIfDataElementAmlDataType a, b;
    const bool ha = own.GetAmlDataType(a), hb = their.GetAmlDataType(b);
    if (ha != hb)
        return false;
    // Two element types that both lack a data type are equal. The value bound belongs to the data
    // type and is compared only when both have one.
    return !ha || (DataTypesEqual(a, b) && BoundsEqual(a, b, KvVorl::maxOccursOfValue));
}

// The first block of `candidate` that serves `scope`, when it is a block at all.
std::optional<KvIfDataBlock> BlockServing(const KvIfDataTemplate& candidate, JbSymbol scope) {
    // The lowest position wins when several blocks serve the scope. HasKind looks at all kinds of
    // a block, so the scope may stand anywhere among them.
    for (std::uint32_t i = 0; i < candidate.GetBlockSize(); ++i) {
        JbEntityPtr entity = candidate.GetEntity(KvVorl::blocks, i);
        if (!entity || entity->IsDeleted() || entity->IsUndefined() || !entity->IsKindOf(KvVorl::ifDataBlock))
            continue;
        KvIfDataBlock block(entity, true);
        if (block.HasKind(scope))
            return block;
    }
    return std::nullopt;
}

} // namespace

// The comparison runs one way: `theirs` may hold more types than are asked for, but each own type
// needs an equal partner. `pos` is the place to try first, and callers check the list sizes
// beforehand so that it lies within `theirs`.
bool KvIfDataTemplate::_CompareIfDataElements(const KvIfDataElementType& own, const Types& theirs,
                                              std::int32_t pos) const {
    KvIfDataElementType their = theirs.Get(static_cast<std::uint32_t>(pos));
    const std::string name = TextOf(own, KvVorl::name);
    if (!their.GetEntityPtr() || TextOf(their, KvVorl::name) != name) {
        // Named types may stand in another order; an unnamed one on either side only meets its counterpart at
        // the same place.
        if (name.empty() || (their.GetEntityPtr() && TextOf(their, KvVorl::name).empty()))
            return false;
        // The handle is emptied because the loop uses it as its "not found" mark. With own types
        // A, B against B, A, type A meets B at position 0 and is then found at position 1.
        their = KvIfDataElementType();
        // The first type of that name is taken. If it fails the checks below, no later type with
        // the same name is tried.
        for (std::uint32_t i = 0; i < theirs.Size() && !their.GetEntityPtr(); ++i)
            if (TextOf(theirs.Get(i), KvVorl::name) == name)
                their = theirs.Get(i);
        if (!their.GetEntityPtr())
            return false;
    }
    if (FormatOf(own) != FormatOf(their) || !BoundsEqual(own, their, KvVorl::maxOccursOfElement) ||
        !AmlTypesEqual(own, their))
        return false;
    Types ownSubs, theirSubs;
    own.GetSubElements(ownSubs);
    their.GetSubElements(theirSubs);
    // Extra sub-elements on the other side are allowed, missing ones are not. This also keeps
    // every `m` below within theirSubs.
    if (ownSubs.Size() > theirSubs.Size())
        return false;
    // Each level repeats the whole comparison for its children; a type without sub-elements ends
    // the descent.
    for (std::uint32_t m = 0; m < ownSubs.Size(); ++m)
        if (!_CompareIfDataElements(ownSubs.Get(m), theirSubs, static_cast<std::int32_t>(m)))
            return false;
    return true;
}

bool KvIfDataTemplate::GetSemanticTemplate(KvIfDataTemplate& other) const {
    const std::string ident = TextOf(*this, KvVorl::deviceIdent);
    const KvManager* manager = GetKvManager();
    if (!manager)
        return false;
    for (auto it = manager->IfDataTemplateBegin(); it != manager->IfDataTemplateEnd(); it.Next()) {
        const KvIfDataTemplate candidate = *it;
        // Without the second test a template would find itself, as it meets its own requirements.
        if (!candidate.IsDefined() || candidate == *this)
            continue;
        // A cheap filter before the block comparison: another device, or fewer blocks than this
        // template has, rules the candidate out.
        if (TextOf(candidate, KvVorl::deviceIdent) != ident || candidate.GetBlockSize() < GetBlockSize())
            continue;
        bool fits = true;
        for (std::uint32_t b = 0; b < GetBlockSize() && fits; ++b) {
            JbEntityPtr entity = GetEntity(KvVorl::blocks, b);
            // An own reference that leads to no block asks nothing of the candidate.
            if (!entity || entity->IsDeleted() || entity->IsUndefined() || !entity->IsKindOf(KvVorl::ifDataBlock))
                continue;
            const KvIfDataBlock own(entity, true);
            // Blocks are paired by kind and not by position. Only the first kind of the own block
            // is asked for, and one block of the candidate may serve several own blocks.
            const auto their = BlockServing(candidate, own.GetKind(0));
            Types ownTypes, theirTypes;
            own.GetElementTypes(ownTypes);
            if (!their) {
                fits = false;
                break;
            }
            their->GetElementTypes(theirTypes);
            // Besides rejecting a shorter list, this ensures that each position passed to
            // _CompareIfDataElements exists in theirTypes.
            if (ownTypes.Size() > theirTypes.Size()) {
                fits = false;
                break;
            }
            for (std::uint32_t i = 0; i < ownTypes.Size() && fits; ++i)
                fits = _CompareIfDataElements(ownTypes.Get(i), theirTypes, static_cast<std::int32_t>(i));
        }
        // The first fitting candidate in the manager's order is returned. Until then `other` is
        // left alone, so it is unchanged when the result is false.
        if (fits) {
            other = candidate;
            return true;
        }
    }
    return false;
}
