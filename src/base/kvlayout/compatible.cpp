// Whether two mapping schemes lay one object out in memory the same way.

#include "vorl/cdesc.h"
#include "vorl/instr.h"
#include "vorl/layout.h"
#include "vorl/navigator.h"

#include <optional>

namespace {

using Elements = KvMappingElementArray;

// The verdicts of every rule here. `undecided` comes up where a rule needs the object and the one
// given is not valid; callers that want a yes must test for `compatible`, as 0 and -1 are both
// something else.
constexpr std::int32_t compatible = 1, undecided = 0, incompatible = -1;
// The amounts of _GetAmountOfKind beside a count of elements.
constexpr std::int32_t forAllAxes = -1, invalidMix = -2;

// Past the end, or where the kind cannot be read, the answer is a null symbol, which is no axis
// kind. The order check relies on this when one list runs out before the other.
JbSymbol KindAt(const Elements& elements, std::uint32_t i) {
    JbSymbol kind;
    return i < elements.Size() && elements.GetKind(kind, i) ? kind : JbSymbol();
}

bool IsAxisKind(JbSymbol kind) { return kind == KvVorl::axisSize || kind == KvVorl::axisValues; }

// Stays 0 where the element gives no axis number; -1 stands for all axes, and single axes count
// from 1.
std::int32_t AxisNumberAt(const Elements& elements, std::uint32_t i) {
    std::int32_t axis = 0;
    elements.GetAxisNumber(axis, i);
    return axis;
}

std::optional<KvNumberType> DataTypeAt(const Elements& elements, std::uint32_t i) {
    KvNumberType type;
    if (!elements.GetDataType(type, i))
        return std::nullopt;
    return type;
}

/// The element type of an instrumentation entity; raises JbSchemaException for any other object.
std::optional<KvBase> ElemTypeOf(const KvBase& object) {
    KvBase type;
    if (!KvInstrEntity(object.GetEntityPtr()).GetSemElemType(type))
        return std::nullopt;
    return type;
}

/// The signedness of a number type; false when nothing says.
bool IsSigned(const KvBase& type) {
    bool on = false;
    return KvNumberType(type.GetEntityPtr(), true).GetSemSigned(on) && on;
}

/// A verdict that is not yet given, or the one given.
using Verdict = std::optional<std::int32_t>;

/// The rule of a scheme marked as an array: every element of it has one number type.
class OneNumberType {
public:
    // Keeps a reference to the object, not a copy, so the object must outlive the rule.
    explicit OneNumberType(const KvBase& object) : object_(object) {}

    Verdict Of(const Elements& elements) {
        // The condition tests whether a verdict was given, not its value: `undecided` is 0 but
        // still ends the walk. No verdict at the end means that no element objected.
        for (std::uint32_t i = 0; i < elements.Size(); ++i)
            if (Verdict verdict = Element(elements, i))
                return verdict;
        return std::nullopt;
    }

private:
    Verdict Element(const Elements& elements, std::uint32_t i) {
        // A data type named by the element itself goes first, so a scheme that names one
        // everywhere is judged without an object.
        if (std::optional<KvNumberType> type = DataTypeAt(elements, i))
            return Agrees(*type);
        if (!object_.IsValid())
            return undecided;
        const JbSymbol kind = KindAt(elements, i);
        // Axis sizes and values without a data type take the object's own element type; points of
        // an axis must take that of the axis instead.
        if (kind == KvVorl::axisSize || kind == KvVorl::values) {
            std::optional<KvBase> type = ElemTypeOf(object_);
            return type ? Agrees(*type) : Verdict(incompatible);
        }
        std::int32_t axis = 0;
        if (kind != KvVorl::axisValues || !object_.IsKindOf(KvVorl::kv_map) || !elements.GetAxisNumber(axis, i))
            return incompatible;
        const KvNavigator map(object_);
        const std::uint32_t axes = KvMap(object_.GetEntityPtr(), true).GetSemNumberOfAxes();
        // An element for all axes brings in the type of each axis of the map, and each must agree
        // with the first type found.
        if (axis == -1) {
            for (std::uint32_t slot = 0; slot < axes; ++slot)
                if (Verdict verdict = AxisAgrees(map, slot))
                    return verdict;
            return std::nullopt;
        }
        // An element for an axis the map does not have is passed over: axis 3 on a map of two axes
        // neither objects nor sets the reference type.
        if (axis > 0 && static_cast<std::uint32_t>(axis) > axes)
            return std::nullopt;
        // Axis numbers count from 1 and slots from 0, so axis 2 reads slot 1. The test for numbers
        // below 1 keeps the subtraction from wrapping to a huge slot.
        return axis < 1 ? Verdict(incompatible) : AxisAgrees(map, static_cast<std::uint32_t>(axis - 1));
    }

    Verdict AxisAgrees(const KvNavigator& map, std::uint32_t slot) {
        KvNavigator axis;
        // The kind is tested before the element type is asked for, because `ElemTypeOf` raises for
        // anything but an instrumentation entity.
        if (!map.GetSemAxis(axis, slot) || !axis.GetCurrent().IsKindOf(KvVorl::instrEntity))
            return incompatible;
        std::optional<KvBase> type = ElemTypeOf(axis.GetCurrent());
        return type ? Agrees(*type) : Verdict(incompatible);
    }

    /// The first type found is the one every later type must agree with.
    Verdict Agrees(const KvBase& type) {
        if (!reference_) {
            reference_ = type;
            return std::nullopt;
        }
        return KvMappingScheme::_CompareNumberType(*reference_, type) ? Verdict() : Verdict(incompatible);
    }

    const KvBase& object_;
    std::optional<KvBase> reference_;
};

/// The rule of element pairs: elements of one kind (and one axis) have number types that agree.
Verdict PairsAgree(const Elements& own, const Elements& other, const KvBase& object) {
    // Compares every element with every one of the same kind on the other side, not by position,
    // so one element for all axes is held against each single-axis element it covers.
    for (std::uint32_t i = 0; i < own.Size(); ++i) {
        const JbSymbol kind = KindAt(own, i);
        for (std::uint32_t h = 0; h < other.Size(); ++h) {
            if (KindAt(other, h) != kind)
                continue;
            const std::int32_t a = AxisNumberAt(own, i), b = AxisNumberAt(other, h);
            // Different single axes are no pair: axis 1 against axis 2 is skipped, while -1 pairs
            // with any axis.
            if (IsAxisKind(kind) && a != -1 && b != -1 && a != b)
                continue;
            std::optional<KvNumberType> ownType = DataTypeAt(own, i), otherType = DataTypeAt(other, h);
            // With no type on either side there is nothing that could disagree; the object is not
            // consulted.
            if (!ownType && !otherType)
                continue;
            if (ownType && otherType) {
                if (!KvMappingScheme::_CompareNumberType(*ownType, *otherType))
                    return incompatible;
                continue;
            }
            if (!object.IsValid())
                return undecided;
            // Only the object's element type can stand in for the type that one side leaves out.
            if (kind != KvVorl::axisSize && !(kind == KvVorl::values && !ownType))
                return incompatible;
            std::optional<KvBase> missing = ElemTypeOf(object);
            if (!missing)
                return incompatible;
            const KvBase& given = ownType ? static_cast<const KvBase&>(*ownType) : *otherType;
            if (!KvMappingScheme::_CompareNumberType(given, *missing))
                return incompatible;
        }
    }
    return std::nullopt;
}

bool FlagsDiffer(const KvMappingScheme& a, const KvMappingScheme& b) {
    return a.GetIsAscii() != b.GetIsAscii() || a.GetIsLibBit() != b.GetIsLibBit() ||
           a.GetIsValBlk() != b.GetIsValBlk() || a.GetByRows() != b.GetByRows() ||
           a.GetAlternate() != b.GetAlternate() || a.GetIsEmbedded() != b.GetIsEmbedded();
}

} // namespace

// Gives the count, -1 for a single element covering all axes, or -2 for a mix that cannot be
// compared. Axis points for axes 1 and 2 give 2; one element with -1 gives -1; -1 together with
// axis 1 gives -2 in either order. An unreadable kind anywhere in the list also gives -2,
// whichever kind is counted.
std::int32_t KvMappingScheme::_GetAmountOfKind(const Elements& elements, JbSymbol kind) {
    std::int32_t amount = 0;
    for (std::uint32_t i = 0; i < elements.Size(); ++i) {
        JbSymbol k;
        if (!elements.GetKind(k, i))
            return invalidMix;
        if (k != kind)
            continue;
        std::int32_t axis = 0;
        if (IsAxisKind(kind) && elements.GetAxisNumber(axis, i) && axis == -1) {
            // Catches both single-axis elements counted before and a second element for all axes.
            if (amount != 0)
                return invalidMix;
            amount = forAllAxes;
        } else if (amount == forAllAxes) {
            return invalidMix;
        } else {
            ++amount;
        }
    }
    return amount;
}

std::int32_t KvMappingScheme::_QuickCompareOfMappingElements(const Elements& own, const Elements& other, JbSymbol kind,
                                                             const KvBase& object) {
    const std::int32_t a = _GetAmountOfKind(own, kind), b = _GetAmountOfKind(other, kind);
    if (a == invalidMix || b == invalidMix)
        return incompatible;
    if (a == b)
        return compatible;
    if (a == 0 || b == 0)
        return incompatible;
    // Here the amounts differ and neither is 0. Everything passes except `b` == 1 against -1 or a
    // larger `a`: 3 against 2 and 1 against -1 fit, 2 against 1 goes on to the map.
    if (a == forAllAxes ? b >= 2 : (b == forAllAxes || a < b || b >= 2))
        return compatible;
    // One element for one axis against one for all axes or several: it fits when the map has no further axis.
    if (!object.IsValid())
        return undecided;
    const KvMap map(object.GetEntityPtr());
    // `b` is 1 at this point: on a map of two axes 1 < 2 makes it incompatible, on a map of one
    // axis it fits.
    return static_cast<std::uint32_t>(b) < map.GetSemNumberOfAxes() ? incompatible : compatible;
}

// Walks both lists side by side, letting one element for all axes stand for a run of single-axis
// ones. Own points for axes 1 and 2, then values, match another list of points for -1, then
// values: the first step takes both own points against the one, the second pairs the values. Each
// pass advances an index or returns, so the walk ends.
bool KvMappingScheme::_CheckOrderOfMappingElements(const Elements& own, const Elements& other) {
    std::uint32_t i = 0, j = 0;
    JbSymbol last;
    while (i < own.Size()) {
        const JbSymbol a = KindAt(own, i), b = KindAt(other, j);
        if (a != b) {
            // A further element of the kind just matched, for one more axis, on either side.
            if (IsAxisKind(a) && a == last)
                ++i;
            else if (IsAxisKind(b) && b == last)
                ++j;
            else
                return false;
            continue;
        }
        last = a;
        if (!IsAxisKind(a)) {
            ++i;
            ++j;
            continue;
        }
        const std::int32_t axisA = AxisNumberAt(own, i), axisB = AxisNumberAt(other, j);
        if (axisA == axisB) {
            ++i;
            ++j;
        } else if (axisA == -1) {
            // The own element for all axes takes up the whole run of this kind on the other side,
            // however long.
            while (j < other.Size() && KindAt(other, j) == a)
                ++j;
            ++i;
        } else if (axisB == -1) {
            // Stops on the last own element of the run, so that the two steps after it leave both
            // lists just past the kind.
            while (i + 1 < own.Size() && KindAt(own, i + 1) == b)
                ++i;
            ++i;
            ++j;
        } else {
            return false;
        }
    }
    return true;
}

// Two types agree when both give a byte size, the sizes are equal and the signedness is the same;
// a size that cannot be read never agrees, not even with another unreadable one.
bool KvMappingScheme::_CompareNumberType(const KvBase& first, const KvBase& second) {
    std::int32_t a = 0, b = 0;
    if (!first.GetSemByteSize(a) || !second.GetSemByteSize(b) || a != b)
        return false;
    return IsSigned(first) == IsSigned(second);
}

// The checks run from scheme type and flags through amounts and order to number types, and the
// first that does not pass gives the answer. The order check presumes amounts that already fit.
// Swapping the two schemes can change the result, as the amount, array and pair rules treat the
// sides differently.
std::int32_t KvMappingScheme::IsASAP2CompatibleWith(const KvMappingScheme& other, const KvBase& object) const {
    if (!other.IsDefined() || other.TypeName() != TypeName() || FlagsDiffer(*this, other))
        return incompatible;
    const Elements own = GetMappingElements(), theirs = other.GetMappingElements();
    for (JbSymbol kind : {KvVorl::axisSize, KvVorl::axisValues, KvVorl::values})
        if (const std::int32_t quick = _QuickCompareOfMappingElements(own, theirs, kind, object); quick != compatible)
            return quick;
    if (!_CheckOrderOfMappingElements(own, theirs))
        return incompatible;
    // Only a scheme that is an array facing one that is not needs this rule, and it is the array's
    // elements that are tested.
    if (other.GetIsArray() && !GetIsArray())
        if (Verdict verdict = OneNumberType(object).Of(theirs))
            return *verdict;
    return PairsAgree(own, theirs, object).value_or(compatible);
}

// Uses this object as the one that supplies missing types and the number of axes. No mapping
// scheme of its own, or an undecided verdict, counts as not compatible.
bool KvBase::IsASAP2CompatibleWith(const KvMappingScheme& other) const {
    KvMappingScheme own;
    return GetMappingScheme(own) && own.IsASAP2CompatibleWith(other, *this) == 1;
}
