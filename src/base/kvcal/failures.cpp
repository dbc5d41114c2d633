// Failure locations: their code, environment and bit groups with the groups' texts.

#include "vorl/inherit.h"
#include "vorl/manager.h"
#include "vorl/rix.h"

#include "kvvorl/library.h"

namespace {

/// Puts `text` at the current language of an mlString's `value`. A language beyond those stored is reached
/// through empty texts, so that the text lands at its own language and no other one moves.
void PutLanguageText(JbEntity& text, const std::string& value) {
    // Both branches below end with the text at index `languageId`. With languageId 2 and one
    // stored text, the loop appends one empty text at index 1 and the final append lands at index
    // 2. With three stored texts the loop does nothing and index 2 is overwritten.
    JbAttributePtr languages = text.Attribute(KvVorl::value);
    const std::uint32_t language = KvManager::languageId;
    while (languages->Size() < language)
        languages->AddString(JbAttribute::append, "");
    if (language < languages->Size())
        languages->SetString(language, value);
    else
        languages->AddString(JbAttribute::append, value);
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Texts of a bit group

bool KvFailureTextsArray::Get(std::string& text, std::uint32_t pos) const {
    // Returns false for an invalid array, a position without an element or an mlString without a
    // `value`; in these cases `text` keeps what the caller had in it.
    if (!IsValid())
        return false;
    JbEntity* element = Held().EntityAt(pos);
    if (!element)
        return false;
    JbConstAttributePtr languages = element->ConstAttribute(KvVorl::value);
    return languages && languages->GetString(KvManager::languageId, text);
}

bool KvFailureTextsArray::Set(const std::string& text, std::uint32_t pos) {
    // Changes only the current language of an element that is already there. A position without
    // one is answered with false, and nothing is created; that is what Add is for.
    JbEntity* element = Writable().EntityAt(pos);
    if (!element)
        return false;
    PutLanguageText(*element, text);
    return true;
}

void KvFailureTextsArray::Add(const std::string& text, std::uint32_t pos) {
    // A new mlString is put in first and then filled. With languageId 1 and no language stored
    // yet, it ends up holding an empty text followed by `text`.
    PutLanguageText(*PutEmbedded(KvVorl::mlString, pos, true), text);
}

bool KvFailureBitGroup::GetTexts(KvFailureTextsArray& texts) const {
    return kvvorl::SeenList(*GetEntityPtr(), KvVorl::texts, texts);
}

std::string KvFailureBitGroup::GetTexts(std::uint32_t pos) const {
    std::string text;
    // The result of Get is dropped, so a caller cannot tell a missing entry from an empty text:
    // both come back as an empty string.
    GetTexts().Get(text, pos);
    return text;
}

bool KvFailureBitGroup::SetTexts(const std::string& text, std::uint32_t pos) { return GetTexts().Set(text, pos); }
void KvFailureBitGroup::AddTexts(const std::string& text, std::uint32_t pos) { GetTexts().Add(text, pos); }

// ---------------------------------------------------------------------------------------------------------------
// Bit groups

KvFailureBitGroup KvFailureBitGroupArray::Get(std::uint32_t pos) const {
    // An invalid array gives a default-constructed group, so callers can test the result instead
    // of the array.
    return IsValid() ? KvFailureBitGroup(ElementAt(pos), true) : KvFailureBitGroup();
}
KvFailureBitGroup KvFailureBitGroupArray::Set(std::uint32_t pos) {
    // Differs from Add only in the last argument to PutEmbedded. The group returned is the handle
    // through which the caller fills the new element.
    return KvFailureBitGroup(PutEmbedded(KvVorl::failureBitGroup, pos, false), true);
}
KvFailureBitGroup KvFailureBitGroupArray::Add(std::uint32_t pos) {
    return KvFailureBitGroup(PutEmbedded(KvVorl::failureBitGroup, pos, true), true);
}

// ---------------------------------------------------------------------------------------------------------------
// Failure locations

bool KvFailureLocation::GetSemCode(std::int32_t& code, KvIMode* mode) const {
    return Resolve<TemplateChain>(*this, KvVorl::code, code, mode);
}

bool KvFailureLocation::GetEnvironment(KvPathArray& list) const {
    return kvvorl::SeenList(*GetEntityPtr(), KvVorl::environment, list);
}
bool KvFailureLocation::GetSemEnvironment(KvPathArray& list, KvIMode* mode) const {
    return Resolve<TemplateChain>(*this, KvVorl::environment, list, mode);
}

KvFailureBitGroupArray KvFailureLocation::GetFailureKindDesc() const {
    // Constness of the handle picks the overload: a call on a non-const handle goes through
    // OwnCopy even if the caller only wants to read.
    return KvFailureBitGroupArray(View(KvVorl::failureKindDesc));
}
KvFailureBitGroupArray KvFailureLocation::GetFailureKindDesc() {
    return KvFailureBitGroupArray(OwnCopy(KvVorl::failureKindDesc));
}
bool KvFailureLocation::GetFailureKindDesc(KvFailureBitGroupArray& groups) const {
    return kvvorl::SeenList(*GetEntityPtr(), KvVorl::failureKindDesc, groups);
}
bool KvFailureLocation::GetSemFailureKindDesc(KvFailureBitGroupArray& groups, KvIMode* mode) const {
    return Resolve<TemplateChain>(*this, KvVorl::failureKindDesc, groups, mode);
}

bool KvFailureLocation::ImplCheck(std::int32_t level, KvINames& names, const KvICheckOptions& options,
                                  std::string name) {
    // Calls KvEntity by its qualified name, so the base check runs without virtual dispatch.
    // `name` is a by-value parameter not used again here, so it can be moved.
    return KvEntity::ImplCheck(level, names, options, std::move(name));
}
