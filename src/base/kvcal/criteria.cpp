// Variant criteria and their values.

#include "vorl/cal.h"

#include "vorl/inherit.h"
#include "vorl/navigator.h"

#include "kvvorl/library.h"

namespace {

using Values = KvAttributeArray<KvVarCriterionValue>;

// A path value takes the navigator's root instance and the member path down to its position.
void StorePath(KvRoot& owner, JbSymbol attr, const KvNavigator& place) {
    // The order is fixed: storing the root instance is what yields the path object, which the
    // navigator then fills with its members. Both halves of the value thus end up under the one
    // attribute `attr`.
    KvMemberPath path = owner.SetPathEntityAndGetMemberPath(attr, place.GetRoot());
    place.SetMemberPath(path);
}

} // namespace

Values KvVarCriterionValue::GetForbiddenComb() { return Values(OwnCopy(KvVorl::forbiddenComb)); }
// Overloads differ by argument: this one fills `values` and reports through its result whether
// there is a list, while the form without arguments works on OwnCopy.
bool KvVarCriterionValue::GetForbiddenComb(Values& values) const {
    return kvvorl::SeenList(*GetEntityPtr(), KvVorl::forbiddenComb, values);
}
bool KvVarCriterionValue::GetSemForbiddenComb(Values& values, KvIMode* mode) const {
    // Inheritance runs along the template chain here, not the type chain that KvBase uses for its
    // types.
    return Resolve<TemplateChain>(*this, KvVorl::forbiddenComb, values, mode);
}

Values KvVarCriterion::GetVarCriterionValues() { return Values(OwnCopy(KvVorl::criterionValue)); }
bool KvVarCriterion::GetVarCriterionValues(Values& values) const {
    return kvvorl::SeenList(*GetEntityPtr(), KvVorl::criterionValue, values);
}
bool KvVarCriterion::GetSemVarCriterionValues(Values& values, KvIMode* mode) const {
    return Resolve<TemplateChain>(*this, KvVorl::criterionValue, values, mode);
}

// This overload reads the entity half of the stored path, and the next one the member path half. A
// caller that needs the full position has to ask both.
bool KvVarCriterion::GetVarMeasurement(KvBase& base) const { return GetPathEntity(KvVorl::varMeasurement, base); }
bool KvVarCriterion::GetVarMeasurement(KvMemberPath& path) const {
    return GetPathMemberPath(KvVorl::varMeasurement, path);
}
void KvVarCriterion::SetVarMeasurement(const KvNavigator& measurement) {
    StorePath(*this, KvVorl::varMeasurement, measurement);
}
bool KvVarCriterion::GetSemVarMeasurement(KvBase& base, KvIMode* mode) const {
    // PathEntity selects the entity half of the path found along the templates; the overload below
    // leaves it out and receives the member path.
    return Resolve<TemplateChain, PathEntity>(*this, KvVorl::varMeasurement, base, mode);
}
bool KvVarCriterion::GetSemVarMeasurement(KvMemberPath& path, KvIMode* mode) const {
    return Resolve<TemplateChain>(*this, KvVorl::varMeasurement, path, mode);
}

bool KvVarCriterion::GetVarSelCharacteristic(KvBase& base) const {
    return GetPathEntity(KvVorl::varSelCharacteristic, base);
}
bool KvVarCriterion::GetVarSelCharacteristic(KvMemberPath& path) const {
    return GetPathMemberPath(KvVorl::varSelCharacteristic, path);
}
// Takes a navigator, not a KvBase, since StorePath needs the root and the member path together.
void KvVarCriterion::SetVarSelCharacteristic(const KvNavigator& characteristic) {
    StorePath(*this, KvVorl::varSelCharacteristic, characteristic);
}
bool KvVarCriterion::GetSemVarSelCharacteristic(KvBase& base, KvIMode* mode) const {
    return Resolve<TemplateChain, PathEntity>(*this, KvVorl::varSelCharacteristic, base, mode);
}
bool KvVarCriterion::GetSemVarSelCharacteristic(KvMemberPath& path, KvIMode* mode) const {
    return Resolve<TemplateChain>(*this, KvVorl::varSelCharacteristic, path, mode);
}
