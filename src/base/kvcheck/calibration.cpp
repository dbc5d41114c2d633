// The checks of calibration methods and calibration-system protocols: the generic check, then that of each
// embedded handle or constant, all of them checked even after one failed.

#include "vorl/check.h"
#include "vorl/ifdata.h"

namespace {

template <class T>
bool EachPasses(const KvAttributeArrayEmbedded<T>& list, std::int32_t level, KvINames& names,
                const KvICheckOptions& options, const std::string& name) {
    bool passed = true;
    for (std::uint32_t i = 0; i < list.Size(); ++i)
        passed = list.Get(i).ImplCheck(level, names, options, name) && passed;
    return passed;
}

} // namespace

bool KvCalibrationMethod::ImplCheck(std::int32_t level, KvINames& names, const KvICheckOptions& options,
                                    const std::string& name) {
    if (!KvEntity::ImplCheck(level, names, options, name))
        return false;
    KvAttributeArrayEmbedded<KvCalibrationHandle> handles;
    return !GetHandles(handles) || EachPasses(handles, level, names, options, name);
}

// A handle's value is checked only when it is a smart variable; the plain numbers need no rule of their own.
bool KvCalibrationHandle::ImplCheck(std::int32_t level, KvINames& names, const KvICheckOptions& options,
                                    const std::string& name) {
    if (!KvEntity::ImplCheck(level, names, options, name))
        return false;
    if (!IsValueOfType(KvVorl::valSmartVariable))
        return true;
    return KvValSmartVariable(GetEntity(KvVorl::value, 0), true)._ImplCheck(level, names, options, name);
}

bool KvCalibrationSystemProtocol::ImplCheck(std::int32_t level, KvINames& names, const KvICheckOptions& options,
                                            const std::string& name) {
    if (!KvEntity::ImplCheck(level, names, options, name))
        return false;
    KvAttributeArrayEmbedded<KvCalibrationSystemConstant> constants;
    return !GetCalibrationSystemConstants(constants) || EachPasses(constants, level, names, options, name);
}
