#pragma once
// What the steps of the check of types and instances share: the record of one run, and the walk over the
// compound members of the checked entity.

#include "vorl/check.h"
#include "vorl/navigator.h"

#include <cstdint>
#include <string>

/// One run of the base check, from step to step. The navigator stands on the checked entity between the steps.
struct KvBaseCheckContext {
    KvBase& entity;
    KvNavigator& navigator;
    std::int32_t level;
    KvINames& names;
    KvICheckOptions options;
    /// The text that opens most messages; the check's own, which outlives its steps.
    const std::string& name;
    /// The number of array dimensions, 0 to 3, and their sizes.
    std::int32_t dimensionCount = 0;
    std::int32_t dimensions[3] = {-1, -1, -1};
    /// Set once a step has visited a compound member as an element or as a struct member.
    bool hasCompoundMembers = false;
    /// A dimension gives no number: the elements cannot be judged, and no repair deletes one.
    bool sizeUnknown = false;

    bool Level(std::int32_t bits) const { return (level & bits) != 0; }
    bool Repair() const { return options.Repair(); }
    /// Superfluous and misplaced members are mended without a word.
    bool Quiet() const { return options.Environment() == KvICheckOptions::quietMembers; }
    /// The repair suffix of a message: what a repair did, empty when the check only reports.
    const char* Done(bool done, const char* suffix) const { return done ? suffix : ""; }
};

namespace kvcheck {

/// The levels that the basic rules of the base check run at: its own basic level, or as a member.
constexpr std::int32_t basicOrMember = kvCheckBasic | kvCheckMember;
/// The level that members, elements and tag members are checked with.
constexpr std::int32_t memberLevel = kvCheckMember | kvCheckLimits;

/// The representation name of a type or instance, through a navigator on it; the raw name of an entity that is
/// removed or a placeholder.
std::string RepName(const KvBase& entity);

/// Whether every walk along the definitions, types and element types from the entity ends within the bound of
/// the type level; true for an entity that is no type or instance.
bool TypeChainEnds(const KvRoot& entity);

/// While it lives, records that the dispatch found the type chain of `entity` to end, for a check that repairs
/// nothing: the generic check of that entity in the same call then need not walk the chain again.
class ChainEndsFound {
public:
    ChainEndsFound(const KvRoot& entity, const KvICheckOptions& options);
    ~ChainEndsFound();
    ChainEndsFound(const ChainEndsFound&) = delete;
    ChainEndsFound& operator=(const ChainEndsFound&) = delete;

private:
    const JbEntity* previous_;
};

/// Whether a ChainEndsFound under way stands for `entity`; the record is used up by the answer, so that only the
/// first check of the entity takes it.
bool TakeChainEndsFound(const KvRoot& entity);

/// An entry of a member list that names a defined type or instance; the others are faults of the list.
bool UsableMember(const JbEntity* entry);

// The steps of the base check that walk members.
void ArrayElementsAreValid(KvBaseCheckContext& c, Findings& findings);
void MembersMatchTheirDefinitions(KvBaseCheckContext& c, Findings& findings);
void MemberListIsLocal(KvBaseCheckContext& c, Findings& findings);
void NoForbiddenLocalInstances(KvBaseCheckContext& c, Findings& findings);

} // namespace kvcheck
