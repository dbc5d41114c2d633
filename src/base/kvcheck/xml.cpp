// The checks of key-value entries and of XML trees: the generic check of each entity, then the smart-variable
// values they hold. Texts are stored for outside tools and are not looked at.

#include "kvcheck/smartvalues.h"
#include "vorl/ifdata.h"

namespace {

// Every smart-variable value of a list, each checked even after another failed. The list is read as the entity
// sees it, so that a check creates no attribute.
bool SmartValuesPass(const KvMlStringAndValSmartVariableValueArray& values, std::int32_t level, KvINames& names,
                     const KvICheckOptions& options, const std::string& name) {
    bool passed = true;
    for (std::uint32_t i = 0; values.IsValid() && i < values.Size(); ++i)
        if (values.IsValueOfType(KvVorl::valSmartVariable, i))
            passed = kvvorl::SmartValuePasses(KvValSmartVariable(values.GetConstAttributePtr()->GetEntity(i), true),
                                              level, names, options, name) &&
                     passed;
    return passed;
}

} // namespace

bool KvKeyValueVal::ImplCheck(std::int32_t level, KvINames& names, const KvICheckOptions& options,
                              const std::string& name) {
    if (!KvEntity::ImplCheck(level, names, options, name))
        return false;
    KvMlStringAndValSmartVariableValueArray values;
    GetValue(values);
    return SmartValuesPass(values, level, names, options, name);
}

bool KvXmlElement::ImplCheck(std::int32_t level, KvINames& names, const KvICheckOptions& options,
                             const std::string& name) {
    if (!KvEntity::ImplCheck(level, names, options, name))
        return false;
    KvMlStringAndValSmartVariableValueArray values;
    GetValue(values);
    bool passed = SmartValuesPass(values, level, names, options, name);
    KvAttributeArrayEmbedded<KvXmlAttribute> attributes;
    if (GetAttributes(attributes))
        for (std::uint32_t i = 0; i < attributes.Size(); ++i)
            passed = attributes.Get(i).ImplCheck(level, names, options, name) && passed;
    KvAttributeArrayEmbedded<KvXmlElement> elements;
    if (GetSubElements(elements))
        for (std::uint32_t i = 0; i < elements.Size(); ++i)
            passed = elements.Get(i).ImplCheck(level, names, options, name) && passed;
    return passed;
}
