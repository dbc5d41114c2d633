// The semantic getters of a C file's flags and sub-files, and the kinds of its members.

#include "vorl/cdesc.h"
#include "vorl/inherit.h"
#include "vorl/manager.h"
#include "vorl/project.h"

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

bool KvCFile::GetSemIncludes(KvAttributeArray<KvCFile>& files, KvIMode* mode) const {
    return Resolve<TemplateChain>(*this, KvVorl::includes, files, mode);
}

bool KvCFile::GetSemModifier(JbSymbol& modifier, KvIMode* mode) const {
    return Resolve<TemplateChain>(*this, KvVorl::modifier, modifier, mode);
}

bool KvCFile::GetSemPragma(std::string& text, KvIMode* mode) const {
    KvIMode word;
    bool header = false;
    // A header takes no segment name from the project: what it shows it cannot change there.
    if (GetSemIsHeader(header) && header)
        word.SetReadOnly(true);
    if (GetPragma(text)) {
        word.SetReadOnly(false);
        word.SetValid(true);
    } else if (!header) {
        KvManager* manager = GetKvManager();
        KvProjectSettings settings;
        if (manager && manager->GetProjectSettings(settings) && settings.GetSemPragma(text)) {
            word.SetValid(true);
            word.SetIndirect(true);
        }
    }
    SetIMode(KvVorl::pragma, mode, word);
    return word.IsValid();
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
