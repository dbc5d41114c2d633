// The checks of editor lists and their registry: the generic rules, then the agreement of both sides of every
// membership, which a repair restores.

#include "vorl/rix.h"

namespace {

// Runs a synchronisation in check mode; false when it found anything.
template <class List> bool Agrees(List& list) {
    bool consistent = true;
    list.SynchronizeMemberList(&consistent);
    return consistent;
}

} // namespace

// The synchronisation runs whatever the generic check answered and whatever the level asks for.
bool KvEditorList::ImplCheck(std::int32_t level, KvINames& names, const KvICheckOptions& options, std::string name) {
    const bool passed = KvEntity::ImplCheck(level, names, options, std::move(name));
    if (options.Repair()) {
        SynchronizeMemberList(nullptr);
        SynchronizeRixEditorList();
        return passed;
    }
    if (Agrees(*this))
        return passed;
    names += KvVorl::memberList;
    names += KvVorl::onlineMemberList;
    return false;
}

bool KvRixEditorList::ImplCheck(std::int32_t level, KvINames& names, const KvICheckOptions& options, std::string name) {
    const bool passed = KvEntity::ImplCheck(level, names, options, std::move(name));
    if (options.Repair()) {
        SynchronizeMemberList(nullptr);
        return passed;
    }
    if (Agrees(*this))
        return passed;
    names += KvVorl::memberList;
    return false;
}
