// The semantic getters of a C file's flags and sub-files, and the kinds of its members.

#include "vorl/cdesc.h"
#include "vorl/inherit.h"

bool KvCFile::GetSemStandard(bool& standard, KvIMode* mode) const {
    return Resolve<TemplateChain>(*this, KvVorl::standard, standard, mode);
}

bool KvCFile::GetSemNoExport(bool& noExport, KvIMode* mode) const {
    return Resolve<TemplateChain>(*this, KvVorl::noExport, noExport, mode);
}

bool KvCFile::GetSemKeepOrderInDatabase(bool& keep, KvIMode* mode) const {
    return Resolve<TemplateChain>(*this, KvVorl::keepOrderInDatabase, keep, mode);
}

bool KvCFile::GetSemTopSubFiles(KvAttributeArray<KvCFile>& files, KvIMode* mode) const {
    return Resolve<TemplateChain>(*this, KvVorl::topSubFiles, files, mode);
}

bool KvCFile::GetSemBottomSubFiles(KvAttributeArray<KvCFile>& files, KvIMode* mode) const {
    return Resolve<TemplateChain>(*this, KvVorl::bottomSubFiles, files, mode);
}

bool KvCFileMembers::TypeOfValue(JbSymbol& kind, std::uint32_t pos) const {
    if (pos >= Size())
        return false;
    const JbEntityPtr member = ElementAt(pos);
    if (!member)
        return false;
    kind = member->Kind();
    return true;
}
