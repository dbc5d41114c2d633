// What an entity's type decides for it: which own values a new type makes superfluous, whether an instance is
// constant, and the range of values it can hold.

#include "vorl/cdesc.h"
#include "vorl/inherit.h"
#include "vorl/layout.h"
#include "vorl/messages.h"
#include "vorl/project.h"

#include "ormlib/manager.h"

#include "kvbase/chain.h"
#include "kvbase/typerange.h"
#include "kvvorl/library.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

namespace {

// ---------------------------------------------------------------------------------------------------------------
// Type change

/// Attributes that belong to the entity whatever its type supplies.
bool IsKeptOnTypeChange(JbSymbol attr) {
    static const JbSymbol kept[] = {KvVorl::declFile,     KvVorl::defFile,  KvVorl::responsible,   KvVorl::kv_typedef,
                                    KvVorl::calFunction,  KvVorl::calGroup, KvVorl::sourceSection, KvVorl::calComponent,
                                    KvVorl::memoryRegion, KvVorl::value,    KvVorl::isTemplate};
    for (JbSymbol k : kept)
        if (k == attr)
            return true;
    return false;
}

/// Whether `type` supplies the attribute: it or its template has it, even empty, or its type chain does.
bool Supplies(const KvBase& type, JbSymbol attr) {
    if (!type.GetEntityPtr()->Meta()->HasAttribute(attr))
        return false;
    JbConstAttributePtr found;
    return KvRoot::Resolve<KvRoot::TypeChain>(type, attr, found, nullptr);
}

/// Whether any chain of links from `start` (instanceOf, type, element type) reaches `target`. Each entity is
/// visited once, so a chain that runs in a circle elsewhere ends too.
bool LeadsTo(const KvBase& start, const KvBase& target) {
    std::vector<const JbEntity*> seen;
    std::vector<KvBase> pending{start};
    while (!pending.empty()) {
        KvBase e = pending.back();
        pending.pop_back();
        if (e == target)
            return true;
        if (std::find(seen.begin(), seen.end(), e.GetEntityPtr().get()) != seen.end())
            continue;
        seen.push_back(e.GetEntityPtr().get());
        KvBase next;
        for (JbSymbol link : {KvVorl::instanceOf, KvVorl::type, KvVorl::elemType})
            if ((link != KvVorl::elemType || e.IsKindOf(KvVorl::instrEntity)) && kvbase::Link(e, link, next))
                pending.push_back(next);
    }
    return false;
}

/// A top-level instance of the type "bit" belongs in bit-addressable memory, and one of any other type out of
/// it: the instance moves to the project's default region of the other sort, where there is one.
void PlaceByBitType(KvBase& e) {
    KvBase type, parent;
    if (!e.GetSemType(type, 0) || e.IsType() || e.GetParent(parent))
        return;
    const bool isBit = type.InstanceName() == KvVorl::bit;
    KvMemRegion region, target;
    bool bitAddressable = false;
    const bool inBitMemory =
        e.GetSemMemoryRegion(region) && region.GetSemIsBitAddressable(bitAddressable) && bitAddressable;
    if (inBitMemory == isBit)
        return;
    KvProjectSettings settings;
    if (!e.GetProjectSettings(settings))
        return;
    if (isBit ? settings.GetSemBitDataRegion(target) : settings.GetSemRamDataRegion(target))
        e.SetMemoryRegion(target);
}

// ---------------------------------------------------------------------------------------------------------------
// Value range

/// The number type that an enum's values are stored in: "int", else "signed int", else "unsigned int".
bool EnumNumberType(const KvBase& e, KvBase& number) {
    JbEntityManager* database = e.GetEntityPtr()->GetManager();
    if (!database)
        return false;
    for (JbSymbol name : {KvVorl::kv_int, KvVorl::signedInt, KvVorl::unsignedInt})
        if (JbEntityPtr found = database->Entity({KvVorl::numberType, name})) {
            number = KvBase(found, true);
            return true;
        }
    return false;
}

/// The range of a two's-complement or unsigned integer of `width` bits (at least 1).
void IntegerRange(std::int32_t width, bool isSigned, double& min, double& max) {
    if (width > 64) {
        // Beyond what 64-bit integers hold the bounds are powers of two, which doubles hold exactly.
        min = isSigned ? -std::ldexp(1.0, width - 1) : 0.0;
        max = isSigned ? std::ldexp(1.0, width - 1) - 1.0 : std::ldexp(1.0, width) - 1.0;
        return;
    }
    if (isSigned) {
        std::int64_t top = width == 64 ? std::numeric_limits<std::int64_t>::max()
                                       : static_cast<std::int64_t>((std::uint64_t{1} << (width - 1)) - 1);
        min = static_cast<double>(-top - 1);
        max = static_cast<double>(top);
    } else {
        std::uint64_t top = width == 64 ? std::numeric_limits<std::uint64_t>::max() : (std::uint64_t{1} << width) - 1;
        min = 0.0;
        max = static_cast<double>(top);
    }
}

// The number type whose range a value of type `t` has: `t` itself, or for an enum the int type. An enum
// without one is an internal assertion; a struct or union, or anything else, is reported when `report` asks.
bool RangeNumberType(const KvBase& self, const KvBase& t, bool& isEnum, bool report, const kvvorl::LazyText& name,
                     KvBase& number) {
    JbSymbol tagKind;
    if (t.IsKindOf(KvVorl::numberType)) {
        number = t;
        return true;
    }
    if (t.IsKindOf(KvVorl::cTag) && t.GetEnum(KvVorl::kind, tagKind) && tagKind == KvVorl::kv_enum) {
        isEnum = true;
        if (EnumNumberType(self, number))
            return true;
        const std::string text = t.GetRepName() + " has enum type, but there is no int type";
        self.KvAssert(false, Msg::AssertionFailed, __builtin_FILE(), __builtin_LINE(), text);
        return false;
    }
    if (!report)
        return false;
    if (t.IsKindOf(KvVorl::cTag))
        self.SemError(Msg::NoNumberTypeButTag, name.Get(), t.GetRepName());
    else
        self.SemError(Msg::NoNumberType, name.Get());
    return false;
}

} // namespace

bool KvBase::_ChangeSemType(const KvBase& type, bool isElemType) {
    const JbSymbol link = isElemType ? KvVorl::elemType : KvVorl::type;
    if (!type.IsValid()) {
        RemoveValues(link);
        PlaceByBitType(*this);
        return true;
    }
    // A type that is this entity, or whose chain comes back to it, would make the chain a circle.
    if (LeadsTo(type, *this))
        return false;
    std::vector<JbSymbol> emptied;
    const bool isPointer = TypeName() == KvVorl::cPointer;
    for (auto a = Alive().AttributeBegin(); a != Alive().AttributeEnd(); ++a) {
        JbSymbol name = (*a)->Name();
        // The link being set is replaced below, not taken over from the type.
        if (name == link || IsKeptOnTypeChange(name))
            continue;
        if (isPointer && (name == KvVorl::type || name == KvVorl::arraySize))
            continue;
        if (Supplies(type, name))
            emptied.push_back(name);
    }
    for (JbSymbol name : emptied)
        Alive().Attribute(name)->RemoveAll();
    SetEntity(link, type.GetEntityPtr(), 0);
    PlaceByBitType(*this);
    if (emptied.empty())
        return true;
    std::string words;
    for (JbSymbol name : emptied)
        words.append(words.empty() ? "" : ", ").append(KvVorl::GetKindDisplayWord(name));
    return SemWarning(Msg::AttributesDeletedForType, GetRepName(), words);
}

void KvBase::SetSemIsConst() {
    bool isConst = false;
    const bool constNow = GetSemIsConst(isConst) && isConst;
    KvBase parent;
    const bool topLevel = !GetParent(parent);
    if (topLevel && !IsType()) {
        KvMemRegion region;
        JbSymbol regionType;
        const bool readOnlyMemory = GetSemMemoryRegion(region) && region.GetSemRegionType(regionType) &&
                                    (regionType == KvVorl::romCode || regionType == KvVorl::romData);
        if (readOnlyMemory && !IsKindOf(KvVorl::online)) {
            if (!constNow)
                SetIsConst(true);
        } else if (constNow) {
            RemoveValues(KvVorl::isConst);
        }
        return;
    }
    if (topLevel && TypeName() == KvVorl::cPointer)
        return;
    if (HasAttribute(KvVorl::isConst))
        RemoveValues(KvVorl::isConst);
}

bool KvBase::_GetTypeMinMax(double& min, double& max, bool& isEnum, bool& isReal, bool report, std::string name) const {
    const kvvorl::LazyText text([&] { return name.empty() ? GetRepName() : name; });
    return kvbase::TypeRange(*this, min, max, isEnum, isReal, report, text);
}

KvBase kvbase::RangeType(const KvBase& self) {
    KvBase type;
    return self.GetSemType(type, 0) ? type : self;
}

namespace {

bool RangeAlong(const KvBase& self, const KvBase& t, kvbase::TypeChainEntities& chain, double& min, double& max,
                bool& isEnum, bool& isReal, bool report, const kvvorl::LazyText& name, bool* clean);

} // namespace

bool kvbase::TypeRange(const KvBase& self, double& min, double& max, bool& isEnum, bool& isReal, bool report,
                       const kvvorl::LazyText& name, bool* clean) {
    return RangeOfType(self, RangeType(self), min, max, isEnum, isReal, report, name, clean);
}

bool kvbase::RangeOfFound(const KvBase& found, double& min, double& max, bool& isEnum, bool& isReal, bool report,
                          const kvvorl::LazyText& name, bool* clean) {
    KvBase definition;
    if (Link(found, KvVorl::instanceOf, definition))
        return RangeOfType(found, RangeType(found), min, max, isEnum, isReal, report, name, clean);
    TypeChainEntities alone = TypeChainEntities::Alone(found);
    return RangeAlong(found, found, alone, min, max, isEnum, isReal, report, name, clean);
}

bool kvbase::RangeOfType(const KvBase& self, const KvBase& t, double& min, double& max, bool& isEnum, bool& isReal,
                         bool report, const kvvorl::LazyText& name, bool* clean) {
    // The type chain of `self` ended at `t`, so only a definition of its own leads on from it.
    KvBase definition;
    TypeChainEntities chain =
        Link(t, KvVorl::instanceOf, definition) ? TypeChainEntities(t) : TypeChainEntities::Alone(t);
    return RangeAlong(self, t, chain, min, max, isEnum, isReal, report, name, clean);
}

namespace {

// The range of `t` for `self`, where `chain` holds the entities of the type chain from `t`.
bool RangeAlong(const KvBase& self, const KvBase& t, kvbase::TypeChainEntities& chain, double& min, double& max,
                bool& isEnum, bool& isReal, bool report, const kvvorl::LazyText& name, bool* clean) {
    using kvbase::FindAlong;
    using kvbase::TypeChainEntities;
    isEnum = false;
    isReal = false;
    bool notAsked = true;
    if (!clean)
        clean = &notAsked;
    *clean = true;
    auto typeText = [&t] { return t.GetRepName(); };

    KvMappingScheme scheme;
    bool libBit = false;
    if (FindAlong(chain, KvVorl::mappingScheme, scheme) && scheme.GetSemIsLibBit(libBit) && libBit) {
        min = 0.0;
        max = 1.0;
        return true;
    }

    KvBase number;
    const bool answer = RangeNumberType(self, t, isEnum, report, name, number);
    *clean = answer;
    if (!number.IsValid()) {
        min = -2147483648.0;
        max = 4294967295.0;
        return false;
    }

    // The number type is most often the type itself, whose chain the scheme's search has walked already.
    std::optional<TypeChainEntities> ofNumber;
    TypeChainEntities& numberChain = number == t ? chain : ofNumber.emplace(number);
    bool isSigned = false;
    std::int32_t bytes = 0, bits = 0;
    FindAlong(numberChain, KvVorl::kv_signed, isSigned);
    FindAlong(numberChain, KvVorl::byteSize, bytes);
    FindAlong(numberChain, KvVorl::bitSize, bits);
    number.GetBoolean(KvVorl::isReal, isReal);
    // Sizes that add up to no bit at all count as none, whichever of the two is given.
    const std::int64_t width = std::int64_t{bits} + 8 * std::int64_t{bytes};
    if ((bytes < 1 && bits < 1) || width < 1) {
        min = 0.0;
        max = 127.0;
        *clean = false;
        return self.SemError(Msg::TypeWithoutSize, name.Get(), typeText());
    }
    if (isReal) {
        const bool single = bytes <= 4;
        max = single ? static_cast<double>(std::numeric_limits<float>::max()) : std::numeric_limits<double>::max();
        min = -max;
        return answer;
    }
    // Doubles end at 2^1024: a wider type has no finite bound.
    IntegerRange(static_cast<std::int32_t>(std::min<std::int64_t>(width, 1025)), isSigned, min, max);
    return answer;
}

} // namespace
