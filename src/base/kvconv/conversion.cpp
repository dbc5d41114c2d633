#include "vorl/cdesc.h"
#include "vorl/conv.h"
#include "vorl/inherit.h"
#include "vorl/messages.h"

#include "kvconv/numbers.h"
#include "kvvorl/library.h"

#include <algorithm>
#include <cmath>

// ---------------------------------------------------------------------------------------------------------------
// String tables and coefficients

namespace {

JbEntity& Row(const JbAttribute& list, std::uint32_t pos) {
    JbEntity* row = list.EntityAt(pos);
    if (!row)
        JbRefCountPtrBase::PtrIsNull();
    return *row;
}

bool ReadReal(const JbEntity& row, JbSymbol attr, double& value) {
    JbConstAttributePtr stored = row.ConstAttribute(attr);
    return stored && stored->GetDouble(0, value);
}

// The highest value is stored only where it differs from the lowest, so that a row of one value reads as one.
void WriteEnds(JbEntity& row, double int1, double int2) {
    row.Attribute(KvVorl::int1)->SetDouble(0, int1);
    if (int2 != int1)
        row.Attribute(KvVorl::int2)->SetDouble(0, int2);
    else if (JbAttributePtr stored = row.Attribute(KvVorl::int2))
        stored->RemoveAll();
}

} // namespace

void KvIntStringTable::Set(double int1, double int2, const std::string& text, std::uint32_t pos) {
    JbEntity& row = Row(Writable(), pos);
    WriteEnds(row, int1, int2);
    KvRoot(JbEntityPtr(&row), true).SetMlString(KvVorl::string, text);
}

void KvIntStringTable::Add(double int1, double int2, const std::string& text, std::uint32_t pos) {
    JbEntityPtr row = PutEmbedded(KvVorl::intStringItem, pos, true);
    WriteEnds(*row, int1, int2);
    KvRoot(row, true).AddMlString(KvVorl::string, text);
}

void KvIntStringTable::Get(double& int1, double& int2, std::string& text, std::uint32_t pos) const {
    JbEntity& row = Row(Held(), pos);
    int1 = 0.0;
    ReadReal(row, KvVorl::int1, int1);
    int2 = int1;
    ReadReal(row, KvVorl::int2, int2);
    text.clear();
    KvRoot(JbEntityPtr(&row), true).GetMlString(KvVorl::string, text);
}

void KvCoefficientsTable::Set(double value, std::uint32_t pos) { Writable().SetDouble(pos, value); }

void KvCoefficientsTable::Add(double value, std::uint32_t pos) { Writable().AddDouble(pos, value); }

void KvCoefficientsTable::Get(double& value, std::uint32_t pos) const {
    const JbAttribute& held = Held();
    if (pos >= held.Size())
        JbRefCountPtrBase::PtrIsNull();
    value = 0.0;
    held.GetDouble(pos, value);
}

// ---------------------------------------------------------------------------------------------------------------
// The lists of the conversion entity

bool KvConversion::GetIntRealTable(KvIntRealTable& table) const {
    return kvvorl::SeenList(*GetEntityPtr(), KvVorl::intRealTable, table);
}
bool KvConversion::GetIntStringTable(KvIntStringTable& table) const {
    return kvvorl::SeenList(*GetEntityPtr(), KvVorl::intStringTable, table);
}
bool KvConversion::GetCoefficients(KvCoefficientsTable& table) const {
    return kvvorl::SeenList(*GetEntityPtr(), KvVorl::coefficients, table);
}

// ---------------------------------------------------------------------------------------------------------------
// Semantic getters

bool KvConversion::GetSemKind(JbSymbol& kind, KvIMode* mode) const {
    return Resolve<TemplateChain>(*this, KvVorl::kind, kind, mode);
}
bool KvConversion::GetSemIsReal(bool& real, KvIMode* mode) const {
    return Resolve<TemplateChain>(*this, KvVorl::isReal, real, mode);
}
bool KvConversion::GetSemTableDefaultValue(std::string& text, KvIMode* mode) const {
    return Resolve<TemplateChain, MlText>(*this, KvVorl::tableDefaultValue, text, mode);
}
bool KvConversion::GetSemFormula(std::string& text, KvIMode* mode) const {
    return Resolve<TemplateChain, Text>(*this, KvVorl::formula, text, mode);
}
bool KvConversion::GetSemInverseFormula(std::string& text, KvIMode* mode) const {
    return Resolve<TemplateChain, Text>(*this, KvVorl::inverseFormula, text, mode);
}
bool KvConversion::GetSemIntRealTable(KvIntRealTable& table, KvIMode* mode) const {
    return Resolve<TemplateChain>(*this, KvVorl::intRealTable, table, mode);
}
bool KvConversion::GetSemIntStringTable(KvIntStringTable& table, KvIMode* mode) const {
    return Resolve<TemplateChain>(*this, KvVorl::intStringTable, table, mode);
}
bool KvConversion::GetSemCoefficients(KvCoefficientsTable& table, KvIMode* mode) const {
    return Resolve<TemplateChain>(*this, KvVorl::coefficients, table, mode);
}

// ---------------------------------------------------------------------------------------------------------------
// Derived ranges

namespace {

/// The row at `pos` of a number table; a value the row lacks reads as 0.
std::pair<double, double> NumberRow(const KvIntRealTable& table, std::uint32_t pos) {
    double internal = 0.0, physical = 0.0;
    table.Get(internal, physical, pos);
    return {internal, physical};
}

/// Whether the formula behind a conversion object can compute its value at `x`: a rational function's internal
/// value at a physical value, or a formula's physical value at an internal value. What it cannot compute is no
/// value to derive a range from.
bool Computable(const KvIConversion& conv, double x, bool internal) {
    const NbFormula* direct = internal ? conv.GetInvFormula() : conv.GetFormula();
    const NbFormula* reverse = internal ? conv.GetFormula() : conv.GetInvFormula();
    double value = 0.0;
    if (direct)
        return direct->Calculate(value, x);
    return reverse && reverse->CalculateInverse(value, x, 1e-13);
}

/// Where the user stores a range, the derived value may be replaced; elsewhere it is read-only.
bool StoredByUser(JbSymbol attr, JbSymbol kind) {
    bool internal = attr == KvVorl::rangeMin || attr == KvVorl::rangeMax;
    return kind == (internal ? KvVorl::formula : KvVorl::rationalFunction);
}

} // namespace

bool KvConversion::Derived(JbSymbol attr, double& value, bool low, KvIMode* mode) const {
    JbSymbol kind = GetKind();
    bool internal = attr == KvVorl::rangeMin || attr == KvVorl::rangeMax;
    KvIMode word;
    double found = 0.0;
    bool derived = false;
    KvIntRealTable numbers;
    KvIntStringTable strings;
    if (GetReal(attr, value)) {
        word.SetValid(true);
    } else if (GetSemIntRealTable(numbers)) {
        auto first = NumberRow(numbers, 0), last = NumberRow(numbers, numbers.Size() - 1);
        if (internal)
            found = low ? first.first : last.first;
        else
            found = low ? std::min(first.second, last.second) : std::max(first.second, last.second);
        derived = true;
    } else if (internal && kind != KvVorl::stringMask && GetSemIntStringTable(strings)) {
        double int1 = 0.0, int2 = 0.0;
        std::string text;
        strings.Get(int1, int2, text, low ? 0 : strings.Size() - 1);
        found = low ? int1 : int2;
        derived = true;
    } else {
        // A formula's physical range follows from its stored internal range, a rational function's internal range
        // from its stored physical range.
        double ends[2];
        bool stored =
            internal ? kind == KvVorl::rationalFunction && GetPhysMin(ends[0]) && GetPhysMax(ends[1])
                     : !HasIntStringTable() && kind == KvVorl::formula && GetRangeMin(ends[0]) && GetRangeMax(ends[1]);
        KvIConversion conv;
        if (stored && GetSemIConversion(conv, KvBase(), true, 0, nullptr) && Computable(conv, ends[0], internal) &&
            Computable(conv, ends[1], internal)) {
            int rounding = low ? -1 : 1;
            double a = internal ? conv.PhysToHex(ends[0], rounding) : conv.HexToPhys(ends[0]);
            double b = internal ? conv.PhysToHex(ends[1], rounding) : conv.HexToPhys(ends[1]);
            found = low ? std::min(a, b) : std::max(a, b);
            derived = true;
        }
    }
    if (derived) {
        value = found;
        word.SetValid(true);
        word.SetIndirect(true);
    }
    if (!StoredByUser(attr, kind))
        word.SetReadOnly(true);
    SetIMode(attr, mode, word);
    return word.IsValid();
}

bool KvConversion::GetSemRangeMin(double& value, KvIMode* mode) const {
    return Derived(KvVorl::rangeMin, value, true, mode);
}
bool KvConversion::GetSemRangeMax(double& value, KvIMode* mode) const {
    return Derived(KvVorl::rangeMax, value, false, mode);
}
bool KvConversion::GetSemPhysMin(double& value, KvIMode* mode) const {
    return Derived(KvVorl::physMin, value, true, mode);
}
bool KvConversion::GetSemPhysMax(double& value, KvIMode* mode) const {
    return Derived(KvVorl::physMax, value, false, mode);
}

// ---------------------------------------------------------------------------------------------------------------
// Resolution and offset

namespace {

bool IsNumberTable(JbSymbol kind) { return kind == KvVorl::interpolationTable || kind == KvVorl::discreteTable; }

} // namespace

bool KvConversion::GetSemResOff(double& resolution, double& offset, double& physMin, double& physMax) const {
    JbSymbol kind;
    KvIntRealTable table;
    if (!GetSemKind(kind) || !IsNumberTable(kind) || !GetSemIntRealTable(table) || table.Size() != 2)
        return false;
    auto [i0, r0] = NumberRow(table, 0);
    auto [i1, r1] = NumberRow(table, 1);
    // Two rows of one internal value describe no line.
    if (i0 == i1)
        return false;
    if (i1 < i0) {
        std::swap(i0, i1);
        std::swap(r0, r1);
    }
    resolution = (r1 - r0) / (i1 - i0);
    offset = (r0 * i1 - r1 * i0) / (i1 - i0);
    physMin = std::min(r0, r1);
    physMax = std::max(r0, r1);
    return true;
}

void KvConversion::SetSemResOff(double resolution, double offset, double phys1, double phys2) {
    JbSymbol kind;
    if (!GetSemKind(kind) || !IsNumberTable(kind)) {
        SemInternalError(Msg::AssertionFailed, "kvconv", __LINE__, "set resolution, offset for non number table");
        return;
    }
    double pLow = resolution > 0 ? std::min(phys1, phys2) : std::max(phys1, phys2);
    double pHigh = resolution > 0 ? std::max(phys1, phys2) : std::min(phys1, phys2);
    double iLow = std::floor((pLow - offset) / resolution + 0.5);
    double iHigh = std::floor((pHigh - offset) / resolution + 0.5);
    // A resolution of 0 or a value that is not finite would write a table that no conversion can use.
    if (resolution == 0 || !std::isfinite(resolution) || !std::isfinite(offset) || !std::isfinite(iLow) ||
        !std::isfinite(iHigh)) {
        SemInternalError(Msg::AssertionFailed, "kvconv", __LINE__,
                         "set resolution, offset with a resolution of 0 or a value that is not finite");
        return;
    }
    if (iLow >= iHigh) {
        iLow -= 1;
        iHigh += 1;
        std::string low = KvVorl::FormatValue(iLow, false), high = KvVorl::FormatValue(iHigh, false);
        SemWarning(Msg::PhysRangeTooSmall, GetRepName(), low, high);
    }
    KvIntRealTable table = GetIntRealTable();
    table.RemoveAll();
    table.Add(iLow, resolution * iLow + offset);
    table.Add(iHigh, resolution * iHigh + offset);
}

// ---------------------------------------------------------------------------------------------------------------
// Conversion objects of the entity

bool KvConversion::GetSemIConversion(KvIConversion& conv, const KvBase& base, bool stringConversion,
                                     std::int32_t stringLen, bool* ok) const {
    return KvVorl::BuildIConversion(conv, kvconv::integerMin, kvconv::integerMax, base, *this, stringConversion,
                                    stringLen, ok, GetRepName());
}

namespace {

template <class Use> bool ThroughObject(const KvConversion& conversion, Use use) {
    KvIConversion conv;
    if (!conversion.GetSemIConversion(conv, KvBase(), true, 0, nullptr))
        return false;
    use(conv);
    return true;
}

} // namespace

bool KvConversion::HexToString(std::string& text, double hex) const {
    return ThroughObject(*this, [&](const KvIConversion& conv) { text = conv.HexToString(hex); });
}
bool KvConversion::HexToPhys(double& phys, double hex) const {
    return ThroughObject(*this, [&](const KvIConversion& conv) { phys = conv.HexToPhys(hex); });
}
bool KvConversion::PhysToHex(double& hex, double phys) const {
    return ThroughObject(*this, [&](const KvIConversion& conv) { hex = conv.PhysToHex(phys, 0); });
}
