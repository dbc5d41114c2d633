// Creation: every refusal comes before the entity exists; once it exists, what fails afterwards is reported and
// the entity stays, as the callers (the navigator, the placement into units, the migration) expect.

#include "vorl/cal.h"
#include "vorl/cdesc.h"
#include "vorl/check.h"
#include "vorl/conv.h"
#include "vorl/entity.h"
#include "vorl/instr.h"
#include "vorl/manager.h"
#include "vorl/messages.h"
#include "vorl/navigator.h"
#include "vorl/project.h"
#include "vorl/rix.h"
#include "vorl/transaction.h"

#include "kvedit/names.h"

#include <charconv>
#include <string>

namespace {

bool IsExactly(const KvRoot& entity, JbSymbol kind) { return entity.TypeName() == kind; }

bool IsRoot(const KvRoot& scope) { return !scope.GetEntityPtr()->Parent(); }

std::string TypeWord(JbSymbol type) { return KvVorl::GetKindDisplayWord(type); }

std::string TypeAndName(JbSymbol type, const std::string& name) { return TypeWord(type) + " " + name; }

// The names of the project's own files, which no configuration unit may take.
bool IsReservedUnitName(const std::string& name) {
    for (const char* reserved : {"@Lock", "@ProDat.tfa", "@Schema.tfa"})
        if (name == reserved)
            return true;
    // A unit's name becomes the name of its file in the project directory: it must stay inside it and off the
    // files that the database keeps there for itself.
    return !JbProjectDescription::IsValidUnitName(name);
}

// A new configuration unit gets a database unit and with it a file in the project directory, which must not
// replace a file of the user's nor be too long to be saved. A database unit of exactly this name that has lost its
// mirror is taken over with its own file.
bool UnitFileIsFree(const KvRoot& scope, KvManager& manager, JbSymbol name) {
    const JbEntityManager& database = manager.GetJbManager();
    if (database.Unit(name))
        return true;
    const std::string text(name.Text());
    switch (database.NewUnitObstacle(name)) {
    case JbEntityManager::UnitObstacle::nameTooLong:
        scope.SemError(Msg::InvalidUnitName, text);
        return false;
    case JbEntityManager::UnitObstacle::nameTaken:
        scope.SemError(Msg::CreateNameClash, TypeWord(KvVorl::configurationUnit), text,
                       "the file " + text + ".tfa belongs to another unit");
        return false;
    case JbEntityManager::UnitObstacle::fileTaken:
        scope.SemError(Msg::CreateNameClash, TypeWord(KvVorl::configurationUnit), text,
                       "a file " + text + ".tfa that is no unit of the project");
        return false;
    default:
        return true;
    }
}

// The refusals that depend only on the kind and the name, for an entity that will stand at the top level.
bool GlobalNameIsFree(const KvRoot& scope, KvManager& manager, const JbMetaEntity& kind, JbSymbol name) {
    const std::string text(name.Text());
    const JbSymbol type = kind.Name();
    if (kvedit::FileNameIsUnusable(text, kind)) {
        scope.SemError(Msg::FileNameInvalidChars, TypeWord(type), text);
        return false;
    }
    if (type == KvVorl::configurationUnit) {
        if (IsReservedUnitName(text)) {
            scope.SemError(Msg::InvalidUnitName, text);
            return false;
        }
        if (manager.GetConfUnit(name, false).IsValid()) {
            scope.SemError(Msg::CreateNameClash, TypeWord(type), text, "maybe the names differ only in the case");
            return false;
        }
        if (!UnitFileIsFree(scope, manager, name))
            return false;
    }
    KvRoot same;
    if (manager.GetDefinition(same, type, name)) {
        scope.SemError(Msg::CreateDuplicate, TypeWord(type), text, "");
        return false;
    }
    KvBase clash;
    if (kvedit::NameTakenInCScope(manager, kind, name, clash)) {
        scope.SemError(Msg::CreateNameClash, TypeWord(type), text, "C-language scope!");
        return false;
    }
    return true;
}

// A faulty scope may still receive the entity, when the user agrees.
bool ScopeRecheckAllowsIt(const KvRoot& scope) {
    KvEntity entity(scope.GetEntityPtr(), true);
    KvINames names;
    if (entity.CheckVirtual(kvCheckBasic | kvCheckLimits, names, KvICheckOptions(false),
                            std::string(scope.InstanceName().Text())))
        return true;
    return scope.SemWarning(Msg::InvalidButGoingOn, scope.GetRepName());
}

bool ScopeIsWritable(const KvRoot& scope, const KvManager& manager) {
    // The database root belongs to no unit: only the project description can forbid changes there.
    const bool readOnly = IsRoot(scope) ? manager.GetJbProjectDescr().ReadOnly() : scope.ReadOnly();
    return !readOnly || scope.SemError(Msg::ReadOnly, scope.GetRepName());
}

// Which kinds a scope other than the database root may contain.
bool ScopeTakes(const KvRoot& scope, const JbMetaEntity& kind, const std::string& name) {
    const bool base = kind.IsKindOf(KvVorl::base);
    const JbSymbol scopeKind = scope.TypeName();
    if (scopeKind == KvVorl::cTag || scopeKind == KvVorl::online)
        return base;
    if (scope.IsKindOf(KvVorl::instrEntity))
        return base && name.find('[') != std::string::npos;
    if (scope.IsKindOf(KvVorl::base))
        return base;
    if (scopeKind == KvVorl::calFunction || scopeKind == KvVorl::calGroup || scopeKind == KvVorl::sourceSection)
        return kind.Name() == scopeKind;
    if (scopeKind == KvVorl::varCriterion)
        return kind.Name() == KvVorl::varCriterionValue;
    return false;
}

JbEntityPtr AddTo(const KvRoot& parent, JbSymbol type, JbSymbol name) {
    return parent.GetEntityPtr()->AddEntity({type, name});
}

// Makes the entity where the scope says; an empty pointer after a report when the scope does not take it.
JbEntityPtr MakeEntity(const KvRoot& scope, KvManager& manager, const JbMetaEntity& kind, JbSymbol name) {
    const JbSymbol type = kind.Name();
    const std::string text(name.Text());
    if (IsRoot(scope))
        return AddTo(scope, type, name);
    if (type == KvVorl::cEnumerator) {
        // Enumerators are global: a tag lists them, but they stand at the top level.
        if (IsExactly(scope, KvVorl::cTag))
            return AddTo(KvRoot(manager.GetEntityPtr(), true), type, name);
        scope.SemError(Msg::OperationNotInScope, scope.GetRepName(),
                       "create (cEnumerator) entity " + TypeAndName(type, text));
        return {};
    }
    if (!ScopeTakes(scope, kind, text)) {
        scope.SemError(Msg::OperationNotInScope, scope.GetRepName(),
                       "create (local) entity " + TypeAndName(type, text));
        return {};
    }
    return AddTo(scope, type, name);
}

// ---------------------------------------------------------------------------------------------------------------
// Filing a local entity into its owner

// Up to three leading index groups "[i][j][k]"; -1 where a group is missing. False when the name does not begin
// with a complete group.
bool LeadingIndices(const std::string& name, std::int32_t (&indices)[3]) {
    indices[0] = indices[1] = indices[2] = -1;
    const char* at = name.data();
    const char* end = at + name.size();
    int count = 0;
    while (count < 3 && at < end && *at == '[') {
        std::int32_t value = 0;
        auto [next, error] = std::from_chars(at + 1, end, value);
        if (error != std::errc() || next == end || *next != ']')
            break;
        indices[count++] = value;
        at = next + 1;
    }
    return count > 0;
}

bool WithinDimension(std::int32_t index, std::int32_t dimension, bool mayBeMissing) {
    if (index < 0)
        return mayBeMissing && index == -1;
    return index < dimension;
}

// A member or array element of an instance exists only through the navigator, which checks it against the
// instance's type: the provisional child goes, and the navigator makes the real one.
KvRoot CreateInstanceMember(const KvRoot& scope, JbSymbol type, const std::string& name) {
    const JbEntityKey key{type, JbSymbol::Intern(name)};
    if (!scope.GetEntityPtr()->RemoveEntity(key))
        return {};
    KvNavigator navigator(KvBase(scope.GetEntityPtr(), true));
    const std::string what = TypeAndName(type, name);
    bool made = false;
    if (name.find('[') != std::string::npos) {
        std::int32_t index[3];
        std::int32_t d1 = -1, d2 = -1, d3 = -1;
        navigator.GetCurrent().GetSemIntArraySize(d1, d2, d3, nullptr);
        if (!LeadingIndices(name, index) || !WithinDimension(index[0], d1, false) ||
            !WithinDimension(index[1], d2, true) || !WithinDimension(index[2], d3, true)) {
            scope.SemError(Msg::MemberNotLocal, scope.GetRepName(), what,
                           "-> compound member (array-element) not created");
            return {};
        }
        made = navigator.AddGoArrayElem(index[0], index[1], index[2]);
    } else {
        if (!navigator.GoMember(type, key.name, true)) {
            scope.SemError(Msg::MemberNotLocal, scope.GetRepName(), what, "-> compound member not created");
            return {};
        }
        navigator.GoParent();
        made = navigator.AddGoMember(type, key.name);
    }
    // A navigator that could not make the member stays where it was, on the scope.
    return made ? KvRoot(navigator.GetCurrent().GetEntityPtr()) : KvRoot();
}

// Files a new local entity into the list of its scope; for a member of an instance, answers the entity that the
// navigator made in its place (empty when it made none).
KvRoot FileIntoScope(const KvRoot& scope, const KvRoot& created, JbSymbol type, const std::string& name) {
    const JbSymbol scopeKind = scope.TypeName();
    // A tag is a kind of base, but lists its members like the trees of functions, groups and sections.
    if (scopeKind == KvVorl::cTag || scopeKind == KvVorl::calFunction || scopeKind == KvVorl::calGroup ||
        scopeKind == KvVorl::sourceSection) {
        kvedit::AppendMember(scope, KvVorl::members, created);
    } else if (scopeKind == KvVorl::online && name.find('[') == std::string::npos) {
        kvedit::AppendMember(scope, KvVorl::calMembers, created);
        KvBase(created.GetEntityPtr(), true).SetInstanceOf(KvBase(scope.GetEntityPtr(), true));
    } else if (scope.IsKindOf(KvVorl::base)) {
        return CreateInstanceMember(scope, type, name);
    } else if (scopeKind == KvVorl::varCriterion) {
        kvedit::AppendMember(scope, KvVorl::criterionValue, created);
    }
    return created;
}

// ---------------------------------------------------------------------------------------------------------------
// The type extension

struct ExtensionBit {
    std::int32_t bits;
    bool (*fits)(const KvRoot& entity, int extension);
    void (*apply)(KvRoot& entity, int extension);
};

// Only the kinds of `entity` carry the flag; the embedded value kinds have nowhere to hold it.
bool HasTemplateFlag(const KvRoot& e, int) { return e.GetEntityPtr()->Meta()->HasAttribute(KvVorl::isTemplate); }
bool IsBase(const KvRoot& e, int) { return e.IsKindOf(KvVorl::base); }
bool IsPlainTag(const KvRoot& e, int extension) {
    return IsExactly(e, KvVorl::cTag) && !(extension & KvTransaction::TE_TYPEDEF);
}
bool IsFile(const KvRoot& e, int) { return IsExactly(e, KvVorl::cFile); }
bool IsConversion(const KvRoot& e, int) { return IsExactly(e, KvVorl::conversion); }

void SetTagKind(KvRoot& e, int extension) {
    const JbSymbol kind = (extension & KvTransaction::TE_STRUCT)  ? KvVorl::kv_struct
                          : (extension & KvTransaction::TE_UNION) ? KvVorl::kv_union
                                                                  : KvVorl::kv_enum;
    e.SetEnum(KvVorl::kind, KvVorl::cKind, kind);
}

template <const JbSymbol& kind> void SetConversionKind(KvRoot& e, int) {
    e.SetEnum(KvVorl::kind, KvVorl::conversionKind, kind);
}

const ExtensionBit extensionBits[] = {
    {KvTransaction::TE_TYPEDEF, IsBase, [](KvRoot& e, int) { e.SetBoolean(KvVorl::kv_typedef, true); }},
    {KvTransaction::TE_TEMPLATE, HasTemplateFlag, [](KvRoot& e, int) { e.SetBoolean(KvVorl::isTemplate, true); }},
    {KvTransaction::TE_STRUCT | KvTransaction::TE_UNION | KvTransaction::TE_ENUM, IsPlainTag, SetTagKind},
    {KvTransaction::TE_HEADER, IsFile, [](KvRoot& e, int) { e.SetBoolean(KvVorl::isHeader, true); }},
    {KvTransaction::TE_DISCRETE_TABLE, IsConversion, SetConversionKind<KvVorl::discreteTable>},
    {KvTransaction::TE_INTERPOLATION_TABLE, IsConversion, SetConversionKind<KvVorl::interpolationTable>},
    {KvTransaction::TE_RATIONAL_FUNCTION, IsConversion, SetConversionKind<KvVorl::rationalFunction>},
    {KvTransaction::TE_FORMULA, IsConversion, SetConversionKind<KvVorl::formula>},
    {KvTransaction::TE_STRING_RANGE, IsConversion, SetConversionKind<KvVorl::stringRange>},
    {KvTransaction::TE_STRING_MASK, IsConversion, SetConversionKind<KvVorl::stringMask>},
};

// ---------------------------------------------------------------------------------------------------------------
// Creation defaults

bool IsInstance(const KvRoot& entity) {
    if (!entity.IsKindOf(KvVorl::base))
        return false;
    KvBase base(entity.GetEntityPtr(), true);
    return !base.IsType() && !base.GetTypedef();
}

bool IsGlobal(const KvRoot& entity) { return entity.GetEntityPtr()->Flags() & JbEntity::flagGlobal; }

// Members, array elements and calibration members take what they need from the instance that holds them.
bool IsPartOfAnInstance(const KvRoot& entity) {
    if (!entity.IsKindOf(KvVorl::base))
        return false;
    const KvVorl::memberKind kind = KvNavigator(KvBase(entity.GetEntityPtr(), true)).GetKind();
    return kind == KvVorl::mkArrayElem || kind == KvVorl::mkCompoundMember || kind == KvVorl::mkCalMember;
}

// Whether the entity sees the attribute at all, own or through its template, even without values.
bool SeesAttribute(const KvRoot& entity, JbSymbol attribute) {
    return entity.GetEntityPtr()->ConstAttribute(attribute) != nullptr;
}

void CopyDefault(KvRoot& target, const KvProjectSettings& settings, JbSymbol attribute) {
    KvTransaction::_CopyDefaultAttribute(target, settings, attribute, nullptr);
}

void CopyDefault(KvRoot& target, const KvProjectSettings& settings, JbSymbol attribute, JbSymbol from) {
    KvTransaction::_CopyDefaultAttribute(target, settings, attribute, &from);
}

void DefaultResponsible(KvRoot& entity, const KvProjectSettings& settings, const KvManager& manager) {
    bool use = false;
    if (!settings.GetUseDefaultResponsible(use) || !use || !entity.IsKindOf(KvVorl::entity))
        return;
    KvEntity target(entity.GetEntityPtr(), true);
    KvResponsible found;
    KvIMode mode;
    if (target.GetSemResponsible(found, &mode) || (mode.Word() & KvIMode::readOnly))
        return;
    KvResponsible login;
    if (manager.GetLoginResponsible(login) && login.IsValid())
        target.SetResponsible(login);
}

void FileDefaults(KvRoot& file, const KvProjectSettings& settings) {
    CopyDefault(file, settings, KvVorl::subsystem);
    KvAttributeArray<KvCFile> includes;
    if (file.GetBoolean(KvVorl::isHeader) || SeesAttribute(file, KvVorl::includes) || !settings.GetIncludes(includes))
        return;
    KvAttributeArray<KvCFile> own = KvCFile(file.GetEntityPtr(), true).GetIncludes();
    for (std::uint32_t pos = 0; pos < includes.Size(); ++pos)
        own.Add(includes.Get(pos));
}

void InstrumentationDefaults(KvRoot& e, const KvProjectSettings& settings) {
    const bool instance = IsInstance(e);
    const bool global = IsGlobal(e);
    if (instance) {
        CopyDefault(e, settings, KvVorl::calFunction);
        if (!e.HasAttribute(KvVorl::type))
            CopyDefault(e, settings, KvVorl::elemType, KvVorl::dataType);
    }
    if (e.IsKindOf(KvVorl::calEntity)) {
        CopyDefault(e, settings, KvVorl::increment);
        CopyDefault(e, settings, KvVorl::incrementFactor);
        CopyDefault(e, settings, KvVorl::maxDelta);
        if (instance) {
            CopyDefault(e, settings, KvVorl::calComponent);
            if (global && !e.IsKindOf(KvVorl::axis))
                CopyDefault(e, settings, KvVorl::memoryRegion, KvVorl::romDataRegion);
        }
    }
    if (e.IsKindOf(KvVorl::kv_map)) {
        CopyDefault(e, settings, KvVorl::maxDiff);
        CopyDefault(e, settings, KvVorl::displayKind);
        CopyDefault(e, settings, KvVorl::opCalculation);
        CopyDefault(e, settings, KvVorl::mappingScheme, KvVorl::mappingSchemeMap);
    }
    if (e.IsKindOf(KvVorl::axis)) {
        CopyDefault(e, settings, KvVorl::maxDiff);
        CopyDefault(e, settings, KvVorl::isVirtual);
        CopyDefault(e, settings, KvVorl::mappingScheme, KvVorl::mappingSchemeAxis);
        // A virtual axis is computed, not stored, so it needs no memory.
        bool isVirtual = false;
        if (global && !(KvAxis(e.GetEntityPtr(), true).GetSemIsVirtual(isVirtual) && isVirtual))
            CopyDefault(e, settings, KvVorl::memoryRegion, KvVorl::romDataRegion);
    }
    if (e.IsKindOf(KvVorl::parameter))
        CopyDefault(e, settings, KvVorl::mappingScheme, KvVorl::mappingSchemeParameter);
    if (e.IsKindOf(KvVorl::online)) {
        CopyDefault(e, settings, KvVorl::mappingScheme, KvVorl::mappingSchemeOnline);
        if (instance) {
            if (global)
                CopyDefault(e, settings, KvVorl::memoryRegion, KvVorl::ramDataRegion);
            CopyDefault(e, settings, KvVorl::update, KvVorl::onlineUpdate);
        }
    }
}

void ConversionDefaults(KvRoot& e) {
    JbSymbol kind;
    KvConversion conversion(e.GetEntityPtr(), true);
    if (!conversion.GetSemKind(kind) || (kind != KvVorl::discreteTable && kind != KvVorl::interpolationTable))
        return;
    KvIntRealTable table = conversion.GetIntRealTable();
    table.Add(0.0, 0.0);
    table.Add(1.0, 1.0);
}

// The slot and set of the default-file sets that give an entity its declaration and definition files; a null
// slot where the kind takes none from there.
struct DefaultFileSlots {
    JbSymbol declSlot, defSlot;
    std::string set;
};

bool DefaultFileSlotsOf(const KvRoot& e, DefaultFileSlots& slots) {
    if (e.IsKindOf(KvVorl::instrEntity)) {
        slots = {KvVorl::declFileInstance, KvVorl::defFileInstance, e.TypeName().Str()};
    } else if (e.IsKindOf(KvVorl::cBase)) {
        bool typedefValue = false;
        if (e.GetBoolean(KvVorl::kv_typedef, typedefValue))
            slots = {KvVorl::declFileType, JbSymbol(), "cBase"};
        else
            slots = {KvVorl::declFileInstance, KvVorl::defFileInstance, "cBase"};
    } else if (e.IsKindOf(KvVorl::cTag)) {
        slots = {KvVorl::declFileType, JbSymbol(), "cTag"};
    } else if (e.IsKindOf(KvVorl::cDefine)) {
        slots = {JbSymbol(), KvVorl::defFileInstance, "cDefine"};
    } else if (e.IsKindOf(KvVorl::numberType)) {
        slots = {KvVorl::declFileType, JbSymbol(), "numberType"};
    } else {
        return false;
    }
    return true;
}

// Through the file, so that a file which keeps its order in the database lists the entity as well.
void SetFile(KvRoot& e, JbSymbol attribute, KvCFile file) {
    if (e.IsKindOf(KvVorl::cDefine))
        KvCDefine(e.GetEntityPtr(), true).SetSemDefFile(file, kvAppend);
    else if (attribute == KvVorl::declFile)
        KvBase(e.GetEntityPtr(), true).SetSemDeclFile(file, kvAppend);
    else
        KvBase(e.GetEntityPtr(), true).SetSemDefFile(file, kvAppend);
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------

KvRoot KvTransaction::Create(const KvRoot& scope, JbSymbol type, const std::string& name, int typeExtension,
                             CREATION_MODE mode) {
    KvRoot result;
    _Create(result, scope, type, name, typeExtension, mode);
    return result;
}

KvRoot KvTransaction::Create(const KvNavigator& scope, JbSymbol type, const std::string& name, int typeExtension,
                             CREATION_MODE mode) {
    if (scope.GetKind() == KvVorl::mkArrayElem) {
        scope.SemError(Msg::OperationNotInScope, scope.GetRepName(), "create");
        return {};
    }
    return Create(scope.GetCurrent(), type, name, typeExtension, mode);
}

void KvTransaction::_Create(KvRoot& result, const KvRoot& scope, JbSymbol type, const std::string& name,
                            int typeExtension, CREATION_MODE mode) {
    result = KvRoot();
    const JbSymbol symbol = JbSymbol::Intern(name);
    KvManager* manager = scope.GetKvManager();
    if (!manager)
        JbRefCountPtrBase::PtrIsNull();
    if (type == KvVorl::project) {
        scope.SemError(Msg::OperationNotAllowed, TypeAndName(type, name), "Create", "too dangerous");
        return;
    }
    const JbMetaEntity* kind = manager->GetJbManager().Schema(type);
    if (!kind) {
        scope.SemError(Msg::InvalidEntityType, "Create", TypeWord(type));
        return;
    }
    if (!kvedit::NameFitsItsKind(name, *kind, scope, KvRoot(), *manager))
        return;
    const bool root = IsRoot(scope);
    if (!root && type != KvVorl::cEnumerator) {
        if (scope.GetEntityPtr()->Entity({type, symbol})) {
            scope.SemError(Msg::CreateDuplicate, TypeWord(type), name, "local ");
            return;
        }
    } else if (!GlobalNameIsFree(scope, *manager, *kind, symbol)) {
        return;
    }
    if (!root && scope.IsKindOf(KvVorl::entity) && mode >= CM_CHECKED && !ScopeRecheckAllowsIt(scope))
        return;
    if (!ScopeIsWritable(scope, *manager))
        return;

    KvRoot created(MakeEntity(scope, *manager, *kind, symbol), true);
    if (!created.GetEntityPtr() || created.GetEntityPtr()->IsDeleted())
        return;
    _ApplyTypeExtension(created, typeExtension);
    if (mode >= CM_CHECKED && !root) {
        created = FileIntoScope(scope, created, type, name);
        if (!created.IsValid())
            return;
    }
    if (mode >= CM_CHECKED) {
        _SynchronizeCreated(created);
        created.SetDefaultConfUnit();
    }
    if (mode >= CM_DEFAULTS) {
        _ApplyCreationDefaults(created);
        if (created.IsKindOf(KvVorl::base))
            KvBase(created.GetEntityPtr(), true).SetSemIsConst();
    }
    result = created;
}

void KvTransaction::_ApplyTypeExtension(KvRoot& entity, int typeExtension) {
    for (const ExtensionBit& bit : extensionBits) {
        if (!(typeExtension & bit.bits))
            continue;
        if (!bit.fits(entity, typeExtension)) {
            entity.SemError(Msg::TypeExtensionMismatch, entity.GetRepName(), typeExtension);
            return;
        }
        bit.apply(entity, typeExtension);
    }
}

void KvTransaction::_SynchronizeCreated(KvRoot& entity) {
    if (entity.IsKindOf(KvVorl::base)) {
        // A new entity takes its files from the setters, which append it; its sections give it its place.
        for (JbSymbol side : {KvVorl::declFile, KvVorl::defFile})
            if (KvCFile file; entity.GetEntity(side, file, 0))
                file.SynchronizeMemberList(4, nullptr);
    } else if (IsExactly(entity, KvVorl::editorList)) {
        KvManager* manager = entity.GetKvManager();
        KvEditorList list(entity.GetEntityPtr(), true);
        std::int32_t registries = 0;
        for (auto it = manager->RixEditorListBegin(); it != manager->RixEditorListEnd(); it.Next()) {
            if (!it.GetEntityPtr() || it.GetEntityPtr()->IsUndefined())
                continue;
            if (registries++ == 0) {
                list.SetEntity(KvVorl::editorList, it.GetEntityPtr(), 0);
                list.SynchronizeRixEditorList();
            }
        }
        if (registries != 1)
            entity.SemError(Msg::RegistryCount, registries);
    } else if (IsExactly(entity, KvVorl::configurationUnit)) {
        KvConfigurationUnit unit(entity.GetEntityPtr(), true);
        if (!unit.SynchronizeWithProjectDescriptionManager()) {
            const std::string text =
                "Creation of '" + unit.GetRepName() + "' failed -> please exit KAZ without saving the database";
            entity.SemInternalError(Msg::UnexpectedError, text);
        }
    }
}

void KvTransaction::_ApplyCreationDefaults(KvRoot& entity) {
    if (IsPartOfAnInstance(entity))
        return;
    KvManager* manager = entity.GetKvManager();
    KvProjectSettings settings;
    if (!manager || !manager->GetProjectSettings(settings))
        return;
    DefaultResponsible(entity, settings, *manager);
    if (entity.IsKindOf(KvVorl::cFile))
        FileDefaults(entity, settings);

    const bool global = IsGlobal(entity);
    if (entity.IsKindOf(KvVorl::base) && global) {
        _SetDefaultFiles(entity, settings, KvVorl::declFile, KvVorl::null);
        if (IsInstance(entity) && !entity.IsKindOf(KvVorl::cEnumerator))
            _SetDefaultFiles(entity, settings, KvVorl::defFile, KvVorl::null);
    } else if (entity.IsKindOf(KvVorl::cDefine)) {
        _SetDefaultFiles(entity, settings, KvVorl::defFile, KvVorl::declFile);
    }

    if (entity.IsKindOf(KvVorl::instrEntity) || entity.IsKindOf(KvVorl::numberType)) {
        CopyDefault(entity, settings, KvVorl::conversion);
        CopyDefault(entity, settings, KvVorl::numFormat);
        CopyDefault(entity, settings, KvVorl::physUnit);
        if (entity.IsKindOf(KvVorl::instrEntity))
            InstrumentationDefaults(entity, settings);
    } else if (IsExactly(entity, KvVorl::conversion)) {
        ConversionDefaults(entity);
    }
}

void KvTransaction::_CopyDefaultAttribute(KvRoot& target, const KvProjectSettings& settings, JbSymbol attribute,
                                          const JbSymbol* settingsAttribute) {
    JbEntity& e = *target.GetEntityPtr();
    const JbSymbol from = settingsAttribute ? *settingsAttribute : attribute;
    if (!e.Meta()->HasAttribute(attribute) || SeesAttribute(target, attribute))
        return;
    JbConstAttributePtr values = settings.GetEntityPtr()->ConstAttribute(from);
    if (!values)
        return;
    // An attribute of the same name is taken whole: an embedded value (the display kind of maps) then becomes a
    // copy of its own, where a reference would share the settings' entity.
    if (from == attribute) {
        e.CopyAttribute(*values);
        return;
    }
    JbAttributePtr own;
    for (std::uint32_t pos = 0; pos < values->Size(); ++pos) {
        const JbValue::Type type = values->TypeAt(pos);
        const JbValueKind kind = values->Meta()->ValueKind();
        if (!(kind == jbInteger && type == JbValue::integer) && !(kind == jbReal && type == JbValue::real) &&
            !(kind == jbText && type == JbValue::text) && !(kind == jbReference && type == JbValue::reference))
            continue;
        if (!own)
            own = e.Attribute(attribute);
        switch (type) {
        case JbValue::integer:
            if (std::int32_t n = 0; values->GetLong(pos, n))
                own->AddLong(pos, n);
            break;
        case JbValue::real:
            if (double x = 0; values->GetDouble(pos, x))
                own->AddDouble(pos, x);
            break;
        case JbValue::text:
            own->AddString(pos, values->StringAt(pos));
            break;
        default:
            own->AddEntity(pos, values->EntityAt(pos));
            break;
        }
    }
}

void KvTransaction::_SetDefaultFiles(KvRoot& entity, const KvProjectSettings& settings, JbSymbol attribute,
                                     JbSymbol fallback) {
    if (SeesAttribute(entity, attribute))
        return;
    KvProjectSettingsDefaultFiles sets;
    DefaultFileSlots slots;
    if (settings.GetDefaultFiles(sets) && DefaultFileSlotsOf(entity, slots)) {
        const JbSymbol slot = attribute == KvVorl::declFile ? slots.declSlot : slots.defSlot;
        KvCFile file;
        if (!slot.IsNull() && sets.GetFile(file, slot, JbSymbol::Intern(slots.set)))
            SetFile(entity, attribute, file);
    }
    if (entity.HasAttribute(attribute))
        return;
    const JbSymbol settingsAttribute = fallback.IsNull() ? attribute : fallback;
    KvCFile file;
    if (settings.GetEntity(settingsAttribute, file, 0))
        SetFile(entity, attribute, file);
}

KvRoot KvTransaction::_GetScope(const KvNavigator& navigator) { return _GetScope(navigator.GetCurrent()); }
