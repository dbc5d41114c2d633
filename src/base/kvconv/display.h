#pragma once
// What number types and instrumentation entities share about the conversion, unit and format they inherit.

#include "vorl/project.h"
#include "vorl/values.h"

namespace kvconv {

/// The project setting that lets entities change the conversion, unit or format they inherit.
using ProjectSwitch = bool (KvProjectSettings::*)(bool& on, KvIMode* mode) const;

/// Whether a value found as `word` says was inherited and the project's `allowed` switch is not on, so that the
/// value is the type's to change.
inline bool InheritedAndLocked(const KvRoot& entity, const KvIMode& word, ProjectSwitch allowed) {
    if (!word.IsIndirect())
        return false;
    KvProjectSettings settings;
    bool on = false;
    return !(entity.GetProjectSettings(settings) && (settings.*allowed)(on, nullptr) && on);
}

} // namespace kvconv
