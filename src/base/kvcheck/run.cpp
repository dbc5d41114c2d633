// The check of a whole project, with the mending of what the database leaves behind: references to removed
// entities, and entities that are referred to but were never defined.

#include "kvcheck/basecheck.h"

#include "vorl/cal.h"
#include "vorl/entity.h"
#include "vorl/manager.h"
#include "vorl/messages.h"
#include "vorl/transaction.h"
#include "vorl/values.h"

#include "kvcal/logfiles.h"

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

namespace {

std::int32_t Count(std::uint32_t n) {
    return static_cast<std::int32_t>(
        std::min<std::uint32_t>(std::max<std::uint32_t>(n, 1), std::numeric_limits<std::int32_t>::max()));
}

std::int32_t Option(const KvICheckOptions& options, const char* name) {
    std::int32_t value = 0;
    options.GetOption(name, value);
    return value;
}

// The kinds whose undefined entities the run may delete, by their bit in the option's mask; derived kinds do
// not count.
bool MayDeleteUndefined(const KvRoot& entity, std::int32_t mask) {
    static const std::pair<std::int32_t, const JbSymbol*> kinds[] = {
        {1, &KvVorl::calFunction}, {2, &KvVorl::responsible},    {4, &KvVorl::conversion}, {8, &KvVorl::physUnit},
        {16, &KvVorl::numFormat},  {32, &KvVorl::sourceSection}, {64, &KvVorl::cFile}};
    if (mask < 1)
        return false;
    for (const auto& [bit, kind] : kinds)
        if ((mask & bit) && entity.TypeName() == *kind)
            return true;
    return false;
}

std::string UnitName(const JbUnit* unit) { return unit ? std::string(unit->Name().Text()) : std::string(); }

// The children of an entity, placeholders included. Taken as a list first, since handling one of them may
// remove it.
std::vector<JbEntityPtr> Children(const JbEntity& entity) {
    std::vector<JbEntityPtr> children;
    for (auto it = entity.EntityBegin(); it != entity.EntityEnd(); ++it)
        children.emplace_back(*it);
    return children;
}

// The defined entity that now stands where the removed `gone` stood: of its kind and name, below the entity
// that stands where its parent stood. Null when there is none; never a member reached through a type.
JbEntityPtr Successor(const JbEntity* gone) {
    if (!gone || gone->IsEmbedded())
        return JbEntityPtr();
    const JbEntity* parent = gone->Parent();
    if (!parent)
        return JbEntityPtr();
    JbEntityPtr place(const_cast<JbEntity*>(parent));
    if (parent->IsDeleted())
        place = Successor(parent);
    return place ? place->Entity(gone->Key()) : JbEntityPtr();
}

// The display has a bar for the units and one for the entities.
void StartProgress(JbProgress& progress, std::int32_t units, std::int32_t entities) {
    progress.SetLabel(0, "ConfUnit:");
    progress.SetLabel(1, "Entity:");
    progress.SetRange(0, 0, units, 1);
    progress.SetRange(1, 0, entities, 1);
    progress.SetPos(0, 0);
    progress.SetPos(1, 0);
}

// Shows `entity` of `unit` and answers false when the user has cancelled. The unit bar moves on where a new unit
// begins, except for the unknown unit, which is no unit of the project.
bool StepProgress(JbProgress& progress, const KvRoot& entity, const JbUnit* unit, bool newUnit, bool countsUnit) {
    if (newUnit) {
        if (countsUnit)
            progress.Step(0);
        progress.SetText(0, UnitName(unit));
    }
    progress.Step(1);
    progress.SetText(1, entity.GetRepName());
    if (!progress.IsCancelled())
        return true;
    progress.AcknowledgeCancel();
    return false;
}

// The units without entities are stepped over here; the bound holds against a display that does not count.
void FinishProgress(JbProgress& progress, std::int32_t units) {
    for (std::int32_t n = 0; n < units && progress.GetPos(0) < progress.GetMax(0); ++n)
        progress.Step(0);
    progress.SetText(0, std::string());
}

} // namespace

int KvManager::CheckAll(std::int32_t level, JbProgress* progress, const KvICheckOptions& options, bool place) {
    bool allPassed = true;
    const std::int32_t units = Count(entityManager_.UnitSize());
    if (progress)
        StartProgress(*progress, units, Count(entityManager_.EntitySize()));
    const JbUnit* unknown = entityManager_.UnknownUnit();
    const std::int32_t deleteMask = Option(options, "DeleteUndefinedEntities");
    const bool release = Option(options, "ReleaseDeletedEntities") >= 1;
    verbose_ = Option(options, "Verbose") > 0;
    // Placing an entity in a unit changes none of its values.
    const kvcheck::LimitsOfTheRun limits(entityManager_, !options.Repair() && deleteMask < 1 && !release);

    kvcal::LogFiles logFiles;
    const JbUnit* lastUnit = nullptr;
    bool first = true;
    for (OrderedIterator it = OrderedBegin(); it != OrderedEnd();) {
        KvRoot e = it.Get();
        it.Next();
        const JbUnit* unit = e.GetEntityPtr()->DefaultUnit();
        if (progress && !StepProgress(*progress, e, unit, first || unit != lastUnit, unit != unknown)) {
            SemError(Msg::CheckAborted, e.GetRepName(), UnitName(unit));
            return checkCancelled;
        }
        first = false;
        lastUnit = unit;
        if (release)
            _Check_ReleaseDeletedEntities(e);
        if (!e.IsKindOf(KvVorl::entity))
            continue;
        KvEntity entity(e.GetEntityPtr(), true);
        allPassed = _Check_Search4LocalUndefinedEntities(entity, deleteMask, options.Repair()) && allPassed;
        if (unit == unknown) {
            if (entity.IsDefined()) {
                if (place)
                    entity.SetDefaultConfUnit();
            } else {
                allPassed = _Check_HandleUndefinedEntity(entity, deleteMask, options.Repair()) && allPassed;
            }
        }
        if (entity.IsDefined()) {
            KvINames names;
            allPassed = entity.CheckVirtual(level, names, options, std::string()) && allPassed;
            if (entity.IsKindOf(KvVorl::calComponent))
                allPassed = kvcal::CheckLogFiles(KvCalComponent(entity.GetEntityPtr(), true), logFiles) && allPassed;
        }
    }
    if (progress)
        FinishProgress(*progress, units);
    return allPassed ? 0 : 1;
}

bool KvManager::_Check_Search4LocalUndefinedEntities(KvEntity& entity, std::int32_t mask, bool repair) {
    bool passed = true;
    for (const JbEntityPtr& child : Children(*entity.GetEntityPtr())) {
        if (child->IsDeleted() || !child->IsKindOf(KvVorl::entity))
            continue;
        KvEntity local(child, true);
        passed = _Check_Search4LocalUndefinedEntities(local, mask, repair) && passed;
        if (!local.IsDefined())
            passed = _Check_HandleUndefinedEntity(local, mask, repair) && passed;
    }
    return passed;
}

bool KvManager::_Check_HandleUndefinedEntity(KvEntity& entity, std::int32_t mask, bool) {
    if (!entity.IsValid())
        return true;
    const JbEntity& e = *entity.GetEntityPtr();
    std::int32_t members = 0;
    for (auto it = e.EntityBegin(); it != e.EntityEnd(); ++it)
        ++members;
    if (members > 0)
        return entity.SemError(Msg::UndefinedWithMembers, entity.GetRepName(), members);
    std::int32_t referrers = 0;
    KvRoot first;
    for (KvEntity::RevRefIterator it = entity.RevRefBegin(); it != entity.RevRefEnd(); it.Next()) {
        KvRoot referrer(it.Entity(), true);
        if (!referrer.IsValid() || !referrer.IsKindOf(KvVorl::entity))
            continue;
        if (referrers++ == 0)
            first = referrer;
    }
    if (referrers == 0)
        return true;
    const std::string undefined = entity.GetRepName();
    const std::string referrer = first.GetRepName();
    auto report = [&](const KvRoot* at, const char* outcome) {
        if (referrers == 1)
            return at ? at->SemError(Msg::UndefinedReferenced, undefined, referrer, outcome)
                      : SemError(Msg::UndefinedReferenced, undefined, referrer, outcome);
        return at ? at->SemError(Msg::UndefinedReferencedOften, undefined, referrers, referrer, outcome)
                  : SemError(Msg::UndefinedReferencedOften, undefined, referrers, referrer, outcome);
    };
    if (!MayDeleteUndefined(entity, mask))
        return report(&first, "");
    if (!KvTransaction::SemDelete(entity, false))
        return report(&first, "-> could not delete entity!");
    entity.Detach();
    return report(nullptr, "-> entity successfully deleted!");
}

void KvManager::_Check_ReleaseDeletedEntities(KvRoot entity) {
    JbEntity& e = *entity.GetEntityPtr();
    for (auto a = e.AttributeBegin(); a != e.AttributeEnd(); ++a) {
        JbAttribute& attribute = **a;
        if (attribute.Empty() || attribute.Meta()->ValueKind() != jbReference)
            continue;
        for (std::uint32_t p = 0; p < attribute.Size();) {
            const JbEntity* target = attribute.TypeAt(p) == JbValue::reference ? attribute.EntityAt(p) : nullptr;
            if (attribute.IsEmbedded(p) || (target && !target->IsDeleted())) {
                ++p;
                continue;
            }
            const std::string key =
                target ? KvVorl::MakeNotificationString(JbEntityPtr(const_cast<JbEntity*>(target))) : std::string();
            if (JbEntityPtr successor = Successor(target)) {
                attribute.SetEntity(p, successor.get());
                SemError(Msg::DeletedReference, entity.GetRepName(), KvRoot(successor).GetRepName(),
                         "reference repaired successfully");
                ++p;
            } else {
                attribute.Remove(p);
                SemError(Msg::DeletedReference, entity.GetRepName(), key, "reference deleted");
            }
        }
    }
    for (const JbEntityPtr& child : Children(e))
        if (!child->IsDeleted())
            _Check_ReleaseDeletedEntities(KvRoot(child, true));
}
