// Key-value entries, XML elements and ODX flash descriptions: their values, attributes and sub-elements.

#include "vorl/ifdata.h"
#include "vorl/inherit.h"

#include "kvvorl/library.h"

// Reads and writes the texts of a value list, and hands out the lists that key-value entries and
// XML elements hold. Each list has two getters: the const one fills the caller's array through
// SeenList and returns a bool, while the other returns an array built on what OwnCopy gives.
// Sub-elements are XML elements themselves, so the same getters serve at every depth of a tree.
bool KvMlStringAndValSmartVariableValueArray::GetString(std::string& text, std::uint32_t pos) const {
    JbEntityPtr element = At(pos);
    // A deleted element counts as absent: the result is false and `text` keeps what it held.
    if (!element || element->IsDeleted())
        return false;
    return KvRoot(element, true).GetString(KvVorl::value, text, 0);
}

// A text goes into a multi-language text of its own; a smart-variable value at the position is replaced.
void KvMlStringAndValSmartVariableValueArray::SetString(const std::string& text, std::uint32_t pos) {
    JbEntityPtr element = At(pos);
    // A merely referenced element is replaced too, since writing into it would change an entity
    // that lives elsewhere. An embedded mlString stays, and only entry 0 of its value is written.
    if (!element || element->IsDeleted() || !element->IsKindOf(KvVorl::mlString) || !element->IsEmbedded())
        element = PutEmbedded(KvVorl::mlString, pos, false);
    KvRoot(element, true).SetString(KvVorl::value, text, 0);
}

bool KvKeyValueVal::GetSemKey(std::string& key, KvIMode* mode) const {
    // Unlike the lists, the key is a single text, looked up along the template chain.
    return Resolve<TemplateChain, Text>(*this, KvVorl::key, key, mode);
}

bool KvKeyValueVal::GetValue(KvMlStringAndValSmartVariableValueArray& values) const {
    return kvvorl::SeenList(*GetEntityPtr(), KvVorl::value, values);
}

KvMlStringAndValSmartVariableValueArray KvKeyValueVal::GetValue() {
    return KvMlStringAndValSmartVariableValueArray(OwnCopy(KvVorl::value));
}

bool KvXmlElement::GetValue(KvMlStringAndValSmartVariableValueArray& values) const {
    return kvvorl::SeenList(*GetEntityPtr(), KvVorl::value, values);
}

KvMlStringAndValSmartVariableValueArray KvXmlElement::GetValue() {
    return KvMlStringAndValSmartVariableValueArray(OwnCopy(KvVorl::value));
}

bool KvXmlElement::GetAttributes(KvAttributeArrayEmbedded<KvXmlAttribute>& attributes) const {
    return kvvorl::SeenList(*GetEntityPtr(), KvVorl::attributes, attributes);
}

KvAttributeArrayEmbedded<KvXmlAttribute> KvXmlElement::GetAttributes() {
    // This array type is also told its element kind, which the value arrays are not.
    return KvAttributeArrayEmbedded<KvXmlAttribute>(OwnCopy(KvVorl::attributes), KvVorl::xmlAttribute);
}

bool KvXmlElement::GetSubElements(KvAttributeArrayEmbedded<KvXmlElement>& elements) const {
    return kvvorl::SeenList(*GetEntityPtr(), KvVorl::subElements, elements);
}

KvAttributeArrayEmbedded<KvXmlElement> KvXmlElement::GetSubElements() {
    return KvAttributeArrayEmbedded<KvXmlElement>(OwnCopy(KvVorl::subElements), KvVorl::xmlElement);
}
