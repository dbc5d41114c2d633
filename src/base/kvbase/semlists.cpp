// The semantic forms of the member lists of files and tags, and of a file's subsystem: the entity's own value
// (or its template's), with its origin, so that a caller can tell a list it may change from one it only sees.

#include "vorl/cdesc.h"
#include "vorl/inherit.h"

bool KvCFile::GetSemMemberList(KvCFileMembers& members, KvIMode* mode) const {
    return Resolve<TemplateChain>(*this, KvVorl::memberList, members, mode);
}

bool KvCFile::GetSemSubsystem(KvSubsystem& subsystem, KvIMode* mode) const {
    return Resolve<TemplateChain>(*this, KvVorl::subsystem, subsystem, mode);
}

bool KvCTag::GetSemMembers(KvBaseMembers& members, KvIMode* mode) const {
    return Resolve<TemplateChain>(*this, KvVorl::members, members, mode);
}
