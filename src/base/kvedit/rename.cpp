// Rename and copy. Every refusal comes before the database is touched; the one change, the rename or the copy,
// is made under the entity's undo record, so that a change the database refuses leaves nothing behind. The
// lists that must name a copy are brought up to date after it exists.

#include "vorl/cal.h"
#include "vorl/cdesc.h"
#include "vorl/check.h"
#include "vorl/entity.h"
#include "vorl/instr.h"
#include "vorl/manager.h"
#include "vorl/messages.h"
#include "vorl/navigator.h"
#include "vorl/transaction.h"

#include "kvedit/names.h"

#include <string>

namespace {

bool IsExactly(const KvRoot& entity, JbSymbol kind) { return entity.TypeName() == kind; }

bool IsGlobal(const KvRoot& entity) { return entity.GetEntityPtr()->Flags() & JbEntity::flagGlobal; }

// The text that opens every message about the entity, told once, before its name may change.
struct Subject {
    KvRoot& entity;
    const std::string rep = entity.GetRepName();
    JbSymbol oldName = entity.InstanceName();
};

// Every boolean value names one of the two boolean enumerators and is read by that enumerator's name: under
// another name every true value of the project would read as false, and true could no longer be written.
bool IsBooleanEnumerator(const KvRoot& entity) { return IsExactly(entity, KvVorl::boolean); }

// The project and the units mirror the project directory; the database root holds everything.
bool OperationIsAllowed(const Subject& s, bool rename) {
    const JbEntity& e = *s.entity.GetEntityPtr();
    if (IsExactly(s.entity, KvVorl::configurationUnit) || IsExactly(s.entity, KvVorl::project) || !e.Parent() ||
        (rename && IsBooleanEnumerator(s.entity))) {
        s.entity.SemError(Msg::OperationNotAllowed, s.rep, "Rename/Copy", "too dangerous");
        return false;
    }
    if (!rename && IsExactly(s.entity, KvVorl::cTag) && s.entity.GetEnum(KvVorl::kind) == KvVorl::kv_enum) {
        // A copied enum would list the same enumerators, which are global and can belong to one enum only.
        s.entity.SemError(Msg::OperationNotAllowed, s.rep, "Copy", "cEnumerators must be global");
        return false;
    }
    return true;
}

bool NameIsFree(const Subject& s, const KvRoot& scope, JbSymbol name, KvManager& manager) {
    const JbMetaEntity& kind = *s.entity.GetEntityPtr()->Meta();
    const std::string text(name.Text());
    if (!IsGlobal(s.entity)) {
        if (!scope.GetEntityPtr()->Entity({kind.Name(), name}))
            return true;
        s.entity.SemError(Msg::RenameDuplicate, s.rep, text, "local");
        return false;
    }
    if (kvedit::FileNameIsUnusable(text, kind)) {
        s.entity.SemError(Msg::FileNameInvalidChars, std::string(s.oldName.Text()), text);
        return false;
    }
    KvRoot same;
    if (manager.GetDefinition(same, kind.Name(), name)) {
        s.entity.SemError(Msg::RenameDuplicate, s.rep, text, "");
        return false;
    }
    KvBase clash;
    if (kvedit::NameTakenInCScope(manager, kind, name, clash)) {
        s.entity.SemError(Msg::RenameCNameClash, s.rep, text);
        return false;
    }
    return true;
}

// A faulty entity may still be renamed or copied, when the user agrees.
bool RecheckAllowsIt(const Subject& s) {
    if (!s.entity.IsKindOf(KvVorl::entity))
        return true;
    KvEntity entity(s.entity.GetEntityPtr(), true);
    KvINames names;
    if (entity.CheckVirtual(kvCheckBasic | kvCheckLimits, names, KvICheckOptions(false), std::string(s.oldName.Text())))
        return true;
    return s.entity.SemWarning(Msg::InvalidButGoingOn, s.rep);
}

// Tells why the database refused: a name that is referred to but not defined is taken all the same.
void ReportRefusal(const Subject& s, const KvRoot& scope, JbSymbol name) {
    JbEntityPtr holder = scope.GetEntityPtr()->AnyEntity({s.entity.TypeName(), name});
    if (holder && holder->IsUndefined())
        s.entity.SemError(Msg::RenameDuplicate, s.rep, std::string(name.Text()), "undefined");
}

// Records the change unless the caller records already: then it joins the caller's record, which the caller
// keeps or undoes, and nothing of the caller's is decided here.
class UndoGuard {
public:
    explicit UndoGuard(JbEntity& entity) : entity_(entity), own_(!entity.IsUndoEnabled()) {
        if (own_)
            entity_.EnableUndo();
    }
    UndoGuard(const UndoGuard&) = delete;
    UndoGuard& operator=(const UndoGuard&) = delete;
    ~UndoGuard() {
        if (own_ && entity_.IsUndoEnabled())
            entity_.Undo();
    }
    void Commit() {
        if (own_ && entity_.IsUndoEnabled())
            entity_.Commit();
    }

private:
    JbEntity& entity_;
    bool own_;
};

// The list of its scope that a local copy belongs to; null for scopes that list no children.
JbSymbol OwnerList(const KvRoot& scope) {
    const JbSymbol kind = scope.TypeName();
    if (kind == KvVorl::online)
        return KvVorl::calMembers;
    if (kind == KvVorl::cTag || kind == KvVorl::calFunction || kind == KvVorl::calGroup ||
        kind == KvVorl::sourceSection)
        return KvVorl::members;
    if (kind == KvVorl::varCriterion)
        return KvVorl::criterionValue;
    return JbSymbol();
}

// A global enumerator belongs to the enum that lists its source, when exactly one does.
void FileCopiedEnumerator(const KvRoot& source, const KvRoot& copy) {
    KvEntity enumerator(source.GetEntityPtr(), true);
    KvRoot tag;
    int tags = 0;
    for (auto it = enumerator.RevRefBegin(KvVorl::cTag, KvVorl::members); it != enumerator.RevRefEnd() && tags < 2;
         it.Next(KvVorl::cTag, KvVorl::members)) {
        tag = KvRoot(it.Entity(), true);
        ++tags;
    }
    if (tags == 1)
        kvedit::AppendMember(tag, KvVorl::members, copy);
}

void FileCopy(const KvRoot& scope, const KvRoot& source, const KvRoot& copy) {
    if (!IsGlobal(copy)) {
        if (JbSymbol list = OwnerList(scope); !list.IsNull())
            kvedit::AppendMember(scope, list, copy);
        return;
    }
    if (IsExactly(copy, KvVorl::cEnumerator))
        FileCopiedEnumerator(source, copy);
}

} // namespace

bool KvTransaction::_RenameOrCopy(const KvRoot& scope, KvRoot& entity, JbSymbol name, bool rename) {
    const Subject s{entity};
    if (!OperationIsAllowed(s, rename))
        return false;
    if (name == s.oldName) {
        entity.SemInfo(Msg::SameName, s.rep);
        return true;
    }
    KvManager* manager = entity.GetKvManager();
    if (!manager)
        JbRefCountPtrBase::PtrIsNull();
    const std::string text(name.Text());
    if (!kvedit::NameFitsItsKind(text, *entity.GetEntityPtr()->Meta(), entity, entity, *manager))
        return false;
    if (!NameIsFree(s, scope, name, *manager) || !RecheckAllowsIt(s))
        return false;
    if (rename && entity.ReadOnly() && !entity.SemError(Msg::ReadOnly, s.rep))
        return false;

    JbEntity& e = *entity.GetEntityPtr();
    UndoGuard undo(e);
    // A copy is made from the entity as it is; its new name goes to the copy alone.
    if (!(rename ? e.Rename(name) : e.CommitAs(name))) {
        ReportRefusal(s, scope, name);
        return false;
    }
    undo.Commit();
    if (rename)
        return true;

    const KvRoot source = entity;
    entity = KvRoot(scope.GetEntityPtr()->Entity({source.TypeName(), name}), true);
    FileCopy(scope, source, entity);
    _ResyncAfterRename(entity);
    return true;
}

namespace {

// A copy names the editor lists of its source, which do not hold it yet.
void ResyncEditorLists(const KvRoot& entity) {
    KvEditorListArray lists;
    if (!entity.IsKindOf(KvVorl::instrEntity) || !KvInstrEntity(entity.GetEntityPtr(), true).GetEditorList(lists))
        return;
    for (std::uint32_t pos = 0; pos < lists.Size(); ++pos)
        if (KvEditorList list = lists.Get(pos); list.IsDefined())
            list.SynchronizeMemberList(nullptr);
}

// A copy names the files of its source, whose ordered member lists do not hold it yet: they take it in and give
// it its place among its section neighbours.
void ListInFiles(const KvRoot& entity) {
    const bool base = entity.IsKindOf(KvVorl::base);
    if (!base && !IsExactly(entity, KvVorl::cDefine))
        return;
    for (JbSymbol side : {KvVorl::declFile, KvVorl::defFile})
        if (KvCFile file; (base || side == KvVorl::defFile) && entity.GetEntity(side, file, 0))
            file.SynchronizeMemberList(6, nullptr);
}

} // namespace

void KvTransaction::_ResyncAfterRename(const KvRoot& entity) {
    ResyncEditorLists(entity);
    ListInFiles(entity);
    // A file that keeps its member order lists exactly the members that name it, and nothing names a new copy.
    if (IsExactly(entity, KvVorl::cFile) && entity.GetBoolean(KvVorl::keepOrderInDatabase)) {
        KvRoot file = entity;
        file.RemoveValues(KvVorl::memberList);
    } else if (IsExactly(entity, KvVorl::editorList)) {
        // The copy names the registry of its source, which does not list it yet.
        KvEditorList(entity.GetEntityPtr(), true).SynchronizeRixEditorList();
    }
    // The entities inside the copy are copies as well.
    for (auto child = entity.GetRootIterator(KvVorl::root, true); !child.bEndOfList(); child.Next(true))
        _ResyncAfterRename(child.Get());
}

namespace {

// Array elements and compound members are named after their place in the instance.
bool NavigatorAllows(const KvNavigator& navigator, const char* operation) {
    const KvVorl::memberKind kind = navigator.GetKind();
    if (kind != KvVorl::mkArrayElem && kind != KvVorl::mkCompoundMember)
        return true;
    navigator.SemError(Msg::OperationNotInScope, navigator.GetRepName(), operation);
    return false;
}

} // namespace

bool KvTransaction::Rename(KvNavigator& navigator, JbSymbol name) {
    if (!NavigatorAllows(navigator, "rename"))
        return false;
    KvRoot entity(navigator.GetCurrent().GetEntityPtr());
    return _RenameOrCopy(_GetScope(navigator), entity, name, true);
}

bool KvTransaction::Copy(KvNavigator& navigator, JbSymbol name) {
    if (!NavigatorAllows(navigator, "copy"))
        return false;
    KvRoot entity(navigator.GetCurrent().GetEntityPtr());
    return _RenameOrCopy(_GetScope(navigator), entity, name, false);
}

bool KvTransaction::Rename(KvRoot& entity, JbSymbol name) {
    return _RenameOrCopy(_GetScope(entity), entity, name, true);
}

bool KvTransaction::Copy(KvRoot& entity, JbSymbol name) {
    return _RenameOrCopy(_GetScope(entity), entity, name, false);
}
