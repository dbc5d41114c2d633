// The removal of one definition from its scope, with what goes along with it. Whether the entity may go is
// decided over all its references before any of them is touched, so that a refusal at a later reference leaves
// the earlier ones as they were; only the removal of member entities, which are decided one by one, can leave
// part of the work done behind a refusal.

#include "vorl/cal.h"
#include "vorl/cdesc.h"
#include "vorl/messages.h"
#include "vorl/navigator.h"

#include <algorithm>
#include <string>
#include <vector>

namespace KvVorl {
namespace {
bool EntityPtrEquals(const JbEntity* a, const JbEntity* b) { return a == b; }
bool SemRemoveMembers(KvRoot& scope, const JbEntityPtr& entity, JbSymbol attribute, bool checkOnly,
                      std::int32_t* reason, std::int32_t verbosity);
} // namespace
} // namespace KvVorl

namespace {

using Outcome = KvRoot::RemoveOutcome;

bool IsExactly(const JbEntity& e, JbSymbol kind) { return e.Kind() == kind; }

bool IsEnumTag(const JbEntity& e) {
    if (!IsExactly(e, KvVorl::cTag))
        return false;
    JbConstAttributePtr kind = e.ConstAttribute(KvVorl::kind);
    const JbEntity* value = kind ? kind->EntityAt(0) : nullptr;
    return value && value->Name() == KvVorl::kv_enum;
}

// What the removal must know of the entity's kind.
struct Kind {
    bool base, group, file, enumTag, define, criterion, criterionValue;
    explicit Kind(const JbEntity& e)
        : base(e.IsKindOf(KvVorl::base)), group(IsExactly(e, KvVorl::calFunction) || IsExactly(e, KvVorl::calGroup) ||
                                                IsExactly(e, KvVorl::sourceSection)),
          file(IsExactly(e, KvVorl::cFile) || IsExactly(e, KvVorl::subsystem)), enumTag(IsEnumTag(e)),
          define(e.IsKindOf(KvVorl::cDefine)), criterion(IsExactly(e, KvVorl::varCriterion)),
          criterionValue(IsExactly(e, KvVorl::varCriterionValue)) {}
    /// The kinds whose references are examined one by one. Any other kind goes only when nothing refers to it,
    /// an editor list also when only the entities it holds and the registry do.
    bool ExaminesReferences() const { return base || group || define || file || criterion || criterionValue; }
};

std::string RepName(const JbEntityPtr& e) {
    KvRoot entity(e, true);
    if (entity.IsKindOf(KvVorl::base))
        return KvNavigator(KvBase(e, true)).GetRepName();
    return entity.GetRepName();
}

// The entities whose removal is under way on this thread: a member list that leads back to one of them would
// otherwise never end.
thread_local std::vector<const JbEntity*> removalUnderWay;

class UnderWay {
public:
    explicit UnderWay(const JbEntity* entity) { removalUnderWay.push_back(entity); }
    ~UnderWay() { removalUnderWay.pop_back(); }
    UnderWay(const UnderWay&) = delete;
    UnderWay& operator=(const UnderWay&) = delete;
    static bool Holds(const JbEntity* entity) {
        return std::find(removalUnderWay.begin(), removalUnderWay.end(), entity) != removalUnderWay.end();
    }
};

// The semantic list that `read` fills, when the removal may change it: the owner's own list, open to change
// here. Null otherwise; such a list is left as it is.
template <class List, class Read> JbAttributePtr ChangeableList(const KvRoot& owner, Read read) {
    List list;
    KvIMode mode;
    if (!read(list, &mode) || mode.IsReadOnly() || mode.IsIndirect() || mode.IsInTemplate())
        return JbAttributePtr();
    return owner.GetEntityPtr()->Attribute(list.GetConstAttributePtr()->Name());
}

JbAttributePtr TagMembers(const KvRoot& owner) {
    const KvCTag tag(owner.GetEntityPtr(), true);
    return ChangeableList<KvBaseMembers>(owner, [&](auto& l, KvIMode* m) { return tag.GetSemMembers(l, m); });
}

// The list in which a function, group, section or criterion holds its local entities; null for other kinds.
JbAttributePtr LocalList(const KvRoot& owner) {
    const JbSymbol kind = owner.TypeName();
    const JbEntityPtr& o = owner.GetEntityPtr();
    if (kind == KvVorl::calFunction)
        return ChangeableList<KvAttributeArray<KvCalFunction>>(
            owner, [&](auto& l, KvIMode* m) { return KvCalFunction(o, true).GetSemMembers(l, m); });
    if (kind == KvVorl::calGroup)
        return ChangeableList<KvAttributeArray<KvCalGroup>>(
            owner, [&](auto& l, KvIMode* m) { return KvCalGroup(o, true).GetSemMembers(l, m); });
    if (kind == KvVorl::sourceSection)
        return ChangeableList<KvAttributeArray<KvSourceSection>>(
            owner, [&](auto& l, KvIMode* m) { return KvSourceSection(o, true).GetSemMembers(l, m); });
    if (kind == KvVorl::varCriterion)
        return ChangeableList<KvAttributeArray<KvVarCriterionValue>>(
            owner, [&](auto& l, KvIMode* m) { return KvVarCriterion(o, true).GetSemVarCriterionValues(l, m); });
    return JbAttributePtr();
}

// Takes the entity out of a list of its owner; its own pending changes are given up first, as the database asks
// of an entity that is about to go. Answers whether there was a list to change.
bool TakeOutOf(const JbAttributePtr& list, JbEntity& e) {
    if (!list)
        return false;
    e.Undo();
    list->RemoveEntity(e.Key());
    return true;
}

// The lists in which a parent holds the entity: its local list, else its member lists as a type or instance.
void LeaveParent(const KvRoot& parent, JbEntity& e) {
    JbEntity& r = *parent.GetEntityPtr();
    if (!r.IsKindOf(KvVorl::base)) {
        if (JbAttributePtr list = LocalList(parent); TakeOutOf(list, e))
            r.CommitAttribute(list->Name());
        return;
    }
    const KvBase base(parent.GetEntityPtr(), true);
    if (IsExactly(r, KvVorl::cTag))
        TakeOutOf(TagMembers(parent), e);
    else
        TakeOutOf(ChangeableList<KvBaseMembers>(parent,
                                                [&](auto& l, KvIMode* m) { return base.GetSemCompoundMembers(l, m); }),
                  e);
    if (TakeOutOf(
            ChangeableList<KvBaseMembers>(parent, [&](auto& l, KvIMode* m) { return base.GetSemCalMembers(l, m); }), e))
        r.CommitAttribute(KvVorl::calMembers);
}

// An instance made from the entity goes with it, and so does each enclosing member that then holds nothing but
// its link to its definition. A navigator stops at the parent of an instance that is no member, and has a
// top-level instance as its root, which it never removes: such an instance is removed by itself, never the
// parent in its place.
void RemoveInstance(const JbEntityPtr& instance) {
    if (instance->IsDeleted())
        return;
    KvNavigator navigator{KvBase(instance, true)};
    if (navigator.Size() == 1 || navigator.GetCurrent().GetEntityPtr() != instance) {
        if (JbEntity* parent = instance->Parent())
            parent->RemoveEntity(instance->Key());
        return;
    }
    navigator.RemoveGoParent(true);
    navigator.RemoveGoRoot(false);
}

// An instance made from an entity that it holds itself cannot go along with that entity: everything else it
// holds would go too. It loses only its link to the entity.
void ForgetType(JbEntity& instance) {
    if (JbAttributePtr own = instance.Attribute(KvVorl::instanceOf, false))
        own->RemoveAll();
}

// The removal of one entity from one scope.
class Removal {
public:
    Removal(KvRoot& scope, bool checkOnly, std::int32_t* reason, std::int32_t verbosity)
        : scope_(scope), checkOnly_(checkOnly), reason_(reason), verbosity_(verbosity) {}

    bool Run(const JbEntityPtr& entity);

private:
    // How one reference is dealt with when the entity goes.
    enum class Along { no, instance, file, parent, enumTag, inside };

    bool Refuse(Outcome outcome) {
        Tell(outcome);
        return false;
    }
    void Tell(Outcome outcome) {
        if (reason_)
            *reason_ = outcome;
    }
    bool RemoveMembers(const JbEntityPtr& e, const Kind& kind);
    bool EditorListIsRemovable(const KvEntity& e) const;
    Along Classify(const KvEntity& e, const KvEntity::RevRefIterator& ref) const;
    bool FileIsNamedNaturally(const KvEntity& e, const KvEntity& referrer) const;
    void TakeAlong(KvEntity& e, const Kind& kind);
    bool RemoveFromScope(const JbEntityPtr& e, const Kind& kind, const std::string& rep);

    KvRoot& scope_;
    bool checkOnly_;
    std::int32_t* reason_;
    std::int32_t verbosity_;
};

bool Removal::RemoveMembers(const JbEntityPtr& e, const Kind& kind) {
    KvRoot self(e, true);
    auto from = [&](KvRoot& scope, JbSymbol attribute) {
        return KvVorl::SemRemoveMembers(scope, e, attribute, checkOnly_, reason_, verbosity_);
    };
    if (kind.base && IsExactly(*e, KvVorl::cTag)) {
        // The enumerators of an enum are global: they are tested here, and removed only once the tag may go.
        if (kind.enumTag ? (checkOnly_ && !from(scope_, KvVorl::members)) : !from(self, KvVorl::members))
            return false;
    }
    if (kind.base && (!from(self, KvVorl::calMembers) || !from(self, KvVorl::compoundMembers)))
        return false;
    if (kind.group && !from(self, KvVorl::members))
        return false;
    return !kind.criterion || from(self, KvVorl::criterionValue);
}

// An editor list is named by the entities it holds and by the registry; nothing else may name it.
bool Removal::EditorListIsRemovable(const KvEntity& e) const {
    for (auto ref = e.RevRefBegin(); ref != e.RevRefEnd(); ref.Next()) {
        JbConstAttributePtr attribute = ref.ConstAttribute();
        if (!attribute || (attribute->Name() != KvVorl::editorList && !ref.Entity()->IsKindOf(KvVorl::rixEditorList)))
            return false;
    }
    return true;
}

bool Removal::FileIsNamedNaturally(const KvEntity& e, const KvEntity& referrer) const {
    const JbEntity& r = *referrer.GetEntityPtr();
    if (r.IsKindOf(KvVorl::cFile)) {
        KvSubsystem subsystem;
        return KvCFile(referrer.GetEntityPtr(), true).GetSemSubsystem(subsystem) && subsystem == e;
    }
    KvCFile file;
    if (r.IsKindOf(KvVorl::cDefine))
        return KvCDefine(referrer.GetEntityPtr(), true).GetSemDefFile(file) && file == e;
    if (r.IsKindOf(KvVorl::base)) {
        const KvBase base(referrer.GetEntityPtr(), true);
        return (base.GetSemDefFile(file) && file == e) || (base.GetSemDeclFile(file) && file == e);
    }
    return false;
}

Removal::Along Removal::Classify(const KvEntity& e, const KvEntity::RevRefIterator& ref) const {
    const KvEntity referrer = ref.Get();
    const JbEntity& r = *referrer.GetEntityPtr();
    JbConstAttributePtr attribute = ref.ConstAttribute();
    if (attribute && attribute->Name() == KvVorl::instanceOf)
        return Along::instance;
    if (r.IsKindOf(KvVorl::cFile)) {
        KvCFileMembers members;
        KvIMode mode;
        KvEntity member;
        const bool listed = KvCFile(referrer.GetEntityPtr(), true).GetSemMemberList(members, &mode) &&
                            !mode.IsReadOnly() && !mode.IsIndirect() && !mode.IsInTemplate() &&
                            members.Get(member, e.TypeName(), e.InstanceName()) && member == e;
        return listed ? Along::file : Along::no;
    }
    if (&r == e.GetEntityPtr()->Parent())
        return Along::parent;
    if (IsExactly(*e.GetEntityPtr(), KvVorl::cEnumerator) && IsEnumTag(r))
        return Along::enumTag;
    if (r.HasSuperEntity(e.GetEntityPtr().get()))
        return Along::inside;
    return Along::no;
}

// Every reference is known to go along with the entity: each is taken away as its kind asks.
void Removal::TakeAlong(KvEntity& e, const Kind& kind) {
    JbEntity& self = *e.GetEntityPtr();
    if (!kind.ExaminesReferences()) {
        // An editor list: out of the lists of the entities it holds, and of the registry.
        for (auto ref = e.RevRefBegin(); ref != e.RevRefEnd(); ref.Next()) {
            JbAttributePtr attribute = ref.Attribute();
            for (std::uint32_t pos = 0; pos < attribute->Size(); ++pos)
                if (KvVorl::EntityPtrEquals(attribute->EntityAt(pos), &self)) {
                    attribute->Remove(pos);
                    break;
                }
            ref.Entity()->CommitAttribute(attribute->Name());
        }
        return;
    }
    for (auto ref = e.RevRefBegin(); ref != e.RevRefEnd(); ref.Next()) {
        KvEntity referrer = ref.Get();
        switch (Classify(e, ref)) {
        case Along::instance:
            if (self.HasSuperEntity(referrer.GetEntityPtr().get()))
                ForgetType(*referrer.GetEntityPtr());
            else if (referrer.GetEntityPtr().get() != &self && !referrer.GetEntityPtr()->HasSuperEntity(&self))
                RemoveInstance(referrer.GetEntityPtr());
            break;
        case Along::file: {
            self.Undo();
            KvCFile(referrer.GetEntityPtr(), true).GetMemberList().Remove(e.TypeName(), e.InstanceName());
            referrer.GetEntityPtr()->CommitAttribute(KvVorl::memberList);
            break;
        }
        case Along::parent:
            LeaveParent(referrer, self);
            break;
        case Along::enumTag:
            TakeOutOf(TagMembers(referrer), self);
            break;
        case Along::inside:
        case Along::no:
            break;
        }
    }
}

bool Removal::RemoveFromScope(const JbEntityPtr& e, const Kind& kind, const std::string& rep) {
    if (kind.enumTag) {
        std::int32_t ignored = 0;
        KvVorl::SemRemoveMembers(scope_, e, KvVorl::members, false, &ignored, 0);
    }
    e->Undo();
    if (scope_.GetEntityPtr()->RemoveEntity(e->Key())) {
        Tell(KvRoot::removeDone);
        return true;
    }
    Tell(KvRoot::removeRefusedByDatabase);
    // The entity is still there, whatever the answer to the report.
    if (verbosity_ >= 2)
        scope_.SemError(Msg::EntityNotFound, rep);
    return false;
}

bool Removal::Run(const JbEntityPtr& entity) {
    const std::string rep = RepName(entity);
    const JbEntity& e = *entity;
    // An embedded entity has a parent but is none of its children: the scope could not remove it.
    if (e.Parent() != scope_.GetEntityPtr().get() || e.IsEmbedded()) {
        if (verbosity_ >= 1)
            scope_.SemError(Msg::NotMemberOfScope, rep);
        return Refuse(KvRoot::removeNotInScope);
    }
    KvEntity self(entity, true);
    if (self.ReadOnly()) {
        if (verbosity_ >= 1)
            scope_.SemError(Msg::ReadOnly, rep);
        return Refuse(KvRoot::removeReadOnly);
    }
    if (UnderWay::Holds(&e))
        return Refuse(KvRoot::removeStillReferenced);
    // An entity whose values others inherit is in use as much as one they refer to; removed, it would take
    // those values from them.
    if (e.IsTemplateInUse()) {
        if (verbosity_ == 1)
            scope_.SemError(Msg::EntityInUse, rep);
        return Refuse(KvRoot::removeStillReferenced);
    }
    const UnderWay mark(&e);
    const Kind kind(e);
    if (!RemoveMembers(entity, kind))
        return false;

    bool removable = !e.HasReverseReferences();
    bool allNatural = true;
    if (!removable && !kind.ExaminesReferences()) {
        removable = e.IsKindOf(KvVorl::editorList) && EditorListIsRemovable(self);
    } else if (!removable && kind.file) {
        for (auto ref = self.RevRefBegin(); ref != self.RevRefEnd() && allNatural; ref.Next())
            allNatural = FileIsNamedNaturally(self, ref.Get());
    } else if (!removable) {
        removable = true;
        for (auto ref = self.RevRefBegin(); ref != self.RevRefEnd() && removable; ref.Next())
            removable = Classify(self, ref) != Along::no;
    }

    if (!removable) {
        const Outcome outcome = kind.file && allNatural ? KvRoot::removeFileInUse : KvRoot::removeStillReferenced;
        if (verbosity_ == 1 && outcome == KvRoot::removeStillReferenced)
            scope_.SemError(Msg::EntityInUse, rep);
        return Refuse(outcome);
    }
    if (checkOnly_) {
        Tell(KvRoot::removeDone);
        return true;
    }
    TakeAlong(self, kind);
    return RemoveFromScope(entity, kind, rep);
}

} // namespace

namespace KvVorl {
namespace {
// Every member is tried, also after a refusal; the outcome told is that of the first refusal.
bool SemRemoveMembers(KvRoot& scope, const JbEntityPtr& entity, JbSymbol attribute, bool checkOnly,
                      std::int32_t* reason, std::int32_t verbosity) {
    JbConstAttributePtr list = entity->ConstAttribute(attribute);
    if (!list)
        return true;
    // From the last to the first, as each removal takes its member out of the list.
    std::vector<JbEntityPtr> members;
    for (std::uint32_t pos = 0; pos < list->Size(); ++pos)
        members.emplace_back(list->GetEntity(pos));
    bool all = true;
    for (auto member = members.rbegin(); member != members.rend(); ++member) {
        // A member that is gone already needs no removal.
        if (!*member || (*member)->IsDeleted())
            continue;
        std::int32_t outcome = KvRoot::removeDone;
        const bool removed = scope.SemRemoveDefinition(*member, checkOnly, &outcome, verbosity);
        if (reason && all)
            *reason = outcome;
        all = removed && all;
    }
    return all;
}
} // namespace
} // namespace KvVorl

bool KvRoot::SemRemoveDefinition(const JbEntityPtr& entity, bool checkOnly, std::int32_t* reason,
                                 std::int32_t verbosity) {
    return Removal(*this, checkOnly, reason, verbosity).Run(entity);
}
