#pragma once
// Path values, as the handles and the path lists share them: an embedded `path` entity that refers to a type or
// instance in `entity` and names a part of it in `memberPath`.

#include "vorl/wrappers.h"

namespace kvvorl {

/// Whether an element of a member list is a path (of kind `path` or one derived from it) rather than a reference
/// to the member itself.
bool IsPath(const JbEntity* element);

/// The embedded path at `pos`; null where the value is none.
JbEntity* PathAt(const JbAttribute& values, std::uint32_t pos);

/// The entity the path refers to, whatever its state; null when it refers to none.
JbEntityPtr PathTarget(const JbEntity& path);

/// The path's member path as the path sees it, read-only; invalid when it has none.
KvMemberPath ReadMemberPath(const JbEntity& path);

/// The path, which must be there: raises JbNullPointerException for null.
JbEntity& ExistingPath(JbEntity* path);

/// The entity the path refers to, without kind check; raises JbNullPointerException when it refers to none.
KvBase TargetBase(const JbEntity& path);

/// The entity the path refers to into `base`, and its member path, read-only. The entity is kind-checked where
/// it is alive, so that a removed one is handed out (and seen to be invalid) instead of raising. When the path
/// refers to nothing, `base` stays and the member path answered is empty.
KvMemberPath ReadTargetAndMemberPath(const JbEntity& path, KvBase& base);

/// The path's own member path, created empty when missing, writable.
KvMemberPath WritableMemberPath(JbEntity& path);

/// Makes `path` refer to `target`, or to nothing for an empty one.
void Retarget(JbEntity& path, const JbEntityPtr& target);

/// A new path to `target` (none for an empty one) in place of the value at `pos`, or inserted before it. A
/// target that cannot be referred to raises the database's exception, and the list is then as it was.
JbEntityPtr PutPath(JbAttribute& values, std::uint32_t pos, bool insert, const JbEntityPtr& target);

} // namespace kvvorl
