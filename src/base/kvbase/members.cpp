// The member lists of types, instances and tags.

#include "vorl/cdesc.h"

// Reads wrap list entries as KvBase, by position or by kind and name; both writers go through
// PutReference and differ only in its last argument.
KvBase KvBaseMembers::GetBase(std::uint32_t pos) const { return KvBase(ElementAt(pos), true); }

// Where no entry matches, `member` keeps its earlier value, so callers must test the result.
bool KvBaseMembers::GetBase(KvBase& member, JbSymbol kind, JbSymbol name) const {
    JbEntity* found = Held().Entity({kind, name});
    if (!found)
        return false;
    member = KvBase(JbEntityPtr(found), true);
    return true;
}

void KvBaseMembers::SetBase(const KvBase& member, std::uint32_t pos) { PutReference(member, pos, false); }

void KvBaseMembers::AddBase(const KvBase& member, std::uint32_t pos) { PutReference(member, pos, true); }
