#pragma once
// The handle of an ordinary entity: the base of every kind's class that takes part in checks and member lists.

#include "vorl/root.h"

/// An entity of kind `entity` or a kind derived from it.
class KvEntity : public KvKind<KvRoot, KvVorl::entity> {
public:
    using KvKind::KvKind;
};
