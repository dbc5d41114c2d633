// Value-origin flags, and the semantic getters that every entity has.

#include "vorl/inherit.h"
#include "vorl/project.h"

void KvRoot::_SetIMode(JbSymbol attr, KvIMode* mode) const {
    if (ReadOnly(attr))
        mode->SetReadOnly(true);
    const JbEntity& e = Alive();
    if (e.ConstOwnAttribute(attr)) {
        mode->SetIndirect(false);
        mode->SetInTemplate(false);
    } else if (e.ConstAttribute(attr)) {
        mode->SetIndirect(false);
        mode->SetInTemplate(true);
    }
}

void KvRoot::SetIMode(JbSymbol attr, KvIMode* mode, KvIMode& word) const {
    if (!mode)
        return;
    _SetIMode(attr, &word);
    *mode = word;
}

void KvRoot::SetIMode(JbSymbol attr, KvIMode* mode) const {
    if (mode)
        _SetIMode(attr, mode);
}

bool KvRoot::SetIMode(JbSymbol attr, KvIMode* mode, bool found) const {
    if (mode) {
        _SetIMode(attr, mode);
        mode->SetValid(found);
    }
    return found;
}

namespace {

// Only types and instances inherit their descriptions, display names, responsibles and aliases; every other
// kind answers with its own value.
template <class Chain, class Form = void, class T>
bool ResolveForBase(const KvEntity& e, JbSymbol attr, T& out, KvIMode* mode) {
    if (e.IsKindOf(KvVorl::base))
        return KvRoot::Resolve<Chain, Form>(e, attr, out, mode);
    return KvRoot::Resolve<KvRoot::TemplateChain, Form>(e, attr, out, mode);
}

} // namespace

bool KvEntity::GetSemDescription(std::string& text, KvIMode* mode) const {
    return ResolveForBase<TypeChain, MlText>(*this, KvVorl::description, text, mode);
}

bool KvEntity::GetSemDisplayName(std::string& text, KvIMode* mode) const {
    return Resolve<TemplateChain, MlText>(*this, KvVorl::displayName, text, mode);
}

bool KvEntity::GetSemDisplayNameWithInheritance(std::string& text, KvIMode* mode) const {
    return ResolveForBase<EnclosingOrTypeChain, MlText>(*this, KvVorl::displayName, text, mode);
}

bool KvEntity::GetSemResponsible(KvResponsible& responsible, KvIMode* mode) const {
    return ResolveForBase<TypeChain>(*this, KvVorl::responsible, responsible, mode);
}

bool KvEntity::GetSemAlias(KvAlias& alias, KvIMode* mode) const {
    return ResolveForBase<TypeChain>(*this, KvVorl::alias, alias, mode);
}

JbSymbol KvEntity::GetAlias() const {
    JbEntityPtr alias = GetEntity(KvVorl::alias, 0);
    return alias ? alias->Name() : JbSymbol();
}
