// The check of number types.

#include "vorl/cdesc.h"
#include "vorl/check.h"
#include "vorl/conv.h"
#include "vorl/messages.h"

#include "kvcheck/convformat.h"

namespace {

// A builtin type stands for itself and names no type; a derived one takes its signedness, real flag and limits
// from the type it names. Neither is laid out or defined in a file of its own.
void OnlyItsOwnAttributesAreSet(const KvNumberType& type, Findings& findings) {
    KvINames mustStayEmpty;
    for (JbSymbol attribute : {KvVorl::kv_typedef, KvVorl::mappingScheme, KvVorl::defFile})
        mustStayEmpty += attribute;
    // A builtin type thus has four attributes to keep empty, the three above and its type; a
    // derived one has seven, the three above and the four it takes from its type.
    if (type.GetBuiltin())
        mustStayEmpty += KvVorl::type;
    else
        for (JbSymbol attribute : {KvVorl::kv_signed, KvVorl::lowerLimit, KvVorl::upperLimit, KvVorl::isReal})
            mustStayEmpty += attribute;
    findings.And(KvVorl::CheckAttributesNotSet(type, mustStayEmpty, findings.Names(), ""));
}

// A type for which no number format is found passes. The format's text is its instance name; it is
// parsed silently here, and the answer is dropped because only the kind of format is wanted.
void TheFormatFitsTheConversion(const KvNumberType& type, Findings& findings) {
    KvNumFormat format;
    if (!type.GetSemNumFormat(format))
        return;
    KvNumFormat::FormatType formatType = KvNumFormat::FormatNone;
    KvNumFormat::CheckFormat(format.InstanceName().Str(), formatType, *type.GetKvManager(), false, "");
    if (!type.ImplCheckConvFormat(formatType)) {
        findings.Names() += KvVorl::numFormat;
        findings.Fail();
    }
}

// The search may end at the type itself, which counts as naming no type. Builtin types are exempt,
// since they must leave the attribute empty.
void ADerivedTypeNamesItsType(const KvNumberType& type, Findings& findings) {
    KvBase end;
    if ((!type.GetSemType(end, 0) || end == type) && !type.GetBuiltin())
        findings.Error(Msg::NoType).Blame(KvVorl::type);
}

// The conversion is fetched only for the flag: usable starts as true, so the check fails only if
// the lookup clears it.
void TheConversionIsUsable(const KvNumberType& type, Findings& findings) {
    KvIConversion conv;
    bool usable = true;
    type.GetSemIConversion(conv, true, &usable);
    if (!usable) {
        findings.Names() += KvVorl::conversion;
        findings.Fail();
    }
}

} // namespace

// The check of a number format also calls this for each number type that uses the format, so a
// change here acts from both sides.
bool KvNumberType::ImplCheckConvFormat(KvNumFormat::FormatType type) const {
    return kvcheck::ConversionFitsFormat(*this, type, [this] { return GetRepName(); });
}

bool KvNumberType::ImplCheck(std::int32_t level, KvINames& names, const KvICheckOptions& options, std::string name) {
    Findings findings(*this, level, names, options, std::move(name));
    // The name was moved into findings above, so it is read back from there.
    findings.And(KvBase::ImplCheck(level, names, options, findings.Name()));
    if (findings.Level(kvCheckBasic)) {
        OnlyItsOwnAttributesAreSet(*this, findings);
        TheFormatFitsTheConversion(*this, findings);
    }
    if (findings.Level(kvCheckLimits | kvCheckReferrers)) {
        ADerivedTypeNamesItsType(*this, findings);
        TheConversionIsUsable(*this, findings);
    }
    return findings.Passed();
}
