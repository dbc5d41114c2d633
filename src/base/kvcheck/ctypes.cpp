// The checks of tags, enumerators, pointers, plain C bases and subsystems.

#include "vorl/cdesc.h"
#include "vorl/check.h"
#include "vorl/messages.h"

#include <initializer_list>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

// Collects the forbidden attributes into one set, so that CheckAttributesNotSet tests them in a
// single call. That call gets the caller's name set, and its answer is folded into the verdict
// through And. The tag, the enumerator and the subsystem each pass their own list.
void NoneOfTheseIsSet(const KvRoot& entity, Findings& findings, std::initializer_list<JbSymbol> forbidden) {
    KvINames mustStayEmpty;
    for (JbSymbol attribute : forbidden)
        mustStayEmpty += attribute;
    findings.And(KvVorl::CheckAttributesNotSet(entity, mustStayEmpty, findings.Names(), std::string()));
}

// A type or instance needs a type chain that ends somewhere else than at itself.
void TheTypeChainEnds(const KvBase& entity, Findings& findings) {
    KvBase end;
    // Two results count as having no type: the walk finds no end, or it ends at the entity itself,
    // which means that no link led away from it.
    if (!entity.GetSemType(end, 0) || end == entity)
        findings.Error(Msg::NoType).Blame(KvVorl::type);
}

// Member lists can hold entries that are not valid, and these must still be reportable. Such an
// entry gives an empty name instead of being asked for one.
std::string InstanceNameOf(const KvRoot& entity) {
    return entity.IsValid() ? std::string(entity.InstanceName().Str()) : std::string();
}

// The note tells of a change to the data, so it goes into the message only when a repair makes
// that change. A check without repair reports the same finding with an empty note.
std::string RepairNote(const Findings& findings, const char* note) {
    return findings.Repair() ? std::string(note) : std::string();
}

// ---------------------------------------------------------------------------------------------------------------
// Tags

void AnEnumListsOnlyEnumerators(const KvCTag& tag, Findings& findings) {
    const KvBaseMembers members = tag.GetMembers();
    for (std::uint32_t pos = 0; pos < members.Size(); ++pos) {
        const KvBase member = members.GetBase(pos);
        // Validity is tested first, so that the kind is read only from a valid member. Entries are
        // reported but never removed here, even in a repair, which is why the position can simply
        // advance.
        if (!member.IsValid() || member.TypeName() != KvVorl::cEnumerator)
            findings.Error(Msg::EnumInvalidMember, InstanceNameOf(member));
    }
}

// Whether the member is local to an entity other than the tag. A top-level member is local to none.
bool EnclosedElsewhere(const KvBase& member, const KvCTag& tag) {
    KvBase parent;
    return member.GetParent(parent) && parent != tag;
}

using MemberKey = std::pair<std::string, std::string>;

// The key is the kind and name, not the identity: two different entities of the same kind and name
// have equal keys.
MemberKey KeyOf(const KvRoot& entity) { return {entity.TypeName().Str(), entity.InstanceName().Str()}; }

// The list names only defined members local to the tag; a repair drops every other entry, and writes nothing
// where there is none. The entries that remain are handed back as a set of keys, so that the local members can
// be looked up in it at once: a foreign entry that a check without repair keeps still names whatever local
// member shares its kind and name.
std::set<MemberKey> TheListNamesDefinedLocalMembers(KvCTag& tag, Findings& findings) {
    // The quiet environment silences only the report of a foreign entry. The entry is still marked
    // for dropping, so a repair removes it without a message.
    const bool quiet = findings.Options().Environment() == KvICheckOptions::quietMembers;
    KvBaseMembers members = std::as_const(tag).GetMembers();
    bool own = false;
    std::set<MemberKey> listed;
    // The header has no increment because a removal moves the next entry to the current position.
    // With entries A, B, C and B undefined, B is removed at position 1, C is then read at position
    // 1, and the size, now 2, ends the loop.
    for (std::uint32_t pos = 0; pos < members.Size();) {
        const KvBase member = members.GetBase(pos);
        bool drop = false;
        if (!member.IsDefined()) {
            findings.Error(Msg::MemberNotValid, InstanceNameOf(member), RepairNote(findings, "-> member removed!"));
            drop = true;
        } else if (EnclosedElsewhere(member, tag)) {
            if (!quiet)
                findings.Error(Msg::MemberNotLocal, InstanceNameOf(member), RepairNote(findings, "-> member deleted!"));
            drop = true;
        }
        // Without repair a bad entry stays in the list, so the loop must go on to the increment
        // below or it would read the same entry for ever.
        if (drop && findings.Repair()) {
            // The writable list is the tag's own, a copy of the one read where that was the template's, so that
            // the positions stay those of the entries read.
            if (!own) {
                members = tag.GetMembers();
                own = true;
            }
            members.Remove(pos);
            continue;
        }
        if (member.IsDefined())
            listed.insert(KeyOf(member));
        ++pos;
    }
    return listed;
}

// Relies on the keys gathered from the list after any repair of it. Suppose a foreign entry shares
// kind and name with a local member x that is not listed. Without repair the entry's key covers x
// and nothing is reported here; in a repair the entry is already gone, so x is reported and
// deleted.
void EveryLocalMemberIsListed(KvCTag& tag, Findings& findings, const std::set<MemberKey>& listed) {
    std::vector<JbEntityKey> unlisted;
    for (auto it = tag.OrderedBegin(); it != tag.OrderedEnd(); it.Next()) {
        const KvBase local = it.Get();
        // An undefined local entity is passed over: it is neither reported nor deleted.
        if (!local.IsDefined() || listed.count(KeyOf(local)))
            continue;
        findings.Error(Msg::MemberNotListed, InstanceNameOf(local), RepairNote(findings, "-> member deleted!"));
        // Only the key is noted during the walk. The removals follow once the loop is done, so
        // that the tag's entities do not change under the iterator.
        unlisted.push_back(local.GetEntityPtr()->Key());
    }
    if (findings.Repair())
        for (const JbEntityKey& key : unlisted)
            tag.GetEntityPtr()->RemoveEntity(key);
}

// ---------------------------------------------------------------------------------------------------------------
// Enumerators

bool IsIntegerType(KvValExpression::EValType type) {
    return type == KvValExpression::ValTypeInt || type == KvValExpression::ValTypeUnsigned;
}

bool EvaluatesToInteger(const KvRoot& value) {
    // The type starts as none, which is not an integer type. An expression whose calculation
    // leaves the type unset therefore counts as not giving an integer.
    auto type = KvValExpression::ValTypeNone;
    KvValExpression(value.GetEntityPtr(), true).CalculateValue(type);
    return IsIntegerType(type);
}

// The kind of value that a define gives an enumerator, empty when it is an integer.
std::string WhatTheDefineGives(const KvCDefine& define) {
    KvVal val;
    // A define without a value also yields the empty answer, so the enumerator draws no finding
    // for it. The missing value is a matter for the define's own check.
    if (!define.GetVal(val) || val.TypeName() == KvVorl::valInt)
        return std::string();
    if (val.TypeName() == KvVorl::valExpression)
        return EvaluatesToInteger(val) ? std::string() : std::string("'float'-valExpression");
    return val.TypeName().Str();
}

// The value is a single integer, an integer expression, or a define that gives an integer; another enumerator
// is no value of its own.
bool TheValueIsAnInteger(const KvBaseValue& values, Findings& findings) {
    // Turns false only when a finding is not accepted, so a reported but accepted finding leaves
    // the value good.
    bool verdict = true;
    if (findings.Level(kvCheckBasic) && values.Size() != 1)
        verdict = findings.Error(Msg::WrongValueCount, values.Size(), std::string()).Accepted();
    // An empty list has been reported above if the basic level is on, and there is no first value
    // to look at. With two or more values the check goes on, but only the first one's kind is
    // examined.
    if (values.Size() == 0)
        return verdict;
    const KvRoot first = values.Get(0);
    if (!first.IsValid())
        return verdict;
    const JbSymbol kind = first.TypeName();
    auto wrongType = [&](const std::string& what) {
        // The report stands to the left of the && so that it is made even when an earlier finding
        // has already turned the verdict false. The other way round, short-circuiting would
        // swallow it.
        verdict = findings.Error(Msg::WrongValueType, what).Accepted() && verdict;
    };
    if (kind == KvVorl::valInt && findings.Level(kvCheckBasic)) {
        // A single valInt entity can itself hold several numbers. One that holds 1 and 2 passes
        // the list count above with size 1 and is reported here with count 2.
        const std::uint32_t count = KvVal(first.GetEntityPtr(), true).GetValInt().Size();
        if (count != 1)
            verdict = findings.Error(Msg::WrongValueCount, count, std::string()).Accepted() && verdict;
    } else if (kind == KvVorl::valExpression && findings.Level(kvCheckBasic)) {
        if (!EvaluatesToInteger(first))
            wrongType("'float'-valExpression");
    } else if (kind == KvVorl::cDefine && findings.Level(kvCheckLimits | kvCheckReferrers)) {
        // The define is an entity of its own, so its value is followed at the levels of limits or
        // referrers, whereas the enumerator's direct values are judged at the basic level.
        const std::string given = WhatTheDefineGives(KvCDefine(first.GetEntityPtr(), true));
        if (!given.empty())
            wrongType(given);
    } else if (kind == KvVorl::cEnumerator && findings.Level(kvCheckBasic)) {
        wrongType("cEnumerator");
    }
    return verdict;
}

// Counted over the tags whose member lists name the enumerator; a second entry in the first tag found does not
// count again.
void OneEnumListsIt(const KvCEnumerator& enumerator, Findings& findings) {
    // If the references come as tags A, A, B, the first sets the count to 1, the second is skipped
    // as equal to the first tag, and B raises it to 2. With A, A alone the count stays 1 and the
    // enumerator is fine.
    std::int32_t count = 0;
    KvEntity first;
    for (auto it = enumerator.RevRefBegin(KvVorl::cTag, KvVorl::members); it != enumerator.RevRefEnd();
         it.Next(KvVorl::cTag, KvVorl::members)) {
        const KvEntity tag = it.Get();
        if (count == 0)
            first = tag;
        else if (tag == first)
            continue;
        ++count;
    }
    if (count == 0) {
        findings.Error(Msg::EnumeratorWithoutEnum);
    } else if (count > 1) {
        findings.Error(Msg::EnumeratorInSeveralEnums, count);
    } else {
        // Reached only with a count of exactly 1, so the first tag is the only one and its kind
        // can be judged. A tag without a kind is reported like one that is no enum.
        const KvCTag tag(first.GetEntityPtr(), true);
        JbSymbol kind;
        if (!tag.GetKind(kind) || kind != KvVorl::kv_enum)
            findings.Error(Msg::EnumeratorInNonEnum, tag.GetRepName());
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Pointers

void APointerHasAType(const KvCPointer& pointer, Findings& findings) {
    bool isVoid = false;
    // A void pointer needs no type, so both rules below are skipped for it. An absent flag leaves
    // the default of false, and the type is then required.
    if (pointer.GetSemIsVoidPtr(isVoid) && isVoid)
        return;
    KvBase end;
    if (!pointer.GetSemType(end, 0) || end == pointer) {
        findings.Error(Msg::NoType).Blame(KvVorl::type);
        return;
    }
    // The end of the chain is tested, not the direct type, so an anonymous tag is also found
    // behind intermediate types. It is viewed as a tag only after its kind is confirmed.
    if (end.TypeName() == KvVorl::cTag && KvCTag(end.GetEntityPtr(), true).GetAnonymous())
        findings.Error(Msg::PointerToAnonymousStruct).Blame(KvVorl::type);
}

void NotBothValuesAndInit(const KvCPointer& pointer, Findings& findings) {
    KvBase target;
    KvBaseValue values;
    // Either one alone is allowed; only a pointer that has both goes on to the report.
    if (!pointer.GetInit(target) || !pointer.GetValue(values))
        return;
    findings.And(pointer.SemError(Msg::PointerValuesAndInit, pointer.GetRepInstanceName(true)));
    findings.Names() += KvVorl::init;
    findings.Names() += KvVorl::values;
}

// What keeps a define from initialising a pointer: empty when it is written as tokens.
std::string WhyTheDefineCannotInitialise(const KvCDefine& define) {
    // The token flag is decisive and is tested before the value. Without it, every define gets a
    // reason, even one with an integer: a valInt value gives "valInt-cDefine", although a plain
    // valInt is accepted as a pointer's value.
    bool tokens = false;
    if (define.GetDisplayStringValueAsTokenString(tokens) && tokens)
        return std::string();
    KvVal val;
    if (!define.GetVal(val))
        return "cDefine";
    if (val.TypeName() == KvVorl::valString)
        return "'non-TokenString'-cDefine";
    return std::string(val.TypeName().Str()) + "-cDefine";
}

void InitialValuesSuitAPointer(const KvCPointer& pointer, Findings& findings) {
    KvBaseValue values;
    if (!pointer.GetValue(values))
        return;
    for (std::uint32_t pos = 0; pos < values.Size(); ++pos) {
        const KvRoot value = values.Get(pos);
        if (!value.IsValid())
            continue;
        std::string why;
        if (value.TypeName() == KvVorl::cDefine)
            why = WhyTheDefineCannotInitialise(KvCDefine(value.GetEntityPtr(), true));
        else if (value.TypeName() != KvVorl::valInt)
            why = value.TypeName().Str();
        // An empty reason means that the value is allowed: a plain valInt or a define written as
        // tokens. Each other valid value is reported separately, so one pointer can draw several
        // findings.
        if (why.empty())
            continue;
        findings.And(pointer.SemError(Msg::PointerInitNotAllowed, pointer.GetRepName(), why));
        findings.Names() += KvVorl::values;
    }
}

} // namespace

bool KvCTag::ImplCheck(std::int32_t level, KvINames& names, const KvICheckOptions& options, std::string name) {
    Findings findings(*this, level, names, options, std::move(name));
    // The name was moved into the findings just above, so it has to be read back from there. A
    // failure here does not end the check: the tag's own rules still run.
    findings.And(KvBase::ImplCheck(level, names, options, findings.Name()));
    JbSymbol kind;
    const bool hasKind = GetKind(kind);
    if (!hasKind)
        findings.Error(Msg::TagWithoutKind);
    if (findings.Level(kvCheckBasic))
        NoneOfTheseIsSet(*this, findings,
                         {KvVorl::kv_typedef, KvVorl::mappingScheme, KvVorl::defFile, KvVorl::type, KvVorl::arraySize,
                          KvVorl::objectArraySize, KvVorl::isConst});
    // The kind decides which member rules apply, so a tag without one is not taken further.
    // Enumerations only have their entries' kinds tested, while structs and unions are compared
    // with their local members.
    if (hasKind && findings.Level(kvCheckLimits)) {
        if (kind == KvVorl::kv_enum) {
            AnEnumListsOnlyEnumerators(*this, findings);
        } else if (kind == KvVorl::kv_struct || kind == KvVorl::kv_union) {
            // The list must be handled before the local members, because its result decides which
            // of them count as listed and, in a repair, which are deleted.
            const std::set<MemberKey> listed = TheListNamesDefinedLocalMembers(*this, findings);
            EveryLocalMemberIsListed(*this, findings, listed);
        }
    }
    return findings.Passed();
}

bool KvCEnumerator::ImplCheck(std::int32_t level, KvINames& names, const KvICheckOptions& options, std::string name) {
    Findings findings(*this, level, names, options, std::move(name));
    findings.And(KvBase::ImplCheck(level, names, options, findings.Name()));
    if (findings.Level(kvCheckBasic))
        NoneOfTheseIsSet(*this, findings, {KvVorl::kv_typedef,      KvVorl::mappingScheme,    KvVorl::type,
                                           KvVorl::arraySize,       KvVorl::byteSize,         KvVorl::bitSize,
                                           KvVorl::isConst,         KvVorl::declFile,         KvVorl::defFile,
                                           KvVorl::calFunction,     KvVorl::calFunctionLocal, KvVorl::calFunctionRef,
                                           KvVorl::calGroup,        KvVorl::sourceSection,    KvVorl::instanceOf,
                                           KvVorl::compoundMembers, KvVorl::calMembers,       KvVorl::objectArraySize,
                                           KvVorl::calComponent,    KvVorl::modifier,         KvVorl::isStatic,
                                           KvVorl::memoryRegion,    KvVorl::bitFieldWidth,    KvVorl::byteOffset,
                                           KvVorl::bitOffset});
    const KvBaseValue values = std::as_const(*this).GetValue();
    // This condition only lets the value rules in when one of their levels may apply; which of
    // them run is decided inside by the level each one asks for.
    if (findings.Level(kvCheckBasic | kvCheckLimits | kvCheckReferrers) && values.IsValid() &&
        !TheValueIsAnInteger(values, findings)) {
        findings.Names() += KvVorl::value;
        findings.Fail();
    }
    if (findings.Level(kvCheckLimits))
        OneEnumListsIt(*this, findings);
    if (findings.Level(kvCheckDependents | kvCheckReferrers))
        findings.And(CallInvCheck(options));
    return findings.Passed();
}

bool KvCPointer::ImplCheck(std::int32_t level, KvINames& names, const KvICheckOptions& options, std::string name) {
    Findings findings(*this, level, names, options, std::move(name));
    // Unlike the tag and the enumerator, a pointer stops at once when the common rules fail, and
    // none of its own rules run.
    if (!findings.And(KvBase::ImplCheck(level, names, options, findings.Name())))
        return false;
    if (findings.Level(kvCheckBasic))
        APointerHasAType(*this, findings);
    // A pointer whose type was refused is not examined for its initial values. Findings that were
    // accepted do not stop it here.
    if (!findings.Passed())
        return false;
    if (findings.Level(kvCheckLimits)) {
        NotBothValuesAndInit(*this, findings);
        InitialValuesSuitAPointer(*this, findings);
    }
    return findings.Passed();
}

bool KvCBase::ImplCheck(std::int32_t level, KvINames& names, const KvICheckOptions& options, std::string name) {
    Findings findings(*this, level, names, options, std::move(name));
    findings.And(KvBase::ImplCheck(level, names, options, findings.Name()));
    if (findings.Level(kvCheckBasic))
        TheTypeChainEnds(*this, findings);
    return findings.Passed();
}

bool KvSubsystem::ImplCheck(std::int32_t level, KvINames& names, const KvICheckOptions& options, std::string name) {
    Findings findings(*this, level, names, options, std::move(name));
    // Builds on the entity's common rules rather than those of types and instances. The one rule
    // of its own is that a subsystem does not carry the subsystem attribute itself.
    findings.And(KvEntity::ImplCheck(level, names, options, findings.Name()));
    if (findings.Level(kvCheckBasic))
        NoneOfTheseIsSet(*this, findings, {KvVorl::subsystem});
    return findings.Passed();
}
