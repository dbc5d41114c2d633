// Finding entities of the open project without walking it: by key, the two singletons, the C-language name
// space and the configuration units.

#include "vorl/iterators.h"
#include "vorl/manager.h"
#include "vorl/project.h"

#include "kvvorl/library.h"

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
    // Only the configuration units are visited, so the cost does not grow with the rest of the project. A
    // placeholder is a name that something refers to, never a unit.
    KvRoot root(JbEntityPtr(const_cast<JbEntityManager*>(&entityManager_)), true);
    for (auto it = root.GetRootIterator(KvVorl::configurationUnit, true); !it.bEndOfList(); it.Next(true)) {
        KvRoot unit = it.Get();
        if (kvvorl::EqualsIgnoringCase(unit.InstanceName().Text(), name.Text())) {
            found = KvConfigurationUnit(unit.GetEntityPtr());
            break;
        }
    }
    if (followUpdate && found.IsValid())
        for (KvConfigurationUnit next = found.GetUpdateUnit(); next.IsValid(); next = next.GetUpdateUnit())
            found = next;
    return found;
}
