// Deletion transactions: the plain and the semantic delete of an entity, the removal of one attribute from many
// entities, and the tests by which the search recognises unused functions and sections.
//
// A semantic delete takes the references to the entity away under the undo of each referrer, so that either
// every referrer keeps its change or none does. A reference is handled only while its referrer is as it was
// when the references were first counted: a referrer changed meanwhile (a parent and its child that both refer
// to the entity, two references from one entity) makes the delete fail rather than guess.

#include "vorl/cal.h"
#include "vorl/check.h"
#include "vorl/entity.h"
#include "vorl/inherit.h"
#include "vorl/manager.h"
#include "vorl/messages.h"
#include "vorl/navigator.h"
#include "vorl/project.h"
#include "vorl/transaction.h"

#include <algorithm>
#include <map>
#include <string>
#include <tuple>
#include <unordered_set>
#include <vector>

namespace {

bool IsExactly(const KvRoot& entity, JbSymbol kind) { return entity.TypeName() == kind; }

// The project and the units mirror the project directory: deleting them would lose it.
bool MayBeDeleted(const KvRoot& entity) {
    if (!IsExactly(entity, KvVorl::configurationUnit) && !IsExactly(entity, KvVorl::project))
        return true;
    entity.SemError(Msg::OperationNotAllowed, entity.GetRepName(), "Delete", "too dangerous");
    return false;
}

// One reference to the entity, as the first count saw it.
struct Reference {
    const JbEntity* owner;
    const JbEntity* direct;
    JbSymbol attribute;
    const JbAttribute* directAttribute;
    friend bool operator<(const Reference& a, const Reference& b) {
        return std::tie(a.owner, a.direct, a.attribute, a.directAttribute) <
               std::tie(b.owner, b.direct, b.attribute, b.directAttribute);
    }
};

Reference ReferenceAt(const KvEntity::RevRefIterator& ref) {
    JbConstAttributePtr attribute = ref.ConstAttribute();
    return {ref.Entity().get(), ref.DirectEntity().get(), attribute ? attribute->Name() : JbSymbol(),
            ref.DirectAttribute().get()};
}

// The tentative removal of the references of one semantic delete. Whatever it changed is undone when it ends,
// by an answer or by an exception, unless it was kept.
class Retraction {
public:
    Retraction(KvRoot& scope, KvRoot& entity) : scope_(scope), entity_(entity), rep_(entity.GetRepName()) {}
    Retraction(const Retraction&) = delete;
    Retraction& operator=(const Retraction&) = delete;
    ~Retraction() { UndoAll(); }

    /// Counts the references; false when a referrer may not be changed.
    bool CountReferences();
    /// Takes every counted reference away and re-checks its referrer; false at the first that fails.
    bool TakeReferencesAway();
    /// Whether the entity can now be removed.
    bool NothingIsLeft();
    void Keep();

private:
    bool Pending(const KvEntity::RevRefIterator& ref);
    bool Handle(KvEntity::RevRefIterator& ref);
    bool OwnerStillPasses(const JbEntityPtr& owner);
    bool ReferrerStillPasses(const JbEntityPtr& referrer);
    void Change(JbEntity& holder, JbAttribute& attribute, std::uint32_t pos);
    void UndoAll();
    /// Commits or undoes (`end`) the changes of every owner still there, and forgets them.
    void EndChanges(void (JbEntity::*end)());
    KvManager& Manager() const;

    KvRoot& scope_;
    KvRoot& entity_;
    const std::string rep_;
    std::map<Reference, std::uint32_t> pending_;
    std::uint32_t pendingCount_ = 0;
    // The entities changed here, with every entity that contains one: a reference held by one of them is no
    // longer the reference that was counted.
    std::unordered_set<const JbEntity*> changed_;
    std::vector<JbEntityPtr> embeddedOwners_;
    std::vector<JbEntityPtr> directOwners_;
};

KvManager& Retraction::Manager() const {
    KvManager* manager = entity_.GetKvManager();
    if (!manager)
        JbRefCountPtrBase::PtrIsNull();
    return *manager;
}

bool Retraction::CountReferences() {
    const KvEntity entity(entity_.GetEntityPtr());
    bool writable = true;
    for (auto ref = entity.RevRefBegin(); ref != entity.RevRefEnd(); ref.Next()) {
        const KvRoot referrer(ref.Entity(), true);
        // Its changes would be kept or thrown away with this delete's.
        if (referrer.GetEntityPtr()->IsUndoEnabled()) {
            entity_.SemError(Msg::OperationFailed, rep_, "Delete",
                             "BackReference " + referrer.GetRepName() + " is in undo mode");
            return false;
        }
        if (referrer.ReadOnly())
            writable = entity_.SemError(Msg::ReadOnly, "BackReference " + referrer.GetRepName()) && writable;
        ++pending_[ReferenceAt(ref)];
        ++pendingCount_;
    }
    return writable;
}

bool Retraction::Pending(const KvEntity::RevRefIterator& ref) {
    if (changed_.count(ref.DirectEntity().get()))
        return false;
    auto found = pending_.find(ReferenceAt(ref));
    if (found == pending_.end())
        return false;
    if (--found->second == 0)
        pending_.erase(found);
    --pendingCount_;
    return true;
}

void Retraction::Change(JbEntity& holder, JbAttribute& attribute, std::uint32_t pos) {
    holder.EnableUndo();
    attribute.Remove(pos);
    for (const JbEntity* e = &holder; e; e = e->Parent())
        changed_.insert(e);
}

bool Retraction::Handle(KvEntity::RevRefIterator& ref) {
    const JbEntityPtr owner = ref.Entity();
    const JbEntityPtr direct = ref.DirectEntity();
    JbEntity* self = entity_.GetEntityPtr().get();
    if (direct->IsEmbedded() && direct->Kind() == KvVorl::path) {
        // The whole path value goes, from the list of the entity that holds it.
        JbEntityPtr holder(direct->Parent());
        JbAttribute* list = direct->AttributeParent();
        ref.Next();
        // An owner listed twice is kept or undone once: its record ends with the first.
        embeddedOwners_.push_back(holder);
        const std::uint32_t pos = list ? list->Find(direct.get()) : JbAttribute::append;
        if (pos == JbAttribute::append) {
            entity_.SemError(Msg::SemanticDeleteRefused, rep_,
                             "both parent and child entity (" + KvRoot(holder, true).GetRepName() + ")");
            return false;
        }
        Change(*holder, *list, pos);
    } else if (direct->IsEmbedded()) {
        JbAttributePtr attribute = ref.DirectAttribute();
        embeddedOwners_.push_back(direct);
        ref.Next();
        Change(*direct, *attribute, attribute->Find(self));
    } else {
        JbAttributePtr attribute = ref.Attribute();
        directOwners_.push_back(owner);
        ref.Next();
        Change(*owner, *attribute, attribute->Find(self));
    }
    if (direct->IsEmbedded() && !OwnerStillPasses(embeddedOwners_.back()))
        return false;
    return ReferrerStillPasses(owner);
}

bool Retraction::OwnerStillPasses(const JbEntityPtr& owner) {
    KvINames names;
    const KvRoot holder(owner, true);
    if (holder.CheckSchemaConsistency(names, rep_, false))
        return true;
    Manager().SemError(Msg::SemanticDeleteRefused, rep_, holder.GetRepName());
    return false;
}

bool Retraction::ReferrerStillPasses(const JbEntityPtr& referrer) {
    KvINames names;
    KvEntity r(referrer, true);
    const bool passes = r.IsKindOf(KvVorl::entity) ? r.CheckVirtual(kvCheckBasic, names, KvICheckOptions(false),
                                                                    std::string(r.InstanceName().Text()))
                                                   : r.CheckSchemaConsistency(names, rep_, false);
    if (passes)
        return true;
    Manager().SemError(Msg::SemanticDeleteRefused, rep_, r.GetRepName());
    return false;
}

// The walk goes on from where it stands, also after a path value went: a reference passed over was changed or
// was never counted, and stays so, so a walk from the first reference again would find nothing more.
bool Retraction::TakeReferencesAway() {
    const KvEntity entity(entity_.GetEntityPtr());
    for (auto ref = entity.RevRefBegin(); ref != entity.RevRefEnd();) {
        if (!Pending(ref)) {
            ref.Next();
            continue;
        }
        if (!Handle(ref))
            return false;
    }
    return true;
}

bool Retraction::NothingIsLeft() {
    if (pendingCount_ > 0) {
        entity_.SemError(Msg::SemanticDeleteRefused, rep_, "both parent and child entity");
        return false;
    }
    const JbEntityPtr& e = entity_.GetEntityPtr();
    const bool holdsLocals = IsExactly(entity_, KvVorl::calFunction) || IsExactly(entity_, KvVorl::calGroup) ||
                             IsExactly(entity_, KvVorl::sourceSection) || IsExactly(entity_, KvVorl::varCriterion);
    if (holdsLocals && e->EntitySize() > 0) {
        if (scope_.SemRemoveDefinition(e, true, nullptr, 0))
            return true;
        entity_.SemError(Msg::SemanticDeleteRefused, rep_, "local entities (delete local entities first)");
        return false;
    }
    // Any other entity too must be certain to go before the referrers keep their changes; the test tells why not.
    return scope_.SemRemoveDefinition(e, true, nullptr, 1);
}

void Retraction::Keep() { EndChanges(&JbEntity::Commit); }

void Retraction::UndoAll() { EndChanges(&JbEntity::Undo); }

// The owners of embedded referrers go first, the direct owners after them; an owner removed meanwhile is passed.
void Retraction::EndChanges(void (JbEntity::*end)()) {
    for (const std::vector<JbEntityPtr>* owners : {&embeddedOwners_, &directOwners_})
        for (const JbEntityPtr& owner : *owners)
            if (!owner->IsDeleted())
                ((*owner).*end)();
    embeddedOwners_.clear();
    directOwners_.clear();
}

// The deletion of one attribute from many entities.
constexpr const JbSymbol* clearable[] = {&KvVorl::responsible, &KvVorl::displayName,     &KvVorl::description,
                                         &KvVorl::bitSize,     &KvVorl::objectArraySize, &KvVorl::byteOffset,
                                         &KvVorl::bitOffset,   &KvVorl::ifData};

bool MayBeCleared(JbSymbol attribute, JbSymbol kind) {
    for (const JbSymbol* name : clearable)
        if (*name == attribute)
            return true;
    return !kind.IsNull() && (attribute == KvVorl::byteSize || attribute == KvVorl::value);
}

bool HoldsValues(const KvRoot& entity, JbSymbol attribute) {
    const JbEntity& e = *entity.GetEntityPtr();
    if (!e.Meta()->HasAttribute(attribute))
        return false;
    JbConstAttributePtr seen = e.ConstAttribute(attribute);
    return seen && !seen->Empty();
}

// Values and sizes belong to measured and calibrated entities, and sizes to tags, C bases and pointers too;
// elsewhere they say what the entity is, and stay.
bool MustKeep(const KvRoot& entity, JbSymbol attribute) {
    if (entity.IsKindOf(KvVorl::instrEntity))
        return false;
    if (attribute == KvVorl::value)
        return true;
    if (attribute == KvVorl::byteSize || attribute == KvVorl::bitSize)
        return !IsExactly(entity, KvVorl::cTag) && !IsExactly(entity, KvVorl::cBase) &&
               !IsExactly(entity, KvVorl::cPointer);
    return false;
}

void Clear(KvRoot& entity, JbSymbol attribute) {
    if (entity.ReadOnly() && !entity.SemError(Msg::ReadOnly, entity.GetRepName()))
        return;
    try {
        entity.GetEntityPtr()->Attribute(attribute)->RemoveAll();
    } catch (JbTofaException* e) {
        JbExceptionHolder held(e);
        entity.SemWarning(Msg::DeleteAttributeFailed, entity.GetRepName(), attribute.Str(), held->Text());
    }
}

// A unit ends its walk below a child that lies elsewhere.
bool InUnit(const KvRoot& entity, const KvConfigurationUnit& unit) {
    return !unit.IsValid() || entity.GetCurrentConfUnit() == unit;
}

bool Unused(const KvEntity& entity);

// The local entities of a function or section are its children, named in `members`.
template <class Class> bool MembersUnused(const KvEntity& entity) {
    KvAttributeArray<Class> members;
    if (!Class(entity.GetEntityPtr(), true).GetMembers(members))
        return true;
    for (std::uint32_t pos = 0; pos < members.Size(); ++pos) {
        const Class member = members.Get(pos);
        if (member.IsValid() && !Unused(member))
            return false;
    }
    return true;
}

// Nothing but its parent refers to the entity, and the same holds for every local entity it lists. A member is
// named by the list that holds it, so a list that led back to an entity on the way would count as a use of
// that entity before the walk came back to it.
bool Unused(const KvEntity& entity) {
    const bool function = IsExactly(entity, KvVorl::calFunction);
    KvRoot parent;
    const bool local = kvvorl::Enclosing(entity, parent);
    for (auto ref = entity.RevRefBegin(); ref != entity.RevRefEnd(); ref.Next())
        if (!local || ref.Entity() != parent.GetEntityPtr())
            return false;
    return function ? MembersUnused<KvCalFunction>(entity) : MembersUnused<KvSourceSection>(entity);
}

} // namespace

bool KvTransaction::_Delete(KvRoot scope, KvRoot& entity, bool semantic, bool testOnly) {
    if (!MayBeDeleted(entity))
        return false;
    const JbEntityPtr& e = entity.GetEntityPtr();
    if (!semantic) {
        if (!scope.SemRemoveDefinition(e, true, nullptr, 1))
            return false;
        return testOnly || scope.SemRemoveDefinition(e, false, nullptr, 1);
    }
    if (e->IsUndoEnabled()) {
        entity.SemError(Msg::OperationFailed, entity.GetRepName(), "Delete", "Definition is in undo mode");
        return false;
    }
    if (!_CheckSemanticDelete(scope, entity, testOnly))
        return false;
    return testOnly || scope.SemRemoveDefinition(e, false, nullptr, 1);
}

bool KvTransaction::_CheckSemanticDelete(KvRoot& scope, KvRoot& entity, bool testOnly) {
    std::int32_t reason = KvRoot::removeDone;
    if (scope.SemRemoveDefinition(entity.GetEntityPtr(), true, &reason, 2))
        return true;
    if (reason != KvRoot::removeStillReferenced && reason != KvRoot::removeFileInUse)
        return false;
    // Taking references away cannot free an entity that others take as their template.
    if (entity.GetEntityPtr()->IsTemplateInUse()) {
        entity.SemError(Msg::EntityInUse, entity.GetRepName());
        return false;
    }
    Retraction retraction(scope, entity);
    if (!retraction.CountReferences() || !retraction.TakeReferencesAway() || !retraction.NothingIsLeft())
        return false;
    if (!testOnly)
        retraction.Keep();
    return true;
}

bool KvTransaction::Delete(KvRoot& entity, bool testOnly) {
    return _Delete(_GetScope(entity), entity, false, testOnly);
}

bool KvTransaction::SemDelete(KvRoot& entity, bool testOnly) {
    return _Delete(_GetScope(entity), entity, true, testOnly);
}

namespace {
// The entity at the navigator's position; a position below the first that exists as an entity stands on what
// describes it (a member definition, the array), which is not what is to be deleted.
bool EntityAtPosition(const KvNavigator& navigator, KvRoot& entity) {
    const KvBase current = navigator.GetCurrent();
    if (!navigator.IsVirtual()) {
        entity = KvRoot(current.GetEntityPtr());
        return true;
    }
    navigator.SemError(Msg::EntityNotFound, navigator.GetRepName());
    return false;
}
} // namespace

bool KvTransaction::Delete(KvNavigator& navigator, bool testOnly) {
    KvRoot entity;
    return EntityAtPosition(navigator, entity) && _Delete(_GetScope(entity), entity, false, testOnly);
}

bool KvTransaction::SemDelete(KvNavigator& navigator, bool testOnly) {
    KvRoot entity;
    return EntityAtPosition(navigator, entity) && _Delete(_GetScope(entity), entity, true, testOnly);
}

namespace {
void ClearBelow(KvRoot& root, JbSymbol kind, JbSymbol attribute, const KvConfigurationUnit& unit) {
    for (auto it = root.GetRootIterator(kind.IsNull() ? KvVorl::root : kind, false); !it.bEndOfList(); it.Next(false)) {
        KvRoot child = it.Get();
        if (!InUnit(child, unit))
            continue;
        if (HoldsValues(child, attribute)) {
            if (MustKeep(child, attribute))
                root.SemWarning(Msg::DeleteAttributeTooDangerous, child.GetRepName(), attribute.Str());
            else
                Clear(child, attribute);
        }
        ClearBelow(child, kind, attribute, unit);
    }
}
} // namespace

bool KvTransaction::_DeleteAttributeAll(KvRoot& root, JbSymbol kind, JbSymbol attribute, const std::string& unitName,
                                        bool top) {
    KvManager* manager = root.GetKvManager();
    if (!manager)
        JbRefCountPtrBase::PtrIsNull();
    if (top) {
        if (!kind.IsNull() && !manager->GetJbManager().Schema().Find(kind)) {
            root.SemError(Msg::InvalidEntityType, "DeleteAttributeAll", kind.Str());
            return false;
        }
        if (!MayBeCleared(attribute, kind) && !root.SemError(Msg::DeleteAttributeTooDangerous, "", attribute.Str()))
            return false;
    }
    const KvConfigurationUnit unit =
        unitName.empty() ? KvConfigurationUnit() : manager->GetConfUnit(JbSymbol::Intern(unitName), false);
    // Without its unit the walk would clear the attribute everywhere, whatever the answer.
    if (!unitName.empty() && !unit.IsValid()) {
        if (top)
            root.SemError(Msg::ConfUnitNotFound, unitName);
        return false;
    }
    ClearBelow(root, kind, attribute, unit);
    return true;
}

bool KvTransaction::DeleteAttributeAll(KvManager* manager, JbSymbol kind, JbSymbol attribute,
                                       const std::string& unitName) {
    if (!manager)
        JbRefCountPtrBase::PtrIsNull();
    KvRoot root(manager->GetEntityPtr(), true);
    return _DeleteAttributeAll(root, kind, attribute, unitName, true);
}

bool KvTransaction::DeleteAttributeAll(KvRoot& root, JbSymbol kind, JbSymbol attribute, const std::string& unitName) {
    return _DeleteAttributeAll(root, kind, attribute, unitName, true);
}

bool KvTransaction::_IsCalFunctionUnused(const KvCalFunction& function) { return Unused(function); }

bool KvTransaction::_IsSourceSectionUnused(const KvSourceSection& section) { return Unused(section); }
