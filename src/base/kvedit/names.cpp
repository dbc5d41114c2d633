// The naming rules of the transactions, and the scope in which they look for siblings.

#include "kvedit/names.h"

#include "vorl/cdesc.h"
#include "vorl/conv.h"
#include "vorl/manager.h"
#include "vorl/transaction.h"

#include "kvvorl/library.h"

// The first matching kind decides, so a kind under base is held to the C identifier rule and never
// reaches the format check.
bool kvedit::NameFitsItsKind(const std::string& text, const JbMetaEntity& kind, const KvRoot& reporter,
                             const KvRoot& subject, KvManager& manager) {
    if (kind.IsKindOf(KvVorl::base) || kind.Name() == KvVorl::cDefine)
        return KvVorl::IsValidCName(text, reporter, subject);
    if (kind.IsKindOf(KvVorl::numFormat)) {
        // The call fills in a format type that is dropped here; only its verdict counts.
        KvNumFormat::FormatType type = KvNumFormat::FormatNone;
        return KvNumFormat::CheckFormat(text, type, manager, true, std::string());
    }
    return true;
}

bool kvedit::FileNameIsUnusable(const std::string& text, const JbMetaEntity& kind) {
    // False for any other kind, whatever the text, so false alone does not prove that the text can
    // name a file.
    return kind.Name() == KvVorl::cFile && !KvVorl::IsValidFileName(text);
}

bool kvedit::NameTakenInCScope(const KvManager& manager, const JbMetaEntity& kind, JbSymbol name, KvBase& out) {
    // For a kind outside base the manager is not asked and `out` stays as passed; read it only
    // after true.
    return kind.IsKindOf(KvVorl::base) && manager.IsDefinitionAlreadyInCNameSpace(out, name);
}

void kvedit::AppendMember(const KvRoot& owner, JbSymbol list, const KvRoot& member) {
    kvvorl::OwnList(*owner.GetEntityPtr(), list)->AddEntity(JbAttribute::append, member.GetEntityPtr().get());
}

KvRoot KvTransaction::_GetScope(const KvRoot& entity) {
    const JbEntityPtr& e = entity.GetEntityPtr();
    e->CheckAlive();
    // _RenameOrCopy refuses an entity without a parent before it searches the scope.
    if (JbEntity* parent = e->Parent())
        return KvRoot(JbEntityPtr(parent), true);
    // Only the database root has no parent: it is its own scope.
    return KvRoot(e, true);
}
