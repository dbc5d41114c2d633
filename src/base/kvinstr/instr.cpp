// Measurements, parameters and the other calibratable entities: where their values come from, and when a value
// is not the entity's own to change.

#include "vorl/instr.h"

#include "vorl/cal.h"
#include "vorl/inherit.h"
#include "vorl/navigator.h"
#include "vorl/project.h"

#include "kvconv/display.h"
#include "kvvorl/library.h"

namespace {

// A definition that lists the entity among its calibration members leaves the entity free to hold its own
// value, even where it would otherwise inherit it.
bool DefinitionHasCalMember(const KvBase& entity) {
    KvBase definition, member;
    return entity.GetInstanceOf(definition) &&
           definition.GetCalMember(member, entity.TypeName(), entity.InstanceName());
}

// Marks the caller's word read-only when `rule` holds; the rule is asked only when there is a word.
template <class Rule> bool ReadOnlyWhen(bool found, KvIMode* mode, Rule rule) {
    if (mode && rule(*mode))
        mode->SetReadOnly(true);
    return found;
}

bool WhenIndirect(const KvIMode& word) { return word.IsIndirect(); }

// A conversion, unit or format that the entity inherits is the type's to change, unless the project lets every
// entity change what it inherits or the definition has a calibration member for it.
template <class T>
bool Display(const KvInstrEntity& entity, JbSymbol attr, kvconv::ProjectSwitch allowed, T& out, KvIMode* mode) {
    const bool found = KvRoot::Resolve<KvRoot::TypeChain>(entity, attr, out, mode);
    return ReadOnlyWhen(found, mode, [&](const KvIMode& word) {
        return kvconv::InheritedAndLocked(entity, word, allowed) && !DefinitionHasCalMember(entity);
    });
}

// The first path at `at`, in the order of the references, that a holder of `kind` keeps and that leads to
// `place`.
template <class Group> bool PathHolder(const KvBase& at, const KvNavigator& place, JbSymbol kind, Group& group) {
    for (KvEntity::RevRefIterator i = at.RevRefBegin(); i != at.RevRefEnd(); i.Next()) {
        JbEntityPtr referrer = i.DirectEntity();
        JbEntity* holder = referrer->IsKindOf(KvVorl::path) ? referrer->Parent() : nullptr;
        if (!holder || !holder->IsKindOf(kind))
            continue;
        if (KvNavigator(at, KvMemberPath(referrer->ConstAttribute(KvVorl::memberPath))) == place) {
            group = Group(JbEntityPtr(holder), true);
            return true;
        }
    }
    return false;
}

// The group that holds the entity itself in a member list of paths. A group stores a nested entity as its
// top-level instance with the member path down to it, so the paths are looked for at that instance, and a path
// to a member or element of the entity is not the entity. A path that names the nested entity itself, without a
// member path, counts as well.
template <class Group> bool GroupHolding(const KvBase& member, JbSymbol kind, Group& group) {
    const KvNavigator place(member);
    if (place.Size() > 0 && place.GetCurrent() == member && PathHolder(place.GetRoot(), place, kind, group))
        return true;
    KvNavigator itself;
    itself = member;
    return (place.Size() == 0 || place.GetRoot() != member) && PathHolder(member, itself, kind, group);
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Instrumentation entities

std::uint32_t KvInstrEntity::GetBitMask() const {
    std::uint32_t mask = 0xFFFFFFFFu;
    GetBitMask(mask);
    return mask;
}

bool KvInstrEntity::GetBitMask(std::uint32_t& mask) const {
    std::int32_t stored = 0;
    if (!GetInteger(KvVorl::bitMask, stored))
        return false;
    mask = static_cast<std::uint32_t>(stored);
    return true;
}

KvEditorListArray KvInstrEntity::GetEditorList() const { return KvEditorListArray(View(KvVorl::editorList)); }

KvEditorListArray KvInstrEntity::GetEditorList() { return KvEditorListArray(OwnCopy(KvVorl::editorList)); }

bool KvInstrEntity::GetEditorList(KvEditorListArray& lists) const {
    return kvvorl::SeenList(Alive(), KvVorl::editorList, lists);
}

bool KvInstrEntity::GetSemElemType(KvBase& type, KvIMode* mode) const {
    const bool found = Resolve<TypeChain>(*this, KvVorl::elemType, type, mode);
    return ReadOnlyWhen(found, mode, [&](const KvIMode& word) {
        if (word.IsIndirect())
            return true;
        KvBase definition;
        if (GetInstanceOf(definition))
            return !DefinitionHasCalMember(*this);
        // Where the type says what the values are, an element type has no place.
        KvBase ownType;
        return !found && GetSemType(ownType, static_cast<KvIMode*>(nullptr));
    });
}

bool KvInstrEntity::GetSemInvisible(bool& invisible, KvIMode* mode) const {
    return Resolve<TypeChain>(*this, KvVorl::invisible, invisible, mode);
}

bool KvInstrEntity::GetSemConversion(KvConversion& conversion, KvIMode* mode) const {
    return Display(*this, KvVorl::conversion, &KvProjectSettings::GetSemConversionDefaults, conversion, mode);
}

bool KvInstrEntity::GetSemPhysUnit(KvPhysUnit& unit, KvIMode* mode) const {
    return Display(*this, KvVorl::physUnit, &KvProjectSettings::GetSemPhysUnitDefaults, unit, mode);
}

bool KvInstrEntity::GetSemNumFormat(KvNumFormat& format, KvIMode* mode) const {
    return Display(*this, KvVorl::numFormat, &KvProjectSettings::GetSemNumFormatDefaults, format, mode);
}

bool KvInstrEntity::GetSemLowerLimit(double& limit, KvIMode* mode) const {
    return Resolve<TypeChain>(*this, KvVorl::lowerLimit, limit, mode);
}

bool KvInstrEntity::GetSemUpperLimit(double& limit, KvIMode* mode) const {
    return Resolve<TypeChain>(*this, KvVorl::upperLimit, limit, mode);
}

bool KvInstrEntity::GetSemBitMask(std::uint32_t& mask, KvIMode* mode) const {
    std::int32_t stored = 0;
    if (!ReadOnlyWhen(Resolve<TypeChain>(*this, KvVorl::bitMask, stored, mode), mode, WhenIndirect))
        return false;
    mask = static_cast<std::uint32_t>(stored);
    return true;
}

bool KvInstrEntity::GetSemEditorList(KvEditorListArray& lists, KvIMode* mode) const {
    return KvVorl::GetSemFromParents(*this, lists, KvVorl::editorList, 0, mode);
}

void KvInstrEntity::AddSemEditorList(KvEditorList& list, std::uint32_t position) {
    if (IsKindOf(KvVorl::online))
        list.AddSemOnlineMember(*this, position);
    else
        list.AddSemMember(*this, position);
}

// ---------------------------------------------------------------------------------------------------------------
// Measurements

bool KvOnline::GetUpdate(KvOnlineUpdate& update) const { return GetEntity(KvVorl::update, update); }
void KvOnline::SetUpdate(const KvOnlineUpdate& update) { SetEntity(KvVorl::update, update.GetEntityPtr()); }

bool KvOnline::GetSemResolution(double& resolution, KvIMode* mode) const {
    return Resolve<TypeChain>(*this, KvVorl::resolution, resolution, mode);
}

bool KvOnline::GetSemResolution(std::int32_t& resolution, KvIMode* mode) const {
    return Resolve<TypeChain, RoundedReal>(*this, KvVorl::resolution, resolution, mode);
}

bool KvOnline::GetSemPrecision(double& precision, KvIMode* mode) const {
    return Resolve<TypeChain>(*this, KvVorl::precision, precision, mode);
}

bool KvOnline::GetSemUpdate(KvOnlineUpdate& update, KvIMode* mode) const {
    return Resolve<TypeChain>(*this, KvVorl::update, update, mode);
}

bool KvOnline::GetSemDisplayKind(JbSymbol& kind, KvIMode* mode) const {
    return Resolve<TypeChain>(*this, KvVorl::displayKind, kind, mode);
}

bool KvOnline::GetSemGenericProtocol(bool& on, KvIMode* mode) const {
    return Resolve<TemplateChain>(*this, KvVorl::genericProtocol, on, mode);
}

// The answer of the group is not the caller's concern: a measurement that the list cannot hold stays where it was.
void KvOnline::SetSemMuxGroup(KvMuxGroup& group, std::uint32_t position) { group.AddSemMember(*this, position); }

bool KvOnline::GetSemMuxGroup(KvMuxGroup& group) const { return GroupHolding(*this, KvVorl::muxGroup, group); }

// ---------------------------------------------------------------------------------------------------------------
// Calibratable entities and parameters

bool KvCalEntity::GetSemUntunable(bool& untunable, KvIMode* mode) const {
    return Resolve<TypeChain>(*this, KvVorl::untunable, untunable, mode);
}

bool KvCalEntity::GetSemAdaptive(bool& adaptive, KvIMode* mode) const {
    return Resolve<TypeChain>(*this, KvVorl::adaptive, adaptive, mode);
}

bool KvCalEntity::GetSemIncrement(double& increment, KvIMode* mode) const {
    return Resolve<TypeChain>(*this, KvVorl::increment, increment, mode);
}

bool KvCalEntity::GetSemIncrement(std::int32_t& increment, KvIMode* mode) const {
    return Resolve<TypeChain, RoundedReal>(*this, KvVorl::increment, increment, mode);
}

bool KvCalEntity::GetSemIncrementFactor(double& factor, KvIMode* mode) const {
    return Resolve<TypeChain>(*this, KvVorl::incrementFactor, factor, mode);
}

bool KvCalEntity::GetSemIncrementFactor(std::int32_t& factor, KvIMode* mode) const {
    return Resolve<TypeChain, RoundedReal>(*this, KvVorl::incrementFactor, factor, mode);
}

bool KvCalEntity::GetSemMaxDelta(std::int32_t& percent, KvIMode* mode) const {
    return Resolve<TypeChain>(*this, KvVorl::maxDelta, percent, mode);
}

// A parameter nested where no member list of its instance leads has no place of its own: the navigator would
// stop above it, and the group would take that entity instead.
void KvParameter::SetSemCorrGroup(KvCorrGroup& group, std::uint32_t position) {
    const KvNavigator place(*this);
    if (place.Size() > 0 && place.GetCurrent() == *this)
        group.AddSemMember(place, position);
}

bool KvParameter::GetSemCorrGroup(KvCorrGroup& group) const { return GroupHolding(*this, KvVorl::corrGroup, group); }

// ---------------------------------------------------------------------------------------------------------------
// Corrections

bool KvCorrection::GetSemData(KvBase& data, KvIMode* mode) const {
    return Resolve<TemplateChain, PathEntity>(*this, KvVorl::data, data, mode);
}

bool KvCorrection::GetSemValue(KvBase& value, KvIMode* mode) const {
    return Resolve<TemplateChain, PathEntity>(*this, KvVorl::value, value, mode);
}

bool KvCorrection::GetSemOnline(KvBase& online, KvIMode* mode) const {
    return Resolve<TemplateChain, PathEntity>(*this, KvVorl::online, online, mode);
}
