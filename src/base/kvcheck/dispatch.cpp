// The choice of the check by an entity's kind.

#include "vorl/messages.h"
#include "vorl/navigator.h"
#include "vorl/vorl.h"

#include <string>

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

// A type chain that leads back to itself has no end for the kinds' rules to read: each of their walks would stop
// at the bound with a terminating notification, and the whole check with it.
bool TypeChainEnds(const KvEntity& entity) {
    std::int32_t steps = 0;
    return !entity.IsKindOf(KvVorl::base) || KvBase(entity.GetEntityPtr(), true).CheckCycle(steps);
}

} // namespace

bool KvEntity::CheckVirtual(std::int32_t level, KvINames& names, const KvICheckOptions& options, std::string name) {
    if (GetIsTemplate())
        return true;
    // A type or instance is named as its position in its top-level instance.
    if (name.empty())
        name = IsKindOf(KvVorl::base) ? KvNavigator(KvBase(GetEntityPtr(), true)).GetRepName() : GetRepName();
    // A type or instance whose chain leads back to itself draws the generic check alone, which reports the cycle
    // at the level of the limits; at the other levels the cycle is reported here.
    if (!TypeChainEnds(*this)) {
        KvEntity::ImplCheck(level, names, options, name);
        if ((level & kvCheckLimits) == 0)
            SemError(Msg::TypeCycle, name);
        return false;
    }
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
