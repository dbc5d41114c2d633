// The address of a navigator position: the root's address, then level by level the offsets of members and
// array elements.

#include "vorl/layout.h"
#include "vorl/navigator.h"

#include "kvbase/chain.h"

#include <algorithm>

namespace {

// Addresses wrap as the 32-bit address space does, so the arithmetic is unsigned, also where it ends in the signed
// bit offset.
std::uint32_t U(std::int32_t value) { return static_cast<std::uint32_t>(value); }
std::int32_t S(std::uint32_t value) { return static_cast<std::int32_t>(value); }
std::int32_t Times(std::int32_t a, std::int32_t b) { return S(U(a) * U(b)); }
std::int32_t Plus(std::int32_t a, std::int32_t b) { return S(U(a) + U(b)); }

/// Carries whole bytes of the bit offset into the address (signed division, as the bit offset may be negative).
void Carry(std::uint32_t& address, std::int32_t& bits) {
    address += U(bits / 8);
    bits %= 8;
}

/// Whether the elements of an array lie bit by bit: a bit-library scheme, by flag or by its predefined name.
bool IsLibBit(const KvBase& element) {
    KvMappingScheme scheme;
    if (!element.GetSemMappingScheme(scheme))
        return false;
    bool on = false;
    return (scheme.GetSemIsLibBit(on) && on) ||
           (scheme.IsKindOf(KvVorl::mappingSchemeOnline) && scheme.InstanceName() == KvVorl::onlineBitlib) ||
           (scheme.IsKindOf(KvVorl::mappingSchemeParameter) && scheme.InstanceName() == KvVorl::parameterBitlib);
}

/// The bytes a row of `count` elements of `bits` bits takes beyond their whole bytes, padded to a byte.
std::int32_t RowPadding(std::int32_t count, std::int32_t bits) {
    return bits > 0 ? static_cast<std::int32_t>((U(Times(count, bits)) - 1) / 8 + 1) : 0;
}

/// An index the navigator does not give (-1) counts as the first.
std::int32_t Index(std::int32_t index) { return std::max(index, 0); }

/// The address walk.
class Address {
public:
    explicit Address(const KvNavigator& navigator) : navigator_(navigator) {}

    bool Run(std::uint32_t& address, std::int32_t& bitOffset) {
        if (navigator_.Size() == 0)
            return false;
        for (std::uint32_t level = 0; level < navigator_.Size(); ++level)
            if (!Place(level))
                return false;
        address = address_;
        bitOffset = bits_;
        return true;
    }

private:
    bool Place(std::uint32_t level) {
        switch (navigator_.GetKind(level)) {
        case KvVorl::mkRoot:
        case KvVorl::mkCompoundMember:
        case KvVorl::mkTagMember:
            return PlaceMember(level);
        case KvVorl::mkArrayElem:
            return level > 0 && PlaceElement(level);
        default:
            return true;
        }
    }

    bool PlaceMember(std::uint32_t level) {
        KvBase entity = navigator_.GetElem(level);
        std::int32_t bytes = 0;
        if (!entity.GetSemByteOffset(bytes) || (level == 0 && bytes == 0))
            return false;
        address_ += U(bytes);
        std::int32_t bits = 0;
        if (entity.GetSemBitOffset(bits) && bits >= 0)
            bits_ = Plus(bits_, bits);
        Carry(address_, bits_);
        return true;
    }

    bool PlaceElement(std::uint32_t level) {
        KvBase element = navigator_.GetElem(level);
        std::int32_t bytes = 0, bits = 0;
        kvbase::TypeChainEntities chain(element);
        kvbase::FindAlong(chain, KvVorl::byteSize, bytes);
        kvbase::FindAlong(chain, KvVorl::bitSize, bits);
        if (IsLibBit(element)) {
            bytes = 0;
            bits = 1;
            libBit_ = true;
        } else if (bytes == 0 && bits == 0) {
            return false;
        }
        std::int32_t d1 = -1, d2 = -1, d3 = -1;
        std::int32_t dims = navigator_.GetElem(level - 1).GetSemIntArraySize(d1, d2, d3);
        // An element named by fewer indices than its array has stands at the start of its row or layer.
        std::int32_t i = Index(navigator_.GetDim1(level)), j = Index(navigator_.GetDim2(level)),
                     k = Index(navigator_.GetDim3(level));
        // An element of an array of strings is a whole string: the length stands after the counted dimensions.
        switch (dims) {
        case 0:
            break;
        case 1:
            if (d2 >= 0)
                bytes = Times(bytes, d2);
            address_ += U(Times(i, bytes));
            bits_ = Plus(bits_, Times(i, bits));
            break;
        case 2:
            if (d3 >= 0)
                bytes = Times(bytes, d3);
            address_ += U(Times(i, Plus(Times(d2, bytes), RowPadding(d2, bits)))) + U(Times(j, bytes));
            bits_ = Plus(bits_, Times(j, bits));
            break;
        case 3:
            address_ +=
                U(Times(Plus(Times(i, d2), j), Plus(Times(d3, bytes), RowPadding(d3, bits)))) + U(Times(k, bytes));
            bits_ = Plus(bits_, Times(k, bits));
            break;
        default:
            break;
        }
        Carry(address_, bits_);
        // Bit libraries count their bits from the top of the byte.
        if (libBit_)
            bits_ = 7 - bits_;
        return true;
    }

    const KvNavigator& navigator_;
    std::uint32_t address_ = 0;
    std::int32_t bits_ = 0;
    bool libBit_ = false;
};

} // namespace

bool KvNavigator::CalculateAddress(std::uint32_t& address, std::int32_t& bitOffset) const {
    return Address(*this).Run(address, bitOffset);
}
