// Finding entities of the open project without walking it: by key, the two singletons, the C-language name
// space and the configuration units.

#include "vorl/iterators.h"
#include "vorl/manager.h"
#include "vorl/navigator.h"
#include "vorl/project.h"

#include "kvvorl/library.h"

#include <cstdint>
#include <string_view>

bool KvManager::GetProjectInfo(KvProjectInfo& out) const {
    JbEntityPtr found = entityManager_.Entity({KvVorl::projectInfo, KvVorl::empty});
    if (!found)
        return false;
    out = KvProjectInfo(found, true);
    return true;
}

bool KvManager::GetProjectSettings(KvProjectSettings& out) const {
    JbEntityPtr found = entityManager_.Entity({KvVorl::projectSettings, KvVorl::empty});
    if (!found)
        return false;
    out = KvProjectSettings(found, true);
    return true;
}

bool KvManager::IsDefinitionAlreadyInCNameSpace(KvBase& out, JbSymbol name) const {
    for (const JbSymbol* kind : {&KvVorl::parameter, &KvVorl::online, &KvVorl::numberType, &KvVorl::cBase,
                                 &KvVorl::kv_map, &KvVorl::axis, &KvVorl::cEnumerator, &KvVorl::cPointer}) {
        if (JbEntityPtr found = entityManager_.Entity({*kind, name})) {
            out = KvBase(found, true);
            return true;
        }
    }
    return false;
}

bool KvManager::HasConfUnit(JbSymbol name) const { return GetConfUnit(name, false).IsValid(); }

KvConfigurationUnit KvManager::GetConfUnit(JbSymbol name, bool followUpdate) const {
    KvConfigurationUnit found;
    // Only the configuration units are visited, group by group of their kind's family in the order of a walk,
    // so the cost does not grow with the rest of the project. A name that is not there passes every unit, so the
    // names are compared before any handle is made. A placeholder is a name that something refers to, never a
    // unit.
    const JbEntity& root = entityManager_;
    const JbMetaEntity* family = entityManager_.Schema(KvVorl::configurationUnit);
    const JbEntity* match = nullptr;
    if (!family)
        return found;
    for (auto kind = family->DescendantBegin(); kind != family->DescendantEnd() && !match; ++kind)
        for (auto it = root.EntityBegin((*kind)->Name()); it != root.EntityEnd() && (*it)->Meta() == *kind; ++it)
            if (!(*it)->IsUndefined() && kvvorl::EqualsIgnoringCase((*it)->Name().Text(), name.Text())) {
                match = *it;
                break;
            }
    if (match)
        found = KvConfigurationUnit(JbEntityPtr(const_cast<JbEntity*>(match)));
    if (followUpdate && found.IsValid())
        for (KvConfigurationUnit next = found.GetUpdateUnit(); next.IsValid(); next = next.GetUpdateUnit())
            found = next;
    return found;
}

namespace {

// Splits the next segment "type <|name|>" off the front of `text`; `rest` then holds what follows the "." that
// joins it to the next one, and `last` says whether there is none. A segment ends at the first "|>." (a name
// may hold "|>" only in the last segment). False when the text is not of that form.
bool SplitSegment(std::string_view text, std::string& type, std::string& name, std::string_view& rest, bool& last) {
    const std::size_t blank = text.find(' ');
    if (blank == 0 || blank == std::string_view::npos || text.compare(blank, 3, " <|") != 0)
        return false;
    const std::size_t from = blank + 3;
    const std::size_t joint = text.find("|>.", from);
    if (joint != std::string_view::npos) {
        name.assign(text.substr(from, joint - from));
        rest = text.substr(joint + 3);
        last = false;
        if (rest.empty())
            return false;
    } else {
        if (text.size() < from + 2 || text.compare(text.size() - 2, 2, "|>") != 0)
            return false;
        name.assign(text.substr(from, text.size() - 2 - from));
        rest = {};
        last = true;
    }
    type.assign(text.substr(0, blank));
    return true;
}

// Reads "[i]", "[i][j]" or "[i][j][k]" with non-negative decimal indices and nothing else; -1 where unused.
// Answers the number of indices, 0 when the text is not of that form.
std::uint32_t ReadIndices(const std::string& name, std::int32_t (&indices)[3]) {
    indices[0] = indices[1] = indices[2] = -1;
    std::uint32_t count = 0;
    std::size_t at = 0;
    while (at < name.size()) {
        if (count == 3 || name[at] != '[')
            return 0;
        std::int64_t value = 0;
        std::size_t digits = 0;
        for (++at; at < name.size() && name[at] >= '0' && name[at] <= '9'; ++at, ++digits) {
            value = value * 10 + (name[at] - '0');
            if (value > INT32_MAX)
                return 0;
        }
        if (digits == 0 || at >= name.size() || name[at] != ']')
            return 0;
        ++at;
        indices[count++] = static_cast<std::int32_t>(value);
    }
    return count;
}

} // namespace

bool KvManager::ParseNotificationString(std::string text, KvRoot& out, KvNavigator& navigator) const {
    std::string_view rest = text;
    std::string type, name;
    for (bool last = false; !last;) {
        if (!SplitSegment(rest, type, name, rest, last))
            return false;
        if (!_ParseNotificationString_Go2Entity(type, name, out, navigator))
            return false;
    }
    return true;
}

bool KvManager::_ParseNotificationString_Go2Entity(const std::string& type, const std::string& name, KvRoot& out,
                                                   KvNavigator& navigator) const {
    const JbSymbol typeSymbol = JbSymbol::Intern(type);
    const JbSymbol nameSymbol = JbSymbol::Intern(name);
    if (!out.IsValid()) {
        if (!GetDefinition(out, typeSymbol, nameSymbol))
            return false;
        if (out.IsKindOf(KvVorl::base))
            navigator = KvNavigator(KvBase(out.GetEntityPtr(), true));
        return true;
    }
    if (navigator == KvNavigator()) {
        // Neither type nor instance: the segment is a plain child, found by its key.
        JbEntityPtr child = out.GetEntityPtr()->Entity({typeSymbol, nameSymbol});
        if (!child)
            return false;
        out = KvRoot(child, true);
        return true;
    }
    if (name.find('[') == std::string::npos) {
        const bool moved = navigator.GetCurrent().TypeName() == KvVorl::online
                               ? navigator.GoCalMember(typeSymbol, nameSymbol, true)
                               : navigator.GoMember(typeSymbol, nameSymbol, true);
        if (!moved)
            return false;
    } else {
        // The navigator does not check indices, so every dimension must be named and each index lie within it.
        std::int32_t indices[3];
        const std::uint32_t count = ReadIndices(name, indices);
        std::int32_t sizes[3];
        const std::int32_t dimensions = navigator.GetCurrent().GetSemIntArraySize(sizes[0], sizes[1], sizes[2]);
        if (count == 0 || static_cast<std::int32_t>(count) != dimensions)
            return false;
        for (std::uint32_t i = 0; i < count; ++i)
            if (indices[i] >= sizes[i])
                return false;
        navigator.GoArrayElem(indices[0], indices[1], indices[2]);
    }
    out = KvRoot(navigator.GetCurrent().GetEntityPtr(), true);
    return true;
}
