#pragma once
// The rule that the trees of local entities share: the functions, groups and source sections list their local
// children in `members`, and a variant criterion lists its local values in `criterionValue`.

#include "vorl/entity.h"
#include "vorl/values.h"

namespace kvcal {

/// Whether `list` of `owner` names exactly its defined local children of `childKind` (and of kinds derived from
/// it). An entry that is removed, empty or a placeholder is reported (2047); one that no child answers to is not
/// looked at further. A defined child that the list does not name is reported (2200). With options.Repair() a
/// placeholder is defined as a local child of the owner, a removed or empty entry leaves the list and a missing
/// child is appended. A repaired finding passes; one whose repair failed, and every finding in check mode,
/// counts with the notification's answer. The list is read as the owner sees it, and written only in repair.
bool CheckLocalList(const KvEntity& owner, JbSymbol list, JbSymbol childKind, const KvICheckOptions& options);

} // namespace kvcal
