// Smart variables: the values that the computing ones yield, and the check of one use.

#include "vorl/check.h"
#include "vorl/ifdata.h"
#include "vorl/layout.h"
#include "vorl/messages.h"
#include "vorl/navigator.h"
#include "vorl/values.h"

#include <string>

namespace {

const std::string kMissing = "is either missing or undefined";
const std::string kEmpty = "is either empty or undefined";
const std::string kWrongKind = "must not be of kind ";

// Also the name of a removed smart variable, so that the message says which one has gone.
std::string VariableName(const KvValSmartVariable& value) {
    const JbEntityPtr variable = value.GetEntity(KvVorl::smartVariable, 0);
    return variable ? variable->Name().Str() : std::string();
}

bool Invalid(const KvValSmartVariable& value, const std::string& reason) {
    value.SemError(Msg::SmartVariableValueInvalid, value.GetRepName(), VariableName(value), reason);
    return false;
}

// The smart variable that the value names; empty where the reference leads to none that is there, or to an
// entity of another kind, which a stored project may hold although no setter writes it.
KvSmartVariable NamedVariable(const KvValSmartVariable& value) {
    const JbEntityPtr variable = value.GetEntity(KvVorl::smartVariable, 0);
    if (!variable || variable->IsDeleted() || variable->IsUndefined() || !variable->IsKindOf(KvVorl::smartVariable))
        return KvSmartVariable();
    return KvSmartVariable(variable, true);
}

// A getter serves only the smart variable of its own name; any other use is the caller's mistake. A value that
// names no smart variable is a fault of the data instead.
bool NamedAs(const KvValSmartVariable& value, JbSymbol expected, const char* label) {
    const KvSmartVariable variable = NamedVariable(value);
    if (!variable.GetEntityPtr())
        return Invalid(value, kMissing);
    if (variable.InstanceName() == expected)
        return true;
    value.SemError(Msg::SmartVariableWrongGetter, value.GetRepName(), std::string(label), VariableName(value));
    return false;
}

// The reason given for a value that holds nothing usable: it is absent, or of a kind the getter cannot use.
bool Unusable(const KvValSmartVariable& value) {
    KvRoot held;
    if (!value.GetEntity(KvVorl::value, held))
        return Invalid(value, kEmpty);
    return Invalid(value, kWrongKind + held.TypeName().Str());
}

// Resolves what `dbAddressOf` and `byteSizeOf` apply to, a memory region or a position reached from a type or
// instance, and hands it to `onRegion` or `onNavigator`; false after a message when there
// is none. A member path that cannot be followed to its end is refused rather than answered with the place where
// the walk stopped.
template <class OnRegion, class OnNavigator>
bool ResolveTarget(const KvValSmartVariable& value, OnRegion onRegion, OnNavigator onNavigator) {
    KvRoot held;
    if (!value.GetEntity(KvVorl::value, held))
        return Invalid(value, kMissing);
    if (held.TypeName() == KvVorl::memRegion) {
        onRegion(KvMemRegion(held.GetEntityPtr()));
        return true;
    }
    KvBase base;
    KvMemberPath path;
    if (held.TypeName() == KvVorl::path) {
        if (!value.GetPathEntityAndMemberPath(KvVorl::value, base, path))
            return Unusable(value);
    } else if (held.IsKindOf(KvVorl::base)) {
        base = KvBase(held.GetEntityPtr());
    } else {
        return Unusable(value);
    }
    if (!base.IsDefined()) {
        const std::string baseName = base.IsValid() ? base.GetRepName() : std::string();
        value.SemError(Msg::UndefinedReferenced, baseName, value.GetRepName(), std::string());
        return false;
    }
    if (!path.IsValid()) {
        KvNavigator navigator(base);
        onNavigator(navigator);
        return true;
    }
    // Rooted on the base itself, as a stored path is; the walk reports where the path breaks.
    KvNavigator navigator;
    navigator = base;
    bool followed = true;
    static const std::string referrer = KvVorl::value.Str();
    navigator._GoPath(path, false, &followed, &referrer);
    if (!followed)
        return Invalid(value, kMissing);
    onNavigator(navigator);
    return true;
}

} // namespace

KvSmartVariable KvValSmartVariable::GetSmartVariable() const {
    const JbEntityPtr variable = GetEntity(KvVorl::smartVariable, 0);
    return variable && !variable->IsDeleted() ? KvSmartVariable(variable) : KvSmartVariable();
}

bool KvValSmartVariable::GetPathValue(KvBase& base, KvMemberPath& path) const {
    KvRoot held;
    if (!GetEntity(KvVorl::value, held))
        return false;
    if (held.TypeName() == KvVorl::path)
        return GetPathEntityAndMemberPath(KvVorl::value, base, path);
    if (!held.IsKindOf(KvVorl::base))
        return false;
    base = KvBase(held.GetEntityPtr());
    path = KvMemberPath();
    return true;
}

void KvValSmartVariable::SetPathValue(const KvNavigator& navigator) {
    KvMemberPath path = SetPathEntityAndGetMemberPath(KvVorl::value, navigator.GetRoot());
    navigator.SetMemberPath(path);
}

bool KvValSmartVariable::GetValueOfDbAddressOf(std::uint32_t& address) const {
    if (!NamedAs(*this, KvVorl::dbAddressOf, "GetValueOfDbAddressOf(...)"))
        return false;
    return ResolveTarget(
        *this,
        [&](const KvMemRegion& region) {
            if (!region.GetSemStartAddress(address))
                address = 0;
        },
        [&](const KvNavigator& navigator) {
            std::int32_t bitOffset = 0;
            if (!navigator.CalculateAddress(address, bitOffset))
                address = 0;
        });
}

bool KvValSmartVariable::GetValueOfByteSizeOf(std::uint32_t& size) const {
    if (!NamedAs(*this, KvVorl::byteSizeOf, "GetValueOfByteSizeOf(...)"))
        return false;
    return ResolveTarget(
        *this,
        [&](const KvMemRegion& region) {
            if (!region.GetSemByteSize(size))
                size = 0;
        },
        [&](const KvNavigator& navigator) {
            const KvBase element = navigator.GetCurrent();
            std::int32_t bytes = 0;
            std::int32_t bits = 0;
            std::int32_t width = 0;
            if (!element.GetSemByteSize(bytes))
                bytes = 0;
            if (!element.GetSemBitSize(bits))
                bits = 0;
            const bool bitField = element.GetSemBitFieldWidth(width) && width > 0;
            size = static_cast<std::uint32_t>(bytes) + (bits > 0 && !bitField ? 1u : 0u);
        });
}

bool KvValSmartVariable::GetValueOfAddressOffsetOf(std::int32_t& offset) const {
    if (!NamedAs(*this, KvVorl::addressOffsetOf, "GetValueOfAddressOffsetOf(...)"))
        return false;
    KvRoot held;
    if (!GetEntity(KvVorl::value, held))
        return Invalid(*this, kMissing);
    if (held.TypeName() != KvVorl::memRegion)
        return Invalid(*this, kWrongKind + held.TypeName().Str());
    if (!held.GetInteger(KvVorl::addressOffset, offset))
        offset = 0;
    return true;
}

bool KvValSmartVariable::GetValueOfUseDefine(KvCDefine& define) const {
    if (!NamedAs(*this, KvVorl::useDefine, "GetValueOfUseDefine(...)"))
        return false;
    // A define that has been removed, or is only referred to, is not there to be used.
    KvRoot held;
    if (!GetEntity(KvVorl::value, held))
        return Invalid(*this, kEmpty);
    define = KvCDefine(held.GetEntityPtr(), true);
    return true;
}

bool KvValSmartVariable::_ImplCheck(std::int32_t flags, KvINames& names, const KvICheckOptions&,
                                    const std::string& name) const {
    if (!CheckSchemaConsistency(names, name, true))
        return false;
    if (!(flags & kvCheckBasic))
        return true;
    const KvSmartVariable variable = NamedVariable(*this);
    // A use that names no smart variable cannot be judged further; it is a finding, not a fault of the caller.
    if (!variable.GetEntityPtr()) {
        names.Add(KvVorl::smartVariable);
        SemError(Msg::SmartVariableValueInvalid, GetRepName(), VariableName(*this), kMissing);
        return false;
    }
    bool implicit = false;
    if (!variable.GetImplicitValue(implicit))
        implicit = false;
    KvRoot held;
    const bool holds = GetEntity(KvVorl::value, held);
    bool passed = true;
    if (implicit && holds) {
        passed = SemWarning(Msg::SmartVariableValueInvalid, GetRepName(), VariableName(*this),
                            std::string("superfluous value"));
    } else if (!implicit && !holds) {
        names.Add(KvVorl::value);
        passed = SemError(Msg::SmartVariableValueInvalid, GetRepName(), VariableName(*this), kMissing);
    }
    const JbSymbol used = variable.InstanceName();
    if (used == KvVorl::dbAddressOf) {
        std::uint32_t address = 0;
        passed = GetValueOfDbAddressOf(address) && passed;
    } else if (used == KvVorl::useDefine) {
        KvCDefine define;
        passed = GetValueOfUseDefine(define) && passed;
    } else if (used == KvVorl::byteSizeOf) {
        std::uint32_t size = 0;
        passed = GetValueOfByteSizeOf(size) && passed;
    } else if (used == KvVorl::addressOffsetOf) {
        std::int32_t offset = 0;
        passed = GetValueOfAddressOffsetOf(offset) && passed;
    }
    return passed;
}
