// The initial value of a type or instance as a block of internal values: reading it from the stored value
// entities, with the dimensions of an axis or map, and writing a block back with its repeated tails left out.

#include "vorl/inherit.h"
#include "vorl/instr.h"
#include "vorl/messages.h"
#include "vorl/navigator.h"

#include "kvbase/typerange.h"
#include "kvvorl/library.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

namespace {

std::uint32_t U(std::int32_t value) { return static_cast<std::uint32_t>(value); }

bool IsWhole(double value) { return std::floor(value) == value; }

// Whether the sizes are each at least 1 and their product stays within the positions of a block.
bool Addressable(std::int32_t r0, std::int32_t r1, std::int32_t r2) {
    std::int64_t product = 1;
    for (std::int32_t size : {r0, r1, r2}) {
        if (size < 1)
            return false;
        product *= size;
        if (product > std::numeric_limits<std::int32_t>::max())
            return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// Positions in a block, in the layout that the caller chose

class Grid {
public:
    Grid(const KvIValues& values, bool cLayout)
        : values_(values), reversed_(!cLayout), held_(values.GetInternalSize()) {
        // Positions grow with every index only where each size is at least 1 and none wraps; only then can a
        // position beyond the held elements tell that the rest of a row, a layer or the block is 0.
        ordered_ = Addressable(values.GetRSize(0), values.GetRSize(1), values.GetRSize(2));
    }

    /// The number of points of axis `axis`.
    std::int32_t Points(std::int32_t axis) const { return values_.GetESize(reversed_, axis); }
    std::int32_t Pos(std::int32_t x, std::int32_t y, std::int32_t z) const {
        return values_.EIndex(reversed_, x, y, z);
    }
    double At(std::int32_t x, std::int32_t y, std::int32_t z) const { return values_.GetInternalElem(Pos(x, y, z)); }

    // From where on the elements of a row, the rows of a layer or the layers are all 0.
    std::int32_t ZeroFromElement(std::int32_t y, std::int32_t z) const {
        return FirstBeyond(Points(0), [&](std::int32_t x) { return Pos(x, y, z); });
    }
    std::int32_t ZeroFromRow(std::int32_t z) const {
        return FirstBeyond(Points(1), [&](std::int32_t y) { return Pos(0, y, z); });
    }
    std::int32_t ZeroFromLayer() const {
        return FirstBeyond(Points(2), [&](std::int32_t z) { return Pos(0, 0, z); });
    }

    bool SameRow(std::int32_t y1, std::int32_t y2, std::int32_t z1, std::int32_t z2) const {
        const std::int32_t end = std::max(ZeroFromElement(y1, z1), ZeroFromElement(y2, z2));
        for (std::int32_t x = 0; x < end; ++x)
            if (At(x, y1, z1) != At(x, y2, z2))
                return false;
        return true;
    }
    bool SameLayer(std::int32_t z1, std::int32_t z2) const {
        const std::int32_t end = std::max(ZeroFromRow(z1), ZeroFromRow(z2));
        for (std::int32_t y = 0; y < end; ++y)
            if (!SameRow(y, y, z1, z2))
                return false;
        return true;
    }

private:
    template <class PosOf> std::int32_t FirstBeyond(std::int32_t count, PosOf pos) const {
        if (!ordered_)
            return count;
        std::int32_t k = 0;
        while (k < count && pos(k) < held_)
            ++k;
        return k;
    }

    const KvIValues& values_;
    bool reversed_;
    std::int32_t held_;
    bool ordered_;
};

// How many of `count` items to store: trailing items equal to the one before them are left out, but one always
// stays. The items from `limit` on are known to equal each other, so the comparisons end there.
template <class Same> std::int32_t Kept(std::int32_t count, std::int32_t limit, Same same) {
    if (count <= 0)
        return 0;
    std::int32_t kept = limit < count ? std::max(limit, 0) + 1 : count;
    while (kept > 1 && same(kept - 1, kept - 2))
        --kept;
    return kept;
}

// ---------------------------------------------------------------------------------------------------------------
// Reading

/// The navigator to an entity, which names it in messages and sends them: made when a message needs it, since
/// finding an entity's place among its enclosing entities reads them and says nothing.
class LazyNavigator {
public:
    explicit LazyNavigator(const KvBase& entity) : entity_(entity) {}

    const KvNavigator& Get() const {
        if (!made_)
            made_.emplace(entity_);
        return *made_;
    }

private:
    const KvBase& entity_;
    mutable std::optional<KvNavigator> made_;
};

/// The texts that name the entity and its type in messages, made when a message needs them.
class MessageNames {
public:
    MessageNames(const std::string& name, const std::string& typeName) : name_(name), typeName_(typeName) {}
    MessageNames(const LazyNavigator& navigator, const std::string& name, const KvBase& type)
        : navigator_(&navigator), type_(type) {
        if (!name.empty())
            name_ = name;
    }

    const std::string& Name() const {
        if (!name_)
            name_ = navigator_->Get().GetRepName();
        return *name_;
    }
    const std::string& TypeName() const {
        if (!typeName_)
            typeName_ = type_.GetEntityPtr() ? type_.GetRepName() : std::string("**no type**");
        return *typeName_;
    }

private:
    const LazyNavigator* navigator_ = nullptr;
    KvBase type_;
    mutable std::optional<std::string> name_, typeName_;
};

/// The range of the entity's type that the values are checked against.
struct Range {
    double lower = std::numeric_limits<double>::lowest();
    double upper = std::numeric_limits<double>::max();
    bool isReal = false;
    bool Outside(double value) const { return value > upper || value < lower; }
    std::string Text(double value) const { return KvVorl::FormatValue(value, isReal); }
};

std::string IndexText(std::int32_t dim, std::int32_t x, std::int32_t y, std::int32_t z) {
    auto group = [](std::int32_t i) { return "[" + std::to_string(i) + "]"; };
    switch (dim) {
    case 1:
        return group(x);
    case 2:
        return group(y) + group(x);
    default:
        return group(z) + group(y) + group(x);
    }
}

// The elements of one row (a valReal or valInt entity) into row `y` of layer `z`; an element missing at the end
// repeats the last one. With `check` each element read is tested against the range. Whether every finding was
// accepted.
bool RowInto(const KvBase& owner, const JbEntity* row, KvIValues& block, const Grid& grid, std::int32_t y,
             std::int32_t z, bool check, const Range& range, const MessageNames& names) {
    if (!row)
        return true;
    const JbSymbol kind = row->Kind();
    if (kind == KvVorl::valExpression)
        return owner.SemError(Msg::InitValueKindNotSupported, names.Name(), "valExpression");
    const bool integers = kind == KvVorl::valInt;
    if (!integers && kind != KvVorl::valReal)
        return true;
    JbConstAttributePtr content = row->ConstAttribute(KvVorl::value);
    const std::uint32_t held = content ? content->Size() : 0;
    bool ok = true;
    double current = 0.0;
    for (std::int32_t x = 0; x < grid.Points(0); ++x) {
        if (U(x) < held) {
            std::int32_t integer = 0;
            if (integers)
                current = content->GetLong(U(x), integer) ? integer : 0.0;
            else if (!content->GetDouble(U(x), current))
                current = 0.0;
            if (check && range.Outside(current))
                ok = owner.SemError(Msg::InitElementOutOfRange, names.Name(),
                                    integers ? range.Text(current) : KvVorl::FormatRealValue(current),
                                    IndexText(block.GetDim(), x, y, z), names.TypeName(), range.Text(range.lower),
                                    range.Text(range.upper)) &&
                     ok;
            if (check && !range.isReal && !IsWhole(current))
                ok =
                    owner.SemError(Msg::NotIntegerValue, names.Name(), "value", KvVorl::FormatRealValue(current)) && ok;
        }
        block.SetInternalElem(current, grid.Pos(x, y, z));
    }
    return ok;
}

class Reader {
public:
    Reader(const KvBase& entity, bool cLayout, bool rangeCheck, const std::string& name)
        : entity_(entity), navigator_(entity), cLayout_(cLayout), rangeCheck_(rangeCheck), name_(name) {}

    bool Read(KvIValues& values, KvIMode* mode) {
        KvBaseValue stored;
        bool ok = entity_.GetSemValue(stored, mode);
        std::int32_t dim = 0;
        std::int32_t sizes[3] = {1, 1, 1};
        if (entity_.IsKindOf(KvVorl::axis)) {
            dim = 1;
            const KvAxis axis = entity_.As<KvAxis>();
            equidistant_ = axis.GetSemEquidistantStart(start_) && axis.GetSemEquidistantShift(shift_);
            if (equidistant_) {
                ok = shift_ >= 0.0;
                if (mode)
                    mode->SetReadOnly(true);
            }
            if (!axis.GetSemAxisSize(sizes[0]))
                ok = false;
        } else if (entity_.IsKindOf(KvVorl::kv_map)) {
            ok = MapSizes(dim, sizes) && ok;
        }
        ok = Addressable(sizes[0], sizes[1], sizes[2]) && ok;
        KvIValues block(dim, sizes[0], sizes[1], sizes[2]);
        Grid grid(block, cLayout_);
        ReadRange();
        MessageNames names(navigator_, name_, type_);
        if (ok) {
            if (dim == 0)
                ok = Scalar(stored, block, names);
            else if (equidistant_)
                ok = Points(block, grid, names);
            else if (stored.Size() > 0)
                ok = Rows(stored, block, grid, names);
        }
        values = std::move(block);
        if (mode)
            mode->SetValid(ok);
        return ok;
    }

private:
    // The sizes of the map's axes, in storage order; false when there is no list, or not one to three axes, or
    // an axis without size.
    bool MapSizes(std::int32_t& dim, std::int32_t (&sizes)[3]) const {
        KvAxisArray axes;
        if (!entity_.As<KvMap>().GetSemAxes(axes))
            return false;
        const std::uint32_t count = axes.Size();
        dim = static_cast<std::int32_t>(std::min<std::uint32_t>(count, 3));
        bool ok = count <= 3;
        for (std::int32_t d = 0; d < dim; ++d)
            if (!axes.GetAxisSize(sizes[cLayout_ ? dim - 1 - d : d], U(d)))
                ok = false;
        return ok;
    }

    void ReadRange() {
        if (!rangeCheck_ || !entity_.GetSemType(type_, 0))
            return;
        bool isEnum = false;
        const kvvorl::LazyText name([this] { return type_.GetRepName(); });
        kvbase::RangeOfFound(type_, range_.lower, range_.upper, isEnum, range_.isReal, true, name);
    }

    bool Scalar(const KvBaseValue& stored, KvIValues& block, const MessageNames& names) const {
        bool ok = true, isText = false;
        std::string text;
        double value = 0.0;
        JbConstAttributePtr list = stored.GetConstAttributePtr();
        for (std::uint32_t i = 0; list && i < list->Size(); ++i)
            if (JbEntity* element = list->EntityAt(i))
                ok = ScalarElement(*element, i == 0, value, text, isText) && ok;
        if (isText) {
            block.SetIsString(true);
            block.SetString(text);
            return ok;
        }
        block.SetInternalElem(value, block.Index(0, 0, 0));
        if (!rangeCheck_)
            return ok;
        if (range_.Outside(value))
            return navigator_.Get().SemError(Msg::InitValueOutOfRange, names.Name(), range_.Text(value),
                                             names.TypeName(), range_.Text(range_.lower), range_.Text(range_.upper)) &&
                   ok;
        if (!range_.isReal && !IsWhole(value))
            return navigator_.Get().SemError(Msg::NotIntegerValue, names.Name(), "value",
                                             KvVorl::FormatRealValue(value)) &&
                   ok;
        return ok;
    }

    // One element of a scalar's list: a text of any element is appended; only the first gives a number. False
    // when the number is an expression that cannot be evaluated.
    static bool ScalarElement(JbEntity& element, bool first, double& value, std::string& text, bool& isText) {
        const JbSymbol kind = element.Kind();
        if (element.IsKindOf(KvVorl::val)) {
            if (kind == KvVorl::valString) {
                isText = true;
                if (JbConstAttributePtr stored = element.ConstAttribute(KvVorl::value))
                    text += stored->StringAt(0);
                return true;
            }
            if (!first)
                return true;
            if (kind == KvVorl::valArray) {
                JbConstAttributePtr layer = element.ConstAttribute(KvVorl::value);
                JbEntity* head = layer ? layer->EntityAt(0) : nullptr;
                return !head || Number(*head, value);
            }
            return Number(element, value);
        }
        // A define or enumerator that was removed gives nothing, as one without a value does.
        if (element.IsDeleted())
            return true;
        if (kind == KvVorl::cEnumerator) {
            std::int32_t integer = 0;
            if (first && KvCEnumerator(JbEntityPtr(&element), true).GetSemIntValue(integer))
                value = integer;
            return true;
        }
        if (kind == KvVorl::cDefine)
            return DefineValue(KvCDefine(JbEntityPtr(&element), true), first, value, text, isText);
        return true;
    }

    // The number of a valReal, valInt or valExpression; other kinds leave `value`. False for an expression that
    // cannot be evaluated, which CalculateValue has reported.
    static bool Number(JbEntity& entity, double& value) {
        const JbSymbol kind = entity.Kind();
        if (kind == KvVorl::valExpression)
            return Calculated(KvValExpression(JbEntityPtr(&entity), true), value);
        JbConstAttributePtr stored = entity.ConstAttribute(KvVorl::value);
        if (!stored)
            return true;
        if (kind == KvVorl::valReal) {
            stored->GetDouble(0, value);
        } else if (kind == KvVorl::valInt) {
            std::int32_t integer = 0;
            if (stored->GetLong(0, integer))
                value = integer;
        }
        return true;
    }

    static bool Calculated(const KvValExpression& expression, double& value) {
        // CalculateValue leaves the type of an empty expression as it was, and its 0.0 stands; a failure gives
        // ValTypeNone and a 1.0 that is no value at all.
        KvValExpression::EValType type = KvValExpression::ValTypeInt;
        const double result = expression.CalculateValue(type);
        if (type == KvValExpression::ValTypeNone)
            return false;
        value = result;
        return true;
    }

    static bool DefineValue(const KvCDefine& define, bool first, double& value, std::string& text, bool& isText) {
        JbSymbol kind;
        if (!define.GetTypeOfValue(kind))
            return true;
        if (kind == KvVorl::valString) {
            std::string joined;
            if (define.GetStringValue(joined))
                text += joined;
            isText = true;
            return true;
        }
        if (!first)
            return true;
        if (kind == KvVorl::valReal) {
            define.GetRealValue(value);
        } else if (kind == KvVorl::valInt) {
            std::int32_t integer = 0;
            if (define.GetIntValue(integer))
                value = integer;
        } else if (kind == KvVorl::valExpression) {
            KvValExpression expression;
            if (define.GetExpressionValue(expression))
                return Calculated(expression, value);
        }
        return true;
    }

    // The computed points of an equidistant axis, with their range checks.
    bool Points(KvIValues& block, const Grid& grid, const MessageNames& names) const {
        const std::int32_t count = grid.Points(0);
        for (std::int32_t i = 0; i < count; ++i)
            block.SetInternalElem(i * shift_ + start_, grid.Pos(i, 0, 0));
        if (!rangeCheck_)
            return true;
        bool ok = true;
        if (!range_.isReal) {
            if (!IsWhole(start_))
                ok = navigator_.Get().SemError(Msg::NotIntegerValue, names.Name(), "equidistantStart",
                                               KvVorl::FormatRealValue(start_)) &&
                     ok;
            if (!IsWhole(shift_))
                ok = navigator_.Get().SemError(Msg::NotIntegerValue, names.Name(), "equidistantShift",
                                               KvVorl::FormatRealValue(shift_)) &&
                     ok;
        }
        for (double point : {start_, (count - 1) * shift_ + start_})
            if (range_.Outside(point))
                ok =
                    navigator_.Get().SemError(Msg::InitValueOutOfRange, names.Name(), range_.Text(point),
                                              names.TypeName(), range_.Text(range_.lower), range_.Text(range_.upper)) &&
                    ok;
        return ok;
    }

    // The rows of a value of one to three dimensions.
    bool Rows(const KvBaseValue& stored, KvIValues& block, const Grid& grid, const MessageNames& names) const {
        JbConstAttributePtr list = stored.GetConstAttributePtr();
        const JbEntity* first = list->EntityAt(0);
        const bool firstIsArray = first && first->Kind() == KvVorl::valArray;
        switch (block.GetDim()) {
        case 1: {
            const JbEntity* row = first;
            if (firstIsArray)
                if (JbConstAttributePtr rows = first->ConstAttribute(KvVorl::value); rows && rows->Size() > 0)
                    row = rows->EntityAt(0);
            return RowInto(entity_, row, block, grid, 0, 0, rangeCheck_, range_, names);
        }
        case 2:
            return Layer(firstIsArray ? first->ConstAttribute(KvVorl::value) : list, block, grid, 0, rangeCheck_,
                         names);
        default: {
            bool ok = true;
            const JbEntity* layer = nullptr;
            for (std::int32_t z = 0; z < grid.Points(2); ++z) {
                const bool fresh = U(z) < list->Size();
                if (fresh)
                    layer = list->EntityAt(U(z));
                const bool layered = layer && layer->Kind() == KvVorl::valArray;
                // Rows held directly in the value make every layer the same; they are checked once.
                const bool check = rangeCheck_ && fresh && (layered || z == 0);
                ok = Layer(layered ? layer->ConstAttribute(KvVorl::value) : list, block, grid, z, check, names) && ok;
            }
            return ok;
        }
        }
    }

    // The rows of layer `z`; past the last row given, that row stands for the rest, unchecked.
    bool Layer(const JbConstAttributePtr& rows, KvIValues& block, const Grid& grid, std::int32_t z, bool check,
               const MessageNames& names) const {
        const std::uint32_t count = rows ? rows->Size() : 0;
        if (count == 0)
            return true;
        bool ok = true;
        const JbEntity* row = nullptr;
        for (std::int32_t y = 0; y < grid.Points(1); ++y) {
            const bool fresh = U(y) < count;
            if (fresh)
                row = rows->EntityAt(U(y));
            ok = RowInto(entity_, row, block, grid, y, z, check && fresh, range_, names) && ok;
        }
        return ok;
    }

    const KvBase& entity_;
    LazyNavigator navigator_;
    bool cLayout_, rangeCheck_;
    const std::string& name_;
    bool equidistant_ = false;
    double start_ = 0.0, shift_ = -1.0;
    KvBase type_;
    Range range_;
};

} // namespace

bool KvBase::GetSemIValues(KvIValues& values, bool cLayout, KvIMode* mode, bool rangeCheck,
                           const std::string& name) const {
    return Reader(*this, cLayout, rangeCheck, name).Read(values, mode);
}

bool KvBase::_SetRow(const KvVal& row, KvIValues& values, bool cLayout, std::int32_t rowIndex, std::int32_t layer,
                     bool rangeCheck, bool isReal, double lower, double upper, const std::string& name,
                     const std::string& typeName) const {
    Range range;
    range.lower = lower;
    range.upper = upper;
    range.isReal = isReal;
    return RowInto(*this, row.GetEntityPtr().operator->(), values, Grid(values, cLayout), rowIndex, layer, rangeCheck,
                   range, MessageNames(name, typeName));
}

// ---------------------------------------------------------------------------------------------------------------
// Writing

void KvBase::SetSemIValues(const KvIValues& values, bool cLayout) {
    KvBaseValue list = GetValue();
    list.RemoveAll();
    if (values.IsString()) {
        list.AddVal(KvVorl::valString).SetString(values.GetString());
        return;
    }
    KvValArray noLayer;
    KvBaseValue noList;
    const Grid grid(values, cLayout);
    switch (values.GetDim()) {
    case 0:
        list.AddVal(KvVorl::valReal).GetValReal().Add(values.GetInternalElem(values.Index(0, 0, 0)));
        return;
    case 1: {
        KvVal row = list.AddVal(KvVorl::valReal);
        _AddValRealRow(values, row, cLayout, values.GetInternalSize(), 0, 0);
        return;
    }
    case 2:
        _AddValRealArray(values, noLayer, list, cLayout, grid.Points(1), 0);
        return;
    default: {
        const std::int32_t layers = Kept(grid.Points(2), grid.ZeroFromLayer(),
                                         [&](std::int32_t z1, std::int32_t z2) { return grid.SameLayer(z1, z2); });
        for (std::int32_t z = 0; z < layers; ++z) {
            KvValArray rows = list.AddVal(KvVorl::valArray).GetValArray();
            _AddValRealArray(values, rows, noList, cLayout, grid.Points(1), z);
        }
    }
    }
}

void KvBase::_AddValRealArray(const KvIValues& values, KvValArray& layerList, KvBaseValue& baseList, bool cLayout,
                              std::int32_t rowLimit, std::int32_t layer) const {
    const Grid grid(values, cLayout);
    const std::int32_t rows =
        Kept(grid.Points(1), std::min(rowLimit, grid.ZeroFromRow(layer)),
             [&](std::int32_t y1, std::int32_t y2) { return grid.SameRow(y1, y2, layer, layer); });
    for (std::int32_t y = 0; y < rows; ++y) {
        KvVal row = layerList.IsValid() ? layerList.AddVal(KvVorl::valReal) : baseList.AddVal(KvVorl::valReal);
        _AddValRealRow(values, row, cLayout, grid.Points(0), y, layer);
    }
}

void KvBase::_AddValRealRow(const KvIValues& values, KvVal& row, bool cLayout, std::int32_t elemLimit,
                            std::int32_t rowIndex, std::int32_t layer) const {
    const Grid grid(values, cLayout);
    const std::int32_t kept = Kept(
        grid.Points(0), std::min(elemLimit, grid.ZeroFromElement(rowIndex, layer)),
        [&](std::int32_t x1, std::int32_t x2) { return grid.At(x1, rowIndex, layer) == grid.At(x2, rowIndex, layer); });
    KvValReal reals = row.GetValReal();
    for (std::int32_t x = 0; x < kept; ++x)
        reals.Add(grid.At(x, rowIndex, layer));
}
