// The choice of the check by an entity's kind.

#include "kvcheck/basecheck.h"

#include "vorl/messages.h"
#include "vorl/navigator.h"
#include "vorl/vorl.h"

#include <algorithm>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace {

using Check = bool (*)(const JbEntityPtr& entity, std::int32_t level, KvINames& names, const KvICheckOptions& options,
                       std::string name);

template <class Class>
bool CheckAs(const JbEntityPtr& entity, std::int32_t level, KvINames& names, const KvICheckOptions& options,
             std::string name) {
    Class handle(entity, true);
    return handle.ImplCheck(level, names, options, std::move(name));
}

struct Row {
    const JbSymbol& kind;
    Check check;
};

const Row dispatch[] = {
#define VORL_CHECK(kind, Class) {KvVorl::kind, &CheckAs<Class>},
#include "vorl/checks.def"
#undef VORL_CHECK
};

// Kinds that are known, although they have no check of their own.
bool CheckedByTheirUsers(JbSymbol kind) {
    return kind == KvVorl::ifDataElementType || kind == KvVorl::cdf || kind == KvVorl::ccp ||
           kind == KvVorl::ccpCanParam || kind == KvVorl::ccpChecksum || kind == KvVorl::ccpEventGroup ||
           kind == KvVorl::smartVariable;
}

// The longest walk along the links that the lookups of values follow from a type or instance: to its definition,
// its type and, for an instrumentation entity, its element type. Each entity is measured once, so that one reached
// along several links is not walked again; one that the walk reaches again while measuring it lies on a cycle.
class ChainMeasure {
public:
    static constexpr std::int32_t endless = std::numeric_limits<std::int32_t>::max();

    std::int32_t Longest(const KvRoot& entity, std::int32_t depth) {
        if (depth >= KvVorl::Max_Type_Level)
            return endless;
        const JbEntity* key = entity.GetEntityPtr().get();
        for (const auto& [measured, length] : known_)
            if (measured == key)
                return length;
        const std::size_t at = known_.size();
        known_.emplace_back(key, endless);
        std::int32_t longest = 0;
        for (JbSymbol link : {KvVorl::instanceOf, KvVorl::type, KvVorl::elemType}) {
            KvRoot next;
            if (link == KvVorl::elemType && !entity.IsKindOf(KvVorl::instrEntity))
                continue;
            if (!entity.GetEntity(link, next, 0))
                continue;
            const std::int32_t beyond = Longest(next, depth + 1);
            if (beyond == endless)
                return endless;
            longest = std::max(longest, beyond + 1);
        }
        known_[at].second = longest;
        return longest;
    }

private:
    std::vector<std::pair<const JbEntity*, std::int32_t>> known_;
};

} // namespace

// A chain that leads back to itself, or beyond the bound, has no end for the kinds' rules to read: each of their
// walks would stop at the bound with a terminating notification, and the whole check with it.
bool kvcheck::TypeChainEnds(const KvRoot& entity, std::vector<KvRoot>* chain) {
    std::vector<KvRoot> unused;
    std::vector<KvRoot>& walked = chain ? *chain : unused;
    walked.clear();
    if (!entity.IsKindOf(KvVorl::base))
        return true;
    // Nearly every entity has one link at most: such a chain is followed without keeping account.
    KvRoot at = entity;
    for (std::int32_t depth = 0; depth < KvVorl::Max_Type_Level; ++depth) {
        KvRoot definition, type, elemType;
        const bool instr = at.IsKindOf(KvVorl::instrEntity);
        const int links = int{at.GetEntity(KvVorl::instanceOf, definition, 0)} +
                          int{at.GetEntity(KvVorl::type, type, 0)} +
                          int{instr && at.GetEntity(KvVorl::elemType, elemType, 0)};
        if (chain)
            walked.push_back(at);
        if (links == 0)
            return true;
        if (links > 1) {
            walked.clear();
            return ChainMeasure().Longest(entity, 0) < KvVorl::Max_Type_Level;
        }
        at = definition.GetEntityPtr() ? definition : type.GetEntityPtr() ? type : elemType;
    }
    walked.clear();
    return false;
}

namespace {

// The entity whose chain the dispatch under way on this thread found to end, until its generic check takes it,
// and the entities along that chain where it has no branch.
thread_local const JbEntity* chainEndsFound = nullptr;
thread_local const std::vector<KvRoot>* chainFound = nullptr;
// The database's change count when they were found: a change since makes them stale.
thread_local std::uint64_t chainChanges = 0;

bool ChainStandsStill() { return chainChanges == ormlib::ChangeCount(); }

} // namespace

kvcheck::ChainEndsFound::ChainEndsFound(const KvRoot& entity, const KvICheckOptions& options,
                                        const std::vector<KvRoot>& chain)
    : previous_(chainEndsFound), previousChain_(chainFound), previousChanges_(chainChanges) {
    // A repair may change the links between the dispatch and the generic check; it walks the chain again.
    chainEndsFound = options.Repair() ? nullptr : entity.GetEntityPtr().get();
    chainFound = options.Repair() || chain.empty() ? nullptr : &chain;
    chainChanges = ormlib::ChangeCount();
}

kvcheck::ChainEndsFound::~ChainEndsFound() {
    chainEndsFound = previous_;
    chainFound = previousChain_;
    chainChanges = previousChanges_;
}

bool kvcheck::TakeChainEndsFound(const KvRoot& entity) {
    if (!chainEndsFound || chainEndsFound != entity.GetEntityPtr().get() || !ChainStandsStill())
        return false;
    chainEndsFound = nullptr;
    return true;
}

const std::vector<KvRoot>* kvcheck::ChainFound(const KvRoot& entity) {
    return chainFound && chainFound->front().GetEntityPtr() == entity.GetEntityPtr() && ChainStandsStill() ? chainFound
                                                                                                           : nullptr;
}

bool KvEntity::CheckVirtual(std::int32_t level, KvINames& names, const KvICheckOptions& options, std::string name) {
    if (GetIsTemplate())
        return true;
    // A type or instance is named as its position in its top-level instance.
    if (name.empty())
        name = IsKindOf(KvVorl::base) ? KvNavigator(KvBase(GetEntityPtr(), true)).GetRepName() : GetRepName();
    // Nearly every chain has a handful of entities.
    std::vector<KvRoot> chain;
    chain.reserve(4);
    // A type or instance whose chain has no end draws the generic check alone. That reports the cycle at the level
    // of the limits, but its test follows one link from each entity: a cycle it does not see, and a cycle at the
    // other levels, is reported here.
    if (!kvcheck::TypeChainEnds(*this, &chain)) {
        KvEntity::ImplCheck(level, names, options, name);
        std::int32_t steps = 0;
        if ((level & kvCheckLimits) == 0 || KvBase(GetEntityPtr(), true).CheckCycle(steps))
            SemError(Msg::TypeCycle, name);
        return false;
    }
    const kvcheck::ChainEndsFound found(*this, options, chain);
    for (const Row& row : dispatch)
        if (IsKindOf(row.kind))
            return row.check(GetEntityPtr(), level, names, options, std::move(name));
    if (!IsKindOf(KvVorl::entity))
        return true;
    bool passed = KvEntity::ImplCheck(level, names, options, name);
    if (!CheckedByTheirUsers(TypeName()))
        passed = SemError(Msg::UnknownKind, name) && passed;
    return passed;
}
