// Source sections: the variables of the begin and end texts, the listed and enclosing sections, and the check of
// a section tree.

#include "kvvorl/library.h"

#include "vorl/cal.h"
#include "vorl/check.h"
#include "vorl/instr.h"
#include "vorl/layout.h"
#include "vorl/messages.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <string>
#include <vector>

namespace {

using Sections = KvAttributeArray<KvSourceSection>;

std::string Upper(std::string text) {
    // The lambda takes an unsigned char because std::toupper is undefined for negative values,
    // which a plain char can have for bytes above 127. The text came in by value, so the caller's
    // spelling survives.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

bool EndsWith(const std::string& text, const std::string& tail) {
    // The length is tested first: for a shorter text the unsigned subtraction would wrap round and
    // compare would throw.
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Compared with the upper-cased variable, so a tail written in small letters in the text matches
// too.
const char* const toUpperTail = ".TOUPPER()$";

/// The defined sections of a `members` list as the section sees it; reading creates nothing.
std::vector<KvSourceSection> ListedSections(const KvSourceSection& owner) {
    // The result is a separate vector, so callers can repair entries while they walk it. A section
    // listed twice appears twice; the recursive checks deal with that through their visited sets.
    std::vector<KvSourceSection> sections;
    const Sections members = owner.GetMembers();
    for (std::uint32_t i = 0; i < members.Size(); ++i)
        if (KvSourceSection entry = members.Get(i); entry.IsDefined() && !entry.GetEntityPtr()->IsDeleted())
            sections.push_back(entry);
    return sections;
}

// The sections whose referrers are being checked: a section named, directly or not, by one of its own referrers
// ends the pass there.
thread_local std::vector<const JbEntity*> referrersUnderWay;

/// What a variable of the resolver table yields, or why it cannot be had.
struct Lookup {
    // `found` and `reason` are independent. Found without a reason is a plain value; found with
    // one is a value that also needs a warning; not found with a reason is an error; neither means
    // the name is unknown.
    bool found = false;
    std::string value;
    const char* reason = nullptr;
    bool warning = false;

    static Lookup Value(std::string text) { return {true, std::move(text), nullptr, false}; }
    static Lookup Fail(const char* why) { return {false, std::string(), why, false}; }
};

Lookup NameOf(const KvRoot& entity) { return Lookup::Value(entity.InstanceName().Str()); }

// The caller supplies the reason because the same lookup serves an axis, its measurement and the
// entity itself, each with its own message.
Lookup ElemTypeName(const KvRoot& entity, const char* reason) {
    KvBase type;
    if (!KvInstrEntity(entity.GetEntityPtr(), true).GetSemElemType(type))
        return Lookup::Fail(reason);
    return NameOf(type);
}

Lookup AxisSizeOf(const KvRoot& axis) {
    std::int32_t size = 0;
    if (!KvAxis(axis.GetEntityPtr(), true).GetSemAxisSize(size))
        return Lookup::Fail("Can't access axis size");
    return Lookup::Value(std::to_string(size));
}

/// The measurement of an axis, or the warning that it has none.
bool OnlineOf(const KvRoot& axis, KvBase& online, Lookup& missing) {
    if (KvAxis(axis.GetEntityPtr(), true).GetSemOnline(online))
        return true;
    // Missing but still found: the variable is replaced by an empty text and a warning goes out.
    // For an axis without a measurement, "$AXES.X.ONLINE.NAME$" therefore vanishes from the
    // result.
    missing = {true, std::string(), "Axis has no online", true};
    return false;
}

/// One of the names after "$AXES.X." or "$AXES.Y." for an existing axis; not found without a reason for a name
/// that is none of them.
Lookup AxisVariable(const std::string& rest, const KvBase& axis) {
    // The plain and the TOUPPER form give the same name here. _GetSemSection raises it to upper
    // case afterwards, when it sees the tail of the variable.
    if (rest == "NAME$" || rest == "NAME.TOUPPER()$")
        return NameOf(axis);
    if (rest == "AXISSIZE$")
        return AxisSizeOf(axis);
    if (rest == "ELEMTYPE.NAME$")
        return ElemTypeName(axis, "Axis has no elemType");
    if (rest == "ONLINE.NAME$" || rest == "ONLINE.NAME.TOUPPER()$" || rest == "ONLINE.ELEMTYPE.NAME$") {
        KvBase online;
        Lookup missing;
        if (!OnlineOf(axis, online, missing))
            return missing;
        return rest == "ONLINE.ELEMTYPE.NAME$" ? ElemTypeName(online, "Online has no elemType") : NameOf(online);
    }
    return Lookup();
}

// Used when there is no entity to resolve against. The list has to stay in step with AxisVariable,
// or a name would pass the syntax check and then fail to resolve, or the other way round.
bool IsAxisVariableName(const std::string& rest) {
    static const char* const names[] = {
        "NAME$",          "NAME.TOUPPER()$",      "AXISSIZE$", "ONLINE.NAME$", "ONLINE.NAME.TOUPPER()$",
        "ELEMTYPE.NAME$", "ONLINE.ELEMTYPE.NAME$"};
    return std::find(std::begin(names), std::end(names), rest) != std::end(names);
}

/// The "$THIS." variables that need a particular kind of entity.
Lookup ThisVariable(const std::string& variable, const KvEntity& entity) {
    const bool instr = entity.IsKindOf(KvVorl::instrEntity);
    if (variable == "$THIS.ELEMTYPE.NAME$")
        return instr ? ElemTypeName(entity, "Only applicable for valid instrEntities")
                     : Lookup::Fail("Only applicable for valid instrEntities");
    if (variable == "$THIS.MAPPINGSCHEME.NAME$") {
        KvMappingScheme scheme;
        if (!instr || !KvBase(entity.GetEntityPtr(), true).GetSemMappingScheme(scheme))
            return Lookup::Fail("Only applicable for valid instrEntities");
        return NameOf(scheme);
    }
    // The axis size is what remains after the two tests above, so this function must be called
    // only for names that IsThisVariable accepts. A name added there without a branch here would
    // be answered with the axis size.
    if (entity.GetEntityPtr()->Kind() != KvVorl::axis)
        return Lookup::Fail("Only applicable for axes");
    return AxisSizeOf(entity);
}

bool IsThisVariable(const std::string& variable) {
    return variable == "$THIS.ELEMTYPE.NAME$" || variable == "$THIS.MAPPINGSCHEME.NAME$" ||
           variable == "$THIS.AXISSIZE$";
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Tree

bool KvSourceSection::GetMember(KvSourceSection& member, JbSymbol name) const {
    // The section is looked up in the list by kind and name, not among the contained children.
    // Unlike ListedSections, this makes no test of its own for deleted or undefined entries.
    JbConstAttributePtr list = GetEntityPtr()->ConstAttribute(KvVorl::members);
    JbEntity* found = list ? list->Entity({KvVorl::sourceSection, name}) : nullptr;
    if (!found)
        return false;
    member = KvSourceSection(JbEntityPtr(found), true);
    return true;
}

bool KvSourceSection::GetParent(KvSourceSection& parent) const {
    KvRoot container;
    // The container is fetched before `parent` is written, so a section may pass itself as the
    // output. The walk up the ancestors in _CheckSourceSectionVariables relies on this.
    if (!GetParent(container))
        return false;
    parent = KvSourceSection(container.GetEntityPtr(), true);
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// Variables

bool KvSourceSection::GetSemBeginSection(std::string& text, KvEntity entity) const {
    std::string raw;
    if (!GetBeginSection(raw))
        return false;
    // The answer is ignored on purpose of the mode: outside check mode a variable that cannot be
    // resolved stays in the text as written. False from this getter therefore means that no begin
    // text was found.
    _GetSemSection(raw, text, entity, false);
    return true;
}

bool KvSourceSection::GetSemEndSection(std::string& text, KvEntity entity) const {
    std::string raw;
    if (!GetEndSection(raw))
        return false;
    _GetSemSection(raw, text, entity, false);
    return true;
}

bool KvSourceSection::ImplCheck_CheckSourceSectionVariables(KvINames& names, KvEntity entity) const {
    bool passed = true;
    for (JbSymbol attr : {KvVorl::beginSection, KvVorl::endSection}) {
        std::string text, unused;
        // Both texts are examined even if the first fails, so `names` can receive both attributes.
        // The resolved text is thrown away, since check mode is after the findings alone.
        if (GetMlString(attr, text) && !_GetSemSection(text, unused, entity, true)) {
            names.Add(attr);
            passed = false;
        }
    }
    return passed;
}

// The text is scanned once from left to right and the result built as it goes, so that a value put in is never
// read as part of a variable and "$$" never lends its dollar signs to a neighbour.
bool KvSourceSection::_GetSemSection(std::string text, std::string& result, KvEntity entity, bool checkOnly) const {
    // The two inputs give four modes. With an entity, the text is resolved, or in check mode
    // looked up for its findings. Without one, check mode tests the syntax with errors, and
    // otherwise the text is copied with warnings.
    const bool withEntity = entity.IsValid();
    const bool resolving = !checkOnly && withEntity;
    const bool syntaxOnly = checkOnly && !withEntity;
    // The section's name is made for a message only.
    const kvvorl::LazyText section([this] { return GetRepName(); });
    result.clear();
    // A variable that was resolved stands for its value wherever the text repeats it as written: it is neither
    // resolved nor reported again.
    std::map<std::string, std::string> substituted;
    // `done` is the first character not yet copied to the result. For "a$$b" with an entity, the
    // pair is found at 1 and 2, `done` becomes 3, and the result grows from "a" over "a$" to
    // "a$b".
    std::size_t done = 0;
    for (std::size_t begin = text.find('$'); begin != std::string::npos; begin = text.find('$', done)) {
        result.append(text, done, begin - done);
        const std::size_t end = text.find('$', begin + 1);
        if (end == std::string::npos) {
            // The reported position counts from 1, so the lone sign in "ab$" is at 3. The rest of
            // the text, sign included, is copied unchanged; only the syntax check treats this as a
            // failure.
            const auto position = static_cast<std::int32_t>(begin + 1);
            result.append(text, begin, std::string::npos);
            if (syntaxOnly) {
                SemError(Msg::LoneVariableEscape, section.Get(), position);
                return false;
            }
            SemWarning(Msg::LoneVariableEscape, section.Get(), position);
            return true;
        }
        // The token keeps its spelling for the output and for the map of substitutions, while the
        // upper-cased form is what gets matched. Two spellings of one variable are therefore
        // recognised alike but looked up separately.
        const std::string token = text.substr(begin, end - begin + 1);
        const std::string variable = Upper(token);
        done = end + 1;
        // Starting from the token means that a branch which finds no value leaves the variable
        // standing in the text.
        std::string value = token;
        if (const auto again = substituted.find(token); again != substituted.end()) {
            value = again->second;
        } else if (variable == "$$") {
            if (resolving)
                value = "$";
        } else if (variable == "$THIS.NAME$" || variable == "$THIS.NAME.TOUPPER()$") {
            if (resolving)
                value = variable == "$THIS.NAME$" ? entity.InstanceName().Str() : Upper(entity.InstanceName().Str());
        } else if (IsThisVariable(variable)) {
            if (withEntity) {
                const Lookup found = ThisVariable(variable, entity);
                if (found.found) {
                    value = found.value;
                    substituted.emplace(token, value);
                } else {
                    // The error is raised on the entity, since it is the entity that lacks the
                    // value. Check mode stops at this first finding; when resolving, the scan goes
                    // on and the token stays.
                    entity.SemError(Msg::SectionVariableUnresolved, entity.GetRepName(), section.Get(), token,
                                    found.reason);
                    if (checkOnly)
                        return false;
                }
            }
        } else if (variable.rfind("$AXES.", 0) == 0) {
            std::string resolved;
            if (_GetSemSection_ResolveMapVariable(variable, resolved, entity)) {
                // The value is remembered only when there was an entity. Without one, success
                // means just that the name is known, and the resolved text is empty.
                value = EndsWith(variable, toUpperTail) ? Upper(resolved) : resolved;
                if (withEntity)
                    substituted.emplace(token, value);
            } else if (syntaxOnly) {
                // With an entity, the callee has already sent whatever reason it had, so the
                // reports in this branch are confined to the cases without one.
                SemError(Msg::UnknownSectionVariable, section.Get(), variable);
                return false;
            } else if (checkOnly) {
                return false;
            } else if (!withEntity) {
                SemWarning(Msg::UnknownSectionVariable, section.Get(), variable);
            }
        } else if (syntaxOnly) {
            SemError(Msg::UnknownSectionVariable, section.Get(), variable);
            return false;
        } else {
            SemWarning(Msg::UnknownSectionVariable, section.Get(), variable);
        }
        // Outside resolving the token is copied as written, even if a lookup succeeded, so a check
        // with an entity does not alter the text.
        result += resolving ? value : token;
    }
    result.append(text, done, std::string::npos);
    return true;
}

bool KvSourceSection::_GetSemSection_ResolveMapVariable(std::string variable, std::string& value,
                                                        KvEntity entity) const {
    // Both axis prefixes are eight characters long: "$AXES.Y.ONLINE.NAME$" splits into "$AXES.Y."
    // and "ONLINE.NAME$". The shortest possible token, "$AXES.$", has seven, hence the length test
    // before the rest is cut off.
    const std::string axisPart = variable.substr(0, 8);
    const bool knownAxis = axisPart == "$AXES.X." || axisPart == "$AXES.Y.";
    const std::string rest = variable.size() > 8 ? variable.substr(8) : std::string();
    if (!entity.IsValid()) {
        value.clear();
        return knownAxis && IsAxisVariableName(rest);
    }
    auto fail = [&](const char* reason, bool warning) {
        if (warning)
            entity.SemWarning(Msg::SectionVariableUnresolved, entity.GetRepName(), GetRepName(), variable, reason);
        else
            entity.SemError(Msg::SectionVariableUnresolved, entity.GetRepName(), GetRepName(), variable, reason);
    };
    // The exact kind is asked for, so an entity of a kind derived from `kv_map` is refused as
    // well.
    if (entity.GetEntityPtr()->Kind() != KvVorl::kv_map) {
        fail("Only applicable for maps", false);
        return false;
    }
    if (!knownAxis) {
        fail("Unknown/unsupported variable", false);
        return false;
    }
    const bool x = axisPart == "$AXES.X.";
    KvBase axis;
    if (!KvMap(entity.GetEntityPtr(), true).GetSemAxis(axis, x ? 0 : 1)) {
        fail(x ? "Can't access x-axis" : "Can't access y-axis", false);
        return false;
    }
    const Lookup found = AxisVariable(rest, axis);
    // The report does not depend on success: an axis without a measurement gives its warning here
    // and still returns true with an empty value.
    if (found.reason)
        fail(found.reason, found.warning);
    if (!found.found)
        return false;
    value = found.value;
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// Check

bool KvSourceSection::_CheckInheritanceOfIndividualSectionFlag(const KvSourceSection& parent, KvSourceSection& child,
                                                               KvINames& names, const KvICheckOptions& options) {
    bool individual = false;
    if (!parent.GetSemIndividualSection(individual) || !individual)
        return true;
    bool stored = false;
    // A child that stores no flag of its own has nothing that could disagree with the parent, so
    // it passes.
    if (!child.GetIndividualSection(stored))
        return true;
    const bool repair = options.Repair();
    bool passed = true;
    if (!stored)
        passed = child.SemError(Msg::ChildSectionNotIndividual, child.GetRepName(), parent.GetRepInstanceName(true),
                                child.GetRepInstanceName(true), repair ? "-> entity repaired!" : "");
    // Repair removes the child's stored flag in both cases, whether it contradicts the parent or
    // merely repeats it. Just the contradiction is reported, and its answer decides the result
    // even after the repair.
    if (repair)
        child.RemoveValues(KvVorl::individualSection);
    else if (!stored)
        names.Add(KvVorl::individualSection);
    return passed;
}

bool KvSourceSection::_CheckSiblingsWithIndividualSectionFlag(const KvSourceSection& owner, KvINames& names,
                                                              const KvICheckOptions& options) {
    Visited visited;
    return _CheckSiblingsWithIndividualSectionFlag(owner, names, options, visited);
}

bool KvSourceSection::_CheckSiblingsWithIndividualSectionFlag(const KvSourceSection& owner, KvINames& names,
                                                              const KvICheckOptions& options, Visited& visited) {
    // A section met before counts as passed here. This ends the recursion if lists lead back to a
    // section, and keeps one listed twice from being reported twice.
    if (!visited.insert(owner.GetEntityPtr().get()).second)
        return true;
    const std::vector<KvSourceSection> entries = ListedSections(owner);
    // Siblings are counted as the list holds them: an entry not defined yet still names a section of its own.
    const bool siblings = owner.GetMembers().Size() >= 2;
    const bool repair = options.Repair();
    bool passed = true;
    for (KvSourceSection entry : entries) {
        // A sole section is allowed the flag and the variables, so it is skipped here, but the
        // loop further down still descends into its own list.
        if (!siblings)
            break;
        bool stored = false;
        if (entry.GetIndividualSection(stored) && stored) {
            // SemError stands on the left of && so that it is called for each offending entry,
            // even after an earlier one has failed.
            passed = entry.SemError(Msg::SiblingIndividualSection, entry.GetRepName(),
                                    repair ? " -> 'individualSection'-flag deleted!"
                                           : "(call VORL-Check in 'Advanced'-mode to repair)") &&
                     passed;
            if (repair)
                entry.RemoveValues(KvVorl::individualSection);
            else
                names.Add(KvVorl::individualSection);
        } else if (entry._HasSourceSectionVariables()) {
            passed = entry.SemError(Msg::SiblingsForbidSectionVariables, entry.GetRepName()) && passed;
            // The two text attributes are named only when the offending entry is the section under
            // check; for another sibling there is just the message and the failure.
            if (entry.GetEntityPtr() == GetEntityPtr()) {
                names.Add(KvVorl::beginSection);
                names.Add(KvVorl::endSection);
            }
        }
    }
    for (const KvSourceSection& entry : entries)
        passed = _CheckSiblingsWithIndividualSectionFlag(entry, names, options, visited) && passed;
    return passed;
}

bool KvSourceSection::_CheckSourceSectionVariables(KvINames& names) {
    Visited visited;
    return _CheckSourceSectionVariables(names, visited);
}

bool KvSourceSection::_CheckSourceSectionVariables(KvINames& names, Visited& visited) {
    if (!visited.insert(GetEntityPtr().get()).second)
        return true;
    // The invalid entity selects the syntax check, so names and lone dollar signs are judged
    // without looking anything up.
    bool passed = ImplCheck_CheckSourceSectionVariables(names, KvEntity());
    if (_HasSourceSectionVariables()) {
        // The section is both the start and the output of each step up, and the walk goes on past
        // a match, so each ancestor with variables gets its own message. The walk ends at the
        // first section without an enclosing one.
        for (KvSourceSection ancestor = *this; ancestor.GetParent(ancestor);) {
            if (!ancestor._HasSourceSectionVariables())
                continue;
            SemError(Msg::ParentHasSectionVariables, GetRepName(), ancestor.GetRepName());
            names.Add(KvVorl::beginSection);
            names.Add(KvVorl::endSection);
            passed = false;
        }
    }
    // A failure here stops the descent. Otherwise each entry repeats the test from its own place,
    // and its walk upwards passes this section, so a clash between the two is found from the
    // entry's side.
    if (!passed)
        return false;
    for (KvSourceSection entry : ListedSections(*this))
        passed = entry._CheckSourceSectionVariables(names, visited) && passed;
    return passed;
}

bool KvSourceSection::ImplCheck(std::int32_t level, KvINames& names, const KvICheckOptions& options, std::string name) {
    // The general entity check comes first, and its failure ends the whole check before any rule
    // of sections is applied.
    if (!KvEntity::ImplCheck(level, names, options, name))
        return false;
    bool passed = true;
    if (level & kvCheckBasic) {
        KvSourceSection parent;
        // The inheritance rule is tested in both directions: this section against the enclosing
        // one, then each listed section against this one.
        const bool local = GetParent(parent);
        if (local)
            passed = _CheckInheritanceOfIndividualSectionFlag(parent, *this, names, options);
        for (KvSourceSection entry : ListedSections(*this))
            passed = _CheckInheritanceOfIndividualSectionFlag(*this, entry, names, options) && passed;
        // A local section starts from its parent, so that it is compared with its own siblings;
        // the recursion then reaches its own list as well. A section without a parent starts from
        // itself.
        passed = _CheckSiblingsWithIndividualSectionFlag(local ? parent : *this, names, options) && passed;
        passed = _CheckSourceSectionVariables(names) && passed;
        if (!passed)
            return false;
    }
    if (level & kvCheckLimits) {
        if (!KvVorl::CheckLocalMemberList(*this, options))
            return false;
        passed = true;
    }
    if ((level & kvCheckDependents) && std::find(referrersUnderWay.begin(), referrersUnderWay.end(),
                                                 GetEntityPtr().get()) == referrersUnderWay.end()) {
        // The mark is set before the referrers are visited, because their checks can lead back to
        // this section on the same thread. The test above then skips this part and leaves the
        // result as it is.
        referrersUnderWay.push_back(GetEntityPtr().get());
        try {
            // An entity that names the section more than once, in both of its lists say, is checked once.
            Visited checked;
            for (RevRefIterator it = RevRefBegin(); it != RevRefEnd(); it.Next()) {
                if (!checked.insert(it.Entity().get()).second)
                    continue;
                // Each referrer gets its own name list and its own options, so its attributes do
                // not mix with those reported for this section and the caller's options are not
                // passed on.
                KvINames referrerNames;
                KvICheckOptions plain(false);
                passed = it.Get().CheckVirtual(kvCheckDependents, referrerNames, plain, std::string()) && passed;
            }
        } catch (...) {
            // Without this the section would stay marked on the thread after an exception, and
            // later checks would skip its referrers.
            referrersUnderWay.pop_back();
            throw;
        }
        referrersUnderWay.pop_back();
    }
    return passed;
}
