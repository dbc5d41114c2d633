#pragma once
// What the semantic getters of axes and maps share: the rule that what a definition supplies is the
// definition's to change, and the walk from a definition along its types; and what a map's check asks of its
// slots before its values are read.

#include "vorl/cdesc.h"
#include "vorl/inherit.h"

#include "kvvorl/library.h"

#include <cmath>
#include <cstdint>

namespace kvinstr {

/// Whether `e` is an instance of another definition.
inline bool HasInstanceOf(const KvRoot& e) {
    KvRoot definition;
    return kvvorl::Link(e, KvVorl::instanceOf, definition);
}

/// Marks the caller's word read-only when the value was found elsewhere, or `e` is an instance of another: the
/// definition owns it then, even where the instance holds a value of its own.
inline bool AsDefinitionGivesIt(const KvRoot& e, bool found, KvIMode* mode) {
    if (mode && (mode->IsIndirect() || HasInstanceOf(e)))
        mode->SetReadOnly(true);
    return found;
}

/// The walk of the searches for an axis's number of points and a map's slots: from `from`'s definition (the end
/// of its instanceOf links; the definitions between are passed over) along `type`, until `test` holds for an
/// entity. A walk that reaches KvVorl::Max_Type_Level steps ends with the terminating message 1003.
template <class Test> bool DefinitionOrItsTypes(const KvBase& from, Test test) {
    KvBase reached;
    from._GetSemInstanceOf(reached);
    for (std::int32_t depth = 0;; ++depth) {
        if (depth >= KvVorl::Max_Type_Level)
            reached.MaxLevelTerminate();
        if (test(reached))
            return true;
        KvBase next;
        if (!reached.GetEntity(KvVorl::type, next, 0))
            return false;
        reached = next;
    }
}

/// Whether one of the first three slots of `map`'s semantic axes, those that its values are laid out over, leads
/// to an entity that is not an axis. Reading the sizes of the axes over such a slot raises JbSchemaException; the
/// map's check reports the slot instead of reading them.
bool ASlotLeadsToANonAxis(const KvMap& map);

} // namespace kvinstr
