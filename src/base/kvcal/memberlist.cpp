// The member lists of the trees of local entities, checked against the children that the owner contains.

#include "kvcal/memberlist.h"

#include "vorl/messages.h"
#include "vorl/transaction.h"

#include "kvvorl/library.h"

#include <string>
#include <vector>

namespace {

const char* const entityRepaired = "-> entity repaired!";
const char* const memberAdded = "-> member added!";

bool IsDefinedChild(const JbEntity& child, JbSymbol kind) {
    return child.IsKindOf(kind) && !child.IsDeleted() && !child.IsUndefined();
}

// The defined children of `kind` from `it` on, taken before anything is appended to the list.
template <class Iterator> std::vector<JbEntityPtr> DefinedChildren(Iterator it, const Iterator& end, JbSymbol kind) {
    std::vector<JbEntityPtr> children;
    for (; it != end; ++it)
        if (IsDefinedChild(**it, kind))
            children.emplace_back(*it);
    return children;
}

class LocalListCheck {
public:
    LocalListCheck(KvEntity owner, JbSymbol list, JbSymbol childKind, const KvICheckOptions& options)
        : owner_(std::move(owner)), list_(list), childKind_(childKind), repair_(options.Repair()),
          name_(owner_.GetRepName()) {}

    bool Run() {
        EveryEntryIsDefined();
        EveryChildIsListed();
        return passed_;
    }

private:
    JbEntity& Owner() const { return *owner_.GetEntityPtr(); }

    // A finding counts with the notification's answer, unless its repair succeeded; a failed repair fails.
    void Count(bool accepted, bool repaired) { passed_ = passed_ && (repair_ ? repaired : accepted); }

    void EveryEntryIsDefined() {
        JbConstAttributePtr seen = Owner().ConstAttribute(list_);
        std::uint32_t n = seen ? seen->Size() : 0;
        for (std::uint32_t i = 0; i < n;) {
            JbEntity* entry = Owner().ConstAttribute(list_)->EntityAt(i);
            if (entry && !entry->IsDeleted() && !entry->IsUndefined()) {
                ++i;
                continue;
            }
            const std::string entryName = entry ? entry->Name().Str() : std::string();
            const bool accepted =
                owner_.SemError(Msg::LocalEntityUndefined, name_, entryName, repair_ ? entityRepaired : "");
            if (!repair_) {
                Count(accepted, false);
                ++i;
            } else if (entry && entry->IsUndefined()) {
                Count(accepted, Define(*entry, i));
                ++i;
            } else {
                // A removed entity cannot be defined again in its place, and an empty entry names nothing.
                kvvorl::OwnList(Owner(), list_)->Remove(i);
                Count(accepted, true);
                --n;
            }
        }
    }

    // Defines the placeholder as a local child of the owner, with the name rules and reports of every creation;
    // the entry then names the new child.
    bool Define(const JbEntity& placeholder, std::uint32_t pos) {
        const KvRoot child =
            KvTransaction::Create(owner_, childKind_, placeholder.Name().Str(), 0, KvTransaction::CM_PLAIN);
        if (!child.IsValid())
            return false;
        if (child.GetEntityPtr().get() != &placeholder)
            kvvorl::OwnList(Owner(), list_)->SetEntity(pos, child.GetEntityPtr().get());
        return true;
    }

    // Nothing changes before the first child that the list does not name, so the children up to there are read in
    // place; those from there on are taken before anything is reported or appended.
    void EveryChildIsListed() {
        JbConstAttributePtr listed = Owner().ConstAttribute(list_);
        auto it = Owner().EntityBegin();
        const auto end = Owner().EntityEnd();
        while (it != end && (!IsDefinedChild(**it, childKind_) || (listed && listed->Entity((*it)->Key()) == &**it)))
            ++it;
        if (it == end)
            return;
        for (const JbEntityPtr& child : DefinedChildren(it, end, childKind_)) {
            JbConstAttributePtr seen = Owner().ConstAttribute(list_);
            if (seen && seen->Entity(child->Key()) == child.get())
                continue;
            KvEntity member(child, childKind_);
            const bool accepted = owner_.SemError(Msg::MemberNotListed, name_, member.GetRepInstanceName(true),
                                                  repair_ ? memberAdded : "");
            if (repair_)
                kvvorl::OwnList(Owner(), list_)->AddEntity(kvAppend, child.get());
            Count(accepted, true);
        }
    }

    KvEntity owner_;
    JbSymbol list_;
    JbSymbol childKind_;
    bool repair_;
    std::string name_;
    bool passed_ = true;
};

} // namespace

bool kvcal::CheckLocalList(const KvEntity& owner, JbSymbol list, JbSymbol childKind, const KvICheckOptions& options) {
    return LocalListCheck(owner, list, childKind, options).Run();
}
