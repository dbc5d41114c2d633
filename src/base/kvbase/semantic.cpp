// The semantic getters of types and instances: which chain each attribute inherits along, and when a value is
// not the caller's to change.

#include "vorl/cal.h"
#include "vorl/cdesc.h"
#include "vorl/inherit.h"
#include "vorl/layout.h"

#include "kvbase/arraysize.h"
#include "kvbase/chain.h"

#include <algorithm>
#include <vector>

namespace kvbase {

// Goes backwards over the references: the tag is the first one whose member list refers to the
// enumerator. Further tags are not looked at, and without one `tag` stays as it was.
bool EnumTagOf(const KvBase& enumerator, KvBase& tag) {
    KvEntity::RevRefIterator first = enumerator.RevRefBegin(KvVorl::cTag, KvVorl::members);
    if (first == enumerator.RevRefEnd())
        return false;
    tag = KvBase(first.Entity(), true);
    return true;
}

} // namespace kvbase

namespace {

// Only the existence of the link matters; the definition that Link delivers is thrown away.
bool HasInstanceOf(const KvBase& e) {
    KvBase definition;
    return kvbase::Link(e, KvVorl::instanceOf, definition);
}

bool HasEnclosing(const KvBase& e) {
    KvBase parent;
    return e.GetParent(parent);
}

/// Marks the caller's word read-only when `rule` holds; the rule is asked only when there is a word.
template <class Rule> bool ReadOnlyWhen(bool found, KvIMode* mode, Rule rule) {
    // The callers pass the Resolve call as `found`, so the word is already filled when the rule
    // reads it. The rule runs even if nothing was found, which lets a missing value be marked too.
    // The flag is only ever set here, never cleared.
    if (mode && rule(*mode))
        mode->SetReadOnly(true);
    return found;
}

bool Always(const KvIMode&) { return true; }
bool WhenIndirect(const KvIMode& word) { return word.IsIndirect(); }

/// What the definition supplies is the definition's to change.
auto FromDefinition(const KvBase& e) {
    // The lambda holds `e` by reference and must not outlive it. The cheap look at the word comes
    // first, so the link is looked up only for a value that is not indirect.
    return [&e](const KvIMode& word) { return word.IsIndirect() || HasInstanceOf(e); };
}

/// What the definition or the enclosing entity supplies, or would supply, is theirs to change.
auto FromOutside(const KvBase& e) {
    // An entity with its own value, no definition but an enclosing entity still gets a read-only
    // word: the first two tests fail and HasEnclosing decides.
    return [&e](const KvIMode& word) { return word.IsIndirect() || HasInstanceOf(e) || HasEnclosing(e); };
}

/// An enumerator's files are those of the enum tag that lists it.
template <class Getter> bool FromEnumTag(const KvBase& e, bool found, KvIMode* mode, Getter getter) {
    // A value already found along the chain wins, and entities other than enumerators pass through
    // with their word untouched.
    if (found || !e.IsKindOf(KvVorl::cEnumerator))
        return found;
    KvBase tag;
    if (kvbase::EnumTagOf(e, tag))
        found = getter(tag);
    // This has to follow the getter, which may have written the same word from the tag's point of
    // view, where the value can be the tag's own. For the enumerator it comes from elsewhere. The
    // flags are set even if no tag was found.
    if (mode) {
        mode->SetReadOnly(true);
        mode->SetIndirect(true);
    }
    return found;
}

/// A mapping scheme whose last array dimension is the length of a string.
bool IsAsciiScheme(const KvMappingScheme& scheme) {
    bool ascii = false;
    if (scheme.GetSemIsAscii(ascii) && ascii)
        return true;
    // Reached also when isAscii was found but is false, so the kind and name of the scheme can
    // still make it an ASCII scheme.
    return (scheme.IsKindOf(KvVorl::mappingSchemeCBase) || scheme.IsKindOf(KvVorl::mappingSchemeParameter)) &&
           scheme.InstanceName().Text() == "3";
}

bool HasAsciiScheme(const KvBase& e) {
    KvMappingScheme scheme;
    return e.GetSemMappingScheme(scheme) && IsAsciiScheme(scheme);
}

/// The walk of GetSemArraySize, collecting the value origin in `word` (the rule for listed members only when
/// `origin` asks for it).
class ArraySizeWalk {
public:
    // The walk writes straight into the caller's size and word, which must outlive it. One object
    // serves one walk, because the remembered failures are not reset.
    ArraySizeWalk(KvBaseArraySize& out, KvIMode& word, bool origin) : out_(out), word_(word), origin_(origin) {}

    // Looks in a fixed order: the entity's own size, the stop at array elements, the remembered
    // failures, then the links. Bound comes first so that links leading round in a circle cannot
    // recurse without end.
    bool From(const KvBase& e, std::int32_t depth) {
        kvbase::Bound(depth, e);
        if (e.GetArraySize(out_)) {
            word_.SetValid(true);
            return true;
        }
        // An array element never has an array size, neither its own nor an inherited one.
        if (kvbase::IsArrayElement(e)) {
            word_.SetReadOnly(true);
            return false;
        }
        const JbEntity* entity = e.GetEntityPtr().get();
        if (std::find(failed_.begin(), failed_.end(), entity) != failed_.end())
            return false;
        bool found = Beyond(e, depth);
        // The flag is read after Beyond, which may just have set it, so the branching entity
        // itself is remembered as well. Example: V has type A and element type B, and both lead to
        // C. If A's side finds nothing, C and A are remembered, and B's side stops at C at once.
        if (!found && remember_)
            failed_.push_back(entity);
        return found;
    }

private:
    bool Beyond(const KvBase& e, std::int32_t depth) {
        KvBase next;
        // A definition takes precedence over the type links: if it yields no size, the search ends
        // there and the entity's own type is not tried.
        if (kvbase::Link(e, KvVorl::instanceOf, next)) {
            bool found = Inherited(next, depth);
            // Affects the word alone, not the size, so the costly member lookup is skipped when
            // the caller wants no origin.
            if (origin_ && IsListedMember(e))
                word_.SetReadOnly(true);
            return found;
        }
        // A pointer's array size is its own: the type's describes what it points to.
        KvBase type, elemType;
        const bool hasType = e.TypeName() != KvVorl::cPointer && kvbase::Link(e, KvVorl::type, type);
        const bool hasElemType = e.IsKindOf(KvVorl::instrEntity) && kvbase::Link(e, KvVorl::elemType, elemType);
        // Only an entity with both links makes the walk branch. From there on what found nothing is remembered,
        // so that types reached along both branches are walked once.
        remember_ = remember_ || (hasType && hasElemType);
        // The type is asked first, and the element type only when the type is absent or yields
        // nothing.
        return (hasType && Inherited(type, depth)) || (hasElemType && Inherited(elemType, depth));
    }

    bool Inherited(const KvBase& next, std::int32_t depth) {
        if (!From(next, depth + 1))
            return false;
        // Set while the recursion returns, after a size was found further on. A size found on the
        // starting entity passes no Inherited call and so is not marked indirect here.
        word_.SetIndirect(true);
        return true;
    }

    /// Whether the enclosing entity lists `e` among its calibration or compound members.
    static bool IsListedMember(const KvBase& e) {
        KvBase parent, member;
        KvBaseMembers members;
        if (!e.GetParent(parent))
            return false;
        // Members are matched by type name and instance name, not by identity. The compound
        // members are searched only if the calibration members gave no match.
        return (parent.GetSemCalMembers(members) && members.GetBase(member, e.TypeName(), e.InstanceName())) ||
               (parent.GetSemCompoundMembers(members) && members.GetBase(member, e.TypeName(), e.InstanceName()));
    }

    KvBaseArraySize& out_;
    KvIMode& word_;
    const bool origin_;
    // Once set it stays set for the rest of the walk. A walk along a single chain leaves it false
    // and stores nothing.
    bool remember_ = false;
    // Compared by address only and never dereferenced.
    std::vector<const JbEntity*> failed_;
};

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// The entity's own values

bool KvBase::GetSemTypedef(bool& on, KvIMode* mode) const {
    return Resolve<TemplateChain>(*this, KvVorl::kv_typedef, on, mode);
}

// Read-only whatever its origin, even when the value is the entity's own.
bool KvBase::GetSemIsConst(bool& on, KvIMode* mode) const {
    return ReadOnlyWhen(Resolve<TemplateChain>(*this, KvVorl::isConst, on, mode), mode, Always);
}

bool KvBase::GetSemCompoundMembers(KvBaseMembers& members, KvIMode* mode) const {
    return Resolve<TemplateChain>(*this, KvVorl::compoundMembers, members, mode);
}

// ---------------------------------------------------------------------------------------------------------------
// Along the type chain

bool KvBase::GetSemMappingScheme(KvMappingScheme& scheme, KvIMode* mode) const {
    // A scheme of the entity's own gets no read-only mark from this rule, while one that arrives
    // through the chain does.
    return ReadOnlyWhen(Resolve<TypeChain>(*this, KvVorl::mappingScheme, scheme, mode), mode, WhenIndirect);
}

bool KvBase::GetSemByteSize(std::int32_t& bytes, KvIMode* mode) const {
    return ReadOnlyWhen(Resolve<TypeChain>(*this, KvVorl::byteSize, bytes, mode), mode, Always);
}

bool KvBase::GetSemBitSize(std::int32_t& bits, KvIMode* mode) const {
    return ReadOnlyWhen(Resolve<TypeChain>(*this, KvVorl::bitSize, bits, mode), mode, Always);
}

bool KvBase::GetSemByteOffset(std::int32_t& bytes, KvIMode* mode) const {
    return ReadOnlyWhen(Resolve<TypeChain>(*this, KvVorl::byteOffset, bytes, mode), mode, Always);
}

bool KvBase::GetSemBitOffset(std::int32_t& bits, KvIMode* mode) const {
    return ReadOnlyWhen(Resolve<TypeChain>(*this, KvVorl::bitOffset, bits, mode), mode, Always);
}

// A width stored on the entity itself is still read-only once the entity has a definition.
bool KvBase::GetSemBitFieldWidth(std::int32_t& bits, KvIMode* mode) const {
    return ReadOnlyWhen(Resolve<TypeChain>(*this, KvVorl::bitFieldWidth, bits, mode), mode, FromDefinition(*this));
}

bool KvBase::GetSemCalMembers(KvBaseMembers& members, KvIMode* mode) const {
    return Resolve<TypeChain>(*this, KvVorl::calMembers, members, mode);
}

bool KvBase::GetSemValue(KvBaseValue& values, KvIMode* mode) const {
    return Resolve<TypeChain>(*this, KvVorl::value, values, mode);
}

bool KvBase::GetSemObjectArraySize(KvValInt& sizes, KvIMode* mode) const {
    return ReadOnlyWhen(Resolve<TypeChain>(*this, KvVorl::objectArraySize, sizes, mode), mode, Always);
}

// Uses the general type chain, whereas GetSemArraySize runs ArraySizeWalk with its special cases.
// The read-only rule is the same in both.
bool KvBase::_GetSemArraySize(KvBaseArraySize& sizes, KvIMode* mode) const {
    return ReadOnlyWhen(Resolve<TypeChain>(*this, KvVorl::arraySize, sizes, mode), mode, FromDefinition(*this));
}

bool KvBase::GetSemArraySize(KvBaseArraySize& sizes, KvIMode* mode) const {
    // A local word is needed even if the caller passes none, because the result is read from its
    // valid flag.
    KvIMode word;
    ArraySizeWalk(sizes, word, mode != nullptr).From(*this, 0);
    if (word.IsIndirect() || HasInstanceOf(*this))
        word.SetReadOnly(true);
    SetIMode(KvVorl::arraySize, mode, word);
    return word.IsValid();
}

// ---------------------------------------------------------------------------------------------------------------
// Along the enclosing entities, then the type chain

bool KvBase::GetSemCalFunction(KvCalFunction& function, KvIMode* mode) const {
    return Resolve<EnclosingOrTypeChain>(*this, KvVorl::calFunction, function, mode);
}

bool KvBase::GetSemCalFunctionLocal(KvCalFunction& function, KvIMode* mode) const {
    return Resolve<EnclosingOrTypeChain>(*this, KvVorl::calFunctionLocal, function, mode);
}

bool KvBase::GetSemCalComponent(KvCalComponent& component, KvIMode* mode) const {
    return Resolve<EnclosingOrTypeChain>(*this, KvVorl::calComponent, component, mode);
}

// ---------------------------------------------------------------------------------------------------------------
// Along the enclosing entities

bool KvBase::GetSemDeclFile(KvCFile& file, KvIMode* mode) const {
    bool found = Resolve<EnclosingChain>(*this, KvVorl::declFile, file, mode);
    // The tag is asked through the same getter and with the same word, so its own enclosing
    // entities count as well.
    found = FromEnumTag(*this, found, mode, [&](const KvBase& tag) { return tag.GetSemDeclFile(file, mode); });
    return ReadOnlyWhen(found, mode, FromOutside(*this));
}

bool KvBase::GetSemDefFile(KvCFile& file, KvIMode* mode) const {
    bool found = Resolve<EnclosingChain>(*this, KvVorl::defFile, file, mode);
    // Types are read-only here in addition to the outside rule, which GetSemDeclFile does not
    // require. The enum tag is not consulted for a definition file.
    return ReadOnlyWhen(found, mode, [this](const KvIMode& word) { return FromOutside(*this)(word) || IsType(); });
}

namespace {

/// The source sections of one side, read from the entity's container.
struct DefFileSections {
    // Adapts the reader to the form Resolve calls. The side is fixed by the type, since the
    // signature has no room for it.
    static bool Read(const KvRoot& e, JbSymbol a, KvAttributeArray<KvSourceSection>& out, std::uint32_t pos) {
        return KvVorl::GetDefFileSourceSections(e, a, out, pos);
    }
};
struct DeclFileSections {
    static bool Read(const KvRoot& e, JbSymbol a, KvAttributeArray<KvSourceSection>& out, std::uint32_t pos) {
        return KvVorl::GetDeclFileSourceSections(e, a, out, pos);
    }
};

} // namespace

// The attribute and position are ignored: the call always reads the whole list for the definition
// file.
bool KvVorl::GetDefFileSourceSections(const KvRoot& e, JbSymbol, KvAttributeArray<KvSourceSection>& out,
                                      std::uint32_t) {
    return KvBase(e.GetEntityPtr(), true).GetSourceSections(KvVorl::defFile, out);
}

bool KvVorl::GetDeclFileSourceSections(const KvRoot& e, JbSymbol, KvAttributeArray<KvSourceSection>& out,
                                       std::uint32_t) {
    return KvBase(e.GetEntityPtr(), true).GetSourceSections(KvVorl::declFile, out);
}

bool KvBase::GetSemSourceSections(JbSymbol side, KvAttributeArray<KvSourceSection>& sections, KvIMode* mode) const {
    // Any side other than defFile is treated as the declaration side.
    const bool definition = side == KvVorl::defFile;
    bool found = definition ? Resolve<EnclosingChain, DefFileSections>(*this, KvVorl::sourceSection, sections, mode)
                            : Resolve<EnclosingChain, DeclFileSections>(*this, KvVorl::sourceSection, sections, mode);
    found = FromEnumTag(*this, found, mode,
                        [&](const KvBase& tag) { return tag.GetSemSourceSections(side, sections, mode); });
    // Being a type makes only the definition's sections read-only, in line with GetSemDefFile and
    // GetSemDeclFile.
    return ReadOnlyWhen(found, mode, [this, definition](const KvIMode& word) {
        return FromOutside(*this)(word) || (definition && IsType());
    });
}

bool KvBase::GetSemMemoryRegion(KvMemRegion& region, KvIMode* mode) const {
    return ReadOnlyWhen(Resolve<EnclosingChain>(*this, KvVorl::memoryRegion, region, mode), mode, FromOutside(*this));
}

bool KvBase::GetSemIsVolatile(bool& on, KvIMode* mode) const {
    return ReadOnlyWhen(Resolve<EnclosingChain>(*this, KvVorl::isVolatile, on, mode), mode, FromOutside(*this));
}

bool KvBase::GetSemIsStatic(bool& on, KvIMode* mode) const {
    return ReadOnlyWhen(Resolve<EnclosingChain>(*this, KvVorl::isStatic, on, mode), mode, FromOutside(*this));
}

bool KvBase::GetSemModifier(JbSymbol& modifier, KvIMode* mode) const {
    // Kept apart from the caller's word so that the indirect and valid flags are at hand even when
    // `mode` is null.
    KvIMode word;
    if (Resolve<EnclosingChain>(*this, KvVorl::modifier, modifier, &word)) {
        if (word.IsIndirect())
            word.SetReadOnly(true);
    } else {
        // Without a modifier of its own or of its enclosing entities, an entity has that of its files.
        KvCFile file;
        // The definition file goes first. If it is missing or carries no modifier, the declaration
        // file is asked. A modifier from a file is marked valid and indirect, but not read-only at
        // this point.
        if ((GetSemDefFile(file) && file.GetEnum(KvVorl::modifier, modifier)) ||
            (GetSemDeclFile(file) && file.GetEnum(KvVorl::modifier, modifier))) {
            word.SetValid(true);
            word.SetIndirect(true);
        }
    }
    if (!mode)
        return word.IsValid();
    // Applies to a missing modifier as well. It follows the null check, so callers without a word
    // are spared these lookups.
    if (HasInstanceOf(*this) || HasEnclosing(*this))
        word.SetReadOnly(true);
    *mode = word;
    return word.IsValid();
}

// Passes position 0 because the ValueCount form asks for the number of groups, not for one of
// them. GetSemCalGroup uses the same helper to fetch a single group.
std::uint32_t KvBase::GetSemCalGroupSize(KvIMode* mode) const {
    std::uint32_t count = 0;
    KvVorl::GetSemFromParents<ValueCount>(*this, count, KvVorl::calGroup, 0, mode);
    return count;
}

bool KvBase::GetSemCalGroup(KvCalGroup& group, std::uint32_t pos, KvIMode* mode) const {
    return KvVorl::GetSemFromParents(*this, group, KvVorl::calGroup, pos, mode);
}

std::uint32_t KvBase::GetSemVarCriterionSize(KvIMode* mode) const {
    std::uint32_t count = 0;
    KvVorl::GetSemFromParents<ValueCount>(*this, count, KvVorl::varCriterion, 0, mode);
    return count;
}

bool KvBase::GetSemVarCriterion(KvVarCriterion& criterion, std::uint32_t pos, KvIMode* mode) const {
    return KvVorl::GetSemFromParents(*this, criterion, KvVorl::varCriterion, pos, mode);
}

// ---------------------------------------------------------------------------------------------------------------
// Integer array sizes

std::int32_t KvBase::GetSemIntArraySize(KvIMode* mode) const {
    KvBaseArraySize sizes;
    std::int32_t count = 0;
    if (GetSemArraySize(sizes, mode)) {
        count = static_cast<std::int32_t>(sizes.Size());
        // The string length is not counted as a dimension: sizes 4 and 10 with an ASCII scheme
        // give 1, and a single size 10 gives 0. The test for a positive count keeps the result
        // from becoming -1.
        if (count > 0 && HasAsciiScheme(*this))
            --count;
    }
    // No dimension left means no integer array, so the valid flag is withdrawn even though a size
    // may have been found.
    if (count == 0 && mode)
        mode->SetValid(false);
    return count;
}

std::int32_t KvBase::GetSemIntArraySize(std::int32_t& d1, std::int32_t& d2, std::int32_t& d3, KvIMode* mode) const {
    KvBaseArraySize sizes;
    bool hasSizes = false;
    return kvbase::IntArraySize(*this, d1, d2, d3, mode, sizes, hasSizes);
}

std::int32_t kvbase::IntArraySize(const KvBase& self, std::int32_t& d1, std::int32_t& d2, std::int32_t& d3,
                                  KvIMode* mode, KvBaseArraySize& sizes, bool& hasSizes) {
    // A dimension that does not exist stays at -1, so all three are reset before anything is
    // looked up.
    d1 = d2 = d3 = -1;
    std::int32_t count = 0;
    hasSizes = self.GetSemArraySize(sizes, mode);
    if (hasSizes) {
        count = static_cast<std::int32_t>(sizes.Size());
        std::int32_t* dims[] = {&d1, &d2, &d3};
        // At most three sizes are written, but the count is not capped: sizes 2, 3, 4 and 5 return
        // 4 and fill only the first three. With an ASCII scheme the string length is still
        // written: 4 and 10 give d1 = 4 and d2 = 10, yet the result is 1.
        for (std::uint32_t i = 0; i < 3 && i < sizes.Size(); ++i)
            *dims[i] = sizes.GetSemInteger(i);
        if (count > 0 && HasAsciiScheme(self))
            --count;
    } else {
        // An element of a string array is one string: its length is the last dimension of the array.
        KvBase parent;
        KvBaseArraySize outer;
        // For an element of an array sized 4 and 10 with an ASCII scheme, d1 becomes 10 while the
        // count stays 0. The caller has to read d1 to get the length, as the valid flag is cleared
        // below. Without an ASCII scheme d1 stays -1, but the word is still made read-only.
        if (self.GetParent(parent) && parent.GetSemArraySize(outer) && outer.Size() > 0) {
            if (HasAsciiScheme(self))
                d1 = outer.GetSemInteger(outer.Size() - 1);
            if (mode)
                mode->SetReadOnly(true);
        }
    }
    if (count == 0 && mode)
        mode->SetValid(false);
    return count;
}
