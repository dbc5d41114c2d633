// Templates: the mark, the link with its value-origin flags, and the change of an entity's template.

#include "vorl/messages.h"
#include "vorl/root.h"
#include "vorl/values.h"

#include "kvvorl/library.h"

#include <vector>

namespace {

// The entity's own mark, when it holds one.
bool OwnMark(const JbEntity& e, bool& on) {
    JbConstAttributePtr mark = e.ConstOwnAttribute(KvVorl::isTemplate);
    const JbEntity* value = mark ? mark->EntityAt(0) : nullptr;
    if (!value)
        return false;
    on = value->Name() == KvVorl::kv_true;
    return true;
}

// Whether the database takes `templ` as the template of `e`: an entity of the same project, neither removed nor
// embedded, whose own template chain does not lead back to `e`.
bool TakesAsTemplate(const JbEntity& e, const JbEntity& templ) {
    if (templ.IsDeleted() || templ.IsEmbedded() || !templ.Parent() || templ.GetManager() != e.GetManager())
        return false;
    for (const JbEntity* t = &templ; t; t = t->Base())
        if (t == &e)
            return false;
    return true;
}

} // namespace

bool KvRoot::GetIsTemplate() const {
    bool on = false;
    return OwnMark(Alive(), on) && on;
}

bool KvRoot::GetIsTemplate(bool& on) const { return OwnMark(Alive(), on); }

bool KvRoot::GetSemIsTemplate(bool& on, KvIMode* mode) const {
    return SetIMode(KvVorl::isTemplate, mode, GetIsTemplate(on));
}

bool KvRoot::GetSemTemplate(KvRoot& out, KvIMode* mode) const {
    const bool found = GetTemplate(out);
    if (mode) {
        if (ReadOnly() || kvvorl::LockedByTuning(*this))
            mode->SetReadOnly(true);
        mode->SetValid(found);
    }
    return found;
}

bool KvRoot::ChangeSemTemplate(const KvRoot& templ) {
    JbEntity& e = Alive();
    JbEntity* next = templ.entity_.get();
    if (next && !TakesAsTemplate(e, *next))
        return false;
    // The attributes are collected first: taking one away reorders the entity's own attributes.
    std::vector<JbSymbol> supplied;
    std::string words;
    if (next) {
        for (auto a = e.AttributeBegin(); a != e.AttributeEnd(); ++a) {
            JbSymbol name = (*a)->Name();
            if (name == KvVorl::isTemplate || !next->Meta()->HasAttribute(name) || !next->ConstAttribute(name))
                continue;
            supplied.push_back(name);
            words.append(words.empty() ? "" : ", ").append(KvVorl::GetKindDisplayWord(name));
        }
    }
    // Taken away rather than emptied: an empty own attribute would hide the template's value.
    for (JbSymbol name : supplied)
        e.RemoveAttribute(name);
    e.Base(next);
    return supplied.empty() || SemWarning(Msg::AttributesDeletedForTemplate, words);
}
