// Calibration functions and groups: their trees of local entities and the hidden mark along them.

#include "vorl/cal.h"
#include "vorl/inherit.h"

#include "kvcal/memberlist.h"

#include <string>
#include <vector>

namespace {

template <class Tree> bool ListedMember(const Tree& owner, JbSymbol attr, Tree& member, JbSymbol name) {
    // The lookup key joins the tree's own kind with the name, so an entry of another kind with the
    // same name does not match. `member` is assigned only on success.
    JbConstAttributePtr list = owner.GetEntityPtr()->ConstAttribute(attr);
    JbEntity* found = list ? list->Entity({Tree::Kind(), name}) : nullptr;
    if (!found)
        return false;
    member = Tree(JbEntityPtr(found), true);
    return true;
}

template <class Tree> bool Container(const Tree& entity, Tree& parent) {
    // False means that nothing encloses the entity, and `parent` is then left alone. The upward
    // walks over functions and groups end on that answer.
    KvRoot container;
    if (!kvvorl::Enclosing(entity, container))
        return false;
    parent = Tree(container.GetEntityPtr(), true);
    return true;
}

} // namespace

using Functions = KvAttributeArray<KvCalFunction>;
using Groups = KvAttributeArray<KvCalGroup>;

// ---------------------------------------------------------------------------------------------------------------
// Calibration functions

void KvCalFunction::SetHidden(bool hidden) {
    // Unhiding removes the value instead of storing false. Since the topmost mark wins in the
    // search, a stored false on an outer function would override a true on the functions inside
    // it.
    if (hidden)
        SetBoolean(KvVorl::hidden, true);
    else
        RemoveValues(KvVorl::hidden);
}

bool KvCalFunction::GetSemHidden(bool& hidden, KvIMode* mode) const {
    // Starts as true and is changed only by a search that finds a mark, so a failed search reports
    // an invalid mode that is also indirect.
    bool indirect = true;
    const bool found = _GetSemHidden(hidden, 0, indirect);
    if (mode) {
        mode->SetValid(found);
        mode->SetIndirect(indirect);
        // A hidden mark inherited from an enclosing function cannot be lifted at this one, hence
        // read-only. An inherited false leaves the mode writable.
        if (found && indirect && hidden)
            mode->SetReadOnly(true);
    }
    return found;
}

// The topmost mark wins, so the search asks the enclosing function before looking at the own mark.
bool KvCalFunction::_GetSemHidden(bool& hidden, std::int32_t depth, bool& indirect) const {
    // `depth` counts the enclosing steps taken so far, which bounds the recursion if the
    // containment is too deep or circular.
    if (depth >= KvVorl::Max_Type_Level)
        MaxLevelTerminate();
    KvCalFunction parent;
    // For C inside B inside A, with A marked true and B marked false, the calls climb to A first,
    // and its true is the answer for C. B's mark is read only when A has none.
    if (GetParent(parent) && parent._GetSemHidden(hidden, depth + 1, indirect)) {
        indirect = true;
        return true;
    }
    if (!GetHidden(hidden))
        return false;
    // Only a mark found on the function first asked, at depth 0, is direct.
    indirect = depth != 0;
    return true;
}

Functions KvCalFunction::GetMembers() const { return Functions(View(KvVorl::members)); }
Functions KvCalFunction::GetMembers() { return Functions(OwnCopy(KvVorl::members)); }
bool KvCalFunction::GetMembers(Functions& members) const {
    return KvVorl::GetAttrArray(*this, KvVorl::members, members);
}
bool KvCalFunction::GetSemMembers(Functions& members, KvIMode* mode) const {
    return Resolve<TemplateChain>(*this, KvVorl::members, members, mode);
}
bool KvCalFunction::GetMember(KvCalFunction& member, JbSymbol name) const {
    return ListedMember(*this, KvVorl::members, member, name);
}
bool KvCalFunction::GetParent(KvCalFunction& parent) const { return Container(*this, parent); }

// Collects the names from this function outwards and then joins them in reverse, each in quotes. A
// function c inside b inside a gives 'a'/'b'/'c'; one with no parent gives just its own quoted
// name.
std::string KvCalFunction::GetRepPathMCSName() const {
    std::vector<std::string> names;
    KvCalFunction at = *this;
    names.push_back(at.InstanceName().Str());
    for (KvCalFunction parent; at.GetParent(parent); at = parent)
        names.push_back(parent.InstanceName().Str());
    std::string path;
    // The path is empty only before the first name, so the slash goes between names and never in
    // front.
    for (auto it = names.rbegin(); it != names.rend(); ++it)
        path += (path.empty() ? "'" : "/'") + *it + "'";
    return path;
}

// ---------------------------------------------------------------------------------------------------------------
// Calibration groups

bool KvCalGroup::GetSemHidden(bool& hidden, KvIMode* mode) const {
    // The result is gathered in a local mode because `mode` may be null, while the return value
    // and the read-only test below still need it.
    KvIMode word;
    if (GetHidden(hidden)) {
        word.SetValid(true);
    } else if (_GetSemHidden(hidden, 0)) {
        // The search looks at this group's own mark again, but that was just found missing, so a
        // hit here comes from an enclosing group.
        word.SetValid(true);
        word.SetIndirect(true);
    }
    SetIMode(KvVorl::hidden, mode, word);
    // Set after SetIMode, so that passing on `word` cannot undo it. `hidden` is read only once
    // `word` is indirect, which means the search has filled it.
    if (mode && word.IsIndirect() && hidden)
        mode->SetReadOnly(true);
    return word.IsValid();
}

// The nearest mark wins, so a group's own false overrides a hidden enclosing group.
bool KvCalGroup::_GetSemHidden(bool& hidden, std::int32_t depth) const {
    if (depth >= KvVorl::Max_Type_Level)
        MaxLevelTerminate();
    // For C inside B inside A, with A marked true, B marked false and C unmarked, C gets B's
    // false. The same marks on calibration functions would give true.
    if (GetHidden(hidden))
        return true;
    KvCalGroup parent;
    return GetParent(parent) && parent._GetSemHidden(hidden, depth + 1);
}

Groups KvCalGroup::GetMembers() const { return Groups(View(KvVorl::members)); }
Groups KvCalGroup::GetMembers() { return Groups(OwnCopy(KvVorl::members)); }
bool KvCalGroup::GetMembers(Groups& members) const { return KvVorl::GetAttrArray(*this, KvVorl::members, members); }
bool KvCalGroup::GetSemMembers(Groups& members, KvIMode* mode) const {
    return Resolve<TemplateChain>(*this, KvVorl::members, members, mode);
}
bool KvCalGroup::GetMember(KvCalGroup& member, JbSymbol name) const {
    return ListedMember(*this, KvVorl::members, member, name);
}
bool KvCalGroup::GetParent(KvCalGroup& parent) const { return Container(*this, parent); }

// ---------------------------------------------------------------------------------------------------------------
// The member lists of the trees

bool KvVorl::CheckLocalMemberList(KvCalFunction function, const KvICheckOptions& options) {
    // The three overloads share one check and differ in the entity whose `members` and type name
    // they pass. Each takes its handle by value, so the caller's handle is not rebound.
    return kvcal::CheckLocalList(function, KvVorl::members, function.TypeName(), options);
}

bool KvVorl::CheckLocalMemberList(KvCalGroup group, const KvICheckOptions& options) {
    return kvcal::CheckLocalList(group, KvVorl::members, group.TypeName(), options);
}

bool KvVorl::CheckLocalMemberList(KvSourceSection section, const KvICheckOptions& options) {
    return kvcal::CheckLocalList(section, KvVorl::members, section.TypeName(), options);
}
