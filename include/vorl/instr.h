#pragma once
// Measurements, parameters, axes and maps, with their rasters, updates and corrections.

#include "vorl/cdesc.h"

class KvIConversion;

class KvInstrEntity : public KvKind<KvBase, KvVorl::instrEntity> {
public:
    using KvKind::KvKind;

    // Internal conversion
    /// The conversion of the entity's internal values, built from the conversion it holds or inherits along its
    /// type chain and limited to the internal values of its physical limits; the builder's fallback when there
    /// is no usable one. Always true: problems are reported (messages 1200, 1201) only when `ok` is given, and
    /// clear *ok.
    bool GetSemIConversion(KvIConversion& conv, bool* ok = nullptr) const;
};

class KvOnline : public KvKind<KvInstrEntity, KvVorl::online> {
public:
    using KvKind::KvKind;
};

class KvCalEntity : public KvKind<KvInstrEntity, KvVorl::calEntity> {
public:
    using KvKind::KvKind;
};

class KvParameter : public KvKind<KvCalEntity, KvVorl::parameter> {
public:
    using KvKind::KvKind;
};

class KvAxis : public KvKind<KvCalEntity, KvVorl::axis> {
public:
    using KvKind::KvKind;

    // Axes
    // The plain accessors read the axis's own value or its template's. The semantic getters take the own value,
    // else the one found along the type chain; those marked "as a definition gives it" also say read-only where
    // the value is found elsewhere or the axis is an instance of another. The integer forms of the real values
    // round to the nearest whole number, halves upward (2.5 gives 3, -2.5 gives -2); their setters store the
    // number as a real.

    /// A virtual axis has no memory of its own and cannot be tuned.
    bool GetIsVirtual() const { return GetBoolean(KvVorl::isVirtual); }
    bool GetIsVirtual(bool& on) const { return GetBoolean(KvVorl::isVirtual, on); }
    void SetIsVirtual(bool on) { SetBoolean(KvVorl::isVirtual, on); }
    /// As a definition gives it.
    bool GetSemIsVirtual(bool& on, KvIMode* mode = nullptr) const;
    /// The first point of an equidistant axis; with GetEquidistantShift it makes the points.
    bool GetEquidistantStart(double& start) const { return GetReal(KvVorl::equidistantStart, start); }
    bool GetEquidistantStart(std::int32_t& start) const;
    void SetEquidistantStart(double start) { SetReal(KvVorl::equidistantStart, start); }
    void SetEquidistantStart(std::int32_t start) { SetReal(KvVorl::equidistantStart, start); }
    bool GetSemEquidistantStart(double& start, KvIMode* mode = nullptr) const;
    bool GetSemEquidistantStart(std::int32_t& start, KvIMode* mode = nullptr) const;
    /// The distance between neighbouring points of an equidistant axis.
    bool GetEquidistantShift(double& shift) const { return GetReal(KvVorl::equidistantShift, shift); }
    bool GetEquidistantShift(std::int32_t& shift) const;
    void SetEquidistantShift(double shift) { SetReal(KvVorl::equidistantShift, shift); }
    void SetEquidistantShift(std::int32_t shift) { SetReal(KvVorl::equidistantShift, shift); }
    bool GetSemEquidistantShift(double& shift, KvIMode* mode = nullptr) const;
    bool GetSemEquidistantShift(std::int32_t& shift, KvIMode* mode = nullptr) const;
    /// How the points are stored: KvVorl::absolute or KvVorl::difference. The setter raises JbTofaException
    /// (76/1011) for another name, before any change.
    bool GetDeposit(JbSymbol& deposit) const { return GetEnum(KvVorl::deposit, deposit); }
    void SetDeposit(JbSymbol deposit) { SetEnum(KvVorl::deposit, KvVorl::deposit, deposit); }
    /// As a definition gives it.
    bool GetSemDeposit(JbSymbol& deposit, KvIMode* mode = nullptr) const;
    /// KvVorl::increasing or KvVorl::decreasing.
    bool GetMonotony(JbSymbol& monotony) const { return GetEnum(KvVorl::monotony, monotony); }
    void SetMonotony(JbSymbol monotony) { SetEnum(KvVorl::monotony, KvVorl::monotony, monotony); }
    bool GetSemMonotony(JbSymbol& monotony, KvIMode* mode = nullptr) const;
    bool GetMaxDiff(std::int32_t& diff) const { return GetInteger(KvVorl::maxDiff, diff); }
    void SetMaxDiff(std::int32_t diff) { SetInteger(KvVorl::maxDiff, diff); }
    bool GetSemMaxDiff(std::int32_t& diff, KvIMode* mode = nullptr) const;
    bool GetMonotonyCheck() const { return GetBoolean(KvVorl::monotonyCheck); }
    bool GetMonotonyCheck(bool& on) const { return GetBoolean(KvVorl::monotonyCheck, on); }
    void SetMonotonyCheck(bool on) { SetBoolean(KvVorl::monotonyCheck, on); }
    bool GetSemMonotonyCheck(bool& on, KvIMode* mode = nullptr) const;
    bool GetThreshold(double& threshold) const { return GetReal(KvVorl::threshold, threshold); }
    bool GetThreshold(std::int32_t& threshold) const;
    void SetThreshold(double threshold) { SetReal(KvVorl::threshold, threshold); }
    void SetThreshold(std::int32_t threshold) { SetReal(KvVorl::threshold, threshold); }
    bool GetSemThreshold(double& threshold, KvIMode* mode = nullptr) const;
    bool GetSemThreshold(std::int32_t& threshold, KvIMode* mode = nullptr) const;

    /// The measurement behind the axis: a path value, an instance and a member path inside it. A setter puts a
    /// new path to `online` with an empty member path in place of the old one (an empty handle removes it); the
    /// AndGetMemberPath form hands back that member path, writable, for the caller to fill.
    bool GetOnline(KvBase& online) const { return GetPathEntity(KvVorl::online, online); }
    bool GetOnline(KvMemberPath& path) const { return GetPathMemberPath(KvVorl::online, path); }
    void SetOnline(const KvBase& online) { SetPathEntity(KvVorl::online, online); }
    KvMemberPath SetOnlineAndGetMemberPath(const KvBase& online) {
        return SetPathEntityAndGetMemberPath(KvVorl::online, online);
    }
    bool GetSemOnline(KvBase& online, KvIMode* mode = nullptr) const;
    /// The member path of the semantic measurement, read-only.
    bool GetSemOnline(KvMemberPath& path) const;

    // The number of points: element 0 of `axisSize`, an embedded integer or a reference to a define or an
    // enumerator that gives the number.
    bool HasAxisSize() const { return HasAttribute(KvVorl::axisSize); }
    /// The kind of the element: KvVorl::integer, cDefine or cEnumerator. Raises JbNullPointerException on an axis
    /// without one: ask HasAxisSize first. So do the two getters of the element that answer a handle.
    JbSymbol AxisSizeType() const;
    bool AxisSizeIsInteger() const { return AxisSizeType() == KvVorl::integer; }
    bool AxisSizeIsCDefine() const { return AxisSizeType() == KvVorl::cDefine; }
    bool AxisSizeIsCEnumerator() const { return AxisSizeType() == KvVorl::cEnumerator; }
    /// The element, without kind check.
    KvCDefine GetAxisSizeCDefine() const;
    KvCEnumerator GetAxisSizeCEnumerator() const;
    /// The element when it is a define (an enumerator); false, and the handle unchanged, otherwise.
    bool GetAxisSizeCDefine(KvCDefine& define) const;
    bool GetAxisSizeCEnumerator(KvCEnumerator& enumerator) const;
    /// The number the axis itself (or its template) gives: the integer, or the integer value of the define or
    /// enumerator. False when there is no element, or it gives no integer.
    bool GetAxisSize(std::int32_t& size) const;
    /// As above; 0 when there is none.
    std::int32_t GetAxisSize() const;
    /// A new integer element holding `size` in place of element 0.
    void SetAxisSize(std::int32_t size);
    /// A reference to the define (the enumerator) in place of element 0; an empty handle removes the element.
    void SetAxisSize(const KvCDefine& define);
    void SetAxisSize(const KvCEnumerator& enumerator);

    // The semantic number of points: the axis's own, else that of the definition it is an instance of (the end of
    // its instanceOf links), else that of the definition's type, of that type's type and so on. A chain that
    // reaches KvVorl::Max_Type_Level steps ends with the terminating message 1003.
    bool GetSemAxisSize(std::int32_t& size) const;
    /// The define (the enumerator) that gives the number, found the same way.
    bool GetSemAxisSizeCDefine(KvCDefine& define) const;
    bool GetSemAxisSizeCEnumerator(KvCEnumerator& enumerator) const;
    /// The element that gives the number, whatever its kind, found the same way; read-only where it is found
    /// elsewhere or the axis is an instance of another.
    bool GetSemAxisSize(KvRoot& sizeEntity, KvIMode* mode = nullptr) const;
};

/// The axis slots of a map: each element an embedded `axisRef` whose `axis` path refers to an axis, or to an
/// instance with a member path to an axis inside it. Positions count from 0: X, Y, Z.
///
/// The element operations need the element, and the getters of the axis also its path: where one is missing they
/// raise JbNullPointerException. Count the slots first.
class KvAxisArray : public KvAttributeBase {
public:
    using KvAttributeBase::KvAttributeBase;

    /// The entity that slot `i` refers to, without kind check.
    KvBase GetBase(std::uint32_t i) const;
    /// The member path of slot `i`, read-only; invalid when it has none.
    KvMemberPath GetMemberPath(std::uint32_t i) const;
    /// The entity of slot `i` (checked to be a base unless it is removed) into `base`, and its member path. When
    /// the slot refers to nothing, `base` stays and the member path answered is empty.
    KvMemberPath GetBaseAndMemberPath(KvBase& base, std::uint32_t i) const;
    /// The first slot, in list order, that refers to the entity {type, name}, without kind check; false (and
    /// `base` unchanged) when none does.
    bool GetBase(KvBase& base, JbSymbol type, JbSymbol name) const;
    bool GetBaseAndMemberPath(KvBase& base, KvMemberPath& path, JbSymbol type, JbSymbol name) const;
    /// This map's flag and largest gradient for the axis of slot `i`; the flag is false where the slot holds none.
    bool GetUntunable(bool& on, std::uint32_t i) const;
    bool GetUntunable(std::uint32_t i) const;
    bool GetMaxGradient(double& gradient, std::uint32_t i) const;
    /// Makes slot `i` refer to `base` (an empty one: to nothing); its member path stays.
    void SetBase(const KvBase& base, std::uint32_t i);
    /// As SetBase; answers the member path of the slot, writable and as it was.
    KvMemberPath SetBaseAndMemberPath(const KvBase& base, std::uint32_t i);
    void SetUntunable(bool on, std::uint32_t i);
    void SetMaxGradient(double gradient, std::uint32_t i);
    /// Inserts a new slot that refers to `base` before `position` (kvAppend appends).
    void AddBase(const KvBase& base, std::uint32_t position = kvAppend);
    /// As AddBase; answers the new slot's member path, writable and empty, for the caller to fill.
    KvMemberPath AddBaseAndMemberPath(const KvBase& base, std::uint32_t position = kvAppend);
    /// The semantic number of points of the axis of slot `i`, reached along its member path. False when the slot
    /// refers to nothing or the axis has no size; raises JbSchemaException where it reaches no axis.
    bool GetAxisSize(std::int32_t& size, std::uint32_t i) const;

private:
    /// The `axisRef` at `i`, which must be there.
    JbEntity& Slot(std::uint32_t i) const { return Element(i); }
    /// The path of slot `i`, which must be there.
    JbEntity& SlotPath(std::uint32_t i) const;
    /// A new slot before `position` with a path to `base`; answers the path.
    JbEntityPtr NewSlotTo(const KvBase& base, std::uint32_t position);
};

class KvMap : public KvKind<KvCalEntity, KvVorl::kv_map> {
public:
    using KvKind::KvKind;

    // Maps
    // The plain accessors read the map's own value or its template's; the semantic getters take the own value,
    // else the one found along the type chain.
    bool GetMaxDiff(std::int32_t& diff) const { return GetInteger(KvVorl::maxDiff, diff); }
    void SetMaxDiff(std::int32_t diff) { SetInteger(KvVorl::maxDiff, diff); }
    bool GetSemMaxDiff(std::int32_t& diff, KvIMode* mode = nullptr) const;
    /// KvVorl::interpolation, table or index. The setter raises JbTofaException (76/1011) for another name,
    /// before any change.
    bool GetOpCalculation(JbSymbol& calculation) const { return GetEnum(KvVorl::opCalculation, calculation); }
    void SetOpCalculation(JbSymbol calculation) { SetEnum(KvVorl::opCalculation, KvVorl::opCalculation, calculation); }
    bool GetSemOpCalculation(JbSymbol& calculation, KvIMode* mode = nullptr) const;
    /// How the map is shown, held in one embedded `mapDisplayKind`. False when the map holds none; a flag that
    /// it does not hold reads as false.
    bool GetDisplayKind(bool& left, bool& up, bool& switchAxis) const;
    /// A new display kind holding the three flags, in place of the old one.
    void SetDisplayKind(bool left, bool up, bool switchAxis);
    bool GetSemDisplayKind(bool& left, bool& up, bool& switchAxis, KvIMode* mode = nullptr) const;
    /// The quantity that a map of one axis is compared against, as a path value; the setters work as
    /// KvAxis::SetOnline does.
    bool GetComparisonQuantity(KvBase& quantity) const { return GetPathEntity(KvVorl::comparisonQuantity, quantity); }
    bool GetComparisonQuantity(KvMemberPath& path) const { return GetPathMemberPath(KvVorl::comparisonQuantity, path); }
    void SetComparisonQuantity(const KvBase& quantity) { SetPathEntity(KvVorl::comparisonQuantity, quantity); }
    KvMemberPath SetComparisonQuantityAndGetMemberPath(const KvBase& quantity) {
        return SetPathEntityAndGetMemberPath(KvVorl::comparisonQuantity, quantity);
    }
    bool GetSemComparisonQuantity(KvBase& quantity, KvIMode* mode = nullptr) const;
    /// The member path of the semantic quantity, read-only.
    bool GetSemComparisonQuantity(KvMemberPath& path) const;

    // The axes: the list `axes` of slots, 0 the X axis, 1 the Y axis, 2 the Z axis.
    /// The number of slots the map (or its template) holds, empty ones included.
    std::uint32_t GetNumberOfAxes() const { return GetSize(KvVorl::axes); }
    bool HasAxes() const { return HasAttribute(KvVorl::axes); }
    /// The list as the map sees it, read-only; invalid when there is none.
    KvAxisArray GetAxes() const;
    /// The map's own list, created empty when missing, writable.
    KvAxisArray GetAxes();
    /// A read-only wrapper of the list; false (and `axes` unchanged) when the map holds no slot.
    bool GetAxes(KvAxisArray& axes) const;
    /// The entity that slot `i` refers to; false (and `axis` unchanged) when there is no such slot or it refers
    /// to nothing. `untunable` is read from the slot whenever the slot is there (false where it holds no flag);
    /// `path` is the slot's member path, read-only (empty where it has none).
    bool GetAxis(KvBase& axis, std::uint32_t i) const;
    bool GetAxis(KvBase& axis, bool& untunable, std::uint32_t i) const;
    bool GetAxis(KvBase& axis, bool& untunable, KvMemberPath& path, std::uint32_t i) const;
    bool GetXAxis(KvBase& axis) const { return GetAxis(axis, 0); }
    bool GetXAxis(KvBase& axis, bool& untunable) const { return GetAxis(axis, untunable, 0); }
    bool GetXAxis(KvBase& axis, bool& untunable, KvMemberPath& path) const { return GetAxis(axis, untunable, path, 0); }
    bool GetYAxis(KvBase& axis) const { return GetAxis(axis, 1); }
    bool GetYAxis(KvBase& axis, bool& untunable) const { return GetAxis(axis, untunable, 1); }
    bool GetYAxis(KvBase& axis, bool& untunable, KvMemberPath& path) const { return GetAxis(axis, untunable, path, 1); }
    bool GetZAxis(KvBase& axis) const { return GetAxis(axis, 2); }
    bool GetZAxis(KvBase& axis, bool& untunable) const { return GetAxis(axis, untunable, 2); }
    bool GetZAxis(KvBase& axis, bool& untunable, KvMemberPath& path) const { return GetAxis(axis, untunable, path, 2); }

    /// The axis of slot `i` that holds for the map: its own slot, else that of the definition it is an instance of
    /// (the end of its instanceOf links), else of the definition's type, of that type's type and so on. Along
    /// that chain a map gives slot `i` only when it also holds every slot below `i`; slots from 3 on are never
    /// found there. A chain that reaches KvVorl::Max_Type_Level steps ends with the terminating message 1003.
    bool GetSemAxis(KvBase& axis, std::uint32_t i) const;
    bool GetSemAxis(KvBase& axis, bool& untunable, std::uint32_t i) const;
    bool GetSemAxis(KvBase& axis, bool& untunable, KvMemberPath& path, std::uint32_t i) const;
    bool GetSemXAxis(KvBase& axis) const { return GetSemAxis(axis, 0); }
    bool GetSemXAxis(KvBase& axis, bool& untunable) const { return GetSemAxis(axis, untunable, 0); }
    bool GetSemXAxis(KvBase& axis, bool& untunable, KvMemberPath& path) const {
        return GetSemAxis(axis, untunable, path, 0);
    }
    bool GetSemYAxis(KvBase& axis) const { return GetSemAxis(axis, 1); }
    bool GetSemYAxis(KvBase& axis, bool& untunable) const { return GetSemAxis(axis, untunable, 1); }
    bool GetSemYAxis(KvBase& axis, bool& untunable, KvMemberPath& path) const {
        return GetSemAxis(axis, untunable, path, 1);
    }
    bool GetSemZAxis(KvBase& axis) const { return GetSemAxis(axis, 2); }
    bool GetSemZAxis(KvBase& axis, bool& untunable) const { return GetSemAxis(axis, untunable, 2); }
    bool GetSemZAxis(KvBase& axis, bool& untunable, KvMemberPath& path) const {
        return GetSemAxis(axis, untunable, path, 2);
    }
    /// The semantic number of points of the semantic axis of slot `i`, reached along the slot's member path.
    /// False when the slot has no axis or the axis no size; raises JbSchemaException where it reaches no axis.
    bool GetSemAxisSize(std::int32_t& size, std::uint32_t i) const;
    bool GetSemXAxisSize(std::int32_t& size) const { return GetSemAxisSize(size, 0); }
    bool GetSemYAxisSize(std::int32_t& size) const { return GetSemAxisSize(size, 1); }
    bool GetSemZAxisSize(std::int32_t& size) const { return GetSemAxisSize(size, 2); }
    /// The whole list of the first entity along the type chain that holds a slot, read-only. This is the list
    /// the values and the layout of a map count; it is read-only where it is found elsewhere or the map is an
    /// instance of another.
    bool GetSemAxes(KvAxisArray& axes, KvIMode* mode = nullptr) const;
    /// The number of slots of that list; 0 when there is none.
    std::uint32_t GetSemNumberOfAxes() const;

    // Each setter puts a new slot that refers to `axis` in place of slot `i` of the map's own list (the
    // template's slots are copied first where the map has none), appending empty slots up to `i`. The flag and
    // gradient of the slot replaced are gone; the flag is written only by the forms that take one.
    void SetAxis(const KvAxis& axis, std::uint32_t i);
    void SetAxis(const KvAxis& axis, bool untunable, std::uint32_t i);
    /// Answers the new slot's member path, writable and empty, for the caller to fill.
    KvMemberPath SetAxisAndGetMemberPath(const KvBase& axis, bool untunable, std::uint32_t i);
    void SetXAxis(const KvAxis& axis) { SetAxis(axis, 0); }
    void SetXAxis(const KvAxis& axis, bool untunable) { SetAxis(axis, untunable, 0); }
    KvMemberPath SetXAxisAndGetMemberPath(const KvBase& axis, bool untunable) {
        return SetAxisAndGetMemberPath(axis, untunable, 0);
    }
    void SetYAxis(const KvAxis& axis) { SetAxis(axis, 1); }
    void SetYAxis(const KvAxis& axis, bool untunable) { SetAxis(axis, untunable, 1); }
    KvMemberPath SetYAxisAndGetMemberPath(const KvBase& axis, bool untunable) {
        return SetAxisAndGetMemberPath(axis, untunable, 1);
    }
    void SetZAxis(const KvAxis& axis) { SetAxis(axis, 2); }
    void SetZAxis(const KvAxis& axis, bool untunable) { SetAxis(axis, untunable, 2); }
    KvMemberPath SetZAxisAndGetMemberPath(const KvBase& axis, bool untunable) {
        return SetAxisAndGetMemberPath(axis, untunable, 2);
    }
};

namespace KvVorl {
// The setters of a map's axis slots: a new, empty slot in place of slot `i` of the map's own list (the template's
// slots copied first where the map has none; empty slots appended up to `i`), holding a new path to `toAxis` with
// an empty member path.
/// Answers the new slot; `newPath` receives its path.
JbEntityPtr SetAxisOfMap(KvMap& map, const KvBase& toAxis, JbEntityPtr& newPath, std::uint32_t i);
/// Also writes the slot's untunable `flag`; answers the new path.
JbEntityPtr SetAxisOfMap(KvMap& map, const KvBase& toAxis, bool flag, std::uint32_t i);
/// As the form above; `memberPathOut` receives the path's member path, writable and empty, for the caller to fill.
JbEntityPtr SetAxisOfMap(KvMap& map, const KvBase& toAxis, bool flag, KvMemberPath& memberPathOut, std::uint32_t i);
} // namespace KvVorl

/// One axis slot of a map, embedded in the map's `axes`.
class KvAxisRef : public KvKind<KvRoot, KvVorl::axisRef> {
public:
    using KvKind::KvKind;

    // Axis slots
    /// Whether the slot holds a path.
    bool HasAxis() const { return HasAttribute(KvVorl::axis); }
    /// The entity the slot refers to; false when it refers to none, to a removed entity or to a placeholder.
    bool GetAxis(KvBase& axis) const { return GetPathEntity(KvVorl::axis, axis); }
    /// The member path, read-only; false when there is no path or it has no member path.
    bool GetAxis(KvMemberPath& path) const { return GetPathMemberPath(KvVorl::axis, path); }
    /// Both at once; false only when there is no path.
    bool GetAxisAndMemberPath(KvBase& axis, KvMemberPath& path) const {
        return GetPathEntityAndMemberPath(KvVorl::axis, axis, path);
    }
    /// A new path to `axis` with an empty member path; an empty handle removes the path.
    void SetAxis(const KvAxis& axis) { SetPathEntity(KvVorl::axis, axis); }
    /// A new path to `axis`; answers its member path, writable and empty, for the caller to fill.
    KvMemberPath SetAxisAndGetMemberPath(const KvBase& axis) {
        return SetPathEntityAndGetMemberPath(KvVorl::axis, axis);
    }
    /// The map's flag for this axis: it may not be tuned in this map.
    bool GetUntunable() const { return GetBoolean(KvVorl::untunable); }
    bool GetUntunable(bool& on) const { return GetBoolean(KvVorl::untunable, on); }
    void SetUntunable(bool on) { SetBoolean(KvVorl::untunable, on); }
    bool GetMaxGradient(double& gradient) const { return GetReal(KvVorl::maxGradient, gradient); }
    void SetMaxGradient(double gradient) { SetReal(KvVorl::maxGradient, gradient); }
};

class KvRaster : public KvKind<KvEntity, KvVorl::raster> {
public:
    using KvKind::KvKind;
};

class KvOnlineUpdate : public KvKind<KvEntity, KvVorl::onlineUpdate> {
public:
    using KvKind::KvKind;
};

class KvCorrection : public KvKind<KvEntity, KvVorl::correction> {
public:
    using KvKind::KvKind;
};
