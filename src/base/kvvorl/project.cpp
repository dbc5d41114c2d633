// The project info and the project settings.

#include "vorl/project.h"
#include "vorl/iterators.h"
#include "vorl/manager.h"
#include "vorl/messages.h"

#include "kvvorl/library.h"

namespace {

// Where a value of the entity itself (or of its template) came from: the bits of the attribute's place and
// whether it may change, then valid exactly when a value was read. The caller's other bits stay.
void AddOrigin(const KvRoot& e, JbSymbol attr, KvIMode& mode) {
    if (e.ReadOnly(attr))
        mode.SetReadOnly(true);
    const JbEntity& entity = *e.GetEntityPtr();
    if (entity.ConstOwnAttribute(attr)) {
        mode.SetIndirect(false);
        mode.SetInTemplate(false);
    } else if (entity.ConstAttribute(attr)) {
        mode.SetIndirect(false);
        mode.SetInTemplate(true);
    }
}

bool OwnValue(const KvRoot& e, JbSymbol attr, KvIMode* mode, bool found) {
    if (mode) {
        AddOrigin(e, attr, *mode);
        mode->SetValid(found);
    }
    return found;
}

// The string value of a define: the texts of all its string values, joined; false when it has none.
bool DefineStringValue(const JbEntity& define, std::string& text) {
    define.CheckAlive();
    JbConstAttributePtr values = define.ConstAttribute(KvVorl::value);
    if (!values)
        return false;
    std::string joined;
    bool found = false;
    for (std::uint32_t i = 0; i < values->Size(); ++i) {
        const JbEntity* v = values->EntityAt(i);
        if (!v || !v->IsKindOf(KvVorl::valString))
            continue;
        found = true;
        if (JbConstAttributePtr t = v->ConstAttribute(KvVorl::value))
            joined.append(t->StringAt(0));
    }
    if (found)
        text = std::move(joined);
    return found;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Project info

const JbEntity* KvProjectInfo::ElementOfKind(JbSymbol attr, std::uint32_t pos, JbSymbol kind) const {
    JbConstAttributePtr a = Alive().ConstAttribute(attr);
    const JbEntity* element = a ? a->EntityAt(pos) : nullptr;
    return element && element->Kind() == kind ? element : nullptr;
}

bool KvProjectInfo::GetProjectInfoString(JbSymbol attr, std::string& text, std::uint32_t pos, bool resolve) const {
    if (const JbEntity* literal = ElementOfKind(attr, pos, KvVorl::string)) {
        JbConstAttributePtr value = literal->ConstAttribute(KvVorl::value);
        return value && value->GetString(0, text);
    }
    const JbEntity* define = resolve ? ElementOfKind(attr, pos, KvVorl::cDefine) : nullptr;
    return define && DefineStringValue(*define, text);
}

bool KvProjectInfo::GetProjectInfoCDefine(JbSymbol attr, KvCDefine& define, std::uint32_t pos) const {
    return GetEntity(attr, define, pos);
}

bool KvProjectInfo::IsProjectInfoString(JbSymbol attr, std::uint32_t pos, KvIMode* mode) const {
    KvIMode word;
    word.SetValid(ElementOfKind(attr, pos, KvVorl::string) != nullptr);
    if (mode) {
        AddOrigin(*this, attr, word);
        *mode = word;
    }
    return word.IsValid();
}

bool KvProjectInfo::IsProjectInfoCDefine(JbSymbol attr, std::uint32_t pos, KvIMode* mode) const {
    KvIMode word;
    word.SetValid(ElementOfKind(attr, pos, KvVorl::cDefine) != nullptr);
    if (mode) {
        AddOrigin(*this, attr, word);
        *mode = word;
    }
    return word.IsValid();
}

void KvProjectInfo::SetProjectInfoString(JbSymbol attr, const std::string& text, std::uint32_t pos) {
    JbEntityPtr literal = Alive().Attribute(attr)->SetEmbedded(pos, {KvVorl::string, KvVorl::null});
    literal->Attribute(KvVorl::value)->SetString(0, text);
}

void KvProjectInfo::AddProjectInfoString(JbSymbol attr, const std::string& text, std::uint32_t pos) {
    JbEntityPtr literal = Alive().Attribute(attr)->AddEmbedded(pos, {KvVorl::string, KvVorl::null});
    literal->Attribute(KvVorl::value)->SetString(0, text);
}

void KvProjectInfo::SetProjectInfoCDefine(JbSymbol attr, const KvCDefine& define, std::uint32_t pos) {
    SetEntity(attr, define.GetEntityPtr(), pos);
}

void KvProjectInfo::AddProjectInfoCDefine(JbSymbol attr, const KvCDefine& define, std::uint32_t pos) {
    AddEntity(attr, define.GetEntityPtr(), pos);
}

std::uint32_t KvProjectInfo::GetSemDesVersionSize(KvIMode* mode) const {
    std::uint32_t size = GetDesVersionSize();
    OwnValue(*this, KvVorl::desVersion, mode, size > 0);
    return size;
}

bool KvProjectInfo::GetSemIeeeImportFile(std::string& file, KvIMode* mode) const {
    return OwnValue(*this, KvVorl::ieeeImportFile, mode, GetIeeeImportFile(file));
}

bool KvProjectInfo::GetSemIeeeImportTime(std::string& time, KvIMode* mode) const {
    return OwnValue(*this, KvVorl::ieeeImportTime, mode, GetIeeeImportTime(time));
}

bool KvProjectInfo::GetIfData(KvAttributeArrayEmbedded<KvIfDataProxy>& data) const {
    JbConstAttributePtr a = Alive().ConstAttribute(KvVorl::ifData);
    if (!a || a->Empty())
        return false;
    data = KvAttributeArrayEmbedded<KvIfDataProxy>(a, KvVorl::ifDataProxy);
    return true;
}

KvAttributeArrayEmbedded<KvIfDataProxy> KvProjectInfo::GetIfData() {
    return KvAttributeArrayEmbedded<KvIfDataProxy>(Alive().Attribute(KvVorl::ifData), KvVorl::ifDataProxy);
}

bool KvProjectInfo::CheckProjectInfoString(JbSymbol attr, KvINames& names, const std::string& nameText) const {
    JbConstAttributePtr a = Alive().ConstAttribute(attr);
    if (!a)
        return true;
    bool allTexts = true;
    for (std::uint32_t i = 0; i < a->Size() && allTexts; ++i) {
        const JbEntity* element = a->EntityAt(i);
        if (!element || element->IsDeleted() || element->IsUndefined())
            continue;
        std::string text;
        allTexts = element->Kind() == KvVorl::string ||
                   (element->Kind() == KvVorl::cDefine && DefineStringValue(*element, text));
    }
    if (allTexts)
        return true;
    bool accepted = SemError(Msg::InfoNotString, nameText, attr.Text());
    if (!accepted)
        names += attr;
    return accepted;
}

// ---------------------------------------------------------------------------------------------------------------
// Default-file sets

JbEntityPtr KvProjectSettingsDefaultFiles::SetAt(std::uint32_t index) const {
    return IsValid() && index < Size() ? ElementAt(index) : nullptr;
}

std::uint32_t KvProjectSettingsDefaultFiles::IndexOf(JbSymbol setName) const {
    for (std::uint32_t i = 0; i < Size(); ++i)
        if (JbEntityPtr set = SetAt(i); set && set->Name() == setName)
            return i;
    return kvAppend;
}

bool KvProjectSettingsDefaultFiles::GetNameOfDefaultFiles(JbSymbol& name, std::uint32_t index) const {
    JbEntityPtr set = SetAt(index);
    if (!set)
        return false;
    name = set->Name();
    return true;
}

bool KvProjectSettingsDefaultFiles::HasDefaultFiles(JbSymbol setName) const { return IndexOf(setName) != kvAppend; }

bool KvProjectSettingsDefaultFiles::GetFile(KvCFile& file, JbSymbol slot, std::uint32_t index) const {
    JbEntityPtr set = SetAt(index);
    JbConstAttributePtr files = set ? set->ConstAttribute(slot) : nullptr;
    JbEntityPtr found = files ? files->GetEntity(0) : nullptr;
    if (!found)
        return false;
    file = KvCFile(found);
    return true;
}

bool KvProjectSettingsDefaultFiles::GetFile(KvCFile& file, JbSymbol slot, JbSymbol setName) const {
    return GetFile(file, slot, IndexOf(setName));
}

void KvProjectSettingsDefaultFiles::SetFile(const KvCFile& file, JbSymbol slot, std::uint32_t index) {
    if (JbEntityPtr set = SetAt(index))
        KvRoot(set, true).SetEntity(slot, file.GetEntityPtr(), 0);
}

void KvProjectSettingsDefaultFiles::SetFile(const KvCFile& file, JbSymbol slot, JbSymbol setName) {
    SetFile(file, slot, IndexOf(setName));
}

void KvProjectSettingsDefaultFiles::RemoveFile(JbSymbol slot, std::uint32_t index) {
    // A slot that holds nothing is left alone: an empty slot of its own would hide the template's file.
    if (JbEntityPtr set = SetAt(index))
        KvRoot(set, true).RemoveValues(slot);
}

void KvProjectSettingsDefaultFiles::RemoveFile(JbSymbol slot, JbSymbol setName) { RemoveFile(slot, IndexOf(setName)); }

// ---------------------------------------------------------------------------------------------------------------
// Project settings

bool KvProjectSettings::GetDefaultFiles(KvProjectSettingsDefaultFiles& files) const {
    JbConstAttributePtr a = Alive().ConstAttribute(KvVorl::defaultFiles);
    if (!a || a->Empty())
        return false;
    files = KvProjectSettingsDefaultFiles(a);
    return true;
}

KvProjectSettingsDefaultFiles KvProjectSettings::GetDefaultFiles() const {
    return KvProjectSettingsDefaultFiles(Alive().ConstAttribute(KvVorl::defaultFiles));
}

KvProjectSettingsDefaultFiles KvProjectSettings::GetDefaultFiles() {
    return KvProjectSettingsDefaultFiles(Alive().Attribute(KvVorl::defaultFiles));
}

bool KvProjectSettings::GetIncludes(KvAttributeArray<KvCFile>& files) const {
    JbConstAttributePtr a = Alive().ConstAttribute(KvVorl::includes);
    if (!a || a->Empty())
        return false;
    files = KvAttributeArray<KvCFile>(a);
    return true;
}

KvAttributeArray<KvCFile> KvProjectSettings::GetIncludes() const {
    return KvAttributeArray<KvCFile>(Alive().ConstAttribute(KvVorl::includes));
}

KvAttributeArray<KvCFile> KvProjectSettings::GetIncludes() {
    return KvAttributeArray<KvCFile>(Alive().Attribute(KvVorl::includes));
}

bool KvProjectSettings::GetSemIncludes(KvAttributeArray<KvCFile>& files, KvIMode* mode) const {
    return OwnValue(*this, KvVorl::includes, mode, GetIncludes(files));
}

bool KvProjectSettings::GetDisplayKind(bool& left, bool& up, bool& switchAxis) const {
    JbEntityPtr kind = GetEntity(KvVorl::displayKind, 0);
    if (!kind)
        return false;
    KvRoot view(kind, true);
    left = view.GetBoolean(KvVorl::left);
    up = view.GetBoolean(KvVorl::up);
    switchAxis = view.GetBoolean(KvVorl::switchAxis);
    return true;
}

bool KvProjectSettings::GetSemDisplayKind(bool& left, bool& up, bool& switchAxis, KvIMode* mode) const {
    return OwnValue(*this, KvVorl::displayKind, mode, GetDisplayKind(left, up, switchAxis));
}

void KvProjectSettings::SetDisplayKind(bool left, bool up, bool switchAxis) {
    KvRoot kind(Alive().Attribute(KvVorl::displayKind)->SetEmbedded(0, {KvVorl::mapDisplayKind, KvVorl::null}), true);
    kind.SetBoolean(KvVorl::left, left);
    kind.SetBoolean(KvVorl::up, up);
    kind.SetBoolean(KvVorl::switchAxis, switchAxis);
}

// The semantic getters read what the plain ones read and add where it came from.

bool KvProjectSettings::GetSemDisplayFormat(std::string& format, KvIMode* mode) const {
    return OwnValue(*this, KvVorl::displayFormat, mode, GetDisplayFormat(format));
}
bool KvProjectSettings::GetSemConversion(KvConversion& conversion, KvIMode* mode) const {
    return OwnValue(*this, KvVorl::conversion, mode, GetConversion(conversion));
}
bool KvProjectSettings::GetSemNumFormat(KvNumFormat& format, KvIMode* mode) const {
    return OwnValue(*this, KvVorl::numFormat, mode, GetNumFormat(format));
}
bool KvProjectSettings::GetSemPhysUnit(KvPhysUnit& unit, KvIMode* mode) const {
    return OwnValue(*this, KvVorl::physUnit, mode, GetPhysUnit(unit));
}
bool KvProjectSettings::GetSemStringFormat(std::string& format, KvIMode* mode) const {
    return OwnValue(*this, KvVorl::stringFormat, mode, GetStringFormat(format));
}
bool KvProjectSettings::GetSemNumberFormat(std::string& format, KvIMode* mode) const {
    return OwnValue(*this, KvVorl::numberFormat, mode, GetNumberFormatA(format));
}
bool KvProjectSettings::GetSemDeclFile(KvCFile& file, KvIMode* mode) const {
    return OwnValue(*this, KvVorl::declFile, mode, GetDeclFile(file));
}
bool KvProjectSettings::GetSemDefFile(KvCFile& file, KvIMode* mode) const {
    return OwnValue(*this, KvVorl::defFile, mode, GetDefFile(file));
}
bool KvProjectSettings::GetSemStaticDefFile(KvCFile& file, KvIMode* mode) const {
    return OwnValue(*this, KvVorl::staticDefFile, mode, GetStaticDefFile(file));
}
bool KvProjectSettings::GetSemSubsystem(KvSubsystem& subsystem, KvIMode* mode) const {
    return OwnValue(*this, KvVorl::subsystem, mode, GetSubsystem(subsystem));
}
bool KvProjectSettings::GetSemCalComponent(KvCalComponent& component, KvIMode* mode) const {
    return OwnValue(*this, KvVorl::calComponent, mode, GetCalComponent(component));
}
bool KvProjectSettings::GetSemCalFunction(KvCalFunction& function, KvIMode* mode) const {
    return OwnValue(*this, KvVorl::calFunction, mode, GetCalFunction(function));
}
bool KvProjectSettings::GetSemDataType(KvBase& type, KvIMode* mode) const {
    return OwnValue(*this, KvVorl::dataType, mode, GetDataType(type));
}
bool KvProjectSettings::GetSemOnlineUpdate(KvOnlineUpdate& update, KvIMode* mode) const {
    return OwnValue(*this, KvVorl::onlineUpdate, mode, GetOnlineUpdate(update));
}
bool KvProjectSettings::GetSemIncrement(double& increment, KvIMode* mode) const {
    return OwnValue(*this, KvVorl::increment, mode, GetIncrement(increment));
}
bool KvProjectSettings::GetSemIncrementFactor(double& factor, KvIMode* mode) const {
    return OwnValue(*this, KvVorl::incrementFactor, mode, GetIncrementFactor(factor));
}
bool KvProjectSettings::GetSemMaxDelta(std::int32_t& delta, KvIMode* mode) const {
    return OwnValue(*this, KvVorl::maxDelta, mode, GetMaxDelta(delta));
}
bool KvProjectSettings::GetSemMaxDiff(std::int32_t& diff, KvIMode* mode) const {
    return OwnValue(*this, KvVorl::maxDiff, mode, GetMaxDiff(diff));
}
bool KvProjectSettings::GetSemIsVirtual(bool& on, KvIMode* mode) const {
    return OwnValue(*this, KvVorl::isVirtual, mode, GetIsVirtual(on));
}
bool KvProjectSettings::GetSemOpCalculation(KvRoot& calculation, KvIMode* mode) const {
    return OwnValue(*this, KvVorl::opCalculation, mode, GetOpCalculation(calculation));
}
bool KvProjectSettings::GetSemMappingSchemeOnline(KvMappingSchemeOnline& scheme, KvIMode* mode) const {
    return OwnValue(*this, KvVorl::mappingSchemeOnline, mode, GetMappingSchemeOnline(scheme));
}
bool KvProjectSettings::GetSemMappingSchemeParameter(KvMappingSchemeParameter& scheme, KvIMode* mode) const {
    return OwnValue(*this, KvVorl::mappingSchemeParameter, mode, GetMappingSchemeParameter(scheme));
}
bool KvProjectSettings::GetSemMappingSchemeAxis(KvMappingSchemeAxis& scheme, KvIMode* mode) const {
    return OwnValue(*this, KvVorl::mappingSchemeAxis, mode, GetMappingSchemeAxis(scheme));
}
bool KvProjectSettings::GetSemMappingSchemeMap(KvMappingSchemeMap& scheme, KvIMode* mode) const {
    return OwnValue(*this, KvVorl::mappingSchemeMap, mode, GetMappingSchemeMap(scheme));
}
bool KvProjectSettings::GetSemUseDefaultResponsible(bool& on, KvIMode* mode) const {
    return OwnValue(*this, KvVorl::useDefaultResponsible, mode, GetUseDefaultResponsible(on));
}
bool KvProjectSettings::GetSemTfaFileHeader(std::string& header, KvIMode* mode) const {
    return OwnValue(*this, KvVorl::tfaFileHeader, mode, GetTfaFileHeader(header));
}
bool KvProjectSettings::GetSemFileNameLen(std::int32_t& length, KvIMode* mode) const {
    return OwnValue(*this, KvVorl::fileNameLen, mode, GetFileNameLen(length));
}
bool KvProjectSettings::GetSemEntityNameLen(std::int32_t& length, KvIMode* mode) const {
    return OwnValue(*this, KvVorl::entityNameLen, mode, GetEntityNameLen(length));
}
bool KvProjectSettings::GetSemDisplayNameLen(std::int32_t& length, KvIMode* mode) const {
    return OwnValue(*this, KvVorl::displayNameLen, mode, GetDisplayNameLen(length));
}
bool KvProjectSettings::GetSemDescriptionLen(std::int32_t& length, KvIMode* mode) const {
    return OwnValue(*this, KvVorl::descriptionLen, mode, GetDescriptionLen(length));
}
bool KvProjectSettings::GetSemMaxArraySize(std::int32_t& size, KvIMode* mode) const {
    return OwnValue(*this, KvVorl::maxArraySize, mode, GetMaxArraySize(size));
}
bool KvProjectSettings::GetSemMaxAxisSize(std::int32_t& size, KvIMode* mode) const {
    return OwnValue(*this, KvVorl::maxAxisSize, mode, GetMaxAxisSize(size));
}
bool KvProjectSettings::GetSemStringConversionForOnline(bool& on, KvIMode* mode) const {
    return OwnValue(*this, KvVorl::stringConversionForOnline, mode, GetStringConversionForOnline(on));
}
bool KvProjectSettings::GetSemStringConversionForParameter(bool& on, KvIMode* mode) const {
    return OwnValue(*this, KvVorl::stringConversionForParameter, mode, GetStringConversionForParameter(on));
}
bool KvProjectSettings::GetSemStringConversionForAxis(bool& on, KvIMode* mode) const {
    return OwnValue(*this, KvVorl::stringConversionForAxis, mode, GetStringConversionForAxis(on));
}
bool KvProjectSettings::GetSemStringConversionForMap(bool& on, KvIMode* mode) const {
    return OwnValue(*this, KvVorl::stringConversionForMap, mode, GetStringConversionForMap(on));
}
bool KvProjectSettings::GetSemStringConversionForOnlineLen(std::int32_t& length, KvIMode* mode) const {
    return OwnValue(*this, KvVorl::stringConversionForOnlineLen, mode, GetStringConversionForOnlineLen(length));
}
bool KvProjectSettings::GetSemStringConversionForParameterLen(std::int32_t& length, KvIMode* mode) const {
    return OwnValue(*this, KvVorl::stringConversionForParameterLen, mode, GetStringConversionForParameterLen(length));
}
bool KvProjectSettings::GetSemStringConversionForAxisLen(std::int32_t& length, KvIMode* mode) const {
    return OwnValue(*this, KvVorl::stringConversionForAxisLen, mode, GetStringConversionForAxisLen(length));
}
bool KvProjectSettings::GetSemStringConversionForMapLen(std::int32_t& length, KvIMode* mode) const {
    return OwnValue(*this, KvVorl::stringConversionForMapLen, mode, GetStringConversionForMapLen(length));
}
bool KvProjectSettings::GetSemUserTypeLevel(std::int32_t& level, KvIMode* mode) const {
    return OwnValue(*this, KvVorl::userTypeLevel, mode, GetUserTypeLevel(level));
}
bool KvProjectSettings::GetSemConversionDefaults(bool& on, KvIMode* mode) const {
    return OwnValue(*this, KvVorl::conversionDefaults, mode, GetConversionDefaults(on));
}
bool KvProjectSettings::GetSemPhysUnitDefaults(bool& on, KvIMode* mode) const {
    return OwnValue(*this, KvVorl::physUnitDefaults, mode, GetPhysUnitDefaults(on));
}
bool KvProjectSettings::GetSemNumFormatDefaults(bool& on, KvIMode* mode) const {
    return OwnValue(*this, KvVorl::numFormatDefaults, mode, GetNumFormatDefaults(on));
}
bool KvProjectSettings::GetSemStaticString(std::string& text, KvIMode* mode) const {
    return OwnValue(*this, KvVorl::staticString, mode, GetStaticString(text));
}
bool KvProjectSettings::GetSemExternString(std::string& text, KvIMode* mode) const {
    return OwnValue(*this, KvVorl::externString, mode, GetExternString(text));
}
bool KvProjectSettings::GetSemHugeString(std::string& text, KvIMode* mode) const {
    return OwnValue(*this, KvVorl::hugeString, mode, GetHugeString(text));
}
bool KvProjectSettings::GetSemFarString(std::string& text, KvIMode* mode) const {
    return OwnValue(*this, KvVorl::farString, mode, GetFarString(text));
}
bool KvProjectSettings::GetSemNearString(std::string& text, KvIMode* mode) const {
    return OwnValue(*this, KvVorl::nearString, mode, GetNearString(text));
}
bool KvProjectSettings::GetSemMapTag(std::string& tag, KvIMode* mode) const {
    return OwnValue(*this, KvVorl::mapTag, mode, GetMapTag(tag));
}
bool KvProjectSettings::GetSemAxisTag(std::string& tag, KvIMode* mode) const {
    return OwnValue(*this, KvVorl::axisTag, mode, GetAxisTag(tag));
}
bool KvProjectSettings::GetSemParameterTag(std::string& tag, KvIMode* mode) const {
    return OwnValue(*this, KvVorl::parameterTag, mode, GetParameterTag(tag));
}
bool KvProjectSettings::GetSemOnlineTag(std::string& tag, KvIMode* mode) const {
    return OwnValue(*this, KvVorl::onlineTag, mode, GetOnlineTag(tag));
}
bool KvProjectSettings::GetSemScaledMacroFile(KvCFile& file, KvIMode* mode) const {
    return OwnValue(*this, KvVorl::scaledMacroFile, mode, GetScaledMacroFile(file));
}
bool KvProjectSettings::GetSemBitlibMacroFile(KvCFile& file, KvIMode* mode) const {
    return OwnValue(*this, KvVorl::bitlibMacroFile, mode, GetBitlibMacroFile(file));
}
bool KvProjectSettings::GetSemTablesMacroFile(KvCFile& file, KvIMode* mode) const {
    return OwnValue(*this, KvVorl::tablesMacroFile, mode, GetTablesMacroFile(file));
}
bool KvProjectSettings::GetSemTuningSession(bool& on, KvIMode* mode) const {
    return OwnValue(*this, KvVorl::tuningSession, mode, GetTuningSession(on));
}
bool KvProjectSettings::GetSemSegmentSize(std::int32_t& size, KvIMode* mode) const {
    return OwnValue(*this, KvVorl::segmentSize, mode, GetSegmentSize(size));
}
bool KvProjectSettings::GetSemPragma(std::string& text, KvIMode* mode) const {
    return OwnValue(*this, KvVorl::pragma, mode, GetPragma(text));
}
bool KvProjectSettings::GetSemPragmaDefaultString(std::string& text, KvIMode* mode) const {
    return OwnValue(*this, KvVorl::pragmaDefaultString, mode, GetPragmaDefaultString(text));
}
bool KvProjectSettings::GetSemPragmaNearString(std::string& text, KvIMode* mode) const {
    return OwnValue(*this, KvVorl::pragmaNearString, mode, GetPragmaNearString(text));
}
bool KvProjectSettings::GetSemPragmaFarString(std::string& text, KvIMode* mode) const {
    return OwnValue(*this, KvVorl::pragmaFarString, mode, GetPragmaFarString(text));
}
bool KvProjectSettings::GetSemPragmaHugeString(std::string& text, KvIMode* mode) const {
    return OwnValue(*this, KvVorl::pragmaHugeString, mode, GetPragmaHugeString(text));
}
bool KvProjectSettings::GetSemPragmaRAMString(std::string& text, KvIMode* mode) const {
    return OwnValue(*this, KvVorl::pragmaRAMString, mode, GetPragmaRAMString(text));
}
bool KvProjectSettings::GetSemPrefix4ArtificialObjects(std::string& prefix, KvIMode* mode) const {
    return OwnValue(*this, KvVorl::prefix4ArtificialObjects, mode, GetPrefix4ArtificialObjects(prefix));
}

// ---------------------------------------------------------------------------------------------------------------
// Default memory regions

namespace {

JbSymbol RegionType(const KvMemRegion& region) { return region.GetEnum(KvVorl::regionType); }

bool IsInvisibleToGui(const KvMemRegion& region) {
    static const JbSymbol gui = JbSymbol::Intern("GUI");
    JbConstAttributePtr tools = region.GetEntityPtr()->ConstAttribute(KvVorl::invisibleTo);
    return tools && tools->Entity({KvVorl::memRegionProcessingTool, gui});
}

bool IsBitAddressable(const KvMemRegion& region) {
    JbEntityPtr alignment = region.GetEntity(KvVorl::alignmentMode, 0);
    bool on = false;
    return alignment && KvRoot(alignment, true).GetBoolean(KvVorl::isBitAddressable, on) && on;
}

bool Qualifies(const KvMemRegion& region, bool bitAddressable) {
    return !IsInvisibleToGui(region) && (!bitAddressable || IsBitAddressable(region));
}

bool IsDataRegion(JbSymbol type) {
    return type == KvVorl::ramData || type == KvVorl::intRamData || type == KvVorl::romData;
}

bool Covers(const KvMemRegion& region, std::uint32_t address) {
    std::int32_t start = 0, size = 0;
    if (!region.GetInteger(KvVorl::startAddress, start) || !region.GetInteger(KvVorl::byteSize, size))
        return false;
    auto first = static_cast<std::uint32_t>(start);
    return first <= address && address - first < static_cast<std::uint32_t>(size);
}

// The first top-level region that `accepts` takes; each further one is reported at the first as `report` says.
template <class Accepts, class Report>
bool FirstRegion(const KvManager& manager, KvMemRegion& out, Accepts accepts, Report report) {
    KvMemRegion first;
    for (auto it = manager.MemRegionBegin(), end = manager.MemRegionEnd(); it != end; it.Next()) {
        KvMemRegion region = *it;
        if (region.IsDefined() && accepts(region)) {
            if (first.IsValid())
                report(first, region);
            else
                first = region;
        }
    }
    if (!first.IsValid())
        return false;
    out = first;
    return true;
}

} // namespace

bool KvProjectSettings::_GetSemDefaultRegion(KvMemRegion& out, JbSymbol regionType, bool bitAddressable,
                                             std::uint32_t address) const {
    const KvManager* manager = GetKvManager();
    if (!manager)
        return false;
    if (regionType.IsNull()) {
        const std::string covering = "covering the address " + std::to_string(address);
        return FirstRegion(
            *manager, out,
            [&](const KvMemRegion& r) {
                return IsDataRegion(RegionType(r)) && Covers(r, address) && !IsInvisibleToGui(r);
            },
            [&](const KvMemRegion& first, const KvMemRegion& other) {
                first.SemError(Msg::SeveralDefaultRegions, covering, other.InstanceName().Text());
            });
    }
    JbSymbol attr = bitAddressable                  ? KvVorl::bitDataRegion
                    : regionType == KvVorl::romData ? KvVorl::romDataRegion
                    : regionType == KvVorl::ramData ? KvVorl::ramDataRegion
                                                    : KvVorl::null;
    if (attr.IsNull())
        return false;
    KvMemRegion chosen;
    if (GetEntity(attr, chosen)) {
        JbSymbol type = RegionType(chosen);
        bool typeFits = type == regionType || (regionType == KvVorl::ramData && type == KvVorl::intRamData);
        if (typeFits && Qualifies(chosen, bitAddressable)) {
            out = chosen;
            return true;
        }
    }
    const std::string ofType = "of the type '" + regionType.Str() + "'";
    return FirstRegion(
        *manager, out,
        [&](const KvMemRegion& r) { return RegionType(r) == regionType && Qualifies(r, bitAddressable); },
        [&](const KvMemRegion& first, const KvMemRegion& other) {
            first.SemInfo(Msg::SeveralDefaultRegions, ofType, other.InstanceName().Text());
        });
}

bool KvProjectSettings::GetSemRomDataRegion(KvMemRegion& region) const {
    return _GetSemDefaultRegion(region, KvVorl::romData, false, 0);
}

bool KvProjectSettings::GetSemRamDataRegion(KvMemRegion& region) const {
    return _GetSemDefaultRegion(region, KvVorl::ramData, false, 0);
}

bool KvProjectSettings::GetSemBitDataRegion(KvMemRegion& region) const {
    return _GetSemDefaultRegion(region, KvVorl::intRamData, true, 0);
}

bool KvProjectSettings::GetSemAddressBasedRegion(KvMemRegion& region, std::uint32_t address) const {
    return _GetSemDefaultRegion(region, KvVorl::null, false, address);
}
