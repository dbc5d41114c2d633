// C files: their member lists and the lists of the files they include.

#include "vorl/cdesc.h"

#include "kvbase/lists.h"
#include "kvvorl/library.h"

KvBase KvCFileMembers::GetBase(std::uint32_t pos) const { return KvBase(ElementAt(pos), true); }
KvCDefine KvCFileMembers::GetCDefine(std::uint32_t pos) const { return KvCDefine(ElementAt(pos), true); }

bool KvCFileMembers::Get(KvEntity& member, JbSymbol type, JbSymbol name) const {
    JbEntity* found = Held().Entity({type, name});
    if (!found)
        return false;
    member = KvEntity(JbEntityPtr(found), true);
    return true;
}

bool KvCFileMembers::Remove(JbSymbol type, JbSymbol name) { return Writable().RemoveEntity({type, name}); }

void KvCFileMembers::SetBase(const KvBase& member, std::uint32_t pos) { PutReference(member, pos, false); }
void KvCFileMembers::SetCDefine(const KvCDefine& member, std::uint32_t pos) { PutReference(member, pos, false); }
void KvCFileMembers::AddBase(const KvBase& member, std::uint32_t pos) { PutReference(member, pos, true); }
void KvCFileMembers::AddCDefine(const KvCDefine& member, std::uint32_t pos) { PutReference(member, pos, true); }

bool KvCFile::HasMemberList() const { return kvbase::HasList(Alive(), KvVorl::memberList); }
KvCFileMembers KvCFile::GetMemberList() const { return kvbase::ReadList<KvCFileMembers>(Alive(), KvVorl::memberList); }
KvCFileMembers KvCFile::GetMemberList() { return kvbase::WriteList<KvCFileMembers>(Alive(), KvVorl::memberList); }

bool KvCFile::GetMemberList(KvCFileMembers& members) const {
    return kvvorl::SeenList(Alive(), KvVorl::memberList, members);
}

using Files = KvAttributeArray<KvCFile>;

bool KvCFile::HasIncludes() const { return kvbase::HasList(Alive(), KvVorl::includes); }
Files KvCFile::GetIncludes() const { return kvbase::ReadList<Files>(Alive(), KvVorl::includes); }
Files KvCFile::GetIncludes() { return kvbase::WriteList<Files>(Alive(), KvVorl::includes); }
Files KvCFile::GetTopSubFiles() const { return kvbase::ReadList<Files>(Alive(), KvVorl::topSubFiles); }
Files KvCFile::GetTopSubFiles() { return kvbase::WriteList<Files>(Alive(), KvVorl::topSubFiles); }
Files KvCFile::GetBottomSubFiles() const { return kvbase::ReadList<Files>(Alive(), KvVorl::bottomSubFiles); }
Files KvCFile::GetBottomSubFiles() { return kvbase::WriteList<Files>(Alive(), KvVorl::bottomSubFiles); }
bool KvCFile::GetIncludes(Files& files) const { return kvvorl::SeenList(Alive(), KvVorl::includes, files); }
bool KvCFile::GetTopSubFiles(Files& files) const { return kvvorl::SeenList(Alive(), KvVorl::topSubFiles, files); }
bool KvCFile::GetBottomSubFiles(Files& files) const { return kvvorl::SeenList(Alive(), KvVorl::bottomSubFiles, files); }
