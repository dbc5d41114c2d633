// Notification strings, representation names and enclosing entities.

#include "vorl/cdesc.h"
#include "vorl/manager.h"
#include "vorl/project.h"
#include "vorl/values.h"

#include "kvvorl/library.h"

namespace {

bool IsRoot(const JbEntity* e) { return e && !e->Parent() && e->Kind() == KvVorl::managerType; }

// One segment per level from the top-level entity down. A removed entity keeps its kind, name and parent, so
// the string can be told for it and for its removed parents too, when `removedParents` allows them.
void AppendNotificationString(const JbEntity& e, std::string& out, bool removedParents) {
    const JbEntity* parent = e.Parent();
    if (parent && parent->Parent()) {
        if (parent->IsDeleted() && !removedParents)
            ThrowAccessedDeletedObjectException(parent);
        AppendNotificationString(*parent, out, removedParents);
        if (!e.IsEmbedded())
            out.push_back('.');
    }
    if (!e.IsEmbedded())
        out.append(e.Kind().Text()).append(" <|").append(e.Name().Text()).append("|>");
}

// The words that replace a kind's text in messages, unless its entity-type default gives a display name.
const char* FixedTypeWord(JbSymbol kind) {
    struct Word {
        const JbSymbol& kind;
        const char* text;
    };
    static const Word words[] = {
        {KvVorl::cDefine, "#define"},
        {KvVorl::numberType, "number"},
        {KvVorl::editorList, "editor list"},
        {KvVorl::calComponent, "calibration component"},
        {KvVorl::calFunction, "calibration function"},
        {KvVorl::calGroup, "calibration group"},
        {KvVorl::corrGroup, "correction group"},
        {KvVorl::muxGroup, "mux group"},
        {KvVorl::correction, "tuning correction"},
        {KvVorl::physUnit, "physical unit"},
        {KvVorl::numFormat, "format"},
        {KvVorl::cFile, "source file"},
        {KvVorl::memRegion, "memory region"},
    };
    for (const Word& w : words)
        if (w.kind == kind)
            return w.text;
    return nullptr;
}

// The word of a tag's kind; other kinds leave `word` as it is.
void TagKindWord(const KvBase& tag, std::string& word) {
    JbSymbol kind;
    if (!KvCTag(tag.GetEntityPtr(), true).GetKind(kind))
        return;
    if (kind == KvVorl::kv_struct)
        word = "struct";
    else if (kind == KvVorl::kv_enum)
        word = "enum";
    else if (kind == KvVorl::kv_union)
        word = "union";
}

// What a type or instance is: a tag, a typedef or variable of a struct, enum or union, a type, or data. The first
// word may become the tag's kind; the second says which of the others it is, or stays empty.
void BaseWords(const KvBase& e, std::string& first, std::string& second) {
    const bool isType = e.IsType();
    const JbSymbol kind = e.TypeName();
    if (kind == KvVorl::cTag) {
        TagKindWord(e, first);
        second = "tag";
    } else if (kind == KvVorl::cBase) {
        // A cyclic chain is read as none: the message that reports the cycle opens with this very name.
        std::int32_t steps = 0;
        KvBase type;
        if (e.CheckCycle(steps) && e.GetSemType(type, 0)) {
            if (type.TypeName() == KvVorl::cTag)
                TagKindWord(type, first);
            second = isType ? "type" : "variable";
        } else if (isType) {
            second = "type";
        }
    } else if (kind == KvVorl::online) {
        second = isType ? "type" : "data";
    } else if (isType) {
        second = "type";
    }
}

bool IsArrayElementName(const std::string& n) {
    return n.size() > 4 && n.compare(0, 2, "'[") == 0 && n.compare(n.size() - 2, 2, "]'") == 0;
}

} // namespace

std::string KvRoot::MakeNotificationString() const {
    if (!IsDefined() || IsRoot(entity_.get()))
        return {};
    std::string out;
    AppendNotificationString(*entity_, out, false);
    return out;
}

std::string KvVorl::MakeNotificationString(const JbEntityPtr& subject) {
    std::string out;
    AppendNotificationString(*subject, out, true);
    return out;
}

std::string KvRoot::GetRepName() const { return GetRepTypeName() + " " + GetRepInstanceName(true); }

std::string KvRoot::GetRepTypeName() const {
    if (!IsValid())
        return "**Entity is not valid**";
    JbSymbol kind = entity_->Kind();
    if (kind.IsNull())
        return "**Unknown type**";
    std::string first = kind.Str();
    bool displayName = false;
    if (JbEntityManager* database = entity_->GetManager()) {
        for (const JbMetaEntity* k = entity_->Meta(); k; k = k->Parent()) {
            JbEntityPtr defaults = database->Entity({KvVorl::entityTypeDefault, k->Name()});
            if (!defaults)
                continue;
            std::string text;
            if (KvRoot(defaults, true).GetMlString(KvVorl::displayName, text)) {
                first = text;
                displayName = true;
            }
            break;
        }
    }
    std::string second;
    if (entity_->IsKindOf(KvVorl::base))
        BaseWords(KvBase(entity_, true), first, second);
    if (!displayName)
        if (const char* word = FixedTypeWord(kind))
            first = word;
    return second.empty() ? first : first + " " + second;
}

std::string KvRoot::_GetRepInstanceName4EmbeddedEntity() const {
    const JbEntity& e = Alive();
    const JbAttribute* holder = e.AttributeParent();
    std::uint32_t position = holder ? holder->Find(&e) : 0;
    if (holder && position == JbAttribute::append)
        position = holder->Size();
    std::string own = GetRepTypeName() + " " + e.RepInstanceName();
    std::string text = own + "{" + std::to_string(position) + "}";
    const JbEntity* owner = e.Parent();
    if (owner && !IsRoot(owner))
        text = KvRoot(JbEntityPtr(const_cast<JbEntity*>(owner)), true).GetRepInstanceName(true) + "." + text;
    return text;
}

std::string KvRoot::GetRepInstanceName(bool withParents) const {
    const JbEntity& e = Alive();
    if (IsRoot(&e))
        return e.RepInstanceName();
    if (e.IsEmbedded())
        return _GetRepInstanceName4EmbeddedEntity();
    std::string name = e.RepInstanceName();
    bool element = IsArrayElementName(name);
    std::string out;
    const JbEntity* parent = e.Parent();
    if (withParents && parent && !IsRoot(parent)) {
        out = KvRoot(JbEntityPtr(const_cast<JbEntity*>(parent)), true).GetRepInstanceName(true);
        if (!element)
            out.push_back('.');
    }
    out.append(element ? name.substr(1, name.size() - 2) : name);
    return out;
}

KvRoot KvRoot::GetParent(KindOfParent kind) const {
    JbEntity* e = &Alive();
    switch (kind) {
    case DirectParent:
        return KvRoot(JbEntityPtr(IsRoot(e->Parent()) || !e->Parent() ? e : e->Parent()), true);
    case TopLevelParent:
        while (e->Parent() && !IsRoot(e->Parent()))
            e = e->Parent();
        return KvRoot(JbEntityPtr(e), true);
    case NonEmbeddedParent:
        while (e->IsEmbedded() && e->Parent())
            e = e->Parent();
        return KvRoot(JbEntityPtr(e), true);
    }
    return *this;
}

bool KvRoot::GetSemInstanceName(JbSymbol& name, KvIMode* mode) const {
    name = Alive().Name();
    if (mode) {
        mode->SetValid(true);
        if (ReadOnly() || kvvorl::LockedByTuning(*this))
            mode->SetReadOnly(true);
    }
    return true;
}

std::string kvvorl::NameEvenIfRemoved(const JbEntity* entity) {
    if (!entity)
        return {};
    KvRoot handle(JbEntityPtr(const_cast<JbEntity*>(entity)), true);
    if (!handle.IsValid())
        return handle.GetRepTypeName() + " " + entity->RepInstanceName();
    return handle.GetRepName();
}
