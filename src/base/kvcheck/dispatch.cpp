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

} // namespace

bool KvEntity::CheckVirtual(std::int32_t level, KvINames& names, const KvICheckOptions& options, std::string name) {
    if (GetIsTemplate())
        return true;
    // A type or instance is named as its position in its top-level instance.
    if (name.empty())
        name = IsKindOf(KvVorl::base) ? KvNavigator(KvBase(GetEntityPtr(), true)).GetRepName() : GetRepName();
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
