#include "vorl/project.h"

bool KvProjectSettings::GetSemTuningSession(bool& on, KvIMode* mode) const {
    JbConstAttributePtr own = GetEntityPtr()->ConstOwnAttribute(KvVorl::tuningSession);
    if (!own || own->Empty() || !own->EntityAt(0))
        return false;
    on = own->EntityAt(0)->Name() == KvVorl::kv_true;
    if (mode)
        mode->SetValid(true);
    return true;
}
