// The project info and the project settings.

#include "vorl/project.h"
#include "vorl/inherit.h"
#include "vorl/iterators.h"
#include "vorl/manager.h"
#include "vorl/messages.h"

#include "kvvorl/library.h"

namespace {

// The string value of a define: the texts of all its string values, joined; false when it has none.
bool DefineStringValue(const JbEntity& define, std::string& text) {
    // The define must still be there, so CheckAlive comes before its attribute is read. The
    // caller's text is written in one place at the end, which leaves it untouched whenever the
    // answer is false.
    define.CheckAlive();
    JbConstAttributePtr values = define.ConstAttribute(KvVorl::value);
    if (!values)
        return false;
    // The pieces are collected in a local string in list order and without a separator: the values
    // "ab" and "cd" give "abcd". Values of other kinds between them are passed over and add
    // nothing.
    std::string joined;
    bool found = false;
    for (std::uint32_t i = 0; i < values->Size(); ++i) {
        const JbEntity* v = values->EntityAt(i);
        if (!v || !v->IsKindOf(KvVorl::valString))
            continue;
        // Set before the text is read, so a string value with no content still makes the define a
        // string define. Its joined text is then empty and the answer is true, unlike a define
        // without string values.
        found = true;
        if (JbConstAttributePtr t = v->ConstAttribute(KvVorl::value))
            joined.append(t->StringAt(0));
    }
    // The text is handed over once the whole list has been read.
    if (found)
        text = std::move(joined);
    return found;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Project info

const JbEntity* KvProjectInfo::ElementOfKind(JbSymbol attr, std::uint32_t pos, JbSymbol kind) const {
    // The kind is compared exactly, not with IsKindOf, so an element of a derived kind gives null
    // here. A missing attribute and a position without an entity give null as well, which lets the
    // callers test a single result.
    JbConstAttributePtr a = Alive().ConstAttribute(attr);
    const JbEntity* element = a ? a->EntityAt(pos) : nullptr;
    return element && element->Kind() == kind ? element : nullptr;
}

// Reads the element as literal text first and as a define second. Once the element is a literal
// its own value decides the answer: a literal without a value gives false and the define branch is
// not tried.
bool KvProjectInfo::GetProjectInfoString(JbSymbol attr, std::string& text, std::uint32_t pos, bool resolve) const {
    if (const JbEntity* literal = ElementOfKind(attr, pos, KvVorl::string)) {
        JbConstAttributePtr value = literal->ConstAttribute(KvVorl::value);
        return value && value->GetString(0, text);
    }
    // Without resolve a define counts as no text, so the caller can tell literal text from text
    // that comes through a define. With resolve the define's string values are joined by
    // DefineStringValue.
    const JbEntity* define = resolve ? ElementOfKind(attr, pos, KvVorl::cDefine) : nullptr;
    return define && DefineStringValue(*define, text);
}

bool KvProjectInfo::GetProjectInfoCDefine(JbSymbol attr, KvCDefine& define, std::uint32_t pos) const {
    return GetEntity(attr, define, pos);
}

bool KvProjectInfo::IsProjectInfoString(JbSymbol attr, std::uint32_t pos, KvIMode* mode) const {
    return IsElementOfKind(attr, pos, KvVorl::string, mode);
}

bool KvProjectInfo::IsProjectInfoCDefine(JbSymbol attr, std::uint32_t pos, KvIMode* mode) const {
    return IsElementOfKind(attr, pos, KvVorl::cDefine, mode);
}

// The common part of both kind questions. The valid flag of a local mode carries the result of the
// kind test, SetIMode passes that mode on for the attribute, and the same flag is the return
// value, so the two answers cannot differ.
bool KvProjectInfo::IsElementOfKind(JbSymbol attr, std::uint32_t pos, JbSymbol kind, KvIMode* mode) const {
    KvIMode word;
    word.SetValid(ElementOfKind(attr, pos, kind) != nullptr);
    SetIMode(attr, mode, word);
    return word.IsValid();
}

// Replaces the value at pos, whereas AddProjectInfoString makes a further one. OwnCopy comes first
// so that the change lands in this entity's own list and the other values seen through the
// template stay in it.
void KvProjectInfo::SetProjectInfoString(JbSymbol attr, const std::string& text, std::uint32_t pos) {
    JbEntityPtr literal = OwnCopy(attr)->SetEmbedded(pos, {KvVorl::string, KvVorl::null});
    // The text is not stored in the list itself but as value 0 of the embedded literal, which is
    // where GetProjectInfoString looks for it.
    literal->Attribute(KvVorl::value)->SetString(0, text);
}

void KvProjectInfo::AddProjectInfoString(JbSymbol attr, const std::string& text, std::uint32_t pos) {
    JbEntityPtr literal = OwnCopy(attr)->AddEmbedded(pos, {KvVorl::string, KvVorl::null});
    literal->Attribute(KvVorl::value)->SetString(0, text);
}

// The element becomes the define itself and not its text. GetProjectInfoString with resolve
// therefore reads the define's string values at the time of each call, and returns false if the
// define has none.
void KvProjectInfo::SetProjectInfoCDefine(JbSymbol attr, const KvCDefine& define, std::uint32_t pos) {
    SetEntity(attr, define.GetEntityPtr(), pos);
}

void KvProjectInfo::AddProjectInfoCDefine(JbSymbol attr, const KvCDefine& define, std::uint32_t pos) {
    AddEntity(attr, define.GetEntityPtr(), pos);
}

// A count is not a single value that could be resolved, so the mode is set from whether there is
// at least one entry: a size of 0 marks it as not there, a size of 3 as there.
std::uint32_t KvProjectInfo::GetSemDesVersionSize(KvIMode* mode) const {
    std::uint32_t size = GetDesVersionSize();
    SetIMode(KvVorl::desVersion, mode, size > 0);
    return size;
}

// String values pass Text as the second argument of Resolve, here and in the project settings
// below. Getters for numbers, flags and handles leave it out, and the type of the output parameter
// decides how the value is read.
bool KvProjectInfo::GetSemIeeeImportFile(std::string& file, KvIMode* mode) const {
    return Resolve<TemplateChain, Text>(*this, KvVorl::ieeeImportFile, file, mode);
}

bool KvProjectInfo::GetSemIeeeImportTime(std::string& time, KvIMode* mode) const {
    return Resolve<TemplateChain, Text>(*this, KvVorl::ieeeImportTime, time, mode);
}

// The reading form: it fills the caller's list handle and works on a const object, so no own list
// is made by asking.
bool KvProjectInfo::GetIfData(KvAttributeArrayEmbedded<KvIfDataProxy>& data) const {
    return kvvorl::SeenList(Alive(), KvVorl::ifData, data, KvVorl::ifDataProxy);
}

// The writable form is built on OwnCopy, so merely calling it can give the entity a list of its
// own, which from then on hides the template's. Code that just wants to look should use the const
// overload.
KvAttributeArrayEmbedded<KvIfDataProxy> KvProjectInfo::GetIfData() {
    return KvAttributeArrayEmbedded<KvIfDataProxy>(OwnCopy(KvVorl::ifData), KvVorl::ifDataProxy);
}

// Answers true when there is nothing to complain about, which includes a missing attribute and an
// empty list. Otherwise the answer is what SemError returns, so a reported problem can still count
// as accepted.
bool KvProjectInfo::CheckProjectInfoString(JbSymbol attr, KvINames& names, const std::string& nameText) const {
    JbConstAttributePtr a = Alive().ConstAttribute(attr);
    if (!a)
        return true;
    bool allTexts = true;
    // The loop ends at the first element that is no text, so one message is raised for the
    // attribute however many elements are wrong. With a literal, a define without string values
    // and another literal, the third is not looked at.
    for (std::uint32_t i = 0; i < a->Size() && allTexts; ++i) {
        const JbEntity* element = a->EntityAt(i);
        // Removed and undefined elements are skipped before their kind is asked for, so a dangling
        // reference does not count as a wrong kind here.
        if (!element || element->IsDeleted() || element->IsUndefined())
            continue;
        std::string text;
        // A define passes if it has at least one string value. The text it yields is dropped,
        // since the question is just whether there is one.
        allTexts = element->Kind() == KvVorl::string ||
                   (element->Kind() == KvVorl::cDefine && DefineStringValue(*element, text));
    }
    if (allTexts)
        return true;
    // The attribute is added to the names when the error is not accepted, so the caller's list
    // holds those attributes whose problem still stands.
    bool accepted = SemError(Msg::InfoNotString, nameText, attr.Text());
    if (!accepted)
        names += attr;
    return accepted;
}

// ---------------------------------------------------------------------------------------------------------------
// Default-file sets

JbEntityPtr KvProjectSettingsDefaultFiles::SetAt(std::uint32_t index) const {
    // The one place where an index is checked. IndexOf answers kvAppend for an unknown name, and
    // the calls by name pass that on unchecked, so they rely on kvAppend not being below Size():
    // it then fails this test and gives null.
    return IsValid() && index < Size() ? ElementAt(index) : nullptr;
}

JbEntityPtr KvProjectSettingsDefaultFiles::WritableSetAt(std::uint32_t index) {
    JbEntityPtr set = SetAt(index);
    // Writable() is reached only when the set exists, so a change aimed at an unknown index or
    // name ends in the caller's null test without touching the list.
    if (set)
        Writable();
    return set;
}

// Names are compared in list order and the first match wins. With sets named A, B and B, asking
// for B gives 1, and the third set can be reached by index alone.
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

// Each lookup step depends on the one before: the set, its slot attribute, then the value at
// position 0. A gap at any step gives false and leaves the caller's file as it was.
bool KvProjectSettingsDefaultFiles::GetFile(KvCFile& file, JbSymbol slot, std::uint32_t index) const {
    JbEntityPtr set = SetAt(index);
    JbConstAttributePtr files = set ? set->ConstAttribute(slot) : nullptr;
    JbEntityPtr found = files ? files->GetEntity(0) : nullptr;
    if (!found)
        return false;
    // This handle is built with its kind check, unlike the unchecked KvRoot handles that SetFile
    // and RemoveFile put on the set itself.
    file = KvCFile(found);
    return true;
}

bool KvProjectSettingsDefaultFiles::GetFile(KvCFile& file, JbSymbol slot, JbSymbol setName) const {
    return GetFile(file, slot, IndexOf(setName));
}

// A slot holds one file, written at position 0, the same position GetFile reads. An unknown set is
// passed over silently: no set is created and the caller gets no sign of it.
void KvProjectSettingsDefaultFiles::SetFile(const KvCFile& file, JbSymbol slot, std::uint32_t index) {
    if (JbEntityPtr set = WritableSetAt(index))
        KvRoot(set, true).SetEntity(slot, file.GetEntityPtr(), 0);
}

void KvProjectSettingsDefaultFiles::SetFile(const KvCFile& file, JbSymbol slot, JbSymbol setName) {
    SetFile(file, slot, IndexOf(setName));
}

// Clears all values of the slot, not just the one at position 0 that GetFile reads. An unknown set
// is ignored, as in SetFile.
void KvProjectSettingsDefaultFiles::RemoveFile(JbSymbol slot, std::uint32_t index) {
    // A slot that holds nothing is left alone: an empty slot of its own would hide the template's file.
    if (JbEntityPtr set = WritableSetAt(index))
        KvRoot(set, true).RemoveValues(slot);
}

void KvProjectSettingsDefaultFiles::RemoveFile(JbSymbol slot, JbSymbol setName) { RemoveFile(slot, IndexOf(setName)); }

// ---------------------------------------------------------------------------------------------------------------
// Project settings

bool KvProjectSettings::GetDefaultFiles(KvProjectSettingsDefaultFiles& files) const {
    return kvvorl::SeenList(Alive(), KvVorl::defaultFiles, files);
}

// Overload resolution picks between this form and the next by the constness of the settings
// handle. Through a const handle the list is viewed in place and the settings stay as they are.
KvProjectSettingsDefaultFiles KvProjectSettings::GetDefaultFiles() const {
    return KvProjectSettingsDefaultFiles(View(KvVorl::defaultFiles));
}

// On a non-const handle this one is chosen even when the caller just reads, and OwnCopy then makes
// the list the settings' own. Take a const reference to the settings to avoid that.
KvProjectSettingsDefaultFiles KvProjectSettings::GetDefaultFiles() {
    return KvProjectSettingsDefaultFiles(OwnCopy(KvVorl::defaultFiles));
}

bool KvProjectSettings::GetIncludes(KvAttributeArray<KvCFile>& files) const {
    return kvvorl::SeenList(Alive(), KvVorl::includes, files);
}

KvAttributeArray<KvCFile> KvProjectSettings::GetIncludes() const {
    return KvAttributeArray<KvCFile>(View(KvVorl::includes));
}

// The same split as for the default files: the list comes from OwnCopy, so changes made through it
// belong to these settings and not to the template.
KvAttributeArray<KvCFile> KvProjectSettings::GetIncludes() {
    return KvAttributeArray<KvCFile>(OwnCopy(KvVorl::includes));
}

bool KvProjectSettings::GetSemIncludes(KvAttributeArray<KvCFile>& files, KvIMode* mode) const {
    return Resolve<TemplateChain>(*this, KvVorl::includes, files, mode);
}

// The three flags live together in one embedded entity. When it is missing, the answer is false
// and none of the outputs is written, so the caller's starting values survive.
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

// GetDisplayKind runs first, as an argument, and fills the flags. SetIMode then records whether
// they were found and passes the same answer back.
bool KvProjectSettings::GetSemDisplayKind(bool& left, bool& up, bool& switchAxis, KvIMode* mode) const {
    return SetIMode(KvVorl::displayKind, mode, GetDisplayKind(left, up, switchAxis));
}

void KvProjectSettings::SetDisplayKind(bool left, bool up, bool switchAxis) {
    // A new embedded entity takes the place of the whole value, so all three flags have to be
    // written afterwards. Nothing of the earlier value is kept, which is why the attribute is
    // taken directly here and not through OwnCopy as for lists.
    KvRoot kind(Alive().Attribute(KvVorl::displayKind)->SetEmbedded(0, {KvVorl::mapDisplayKind, KvVorl::null}), true);
    kind.SetBoolean(KvVorl::left, left);
    kind.SetBoolean(KvVorl::up, up);
    kind.SetBoolean(KvVorl::switchAxis, switchAxis);
}

// The semantic getters read what the plain ones read and add where it came from.

bool KvProjectSettings::GetSemDisplayFormat(std::string& format, KvIMode* mode) const {
    return Resolve<TemplateChain, Text>(*this, KvVorl::displayFormat, format, mode);
}
bool KvProjectSettings::GetSemConversion(KvConversion& conversion, KvIMode* mode) const {
    return Resolve<TemplateChain>(*this, KvVorl::conversion, conversion, mode);
}
bool KvProjectSettings::GetSemNumFormat(KvNumFormat& format, KvIMode* mode) const {
    return Resolve<TemplateChain>(*this, KvVorl::numFormat, format, mode);
}
bool KvProjectSettings::GetSemPhysUnit(KvPhysUnit& unit, KvIMode* mode) const {
    return Resolve<TemplateChain>(*this, KvVorl::physUnit, unit, mode);
}
bool KvProjectSettings::GetSemStringFormat(std::string& format, KvIMode* mode) const {
    return Resolve<TemplateChain, Text>(*this, KvVorl::stringFormat, format, mode);
}
bool KvProjectSettings::GetSemNumberFormat(std::string& format, KvIMode* mode) const {
    return Resolve<TemplateChain, Text>(*this, KvVorl::numberFormat, format, mode);
}
bool KvProjectSettings::GetSemDeclFile(KvCFile& file, KvIMode* mode) const {
    return Resolve<TemplateChain>(*this, KvVorl::declFile, file, mode);
}
bool KvProjectSettings::GetSemDefFile(KvCFile& file, KvIMode* mode) const {
    return Resolve<TemplateChain>(*this, KvVorl::defFile, file, mode);
}
bool KvProjectSettings::GetSemStaticDefFile(KvCFile& file, KvIMode* mode) const {
    return Resolve<TemplateChain>(*this, KvVorl::staticDefFile, file, mode);
}
bool KvProjectSettings::GetSemSubsystem(KvSubsystem& subsystem, KvIMode* mode) const {
    return Resolve<TemplateChain>(*this, KvVorl::subsystem, subsystem, mode);
}
bool KvProjectSettings::GetSemCalComponent(KvCalComponent& component, KvIMode* mode) const {
    return Resolve<TemplateChain>(*this, KvVorl::calComponent, component, mode);
}
bool KvProjectSettings::GetSemCalFunction(KvCalFunction& function, KvIMode* mode) const {
    return Resolve<TemplateChain>(*this, KvVorl::calFunction, function, mode);
}
// The output is the general KvBase handle, so the caller has to find out which kind of type it
// received.
bool KvProjectSettings::GetSemDataType(KvBase& type, KvIMode* mode) const {
    return Resolve<TemplateChain>(*this, KvVorl::dataType, type, mode);
}
bool KvProjectSettings::GetSemOnlineUpdate(KvOnlineUpdate& update, KvIMode* mode) const {
    return Resolve<TemplateChain>(*this, KvVorl::onlineUpdate, update, mode);
}
bool KvProjectSettings::GetSemIncrement(double& increment, KvIMode* mode) const {
    return Resolve<TemplateChain>(*this, KvVorl::increment, increment, mode);
}
bool KvProjectSettings::GetSemIncrementFactor(double& factor, KvIMode* mode) const {
    return Resolve<TemplateChain>(*this, KvVorl::incrementFactor, factor, mode);
}
bool KvProjectSettings::GetSemMaxDelta(std::int32_t& delta, KvIMode* mode) const {
    return Resolve<TemplateChain>(*this, KvVorl::maxDelta, delta, mode);
}
bool KvProjectSettings::GetSemMaxDiff(std::int32_t& diff, KvIMode* mode) const {
    return Resolve<TemplateChain>(*this, KvVorl::maxDiff, diff, mode);
}
// The return value and the output answer different questions: the first says whether a value was
// found, the second what it is. Test the result before using the flag, since a flag that is set to
// off and one that is not set at all must not be confused. The other flag getters work alike.
bool KvProjectSettings::GetSemIsVirtual(bool& on, KvIMode* mode) const {
    return Resolve<TemplateChain>(*this, KvVorl::isVirtual, on, mode);
}
bool KvProjectSettings::GetSemOpCalculation(KvRoot& calculation, KvIMode* mode) const {
    return Resolve<TemplateChain>(*this, KvVorl::opCalculation, calculation, mode);
}
bool KvProjectSettings::GetSemMappingSchemeOnline(KvMappingSchemeOnline& scheme, KvIMode* mode) const {
    return Resolve<TemplateChain>(*this, KvVorl::mappingSchemeOnline, scheme, mode);
}
bool KvProjectSettings::GetSemMappingSchemeParameter(KvMappingSchemeParameter& scheme, KvIMode* mode) const {
    return Resolve<TemplateChain>(*this, KvVorl::mappingSchemeParameter, scheme, mode);
}
bool KvProjectSettings::GetSemMappingSchemeAxis(KvMappingSchemeAxis& scheme, KvIMode* mode) const {
    return Resolve<TemplateChain>(*this, KvVorl::mappingSchemeAxis, scheme, mode);
}
bool KvProjectSettings::GetSemMappingSchemeMap(KvMappingSchemeMap& scheme, KvIMode* mode) const {
    return Resolve<TemplateChain>(*this, KvVorl::mappingSchemeMap, scheme, mode);
}
bool KvProjectSettings::GetSemUseDefaultResponsible(bool& on, KvIMode* mode) const {
    return Resolve<TemplateChain>(*this, KvVorl::useDefaultResponsible, on, mode);
}
bool KvProjectSettings::GetSemTfaFileHeader(std::string& header, KvIMode* mode) const {
    return Resolve<TemplateChain, Text>(*this, KvVorl::tfaFileHeader, header, mode);
}
// The number is passed on as it was resolved. Neither this getter nor the other length and size
// getters applies a default or a range of its own, so callers need a plan for both a false result
// and an unexpected value.
bool KvProjectSettings::GetSemFileNameLen(std::int32_t& length, KvIMode* mode) const {
    return Resolve<TemplateChain>(*this, KvVorl::fileNameLen, length, mode);
}
bool KvProjectSettings::GetSemEntityNameLen(std::int32_t& length, KvIMode* mode) const {
    return Resolve<TemplateChain>(*this, KvVorl::entityNameLen, length, mode);
}
bool KvProjectSettings::GetSemDisplayNameLen(std::int32_t& length, KvIMode* mode) const {
    return Resolve<TemplateChain>(*this, KvVorl::displayNameLen, length, mode);
}
bool KvProjectSettings::GetSemDescriptionLen(std::int32_t& length, KvIMode* mode) const {
    return Resolve<TemplateChain>(*this, KvVorl::descriptionLen, length, mode);
}
bool KvProjectSettings::GetSemMaxArraySize(std::int32_t& size, KvIMode* mode) const {
    return Resolve<TemplateChain>(*this, KvVorl::maxArraySize, size, mode);
}
bool KvProjectSettings::GetSemMaxAxisSize(std::int32_t& size, KvIMode* mode) const {
    return Resolve<TemplateChain>(*this, KvVorl::maxAxisSize, size, mode);
}
// The four targets (online, parameter, axis, map) have separate switches here and separate lengths
// further down. No getter combines the two, so a length can be found although its switch is off.
bool KvProjectSettings::GetSemStringConversionForOnline(bool& on, KvIMode* mode) const {
    return Resolve<TemplateChain>(*this, KvVorl::stringConversionForOnline, on, mode);
}
bool KvProjectSettings::GetSemStringConversionForParameter(bool& on, KvIMode* mode) const {
    return Resolve<TemplateChain>(*this, KvVorl::stringConversionForParameter, on, mode);
}
bool KvProjectSettings::GetSemStringConversionForAxis(bool& on, KvIMode* mode) const {
    return Resolve<TemplateChain>(*this, KvVorl::stringConversionForAxis, on, mode);
}
bool KvProjectSettings::GetSemStringConversionForMap(bool& on, KvIMode* mode) const {
    return Resolve<TemplateChain>(*this, KvVorl::stringConversionForMap, on, mode);
}
bool KvProjectSettings::GetSemStringConversionForOnlineLen(std::int32_t& length, KvIMode* mode) const {
    return Resolve<TemplateChain>(*this, KvVorl::stringConversionForOnlineLen, length, mode);
}
bool KvProjectSettings::GetSemStringConversionForParameterLen(std::int32_t& length, KvIMode* mode) const {
    return Resolve<TemplateChain>(*this, KvVorl::stringConversionForParameterLen, length, mode);
}
bool KvProjectSettings::GetSemStringConversionForAxisLen(std::int32_t& length, KvIMode* mode) const {
    return Resolve<TemplateChain>(*this, KvVorl::stringConversionForAxisLen, length, mode);
}
bool KvProjectSettings::GetSemStringConversionForMapLen(std::int32_t& length, KvIMode* mode) const {
    return Resolve<TemplateChain>(*this, KvVorl::stringConversionForMapLen, length, mode);
}
bool KvProjectSettings::GetSemUserTypeLevel(std::int32_t& level, KvIMode* mode) const {
    return Resolve<TemplateChain>(*this, KvVorl::userTypeLevel, level, mode);
}
bool KvProjectSettings::GetSemConversionDefaults(bool& on, KvIMode* mode) const {
    return Resolve<TemplateChain>(*this, KvVorl::conversionDefaults, on, mode);
}
bool KvProjectSettings::GetSemPhysUnitDefaults(bool& on, KvIMode* mode) const {
    return Resolve<TemplateChain>(*this, KvVorl::physUnitDefaults, on, mode);
}
bool KvProjectSettings::GetSemNumFormatDefaults(bool& on, KvIMode* mode) const {
    return Resolve<TemplateChain>(*this, KvVorl::numFormatDefaults, on, mode);
}
bool KvProjectSettings::GetSemStaticString(std::string& text, KvIMode* mode) const {
    return Resolve<TemplateChain, Text>(*this, KvVorl::staticString, text, mode);
}
bool KvProjectSettings::GetSemExternString(std::string& text, KvIMode* mode) const {
    return Resolve<TemplateChain, Text>(*this, KvVorl::externString, text, mode);
}
bool KvProjectSettings::GetSemHugeString(std::string& text, KvIMode* mode) const {
    return Resolve<TemplateChain, Text>(*this, KvVorl::hugeString, text, mode);
}
bool KvProjectSettings::GetSemFarString(std::string& text, KvIMode* mode) const {
    return Resolve<TemplateChain, Text>(*this, KvVorl::farString, text, mode);
}
bool KvProjectSettings::GetSemNearString(std::string& text, KvIMode* mode) const {
    return Resolve<TemplateChain, Text>(*this, KvVorl::nearString, text, mode);
}
bool KvProjectSettings::GetSemMapTag(std::string& tag, KvIMode* mode) const {
    return Resolve<TemplateChain, Text>(*this, KvVorl::mapTag, tag, mode);
}
bool KvProjectSettings::GetSemAxisTag(std::string& tag, KvIMode* mode) const {
    return Resolve<TemplateChain, Text>(*this, KvVorl::axisTag, tag, mode);
}
bool KvProjectSettings::GetSemParameterTag(std::string& tag, KvIMode* mode) const {
    return Resolve<TemplateChain, Text>(*this, KvVorl::parameterTag, tag, mode);
}
bool KvProjectSettings::GetSemOnlineTag(std::string& tag, KvIMode* mode) const {
    return Resolve<TemplateChain, Text>(*this, KvVorl::onlineTag, tag, mode);
}
bool KvProjectSettings::GetSemScaledMacroFile(KvCFile& file, KvIMode* mode) const {
    return Resolve<TemplateChain>(*this, KvVorl::scaledMacroFile, file, mode);
}
bool KvProjectSettings::GetSemBitlibMacroFile(KvCFile& file, KvIMode* mode) const {
    return Resolve<TemplateChain>(*this, KvVorl::bitlibMacroFile, file, mode);
}
bool KvProjectSettings::GetSemTablesMacroFile(KvCFile& file, KvIMode* mode) const {
    return Resolve<TemplateChain>(*this, KvVorl::tablesMacroFile, file, mode);
}
bool KvProjectSettings::GetSemTuningSession(bool& on, KvIMode* mode) const {
    return Resolve<TemplateChain>(*this, KvVorl::tuningSession, on, mode);
}
bool KvProjectSettings::GetSemSegmentSize(std::int32_t& size, KvIMode* mode) const {
    return Resolve<TemplateChain>(*this, KvVorl::segmentSize, size, mode);
}
bool KvProjectSettings::GetSemPragma(std::string& text, KvIMode* mode) const {
    return Resolve<TemplateChain, Text>(*this, KvVorl::pragma, text, mode);
}
bool KvProjectSettings::GetSemPragmaDefaultString(std::string& text, KvIMode* mode) const {
    return Resolve<TemplateChain, Text>(*this, KvVorl::pragmaDefaultString, text, mode);
}
bool KvProjectSettings::GetSemPragmaNearString(std::string& text, KvIMode* mode) const {
    return Resolve<TemplateChain, Text>(*this, KvVorl::pragmaNearString, text, mode);
}
bool KvProjectSettings::GetSemPragmaFarString(std::string& text, KvIMode* mode) const {
    return Resolve<TemplateChain, Text>(*this, KvVorl::pragmaFarString, text, mode);
}
bool KvProjectSettings::GetSemPragmaHugeString(std::string& text, KvIMode* mode) const {
    return Resolve<TemplateChain, Text>(*this, KvVorl::pragmaHugeString, text, mode);
}
bool KvProjectSettings::GetSemPragmaRAMString(std::string& text, KvIMode* mode) const {
    return Resolve<TemplateChain, Text>(*this, KvVorl::pragmaRAMString, text, mode);
}
bool KvProjectSettings::GetSemPrefix4ArtificialObjects(std::string& prefix, KvIMode* mode) const {
    return Resolve<TemplateChain, Text>(*this, KvVorl::prefix4ArtificialObjects, prefix, mode);
}

// ---------------------------------------------------------------------------------------------------------------
// Default memory regions

namespace {

// The result of GetRegionType is ignored on purpose of a simple comparison: a region without a
// type is compared by the default symbol the variable starts with.
JbSymbol RegionType(const KvMemRegion& region) {
    JbSymbol type;
    region.GetRegionType(type);
    return type;
}

// Default regions are chosen for the user: one hidden from the user's tool is never among them.
bool IsInvisibleToGui(const KvMemRegion& region) {
    // The symbol is interned once, at the first call, and then reused for every region tested.
    static const JbSymbol gui = JbSymbol::Intern("GUI");
    return region.HasInvisibleTo(gui);
}

// Bit addressability is looked at just when it is asked for. The region must then both have the
// attribute and have it switched on; a missing attribute counts as no.
bool Qualifies(const KvMemRegion& region, bool bitAddressable) {
    bool on = false;
    return !IsInvisibleToGui(region) && (!bitAddressable || (region.GetIsBitAddressable(on) && on));
}

bool Covers(const KvMemRegion& region, std::uint32_t address) {
    std::uint32_t start = 0, size = 0;
    // The start is compared first because the subtraction is unsigned and would wrap for a lower
    // address. Comparing the distance also avoids computing start + size, which can overflow:
    // start 0xFFFFFF00, size 0x100 and address 0xFFFFFFFF give 0xFF < 0x100, so the address is
    // covered, while the sum would be 0. A region of size 0 covers nothing.
    return region.GetStartAddress(start) && region.GetByteSize(size) && start <= address && address - start < size;
}

// The first top-level region that `accepts` takes; each further one is reported at the first as `report` says.
template <class Accepts, class Report>
bool FirstRegion(const KvManager& manager, KvMemRegion& out, Accepts accepts, Report report) {
    // The handle doubles as the found flag: it is invalid until a region is taken.
    KvMemRegion first;
    // The walk goes on after the first match so that every further match is reported. If A, B and
    // C are accepted in this order, the reports are (A, B) and (A, C), and the result is A.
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
    // The caller's handle is written after the walk and on success only.
    out = first;
    return true;
}

} // namespace

// Chooses a region in one of two ways. A null type means a search by address, in which
// bitAddressable plays no part. With a type, the region named in the settings is tried first and a
// search over the manager's regions follows; the address is then unused.
bool KvProjectSettings::_GetSemDefaultRegion(KvMemRegion& out, JbSymbol regionType, bool bitAddressable,
                                             std::uint32_t address) const {
    const KvManager* manager = GetKvManager();
    if (!manager)
        return false;
    if (regionType.IsNull()) {
        const std::string covering = "covering the address " + std::to_string(address);
        // Several regions over one address are reported as an error, but the result of SemError is
        // not used: the first region found is still returned. The lambdas capture local variables
        // by reference, which holds because FirstRegion calls them before it returns.
        return FirstRegion(
            *manager, out,
            [&](const KvMemRegion& r) { return r.IsValidMemoryRegion() && Covers(r, address) && !IsInvisibleToGui(r); },
            [&](const KvMemRegion& first, const KvMemRegion& other) {
                first.SemError(Msg::SeveralDefaultRegions, covering, other.InstanceName().Text());
            });
    }
    // Bit addressability is tested before the type and decides alone. The pair intRamData and true
    // leads to bitDataRegion, while intRamData and false matches no case, gives null and ends in
    // false.
    JbSymbol attr = bitAddressable                  ? KvVorl::bitDataRegion
                    : regionType == KvVorl::romData ? KvVorl::romDataRegion
                    : regionType == KvVorl::ramData ? KvVorl::ramDataRegion
                                                    : KvVorl::null;
    if (attr.IsNull())
        return false;
    KvMemRegion chosen;
    if (GetEntity(attr, chosen)) {
        JbSymbol type = RegionType(chosen);
        // A region named in the settings for ramData may also be of the type intRamData. This
        // leniency does not extend to the search below, which compares the type exactly, so such a
        // region serves as the RAM default just when it has been set explicitly.
        bool typeFits = type == regionType || (regionType == KvVorl::ramData && type == KvVorl::intRamData);
        // A configured region of the wrong type, hidden or lacking the wanted bit addressability
        // is dropped without a message, and the search below decides instead.
        if (typeFits && Qualifies(chosen, bitAddressable)) {
            out = chosen;
            return true;
        }
    }
    const std::string ofType = "of the type '" + regionType.Str() + "'";
    // Several candidates are normal when nothing fitting is configured, so the others are reported
    // as information here and not as an error. The first in the manager's order is taken.
    return FirstRegion(
        *manager, out,
        [&](const KvMemRegion& r) { return RegionType(r) == regionType && Qualifies(r, bitAddressable); },
        [&](const KvMemRegion& first, const KvMemRegion& other) {
            first.SemInfo(Msg::SeveralDefaultRegions, ofType, other.InstanceName().Text());
        });
}

// The address of 0 is a mere filler: with a type given it is not read.
bool KvProjectSettings::GetSemRomDataRegion(KvMemRegion& region) const {
    return _GetSemDefaultRegion(region, KvVorl::romData, false, 0);
}

bool KvProjectSettings::GetSemRamDataRegion(KvMemRegion& region) const {
    return _GetSemDefaultRegion(region, KvVorl::ramData, false, 0);
}

// The type asked for is intRamData, also for the region named in the settings: one of the type
// ramData is refused there, because the exception for RAM works in the other direction only.
bool KvProjectSettings::GetSemBitDataRegion(KvMemRegion& region) const {
    return _GetSemDefaultRegion(region, KvVorl::intRamData, true, 0);
}

// The null type selects the search by address, so no setting is consulted and regions of different
// types compete. Here an address of 0 is a real address and is searched for like any other.
bool KvProjectSettings::GetSemAddressBasedRegion(KvMemRegion& region, std::uint32_t address) const {
    return _GetSemDefaultRegion(region, KvVorl::null, false, address);
}
