// Multi-language texts.

#include "vorl/manager.h"

namespace {

// The texts of a multi-language value as the entity sees it; null when there are none.
JbConstAttributePtr SeenTexts(const JbEntity& e, JbSymbol attr) {
    JbConstAttributePtr a = e.ConstAttribute(attr);
    if (!a || a->Empty())
        return nullptr;
    const JbEntity* text = a->EntityAt(0);
    if (!text)
        return nullptr;
    return text->ConstAttribute(KvVorl::value);
}

// Writes `text` at `language` of `values`, inserting or replacing, with empty texts before it where needed.
void Place(JbAttribute& values, const std::string& text, std::uint32_t language, bool insert) {
    std::uint32_t n = values.Size();
    if (language == kvAppend)
        language = n;
    if (language < n) {
        if (insert)
            values.AddString(language, text);
        else
            values.SetString(language, text);
        return;
    }
    while (n < language)
        values.AddString(n++, "");
    values.AddString(language, text);
}

} // namespace

std::uint32_t KvRoot::GetMlStringSize(JbSymbol attr) const {
    JbConstAttributePtr values = SeenTexts(Alive(), attr);
    return values ? values->Size() : 0;
}

bool KvRoot::GetMlString(JbSymbol attr, std::string& text, std::uint32_t language) const {
    JbConstAttributePtr values = SeenTexts(Alive(), attr);
    return values && values->GetString(language, text);
}

bool KvRoot::GetMlString(JbSymbol attr, std::string& text) const {
    JbConstAttributePtr values = SeenTexts(Alive(), attr);
    if (!values || values->Empty())
        return false;
    std::uint32_t language = KvManager::LanguageId();
    return values->GetString(language < values->Size() ? language : 0, text);
}

bool KvRoot::SetMlString(JbSymbol attr, const std::string& text, std::uint32_t language) {
    // Writes go to the own attribute: a text seen only through the template is not written into.
    JbConstAttributePtr own = Alive().ConstOwnAttribute(attr);
    if (!own || own->Empty()) {
        // Nothing to write into: only language 0 starts a text, and a refused write creates nothing.
        if (language != 0)
            return false;
        JbEntityPtr created = Own(attr)->AddEmbedded(kvAppend, {KvVorl::mlString, KvVorl::null});
        created->Attribute(KvVorl::value)->AddString(0, text);
        return true;
    }
    JbEntity* holder = own->EntityAt(0);
    if (!holder)
        return false;
    Place(*holder->Attribute(KvVorl::value), text, language, false);
    return true;
}

bool KvRoot::SetMlString(JbSymbol attr, const std::string& text) {
    return SetMlString(attr, text, KvManager::LanguageId());
}

bool KvRoot::AddMlString(JbSymbol attr, const std::string& text, std::uint32_t language) {
    JbConstAttributePtr own = Alive().ConstOwnAttribute(attr);
    if (!own || own->Empty()) {
        JbEntityPtr created = Own(attr)->AddEmbedded(kvAppend, {KvVorl::mlString, KvVorl::null});
        Place(*created->Attribute(KvVorl::value), text, language, true);
        return true;
    }
    JbEntity* holder = own->EntityAt(0);
    if (!holder)
        return false;
    Place(*holder->Attribute(KvVorl::value), text, language, true);
    return true;
}
