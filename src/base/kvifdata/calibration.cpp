// Calibration methods, their handles, and calibration-system protocols.

#include "vorl/ifdata.h"

#include "kvvorl/library.h"

namespace {

// The entity that the handle's value holds; null when there is none.
JbEntityPtr HeldValue(const KvCalibrationHandle& handle) {
    // Only position 0 is looked at. A deleted entity is turned into a null pointer, so callers
    // need just one test before they use the result.
    JbEntityPtr held = handle.GetEntity(KvVorl::value, 0);
    return held && !held->IsDeleted() ? held : JbEntityPtr();
}

} // namespace

// The const form reads the stored list, while the form without arguments goes through OwnCopy and
// gives a list to be changed.
bool KvCalibrationMethod::GetHandles(KvAttributeArrayEmbedded<KvCalibrationHandle>& handles) const {
    return kvvorl::SeenList(*GetEntityPtr(), KvVorl::handles, handles);
}

KvAttributeArrayEmbedded<KvCalibrationHandle> KvCalibrationMethod::GetHandles() {
    return KvAttributeArrayEmbedded<KvCalibrationHandle>(OwnCopy(KvVorl::handles), KvVorl::calibrationHandle);
}

// Gives false for every kind when nothing is held, so false does not prove that a value of another
// kind is there.
bool KvCalibrationHandle::IsValueOfType(JbSymbol kind) const {
    const JbEntityPtr held = HeldValue(*this);
    return held && held->IsKindOf(kind);
}

bool KvCalibrationHandle::GetIntegerValue(std::int32_t& number) const {
    const JbEntityPtr held = HeldValue(*this);
    // The number sits one level down, in the value attribute of the held entity and not of the
    // handle itself.
    return held && KvRoot(held, true).GetInteger(KvVorl::value, number, 0);
}

void KvCalibrationHandle::SetIntegerValue(std::int32_t number) {
    // The integer entity must be in place first, because the number is then added to the entity
    // that SetEmbedded returns.
    const JbEntityPtr integer = Alive().Attribute(KvVorl::value)->SetEmbedded(0, {KvVorl::integer, JbSymbol()});
    KvRoot(integer, true).AddInteger(KvVorl::value, number);
}

bool KvCalibrationHandle::GetValSmartVariableValue(KvValSmartVariable& value) const {
    KvRoot held;
    // On failure the caller's variable keeps what it had. The kind of the held entity is not
    // tested here; IsValueOfType answers that.
    if (!GetEntity(KvVorl::value, held))
        return false;
    value = KvValSmartVariable(held.GetEntityPtr(), true);
    return true;
}

KvValSmartVariable KvCalibrationHandle::SetValSmartVariableValue() {
    // The caller gets a handle on the entity now at position 0 and fills it in through that
    // handle.
    return KvValSmartVariable(Alive().Attribute(KvVorl::value)->SetEmbedded(0, {KvVorl::valSmartVariable, JbSymbol()}));
}

bool KvCalibrationSystemProtocol::GetEpromIds(KvPathArray& paths) const {
    return kvvorl::SeenList(Alive(), KvVorl::epromId, paths);
}

KvPathArray KvCalibrationSystemProtocol::GetEpromIds() { return KvPathArray(OwnCopy(KvVorl::epromId)); }

bool KvCalibrationSystemProtocol::GetCalibrationSystemConstants(
    KvAttributeArrayEmbedded<KvCalibrationSystemConstant>& constants) const {
    return kvvorl::SeenList(*GetEntityPtr(), KvVorl::systemConstants, constants);
}

KvAttributeArrayEmbedded<KvCalibrationSystemConstant> KvCalibrationSystemProtocol::GetCalibrationSystemConstants() {
    return KvAttributeArrayEmbedded<KvCalibrationSystemConstant>(OwnCopy(KvVorl::systemConstants),
                                                                 KvVorl::calibrationSystemConstant);
}
