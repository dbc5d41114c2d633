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
};

class KvAxis : public KvKind<KvCalEntity, KvVorl::axis> {
public:
    using KvKind::KvKind;
};

class KvMap : public KvKind<KvCalEntity, KvVorl::kv_map> {
public:
    using KvKind::KvKind;
};

class KvAxisRef : public KvKind<KvRoot, KvVorl::axisRef> {
public:
    using KvKind::KvKind;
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
