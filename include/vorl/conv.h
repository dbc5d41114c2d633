#pragma once
// Conversions between internal and physical values, number formats and physical units.

#include "nimbex/formula.h"
#include "vorl/entity.h"
#include "vorl/wrappers.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class KvBase;
class KvManager;

// ---------------------------------------------------------------------------------------------------------------
// Internal conversion object

/// Converts the internal (raw) values of one object to physical values and texts, and physical values back. It is
/// a plain value, filled by KvVorl::BuildIConversion; "Hex" in a name means the internal value, "Phys" the physical
/// one. A new object has no kind and converts everything to 0.0 or to an empty text.
///
/// Table elements must ascend by internal value (GetInt1); the object neither sorts nor checks them. Not for use
/// from two threads at once: Size() of a formula fills the approximation.
class KvIConversion {
public:
    /// One element: a table row (int1 internal, real physical), an approximation point (the same), a string
    /// range (int1 lowest, int2 highest internal value) or a string mask (int1 the mask, int2 the value that the
    /// masked internal value must equal).
    struct ConvElem {
        double int1 = 0.0;
        double int2 = 0.0;
        double real = 0.0;
        std::string text;
    };

    KvIConversion() = default;
    /// Copies the elements and flags and clones the formula objects.
    KvIConversion(const KvIConversion& other);
    KvIConversion& operator=(const KvIConversion& other);
    virtual ~KvIConversion();

    /// One of the enumerators of `conversionKind`; the null symbol when not set.
    virtual JbSymbol GetKind() const { return kind_; }
    /// Whether internal values are real numbers and therefore never rounded.
    virtual bool IsReal() const { return isReal_; }
    virtual bool HasFormula() const { return formula_ != nullptr; }
    virtual bool HasInverseFormula() const { return inverseFormula_ != nullptr; }
    /// Whether the elements are the straight-line approximation of the formula.
    virtual bool HasApproximation() const { return hasApproximation_; }
    /// +1 when the physical value grows with the internal value, -1 when it falls, 0 when not set.
    virtual int Slope() const { return slope_; }
    /// The number of elements. A formula or rational function without elements gets its approximation first, so
    /// this is then the number of approximation points (0 when none can be made).
    virtual unsigned int Size() const;
    // The fields of element `i`, which must be below Size(); beyond the end they raise JbNullPointerException, as
    // a row read beyond the end of a table does.
    virtual double GetInt1(unsigned int i) const { return Element(i).int1; }
    virtual double GetReal(unsigned int i) const { return Element(i).real; }
    virtual double GetInt2(unsigned int i) const { return Element(i).int2; }
    virtual std::string GetString(unsigned int i) const { return Element(i).text; }

    /// The text of a string range or mask for the internal value; empty when no element matches.
    virtual std::string HexToString(double hex) const;
    /// The physical value of an internal value; 0.0 for a kind that has none.
    virtual double HexToPhys(double hex) const;
    /// The internal value of a physical value. `rounding` > 0 rounds up, < 0 down, 0 to the nearest; a real
    /// conversion is not rounded, and a discrete table always answers one of its internal values.
    virtual double PhysToHex(double phys, int rounding) const;

    virtual void SetKind(JbSymbol kind) { kind_ = kind; }
    virtual void SetIsReal(bool real) { isReal_ = real; }
    virtual void SetHasApproximation(bool has) { hasApproximation_ = has; }
    /// Takes ownership of `formula` (internal to physical; null allowed), deleting the one held; the elements stay
    /// but no longer count as an approximation.
    virtual void SetFormula(NbFormula* formula);
    /// As SetFormula, for the formula from physical to internal values; a rational function is held here.
    virtual void SetInvFormula(NbFormula* formula);
    /// The sign of `difference` becomes the slope.
    virtual void SetSlope(double difference);
    /// Appends a string element {int1 a, int2 b, text}.
    virtual void AppendConvElem(double a, double b, std::string text);
    /// Appends a table element {int1 internal, real physical}.
    virtual void AppendConvElem(double internal, double physical);
    /// Removes every element; kind, flags, slope and formula objects stay.
    virtual void EraseConversion();
    /// Fills the elements with the approximation of the formula (for a formula or a rational function); false,
    /// with the elements unchanged, when there is none to make.
    virtual bool BuildApproximation();
    /// Fills the elements with the approximation of `formula`, which maps physical to internal values when
    /// `inverse`; false, with the elements unchanged, when the formula library cannot approximate it.
    virtual bool BuildAppr(NbFormula* formula, bool inverse);

    /// The formula objects held; the conversion object keeps them.
    NbFormula* GetFormula() const { return formula_.get(); }
    NbFormula* GetInvFormula() const { return inverseFormula_.get(); }

private:
    const ConvElem& Element(unsigned int i) const;
    double TableToPhys(double hex) const;
    double DiscreteToPhys(double hex) const;
    double TableToHex(double phys, bool& flat) const;
    double DiscreteToHex(double phys, int rounding) const;
    double FormulaToHex(double phys, bool inverseFirst) const;
    double Round(double value, int rounding) const;

    JbSymbol kind_;
    mutable bool hasApproximation_ = false;
    mutable std::vector<ConvElem> elements_;
    std::unique_ptr<NbFormula> formula_;
    std::unique_ptr<NbFormula> inverseFormula_;
    bool isReal_ = false;
    int slope_ = 0;
};

// ---------------------------------------------------------------------------------------------------------------
// Conversion tables

/// The string table of a conversion: rows of a lowest and a highest internal value (a mask and the masked value
/// for a string mask) and a text in several languages. A row whose two values are equal stores only the first.
class KvIntStringTable : public KvAttributeBase {
public:
    using KvAttributeBase::KvAttributeBase;

    /// Writes the row at `pos`, which must exist; the text in the current language.
    void Set(double int1, double int2, const std::string& text, std::uint32_t pos);
    /// A new row inserted before `pos` (kvAppend appends).
    void Add(double int1, double int2, const std::string& text, std::uint32_t pos = kvAppend);
    /// The row at `pos`, which must exist; `int2` is `int1` where the row stores none, and the text is that of
    /// the current language (else of language 0, else empty).
    void Get(double& int1, double& int2, std::string& text, std::uint32_t pos) const;
};

/// The coefficients a to f of a rational function, one real per position.
class KvCoefficientsTable : public KvAttributeBase {
public:
    using KvAttributeBase::KvAttributeBase;

    /// Replaces the value at `pos` (at or beyond the end: appends).
    void Set(double value, std::uint32_t pos);
    /// Inserts before `pos` (kvAppend appends).
    void Add(double value, std::uint32_t pos = kvAppend);
    /// The value at `pos`, which must exist; 0.0 where it is not a real.
    void Get(double& value, std::uint32_t pos) const;
};

// ---------------------------------------------------------------------------------------------------------------
// Conversion entity

/// How the internal values of the objects that refer to it map to physical values or texts.
class KvConversion : public KvKind<KvEntity, KvVorl::conversion> {
public:
    using KvKind::KvKind;

    // Plain accessors: the own value or the template's.
    /// An enumerator of `conversionKind`; the null symbol when absent.
    JbSymbol GetKind() const { return GetEnum(KvVorl::kind); }
    bool GetKind(JbSymbol& kind) const { return GetEnum(KvVorl::kind, kind); }
    /// Raises JbTofaException (76/1011) when `kind` is no conversion kind.
    void SetKind(JbSymbol kind) { SetEnum(KvVorl::kind, KvVorl::conversionKind, kind); }
    /// Whether the internal values are real numbers.
    bool GetIsReal() const { return GetBoolean(KvVorl::isReal); }
    bool GetIsReal(bool& real) const { return GetBoolean(KvVorl::isReal, real); }
    void SetIsReal(bool real) { SetBoolean(KvVorl::isReal, real); }
    /// The text for internal values that no row of the string table covers, in the current language.
    bool GetTableDefaultValue(std::string& text) const { return GetMlString(KvVorl::tableDefaultValue, text); }
    void SetTableDefaultValue(const std::string& text) { SetMlString(KvVorl::tableDefaultValue, text); }
    // The internal range (stored for formulas) and the physical range (stored for rational functions).
    bool GetRangeMin(double& value) const { return GetReal(KvVorl::rangeMin, value); }
    void SetRangeMin(double value) { SetReal(KvVorl::rangeMin, value); }
    bool GetRangeMax(double& value) const { return GetReal(KvVorl::rangeMax, value); }
    void SetRangeMax(double value) { SetReal(KvVorl::rangeMax, value); }
    bool GetPhysMin(double& value) const { return GetReal(KvVorl::physMin, value); }
    void SetPhysMin(double value) { SetReal(KvVorl::physMin, value); }
    bool GetPhysMax(double& value) const { return GetReal(KvVorl::physMax, value); }
    void SetPhysMax(double value) { SetReal(KvVorl::physMax, value); }
    /// The formula from internal to physical values, and its inverse.
    bool GetFormula(std::string& text) const { return GetString(KvVorl::formula, text); }
    void SetFormula(const std::string& text) { SetString(KvVorl::formula, text); }
    bool GetInverseFormula(std::string& text) const { return GetString(KvVorl::inverseFormula, text); }
    void SetInverseFormula(const std::string& text) { SetString(KvVorl::inverseFormula, text); }

    // The three lists. Has: the attribute exists, even empty. The const getters wrap it read-only (invalid when
    // there is none); the others wrap the own attribute, created when missing. The forms with an output answer
    // whether the list holds a value, and leave the output alone otherwise.
    bool HasIntRealTable() const { return HasList(KvVorl::intRealTable); }
    KvIntRealTable GetIntRealTable() const { return KvIntRealTable(View(KvVorl::intRealTable)); }
    KvIntRealTable GetIntRealTable() { return KvIntRealTable(OwnCopy(KvVorl::intRealTable), true); }
    bool GetIntRealTable(KvIntRealTable& table) const;
    bool HasIntStringTable() const { return HasList(KvVorl::intStringTable); }
    KvIntStringTable GetIntStringTable() const { return KvIntStringTable(View(KvVorl::intStringTable)); }
    KvIntStringTable GetIntStringTable() { return KvIntStringTable(OwnCopy(KvVorl::intStringTable), true); }
    bool GetIntStringTable(KvIntStringTable& table) const;
    bool HasCoefficients() const { return HasList(KvVorl::coefficients); }
    KvCoefficientsTable GetCoefficients() const { return KvCoefficientsTable(View(KvVorl::coefficients)); }
    KvCoefficientsTable GetCoefficients() { return KvCoefficientsTable(OwnCopy(KvVorl::coefficients), true); }
    bool GetCoefficients(KvCoefficientsTable& table) const;

    // Semantic getters: the own value or the template's, with its flags.
    bool GetSemKind(JbSymbol& kind, KvIMode* mode = nullptr) const;
    bool GetSemIsReal(bool& real, KvIMode* mode = nullptr) const;
    bool GetSemTableDefaultValue(std::string& text, KvIMode* mode = nullptr) const;
    bool GetSemFormula(std::string& text, KvIMode* mode = nullptr) const;
    bool GetSemInverseFormula(std::string& text, KvIMode* mode = nullptr) const;
    bool GetSemIntRealTable(KvIntRealTable& table, KvIMode* mode = nullptr) const;
    bool GetSemIntStringTable(KvIntStringTable& table, KvIMode* mode = nullptr) const;
    bool GetSemCoefficients(KvCoefficientsTable& table, KvIMode* mode = nullptr) const;

    // The ranges: the own value, else one derived from the tables or the formulas (valid and indirect). Read-only
    // except where the user stores it: the internal range of a formula, the physical range of a rational function.
    bool GetSemRangeMin(double& value, KvIMode* mode = nullptr) const;
    bool GetSemRangeMax(double& value, KvIMode* mode = nullptr) const;
    bool GetSemPhysMin(double& value, KvIMode* mode = nullptr) const;
    bool GetSemPhysMax(double& value, KvIMode* mode = nullptr) const;

    /// The linear conversion of a table of exactly two rows: physical = resolution * internal + offset, with the
    /// physical range. False, with the outputs unchanged, for another kind or size, or two rows of one internal
    /// value.
    bool GetSemResOff(double& resolution, double& offset, double& physMin, double& physMax) const;
    /// Replaces the number table by two rows that realise physical = resolution * internal + offset between
    /// `phys1` and `phys2`, the internal ends rounded to the nearest integer. Reports an assertion and changes
    /// nothing for a conversion that is no table, a resolution of 0 or a value that is not finite.
    void SetSemResOff(double resolution, double offset, double phys1, double phys2);

    /// Builds the conversion object of this conversion over the whole integer range, for the type of `base`
    /// (may be empty); as KvVorl::BuildIConversion.
    bool GetSemIConversion(KvIConversion& conv, const KvBase& base, bool stringConversion, std::int32_t stringLen,
                           bool* ok = nullptr) const;
    // One value through a fresh conversion object; false, with the output untouched, when the conversion is not
    // usable.
    bool HexToString(std::string& text, double hex) const;
    bool HexToPhys(double& phys, double hex) const;
    bool PhysToHex(double& hex, double phys) const;

    // Check
    /// Level 1: the rules of the conversion's kind (its table rows, formulas with their range, monotony and
    /// inverse, or coefficients) and the attributes that the kind must leave empty. Level 4: the number types and
    /// instrumentation entities that use the conversion are checked again (level 8); their faulty attributes are
    /// not added to `names`. Repairs nothing.
    bool ImplCheck(std::int32_t level, KvINames& names, const KvICheckOptions& options, std::string name) override;

private:
    bool HasList(JbSymbol attr) const { return static_cast<bool>(Seen(attr)); }
    JbConstAttributePtr Seen(JbSymbol attr) const { return GetEntityPtr()->ConstAttribute(attr); }
    bool Derived(JbSymbol attr, double& value, bool low, KvIMode* mode) const;
};

// ---------------------------------------------------------------------------------------------------------------
// Conversion builder and quick lookups

namespace KvVorl {

/// Fills `conv` for internal values between `lower` and `upper` from `conversion`, clipped to the value range of
/// `base`'s type and to the conversion's own range. Without a usable conversion it falls back to the enumerators
/// of an enum type (a string table when `stringConversion`) or to the identity over the type's range, so `conv`
/// is always usable. Texts are cut to `stringLen` characters when it is 1 or more. With `ok` given, findings are
/// reported and a rejected one clears *ok (never sets it); `name` opens the messages (empty: the conversion's or
/// the base's representation name). At least one of `base` and `conversion` must be valid. False when a given
/// conversion was not usable.
bool BuildIConversion(KvIConversion& conv, double lower, double upper, const KvBase& base,
                      const KvConversion& conversion, bool stringConversion, std::int32_t stringLen, bool* ok,
                      std::string name);

/// The text of the first row of the entity's `intStringTable` (as it sees it) that matches `hex` as a string
/// range or mask of `kind`. False when none does; with message 1001 for a kind that is no string kind.
bool HexToString(const KvRoot& entity, JbSymbol kind, double hex, std::string& text);
/// The physical value of `hex` in the entity's `intRealTable` (as it sees it), read as a table of `kind`; a value
/// on the midpoint of a discrete table takes the upper row. False outside the table; with message 1002 for a
/// kind that is no table kind.
bool HexToPhys(const KvRoot& entity, JbSymbol kind, double hex, double& phys);

/// Whether `formula`, whose values at `x0` and `x1` are `y0` and `y1`, neither turns nor stands still between
/// them, as far as samples of seven segments tell, refined down to `depth` 3 in the flattest segment and its
/// neighbours. An integer input is sampled at whole values; a point that cannot be computed answers false.
bool IsFormulaMonotone(std::int32_t depth, NbFormula* formula, bool isReal, double x0, double y0, double x1, double y1);

} // namespace KvVorl

// ---------------------------------------------------------------------------------------------------------------
// Number formats and physical units

/// A printf-style format of physical values; the format text is the instance name.
class KvNumFormat : public KvKind<KvEntity, KvVorl::numFormat> {
public:
    using KvKind::KvKind;

    enum FormatType { FormatNone = 0, FormatString = 1, FormatReal = 2, FormatInteger = 3 };

    /// Whether `text` is a format with one conversion at its end; `type` says what it prints (FormatNone when the
    /// conversion character is unknown). Messages 2005, 2017, 2018 only when `report`; they open with `context`,
    /// or with the text when it is empty.
    static bool CheckFormat(const std::string& text, FormatType& type, KvManager& manager, bool report,
                            std::string context);
    /// Sets `format` to `text` when it is a format of the `wanted` type (an integer format serves for reals, and
    /// FormatNone takes any), else to the project's default, else to "%s" or "%f"; message 1202 when `report` and
    /// a default was taken. Always true.
    static bool BuildIFormat(const std::string& text, std::string& format, KvManager& manager, FormatType wanted,
                             bool report, std::string context);
    /// BuildIFormat of this format.
    bool GetSemIFormat(std::string& format, bool report, FormatType wanted) const;

    // Checks
    /// The format text is a format (level 1, reported); with level 4 also whether the conversions of the number
    /// types and instrumentation entities that use it fit its type.
    bool ImplCheck(std::int32_t level, KvINames& names, const KvICheckOptions& options, std::string name) override;
};

/// A physical unit; its text is the instance name.
class KvPhysUnit : public KvKind<KvEntity, KvVorl::physUnit> {
public:
    using KvKind::KvKind;

    // Checks
    /// A unit is only its name: it keeps the rules that every entity keeps.
    bool ImplCheck(std::int32_t level, KvINames& names, const KvICheckOptions& options, std::string name) override;
};
