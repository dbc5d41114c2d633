#pragma once
// Measurements, parameters, axes and maps, with their rasters, updates and corrections.

#include "vorl/cal.h"
#include "vorl/cdesc.h"
#include "vorl/conv.h"

class KvIConversion;
class KvNavigator;

class KvInstrEntity : public KvKind<KvBase, KvVorl::instrEntity> {
public:
    using KvKind::KvKind;

    // Instrumentation attributes
    // How the entity's internal values are shown: conversion, format, unit, physical limits, bit mask and element
    // type. A plain getter reads the own value or the template's and answers false (its output unchanged) when
    // there is none; a reference to a removed entity or a placeholder counts as none. A setter writes the own
    // value; an empty handle removes a reference.
    /// The element type: the type of one value where `type` is absent.
    bool GetElemType(KvBase& type) const { return GetEntity(KvVorl::elemType, type); }
    void SetElemType(const KvBase& type) { SetEntity(KvVorl::elemType, type.GetEntityPtr()); }
    /// Whether the entity is hidden from the user; false also when it does not say.
    bool GetInvisible() const { return GetBoolean(KvVorl::invisible); }
    bool GetInvisible(bool& invisible) const { return GetBoolean(KvVorl::invisible, invisible); }
    void SetInvisible(bool invisible) { SetBoolean(KvVorl::invisible, invisible); }
    bool GetConversion(KvConversion& conversion) const { return GetEntity(KvVorl::conversion, conversion); }
    void SetConversion(const KvConversion& conversion) { SetEntity(KvVorl::conversion, conversion.GetEntityPtr()); }
    bool GetPhysUnit(KvPhysUnit& unit) const { return GetEntity(KvVorl::physUnit, unit); }
    void SetPhysUnit(const KvPhysUnit& unit) { SetEntity(KvVorl::physUnit, unit.GetEntityPtr()); }
    bool GetNumFormat(KvNumFormat& format) const { return GetEntity(KvVorl::numFormat, format); }
    void SetNumFormat(const KvNumFormat& format) { SetEntity(KvVorl::numFormat, format.GetEntityPtr()); }
    /// The smallest and the largest physical value.
    bool GetLowerLimit(double& limit) const { return GetReal(KvVorl::lowerLimit, limit); }
    void SetLowerLimit(double limit) { SetReal(KvVorl::lowerLimit, limit); }
    bool GetUpperLimit(double& limit) const { return GetReal(KvVorl::upperLimit, limit); }
    void SetUpperLimit(double limit) { SetReal(KvVorl::upperLimit, limit); }
    /// The bits of the internal value that carry it; all 32 where the entity holds no mask.
    std::uint32_t GetBitMask() const;
    bool GetBitMask(std::uint32_t& mask) const;
    void SetBitMask(std::uint32_t mask) { SetInteger(KvVorl::bitMask, static_cast<std::int32_t>(mask)); }
    /// The editor lists that hold the entity. Has: the entity or its template has the list, even an empty one.
    /// The const getter wraps it read-only (invalid when there is none); the other wraps the own list, created
    /// empty when missing; the form with an output answers whether the list holds an entry.
    bool HasEditorList() const { return static_cast<bool>(Alive().ConstAttribute(KvVorl::editorList)); }
    KvEditorListArray GetEditorList() const;
    KvEditorListArray GetEditorList();
    bool GetEditorList(KvEditorListArray& lists) const;

    // Semantic getters: the own value, else the one found along the type chain (instanceOf, type, element type).
    // `mode` says valid, indirect and in template, and read-only where the value is not this entity's to change.
    /// Read-only when inherited, and when the definition (instanceOf) has no calibration member for the entity;
    /// without either, when the entity has a type and no element type.
    bool GetSemElemType(KvBase& type, KvIMode* mode = nullptr) const;
    bool GetSemInvisible(bool& invisible, KvIMode* mode = nullptr) const;
    /// An inherited conversion, unit or format is read-only unless the project settings switch
    /// (conversionDefaults, physUnitDefaults, numFormatDefaults) is on, or the definition has a calibration
    /// member for the entity.
    bool GetSemConversion(KvConversion& conversion, KvIMode* mode = nullptr) const;
    bool GetSemPhysUnit(KvPhysUnit& unit, KvIMode* mode = nullptr) const;
    bool GetSemNumFormat(KvNumFormat& format, KvIMode* mode = nullptr) const;
    bool GetSemLowerLimit(double& limit, KvIMode* mode = nullptr) const;
    bool GetSemUpperLimit(double& limit, KvIMode* mode = nullptr) const;
    /// Read-only when inherited.
    bool GetSemBitMask(std::uint32_t& mask, KvIMode* mode = nullptr) const;
    /// The own list when it holds an entry, else that of the nearest enclosing entity.
    bool GetSemEditorList(KvEditorListArray& lists, KvIMode* mode = nullptr) const;

    /// Puts the entity into `list` at `position` (kvAppend appends); a measurement goes into the list's
    /// measurements. An entity that the list cannot hold stays out of it.
    void AddSemEditorList(KvEditorList& list, std::uint32_t position);

    /// Makes `type` the element type, as ChangeSemType does for the type.
    bool ChangeSemElemType(const KvBase& type) { return _ChangeSemType(type, true); }

    // Internal conversion
    /// The conversion of the entity's internal values, built from the conversion it holds or inherits along its
    /// type chain and limited to the internal values of its physical limits; the builder's fallback when there
    /// is no usable one. Always true: problems are reported (messages 1200, 1201) only when `ok` is given, and
    /// clear *ok.
    bool GetSemIConversion(KvIConversion& conv, bool* ok = nullptr) const;
    /// The printf format of the entity's physical values: the semantic number format when it is one of the
    /// `wanted` type, else the project's default (message 1202 when `report`). Always true.
    bool GetSemIFormat(std::string& format, bool report, KvNumFormat::FormatType wanted) const;

    // Checks
    /// After the check of the C instance: an element type where the mapping scheme allows one, an axis or map
    /// element type without arrays (level 1); references that repeat the inherited ones (removed on repair),
    /// limits that the conversion can convert and that are ordered, a usable conversion and a format that fits
    /// it (level 2).
    bool ImplCheck(std::int32_t level, KvINames& names, const KvICheckOptions& options, std::string name) override;
    /// Whether the semantic conversion's kind suits a format of `type`: string conversions need a string format,
    /// tables a numeric one. A misfit is reported (2016) and the answer is the notification's.
    bool ImplCheckConvFormat(KvNumFormat::FormatType type) const;
};

class KvMuxGroup;
class KvCorrGroup;
class KvOnlineUpdate;

class KvOnline : public KvKind<KvInstrEntity, KvVorl::online> {
public:
    using KvKind::KvKind;

    // Measurements
    // The integer forms of real attributes round to the nearest integer, halves upward (2.5 gives 3, -2.5 gives
    // -2), and store the integer as a real.
    bool GetResolution(double& resolution) const { return GetReal(KvVorl::resolution, resolution); }
    bool GetResolution(std::int32_t& resolution) const { return GetRoundedReal(KvVorl::resolution, resolution); }
    void SetResolution(double resolution) { SetReal(KvVorl::resolution, resolution); }
    void SetResolution(std::int32_t resolution) { SetReal(KvVorl::resolution, resolution); }
    bool GetPrecision(double& precision) const { return GetReal(KvVorl::precision, precision); }
    void SetPrecision(double precision) { SetReal(KvVorl::precision, precision); }
    /// The rasters in which the measurement is taken.
    bool GetUpdate(KvOnlineUpdate& update) const;
    void SetUpdate(const KvOnlineUpdate& update);
    /// An enumerator name of `numberDisplayKind`.
    bool GetDisplayKind(JbSymbol& kind) const { return GetEnum(KvVorl::displayKind, kind); }
    /// Raises JbTofaException (76/1011), changing nothing, when `numberDisplayKind` has no such enumerator.
    void SetDisplayKind(JbSymbol kind) { SetEnum(KvVorl::displayKind, KvVorl::numberDisplayKind, kind); }
    bool GetGenericProtocol() const { return GetBoolean(KvVorl::genericProtocol); }
    bool GetGenericProtocol(bool& on) const { return GetBoolean(KvVorl::genericProtocol, on); }
    void SetGenericProtocol(bool on) { SetBoolean(KvVorl::genericProtocol, on); }

    // Semantic getters along the type chain.
    bool GetSemResolution(double& resolution, KvIMode* mode = nullptr) const;
    bool GetSemResolution(std::int32_t& resolution, KvIMode* mode = nullptr) const;
    bool GetSemPrecision(double& precision, KvIMode* mode = nullptr) const;
    bool GetSemUpdate(KvOnlineUpdate& update, KvIMode* mode = nullptr) const;
    bool GetSemDisplayKind(JbSymbol& kind, KvIMode* mode = nullptr) const;
    /// The own value alone; a caller's word keeps its bits but for the value origin and valid.
    bool GetSemGenericProtocol(bool& on, KvIMode* mode = nullptr) const;

    // Mux groups: a measurement is a member of at most one.
    /// Puts the measurement into `group` at `position` (kvAppend appends), taking it out of any other.
    void SetSemMuxGroup(KvMuxGroup& group, std::uint32_t position);
    /// The first mux group whose member list holds the measurement; false (and `group` unchanged) when none.
    bool GetSemMuxGroup(KvMuxGroup& group) const;

    // Checks
    /// After the instrumentation check: the initial values can be read and the mapping scheme is one of
    /// measurements (level 1).
    bool ImplCheck(std::int32_t level, KvINames& names, const KvICheckOptions& options, std::string name) override;
};

class KvCalEntity : public KvKind<KvInstrEntity, KvVorl::calEntity> {
public:
    using KvKind::KvKind;

    // Calibratable entities
    // The integer forms of real attributes round as those of KvOnline do.
    /// Whether the value may not be tuned; false also when the entity does not say.
    bool GetUntunable() const { return GetBoolean(KvVorl::untunable); }
    bool GetUntunable(bool& untunable) const { return GetBoolean(KvVorl::untunable, untunable); }
    void SetUntunable(bool untunable) { SetBoolean(KvVorl::untunable, untunable); }
    /// Whether the ECU adapts the value itself; false also when the entity does not say.
    bool GetAdaptive() const { return GetBoolean(KvVorl::adaptive); }
    bool GetAdaptive(bool& adaptive) const { return GetBoolean(KvVorl::adaptive, adaptive); }
    void SetAdaptive(bool adaptive) { SetBoolean(KvVorl::adaptive, adaptive); }
    /// The step by which the value is tuned.
    bool GetIncrement(double& increment) const { return GetReal(KvVorl::increment, increment); }
    bool GetIncrement(std::int32_t& increment) const { return GetRoundedReal(KvVorl::increment, increment); }
    void SetIncrement(double increment) { SetReal(KvVorl::increment, increment); }
    void SetIncrement(std::int32_t increment) { SetReal(KvVorl::increment, increment); }
    bool GetIncrementFactor(double& factor) const { return GetReal(KvVorl::incrementFactor, factor); }
    bool GetIncrementFactor(std::int32_t& factor) const { return GetRoundedReal(KvVorl::incrementFactor, factor); }
    void SetIncrementFactor(double factor) { SetReal(KvVorl::incrementFactor, factor); }
    void SetIncrementFactor(std::int32_t factor) { SetReal(KvVorl::incrementFactor, factor); }
    /// The largest change allowed at once, in percent.
    bool GetMaxDelta(std::int32_t& percent) const { return GetInteger(KvVorl::maxDelta, percent); }
    void SetMaxDelta(std::int32_t percent) { SetInteger(KvVorl::maxDelta, percent); }

    // Semantic getters along the type chain.
    bool GetSemUntunable(bool& untunable, KvIMode* mode = nullptr) const;
    bool GetSemAdaptive(bool& adaptive, KvIMode* mode = nullptr) const;
    bool GetSemIncrement(double& increment, KvIMode* mode = nullptr) const;
    bool GetSemIncrement(std::int32_t& increment, KvIMode* mode = nullptr) const;
    bool GetSemIncrementFactor(double& factor, KvIMode* mode = nullptr) const;
    bool GetSemIncrementFactor(std::int32_t& factor, KvIMode* mode = nullptr) const;
    bool GetSemMaxDelta(std::int32_t& percent, KvIMode* mode = nullptr) const;

    // Checks
    /// After the instrumentation check: increments that are not negative and a maximal change that is a
    /// percentage (level 1), whole increments for a type that is not real (level 2).
    bool ImplCheck(std::int32_t level, KvINames& names, const KvICheckOptions& options, std::string name) override;
};

class KvParameter : public KvKind<KvCalEntity, KvVorl::parameter> {
public:
    using KvKind::KvKind;

    // Correction groups: a parameter, or one element of it, is a member of at most one.
    /// Puts the parameter into `group` at `position` (kvAppend appends), taking it out of any other.
    void SetSemCorrGroup(KvCorrGroup& group, std::uint32_t position);
    /// The first correction group whose member list holds a path to the parameter; false (and `group`
    /// unchanged) when none.
    bool GetSemCorrGroup(KvCorrGroup& group) const;

    // Checks
    /// When the calibratable check passed: the mapping scheme is one of parameters (level 1).
    bool ImplCheck(std::int32_t level, KvINames& names, const KvICheckOptions& options, std::string name) override;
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

    // Checks
    /// After the calibratable check: a size, a mapping scheme of axes, the rules of virtual and equidistant axes
    /// (level 1), a whole threshold for a type that is not real (level 2), an embedded axis used by one map at
    /// most and a measurement that is an online and no whole array (levels 2 and 8). Repairs nothing.
    bool ImplCheck(std::int32_t level, KvINames& names, const KvICheckOptions& options, std::string name) override;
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
    /// As SlotPath, to write into it.
    JbEntity& WritableSlotPath(std::uint32_t i);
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

    // Checks
    /// When the calibratable check passed: a mapping scheme of maps, one to three axes, a comparison quantity
    /// only with one axis (level 1); then an alternate scheme only with one axis, and per axis a sized axis that
    /// is no whole array, with a place in the map's scheme where it is embedded (levels 2 and 8). Repairs nothing.
    bool ImplCheck(std::int32_t level, KvINames& names, const KvICheckOptions& options, std::string name) override;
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

    // Rasters: plain values only, the own or the template's; each getter answers whether there is one.
    bool GetRasterId(std::int32_t& id) const { return GetInteger(KvVorl::rasterId, id); }
    void SetRasterId(std::int32_t id) { SetInteger(KvVorl::rasterId, id); }
    /// The unit in which the rate counts.
    bool GetScalingUnit(std::int32_t& unit) const { return GetInteger(KvVorl::scalingUnit, unit); }
    void SetScalingUnit(std::int32_t unit) { SetInteger(KvVorl::scalingUnit, unit); }
    bool GetRate(std::int32_t& rate) const { return GetInteger(KvVorl::rate, rate); }
    void SetRate(std::int32_t rate) { SetInteger(KvVorl::rate, rate); }
    bool GetDaqDisplayIdentifier(std::string& text) const { return GetString(KvVorl::daqDisplayIdentifier, text); }
    void SetDaqDisplayIdentifier(const std::string& text) { SetString(KvVorl::daqDisplayIdentifier, text); }
    bool GetDaqListLength(std::int32_t& length) const { return GetInteger(KvVorl::daqListLength, length); }
    void SetDaqListLength(std::int32_t length) { SetInteger(KvVorl::daqListLength, length); }
    bool GetDaqCanIdVariable(bool& on) const { return GetBoolean(KvVorl::daqCanIdVariable, on); }
    void SetDaqCanIdVariable(bool on) { SetBoolean(KvVorl::daqCanIdVariable, on); }
    bool GetDaqCanIdFixed(std::int32_t& id) const { return GetInteger(KvVorl::daqCanIdFixed, id); }
    void SetDaqCanIdFixed(std::int32_t id) { SetInteger(KvVorl::daqCanIdFixed, id); }
    bool GetDaqReductionAllowed(bool& on) const { return GetBoolean(KvVorl::daqReductionAllowed, on); }
    void SetDaqReductionAllowed(bool on) { SetBoolean(KvVorl::daqReductionAllowed, on); }
    bool GetDaqFirstPid(std::int32_t& pid) const { return GetInteger(KvVorl::daqFirstPid, pid); }
    void SetDaqFirstPid(std::int32_t pid) { SetInteger(KvVorl::daqFirstPid, pid); }
};

class KvOnlineUpdate : public KvKind<KvEntity, KvVorl::onlineUpdate> {
public:
    using KvKind::KvKind;

    // The ordered rasters of an update.
    std::uint32_t GetRasterSize() const { return GetSize(KvVorl::raster); }
    /// The raster at `pos`; false (and `raster` unchanged) when there is none, or it is removed or a placeholder.
    bool GetRaster(KvRaster& raster, std::uint32_t pos) const { return GetEntity(KvVorl::raster, raster, pos); }
    /// Replaces the raster at `pos` (beyond the end: appends); an empty handle removes the one at `pos`.
    void SetRaster(const KvRaster& raster, std::uint32_t pos) { SetEntity(KvVorl::raster, raster.GetEntityPtr(), pos); }
    /// The id of the raster at `pos`; false when it has none. Raises JbSchemaException for an entity that is no
    /// raster, and JbNullPointerException where there is none.
    bool GetRasterId(std::int32_t& id, std::uint32_t pos) const {
        return KvRaster(GetEntity(KvVorl::raster, pos)).GetRasterId(id);
    }
};

class KvCorrection : public KvKind<KvEntity, KvVorl::correction> {
public:
    using KvKind::KvKind;

    // Corrections: a data parameter, a value parameter and a measurement, each a path value (an instance and a
    // place below it). A getter answers false without a path; a setter puts a new path to the entity with an
    // empty member path in place of the old one (an empty handle removes it), and the AndGetMemberPath form
    // hands back that member path, writable, for the caller to fill.
    bool GetData(KvBase& data) const { return GetPathEntity(KvVorl::data, data); }
    bool GetData(KvMemberPath& path) const { return GetPathMemberPath(KvVorl::data, path); }
    void SetData(const KvParameter& data) { SetPathEntity(KvVorl::data, data); }
    KvMemberPath SetDataAndGetMemberPath(const KvBase& data) {
        return SetPathEntityAndGetMemberPath(KvVorl::data, data);
    }
    bool GetValue(KvBase& value) const { return GetPathEntity(KvVorl::value, value); }
    bool GetValue(KvMemberPath& path) const { return GetPathMemberPath(KvVorl::value, path); }
    void SetValue(const KvParameter& value) { SetPathEntity(KvVorl::value, value); }
    KvMemberPath SetValueAndGetMemberPath(const KvBase& value) {
        return SetPathEntityAndGetMemberPath(KvVorl::value, value);
    }
    bool GetOnline(KvBase& online) const { return GetPathEntity(KvVorl::online, online); }
    bool GetOnline(KvMemberPath& path) const { return GetPathMemberPath(KvVorl::online, path); }
    void SetOnline(const KvOnline& online) { SetPathEntity(KvVorl::online, online); }
    KvMemberPath SetOnlineAndGetMemberPath(const KvBase& online) {
        return SetPathEntityAndGetMemberPath(KvVorl::online, online);
    }

    // The own paths alone; a caller's word keeps its bits but for the value origin and valid.
    bool GetSemData(KvBase& data, KvIMode* mode = nullptr) const;
    bool GetSemValue(KvBase& value, KvIMode* mode = nullptr) const;
    bool GetSemOnline(KvBase& online, KvIMode* mode = nullptr) const;
};
