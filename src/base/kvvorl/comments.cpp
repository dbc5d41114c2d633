// Comments, descriptions, display names, aliases, responsibles and entity-type defaults.

#include "vorl/inherit.h"
#include "vorl/manager.h"
#include "vorl/project.h"

#include "kvvorl/library.h"

namespace {

// The position of the first comment of `kind` in `comments`; kvAppend when there is none.
std::uint32_t FindComment(const JbConstAttributePtr& comments, JbSymbol kind) {
    if (!comments)
        return kvAppend;
    for (std::uint32_t i = 0; i < comments->Size(); ++i) {
        const JbEntity* comment = comments->EntityAt(i);
        if (!comment)
            continue;
        JbSymbol own;
        KvRoot(JbEntityPtr(const_cast<JbEntity*>(comment)), true).GetEnum(KvVorl::kind, own);
        if (own == kind)
            return i;
    }
    return kvAppend;
}

// Writes the text of the current language into a comment. A comment without any text yet starts in that
// language, with empty texts before it, rather than refusing a language other than 0.
void WriteCommentText(KvRoot comment, const std::string& text) {
    if (!comment.SetMlString(KvVorl::value, text))
        comment.AddMlString(KvVorl::value, text, KvManager::LanguageId());
}

} // namespace

bool KvRoot::HasComment(JbSymbol kind) const {
    return FindComment(Alive().ConstAttribute(KvVorl::comments), kind) != kvAppend;
}

std::string KvRoot::GetComment(JbSymbol kind) const {
    JbConstAttributePtr comments = Alive().ConstAttribute(KvVorl::comments);
    std::uint32_t at = FindComment(comments, kind);
    if (at == kvAppend)
        return {};
    return KvCommentVal(comments->GetEntity(at), true).GetValue();
}

void KvRoot::SetComment(const std::string& text, JbSymbol kind) {
    TestEnumExistence(KvVorl::commentKind, kind);
    JbAttributePtr comments = OwnCopy(KvVorl::comments);
    std::uint32_t at = FindComment(comments, kind);
    if (at != kvAppend) {
        WriteCommentText(KvRoot(comments->GetEntity(at), true), text);
        return;
    }
    KvCommentVal comment(comments->AddEmbedded(kvAppend, {KvVorl::commentVal, KvVorl::null}), true);
    comment.SetKind(kind);
    WriteCommentText(comment, text);
}

bool KvRoot::RemoveComment(JbSymbol kind) {
    // As every removal: a list seen only through the template is copied first, so that the other comments stay,
    // and a removal that finds nothing creates nothing.
    std::uint32_t at = FindComment(Alive().ConstAttribute(KvVorl::comments), kind);
    return at != kvAppend && OwnCopy(KvVorl::comments)->Remove(at);
}

bool KvVorl::GetComments(const KvRoot& holder, KvAttributeArrayEmbedded<KvCommentVal>& list) {
    return kvvorl::SeenList(*holder.GetEntityPtr(), KvVorl::comments, list, KvVorl::commentVal);
}

KvAttributeArrayEmbedded<KvCommentVal> KvVorl::GetComments(KvRoot holder) {
    return {kvvorl::OwnList(*holder.GetEntityPtr(), KvVorl::comments), KvVorl::commentVal};
}

std::string KvCommentVal::GetValue() const {
    std::string text;
    GetMlString(KvVorl::value, text);
    return text;
}

bool KvEntity::GetResponsible(KvResponsible& responsible) const {
    return GetEntity(KvVorl::responsible, responsible, 0);
}

bool KvEntity::GetAlias(KvAlias& alias) const { return GetEntity(KvVorl::alias, alias, 0); }

void KvEntity::SetResponsible(const KvResponsible& responsible) {
    SetEntity(KvVorl::responsible, responsible.GetEntityPtr(), 0);
}

void KvEntity::SetAlias(const KvAlias& alias) { SetEntity(KvVorl::alias, alias.GetEntityPtr(), 0); }

bool KvEntityTypeDefault::GetSemDefaultKind(JbSymbol& kind, KvIMode* mode) const {
    return Resolve<TemplateChain>(*this, KvVorl::defaultKind, kind, mode);
}

bool KvEntityTypeDefault::GetSemDefaultUnit(std::string& unit, KvIMode* mode) const {
    return Resolve<TemplateChain, Text>(*this, KvVorl::defaultUnit, unit, mode);
}

bool KvEntityTypeDefault::GetSemShow(bool& show, KvIMode* mode) const {
    return Resolve<TemplateChain>(*this, KvVorl::show, show, mode);
}
