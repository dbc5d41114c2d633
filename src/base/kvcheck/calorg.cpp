// The checks of the calibration organisation: functions, groups, variant criteria and correction groups.

#include "vorl/cal.h"
#include "vorl/check.h"
#include "vorl/messages.h"
#include "vorl/navigator.h"

#include "kvcal/memberlist.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

const char* const entityRepaired = "-> entity repaired!";

// The functions of a tree that the hidden-mark walk has passed: a `members` list may lead back up the tree. The
// addresses lie open in one block, found by probing from their hash, so that a tree of many functions is walked
// without an allocation per function.
class Visited {
public:
    // Whether `function` was not passed before; it counts as passed from now on.
    bool Insert(const JbEntity* function) {
        if ((count_ + 1) * 2 > slots_.size())
            Grow();
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t at = Hash(function) & mask;; at = (at + 1) & mask) {
            if (slots_[at] == function)
                return false;
            if (!slots_[at]) {
                slots_[at] = function;
                ++count_;
                return true;
            }
        }
    }

private:
    static std::size_t Hash(const JbEntity* function) {
        return static_cast<std::size_t>((reinterpret_cast<std::uintptr_t>(function) >> 4) * 0x9E3779B97F4A7C15ull >>
                                        20);
    }

    void Grow() {
        std::vector<const JbEntity*> old(std::max<std::size_t>(16, slots_.size() * 2), nullptr);
        old.swap(slots_);
        const std::size_t mask = slots_.size() - 1;
        for (const JbEntity* function : old) {
            if (!function)
                continue;
            std::size_t at = Hash(function) & mask;
            while (slots_[at])
                at = (at + 1) & mask;
            slots_[at] = function;
        }
    }

    std::vector<const JbEntity*> slots_;
    std::size_t count_ = 0;
};

void HiddenIsNotStoredFalse(KvCalFunction& function, bool repair, Visited& visited) {
    if (!visited.Insert(function.GetEntityPtr().get()))
        return;
    bool hidden = true;
    if (function.GetHidden(hidden) && !hidden) {
        function.SemWarning(Msg::HiddenExplicitlyFalse, function.GetRepName(),
                            repair ? "-> 'hidden'-flag removed!"
                                   : "-> call 'Ormbase Check' in 'repair' mode to remove the flag");
        if (repair)
            function.RemoveValues(KvVorl::hidden);
    }
    const KvAttributeArray<KvCalFunction> members = static_cast<const KvCalFunction&>(function).GetMembers();
    for (std::uint32_t i = 0; i < members.Size(); ++i) {
        KvCalFunction member = members.Get(i);
        if (member.IsDefined())
            HiddenIsNotStoredFalse(member, repair, visited);
    }
}

// Whether a forbidden combination that `value` states is stated by `other` as well.
std::uint32_t StatementsOfTheSamePair(const KvVarCriterionValue& other, const KvVarCriterionValue& value) {
    JbConstAttributePtr list = other.GetEntityPtr()->ConstAttribute(KvVorl::forbiddenComb);
    std::uint32_t n = 0;
    for (std::uint32_t i = 0; list && i < list->Size(); ++i)
        if (list->EntityAt(i) == value.GetEntityPtr().get())
            ++n;
    return n;
}

// Every entry names a defined value, and a combination is stated at one of its two values only. The walk runs
// from the end, so that removing an entry leaves the positions still to be visited as they are.
void ForbiddenCombinationsAreSound(KvVarCriterionValue& value, Findings& findings) {
    const bool repair = findings.Repair();
    for (std::uint32_t i = value.GetSize(KvVorl::forbiddenComb); i-- > 0;) {
        JbEntity* entry = value.GetEntityPtr()->ConstAttribute(KvVorl::forbiddenComb)->EntityAt(i);
        if (!entry || entry->IsDeleted() || entry->IsUndefined()) {
            const std::string entryName = entry ? entry->Name().Str() : std::string();
            // Unlike a doubly stated pair, a removed entry is not forgiven by its repair: the answer counts.
            findings.And(
                value.SemError(Msg::LocalEntityUndefined, findings.Name(), entryName, repair ? entityRepaired : ""));
            if (repair)
                value.RemoveValue(KvVorl::forbiddenComb, i);
            continue;
        }
        KvVarCriterionValue other(JbEntityPtr(entry), true);
        bool found = false;
        for (std::uint32_t n = StatementsOfTheSamePair(other, value); n > 0; --n) {
            const bool accepted = value.SemError(Msg::ForbiddenCombinationTwice, findings.Name(),
                                                 other.GetRepInstanceName(true), repair ? entityRepaired : "");
            if (!repair)
                findings.And(accepted);
            found = true;
        }
        if (!found)
            continue;
        if (repair)
            value.RemoveValue(KvVorl::forbiddenComb, i);
        else
            findings.Names().Add(KvVorl::forbiddenComb);
    }
}

// An entry must lead to a defined member that is no whole array; an element of an array is one.
bool LeadsToAMember(const KvCorrGroup& group, std::uint32_t pos, KvNavigator& member) {
    if (!group.GetSemMember(member, pos) || member.Size() == 0)
        return false;
    const KvBase current = member.GetCurrent();
    if (!current.IsDefined())
        return false;
    std::int32_t d1 = -1, d2 = -1, d3 = -1;
    return member.GetSemIntArraySize(d1, d2, d3) == 0;
}

// The name of what an entry leads to, for the message: the place where the path could be followed, else the
// entity that the path names, even a removed one.
std::string EntryName(const KvCorrGroup& group, std::uint32_t pos, const KvNavigator& member) {
    if (member.Size() > 0 && member.GetCurrent().IsDefined())
        return member.GetRepName();
    JbEntity* element = group.GetEntityPtr()->ConstAttribute(KvVorl::memberList)->EntityAt(pos);
    JbConstAttributePtr target = element ? element->ConstAttribute(KvVorl::entity) : JbConstAttributePtr();
    JbEntity* entity = target ? target->EntityAt(0) : nullptr;
    if (!entity)
        return std::string();
    KvRoot named(JbEntityPtr(entity), true);
    return named.GetRepTypeName() + " " + entity->RepInstanceName();
}

void EveryEntryIsAMember(KvCorrGroup& group, Findings& findings) {
    std::uint32_t n = group.GetSize(KvVorl::memberList);
    for (std::uint32_t i = 0; i < n;) {
        KvNavigator member;
        if (LeadsToAMember(group, i, member)) {
            ++i;
            continue;
        }
        const std::string memberName = EntryName(group, i, member);
        const char* outcome = "";
        bool removed = false;
        if (findings.Repair()) {
            removed = group.RemoveSemMember(i);
            outcome = removed ? "-> member removed!" : "-> can't remove member";
        }
        group.SemError(Msg::MemberNotValid, findings.Name(), memberName, outcome);
        if (removed) {
            --n;
            continue;
        }
        findings.Names().Add(KvVorl::memberList);
        findings.Fail();
        ++i;
    }
}

} // namespace

bool KvCalFunction::ImplCheck(std::int32_t level, KvINames& names, const KvICheckOptions& options, std::string name) {
    if (!KvEntity::ImplCheck(level, names, options, name))
        return false;
    if (!(level & kvCheckLimits))
        return true;
    const bool passed = KvVorl::CheckLocalMemberList(*this, options);
    _CheckHiddenFlag(options.Repair());
    return passed;
}

void KvCalFunction::_CheckHiddenFlag(bool repair) {
    Visited visited;
    HiddenIsNotStoredFalse(*this, repair, visited);
}

bool KvCalGroup::ImplCheck(std::int32_t level, KvINames& names, const KvICheckOptions& options, std::string name) {
    if (!KvEntity::ImplCheck(level, names, options, name))
        return false;
    return !(level & kvCheckLimits) || KvVorl::CheckLocalMemberList(*this, options);
}

bool KvVarCriterion::ImplCheck(std::int32_t level, KvINames& names, const KvICheckOptions& options, std::string name) {
    Findings findings(*this, level, names, options, name);
    findings.And(KvEntity::ImplCheck(level, names, options, name));
    if (findings.Level(kvCheckBasic)) {
        JbConstAttributePtr values = Alive().ConstAttribute(KvVorl::criterionValue);
        if (!values || values->Empty())
            findings.Warning(Msg::NoCriterionValue);
        for (std::uint32_t i = 0; values && i < values->Size(); ++i) {
            // Each value reports under its own name: the criterion's would say the fault is elsewhere.
            KvEntity value(JbEntityPtr(values->EntityAt(i)), true);
            if (value.IsDefined())
                findings.And(value.CheckVirtual(level, names, options, std::string()));
        }
    }
    if (findings.Level(kvCheckLimits) && findings.Passed())
        findings.And(kvcal::CheckLocalList(*this, KvVorl::criterionValue, KvVorl::varCriterionValue, options));
    return findings.Passed();
}

bool KvVarCriterionValue::ImplCheck(std::int32_t level, KvINames& names, const KvICheckOptions& options,
                                    std::string name) {
    Findings findings(*this, level, names, options, name);
    findings.And(KvEntity::ImplCheck(level, names, options, name));
    if (findings.Level(kvCheckBasic))
        ForbiddenCombinationsAreSound(*this, findings);
    return findings.Passed();
}

bool KvCorrGroup::ImplCheck(std::int32_t level, KvINames& names, const KvICheckOptions& options, std::string name) {
    Findings findings(*this, level, names, options, name);
    findings.And(KvEntity::ImplCheck(level, names, options, name));
    EveryEntryIsAMember(*this, findings);
    return findings.Passed();
}
