// The lists of local functions, groups, sections and criterion values, the enclosing entity of a local one,
// and the log files of calibration components.

#include "vorl/cal.h"
#include "vorl/inherit.h"
#include "vorl/messages.h"

#include <string>

namespace {

// A local entity lies below another entity; a top-level one below the database root alone.
bool Enclosing(const KvRoot& entity, KvRoot& parent) { return kvvorl::Enclosing(entity, parent); }

template <class List> bool Filled(const KvRoot& entity, JbSymbol attr, List& list) {
    JbConstAttributePtr seen = entity.GetEntityPtr()->ConstAttribute(attr);
    if (!seen || seen->Empty())
        return false;
    list = List(seen);
    return true;
}

std::string UpperCase(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

} // namespace

using Functions = KvAttributeArray<KvCalFunction>;
using Groups = KvAttributeArray<KvCalGroup>;
using Sections = KvAttributeArray<KvSourceSection>;
using CriterionValues = KvAttributeArray<KvVarCriterionValue>;

bool KvCalFunction::GetMembers(Functions& members) const { return Filled(*this, KvVorl::members, members); }
bool KvCalFunction::GetSemMembers(Functions& members, KvIMode* mode) const {
    return Resolve<TemplateChain>(*this, KvVorl::members, members, mode);
}
bool KvCalFunction::GetParent(KvRoot& parent) const { return Enclosing(*this, parent); }

bool KvCalGroup::GetMembers(Groups& members) const { return Filled(*this, KvVorl::members, members); }
bool KvCalGroup::GetSemMembers(Groups& members, KvIMode* mode) const {
    return Resolve<TemplateChain>(*this, KvVorl::members, members, mode);
}
bool KvCalGroup::GetParent(KvRoot& parent) const { return Enclosing(*this, parent); }

bool KvSourceSection::GetMembers(Sections& members) const { return Filled(*this, KvVorl::members, members); }
bool KvSourceSection::GetSemMembers(Sections& members, KvIMode* mode) const {
    return Resolve<TemplateChain>(*this, KvVorl::members, members, mode);
}
bool KvSourceSection::GetParent(KvRoot& parent) const { return Enclosing(*this, parent); }

bool KvVarCriterion::GetVarCriterionValues(CriterionValues& values) const {
    return Filled(*this, KvVorl::criterionValue, values);
}
bool KvVarCriterion::GetSemVarCriterionValues(CriterionValues& values, KvIMode* mode) const {
    return Resolve<TemplateChain>(*this, KvVorl::criterionValue, values, mode);
}

bool KvCalComponent::GetSemLogFile(std::string& file, KvIMode* mode) const {
    return Resolve<TemplateChain, Text>(*this, KvVorl::logFile, file, mode);
}

bool KvCalComponent::CheckLogFiles(std::map<std::string, KvCalComponent>& seen) const {
    std::string file;
    if (!GetLogFile(file))
        return true;
    const auto [first, isNew] = seen.emplace(UpperCase(file), *this);
    if (isNew)
        return true;
    std::string other;
    first->second.GetLogFile(other);
    return SemError(Msg::LogFileShared, GetRepName(), file, first->second.GetRepName(), other);
}
