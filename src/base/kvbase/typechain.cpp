// The type chain of types and instances: the root at the end of the instanceOf links, the levels of the root's
// type chain, and the bound that turns a cyclic chain into message 1003.

#include "vorl/cdesc.h"
#include "vorl/inherit.h"

#include "kvbase/chain.h"

namespace kvbase {

bool TypeLink(const KvRoot& from, KvBase& to, bool useElemType) {
    return Link(from, KvVorl::type, to) ||
           (useElemType && from.IsKindOf(KvVorl::instrEntity) && Link(from, KvVorl::elemType, to));
}

bool AnyLink(const KvBase& from, KvBase& to) { return Link(from, KvVorl::instanceOf, to) || TypeLink(from, to, true); }

bool IsArrayElement(const KvRoot& entity) { return entity.InstanceName().Text().starts_with('['); }

void Bound(std::int32_t steps, const KvRoot& reached) {
    if (steps >= KvVorl::Max_Type_Level)
        reached.MaxLevelTerminate();
}

// The steps of KvRoot::TypeChain::Beyond, taken one entity at a time: the definition first, and the type link of an
// entity once its definition's chain is exhausted, or at once where it has none.
bool TypeChainEntities::Step() {
    KvBase next;
    if (open_) {
        open_ = false;
        const KvRoot& last = Last();
        if (Link(last, KvVorl::instanceOf, next)) {
            pending_.emplace_back(last.GetEntityPtr(), true);
            return Enter(next);
        }
        if (TypeLink(last, next, true))
            return Enter(next);
    }
    while (!pending_.empty()) {
        const KvBase entity = pending_.back();
        pending_.pop_back();
        if (TypeLink(entity, next, true))
            return Enter(next);
    }
    return false;
}

bool TypeChainEntities::Enter(const KvBase& next) {
    Bound(static_cast<std::int32_t>(reached_.size() + 1), next);
    reached_.push_back(next);
    open_ = true;
    return true;
}

} // namespace kvbase

using kvbase::Bound;
using kvbase::Link;
using kvbase::TypeLink;

bool KvBase::IsType() const {
    return GetBoolean(KvVorl::kv_typedef) || IsKindOf(KvVorl::cTag) || IsKindOf(KvVorl::numberType);
}

void KvBase::_GetSemInstanceOf(KvBase& root, std::int32_t depth) const {
    KvBase reached = *this;
    for (KvBase next;; ++depth) {
        Bound(depth, reached);
        if (!Link(reached, KvVorl::instanceOf, next))
            break;
        reached = next;
    }
    root = reached;
}

void KvBase::_GetSemInstanceOfNoArray(KvBase& root, std::int32_t depth) const {
    KvBase reached = *this;
    for (KvBase next;; ++depth) {
        Bound(depth, reached);
        if (kvbase::IsArrayElement(reached) || !Link(reached, KvVorl::instanceOf, next))
            break;
        reached = next;
    }
    root = reached;
}

void KvBase::countLevel(std::int32_t& level) const {
    KvBase reached = *this;
    for (KvBase next;; ++level) {
        Bound(level, reached);
        if (!TypeLink(reached, next, true))
            return;
        reached = next;
    }
}

std::int32_t KvBase::GetSemMaxLevels() const {
    KvBase root;
    _GetSemInstanceOf(root);
    std::int32_t levels = 0;
    root.countLevel(levels);
    return levels;
}

bool KvBase::GetSemType(KvBase& out, std::int32_t level) const {
    KvBase root;
    _GetSemInstanceOf(root);
    if (level == 0)
        return root._GetSemTypeLevelZero(out, 0, true);
    std::int32_t levels = 0;
    root.countLevel(levels);
    if (levels < level)
        return false;
    return root._GetSemType(out, levels, level, levels);
}

bool KvBase::_GetSemType(KvBase& out, std::int32_t levels, std::int32_t level, std::int32_t current) const {
    KvBase reached = *this;
    for (KvBase next; current != level; --current) {
        // The chain was counted first and is no longer than the bound; the test guards a chain changed since.
        Bound(levels - current, reached);
        if (!TypeLink(reached, next, true))
            return false;
        reached = next;
        out = reached;
    }
    out = reached;
    return true;
}

bool KvBase::_GetSemTypeLevelZero(KvBase& out, std::int32_t depth, bool useElemType) const {
    KvBase reached = *this;
    bool linked = false;
    for (KvBase next;; ++depth) {
        Bound(depth, reached);
        if (!TypeLink(reached, next, useElemType))
            break;
        reached = next;
        linked = true;
    }
    out = reached;
    return linked || reached.IsType();
}

namespace {

// The type that an entity holds, else the one that `fromDefinition` finds along its definition, with the word of
// its origin. A type found along the definition, any type of an entity with an instanceOf link, and one where
// `fixedElsewhere` says so are not the caller's to set.
template <class FromDefinition, class FixedElsewhere>
bool OwnOrDefinitionType(const KvBase& self, KvBase& type, KvIMode* mode, FromDefinition fromDefinition,
                         FixedElsewhere fixedElsewhere) {
    KvIMode word;
    KvBase found;
    if (self.GetType(found)) {
        word.SetValid(true);
    } else {
        KvBase root;
        self._GetSemInstanceOf(root);
        if (fromDefinition(root, found)) {
            word.SetValid(true);
            word.SetIndirect(true);
        }
    }
    KvBase unused;
    if (word.IsIndirect() || Link(self, KvVorl::instanceOf, unused) || fixedElsewhere(word))
        word.SetReadOnly(true);
    if (word.IsValid())
        type = found;
    self.SetIMode(KvVorl::type, mode, word);
    return word.IsValid();
}

} // namespace

bool KvBase::GetSemType(KvBase& type, KvIMode* mode) const {
    // An instrumentation entity with an element type has no type of its own to set.
    return OwnOrDefinitionType(
        *this, type, mode, [](const KvBase& root, KvBase& found) { return root.GetType(found); },
        [&](const KvIMode& word) {
            KvBase unused;
            return mode && !word.IsValid() && IsKindOf(KvVorl::instrEntity) &&
                   Resolve<TypeChain>(*this, KvVorl::elemType, unused, nullptr);
        });
}

bool KvBase::GetSemEndType(KvBase& type, KvIMode* mode) const {
    // Only an instance takes its definition's type, or the definition itself where that is a type.
    return OwnOrDefinitionType(
        *this, type, mode,
        [this](const KvBase& root, KvBase& found) {
            return root != *this && (root.GetType(found) || root._GetSemTypeLevelZero(found, 0, false));
        },
        [](const KvIMode&) { return false; });
}

bool KvBase::CheckCycle(std::int32_t& count) const {
    KvBase reached = *this;
    for (KvBase next;; ++count) {
        if (count >= KvVorl::Max_Type_Level)
            return false;
        if (!kvbase::AnyLink(reached, next))
            return true;
        reached = next;
    }
}
