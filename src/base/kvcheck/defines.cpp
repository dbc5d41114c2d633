// The check of a define: its name, its one value, and the display flags that fit the value.

#include "vorl/cdesc.h"
#include "vorl/check.h"
#include "vorl/messages.h"

namespace {

/// The display flags as the define holds them; an absent flag is off.
struct DisplayFlags {
    bool hex = false, asChar = false, tokens = false;

    explicit DisplayFlags(const KvCDefine& define) {
        define.GetDisplayIntValueInHex(hex);
        define.GetDisplayStringValueAsChar(asChar);
        define.GetDisplayStringValueAsTokenString(tokens);
    }
};

/// The define's own first value entity. A define whose value is only its template's is given a copy of the
/// list first, so that a repair leaves the template and every define made from it alone.
JbEntityPtr OwnValue(KvCDefine& define) {
    JbEntity& entity = *define.GetEntityPtr();
    JbConstAttributePtr own = entity.ConstOwnAttribute(KvVorl::value);
    if (!own)
        own = entity.CopyAttribute(*entity.ConstAttribute(KvVorl::value));
    return own->GetEntity(0);
}

class DefineRules {
public:
    DefineRules(KvCDefine& define, Findings& findings)
        : define_(define), findings_(findings), flags_(define), repair_(findings.Repair()) {}

    /// The value rules for the kind of `val`; false when a finding that fails the value was refused.
    bool ValueFitsItsKind(const KvVal& val) {
        const JbSymbol kind = val.TypeName();
        // Every rule of the kind runs, whatever the one before answered.
        bool fits = true;
        if (kind == KvVorl::valInt) {
            fits = HasOneNumber(val);
            fits = IntegerTakesNoStringFlags() && fits;
        } else if (kind == KvVorl::valReal) {
            fits = HasOneNumber(val);
            fits = NoFlagsAtAll() && fits;
        } else if (kind == KvVorl::valString) {
            fits = StringTakesNoHexFlag();
            fits = CharacterHasOneCharacter(val) && fits;
        } else {
            fits = ExpressionIsValid(val);
            fits = NoFlagsAtAll() && fits;
        }
        return fits;
    }

private:
    bool HasOneNumber(const KvVal& val) {
        const std::uint32_t count = val.GetSize(KvVorl::value);
        return count == 1 || findings_.Error(Msg::WrongValueCount, static_cast<std::int32_t>(count), "").Accepted();
    }

    bool IntegerTakesNoStringFlags() { return FlagsAreSuperfluous(flags_.asChar || flags_.tokens, false, true); }
    bool StringTakesNoHexFlag() { return FlagsAreSuperfluous(flags_.hex, true, false); }
    bool NoFlagsAtAll() { return FlagsAreSuperfluous(flags_.hex || flags_.asChar || flags_.tokens, true, true); }

    bool CharacterHasOneCharacter(const KvVal& val) {
        std::string text;
        val.GetString(KvVorl::value, text, 0);
        if (!flags_.asChar || text.size() == 1)
            return true;
        const bool accepted = findings_
                                  .Error(Msg::WrongValueCount, static_cast<std::int32_t>(text.size()),
                                         repair_ ? "-> cut to one character" : "")
                                  .Accepted();
        if (repair_ && text.size() > 1)
            KvRoot(OwnValue(define_), true).SetString(KvVorl::value, text.substr(0, 1), 0);
        return accepted;
    }

    bool ExpressionIsValid(const KvVal& val) {
        return KvValExpression(val.GetEntityPtr(), true)
            ._ImplCheck(findings_.LevelBits(), findings_.Names(), findings_.Options(), findings_.Name());
    }

    /// Reports flags that the value's kind does not print with, and turns them off in a repair.
    bool FlagsAreSuperfluous(bool found, bool hex, bool strings) {
        if (!found)
            return true;
        const bool accepted =
            findings_.Warning(Msg::SuperfluousFlags, repair_ ? "-> invalid flags removed!" : "").Accepted();
        if (repair_) {
            if (hex)
                define_.SetDisplayIntValueInHex(false);
            if (strings) {
                define_.SetDisplayStringValueAsChar(false);
                define_.SetDisplayStringValueAsTokenString(false);
            }
        }
        return accepted;
    }

    KvCDefine& define_;
    Findings& findings_;
    const DisplayFlags flags_;
    const bool repair_;
};

bool IsValueKind(JbSymbol kind) {
    return kind == KvVorl::valInt || kind == KvVorl::valReal || kind == KvVorl::valString ||
           kind == KvVorl::valExpression;
}

/// The define's own rules, at level 1.
void DefineIsSound(KvCDefine& define, Findings& findings) {
    if (!findings.And(define.CNameCheck()))
        findings.Names().Add(KvVorl::name);
    KvVal val;
    if (!define.GetSemVal(val)) {
        if (!findings.Error(Msg::DefineWithoutValue).Accepted())
            findings.Names().Add(KvVorl::value);
        return;
    }
    if (!IsValueKind(val.TypeName())) {
        if (!findings.Error(Msg::WrongValueType, val.TypeName().Str()).Accepted())
            findings.Names().Add(KvVorl::value);
        return;
    }
    if (!DefineRules(define, findings).ValueFitsItsKind(val)) {
        findings.Fail();
        findings.Names().Add(KvVorl::value);
    }
}

} // namespace

bool KvCDefine::ImplCheck(std::int32_t level, KvINames& names, const KvICheckOptions& options, std::string name) {
    Findings findings(*this, level, names, options, name);
    // The define's own rules run even when the common ones failed.
    findings.And(KvEntity::ImplCheck(level, names, options, findings.Name()));
    if (findings.Level(kvCheckBasic))
        DefineIsSound(*this, findings);
    if (!findings.Passed())
        return false;
    if (findings.Level(kvCheckBasic | kvCheckDependents) && !_CheckSourceSections(&names, options))
        return false;
    if (findings.Level(kvCheckDependents | kvCheckReferrers) && !CallInvCheck(options)) {
        names.Add(KvVorl::value);
        return false;
    }
    return true;
}
