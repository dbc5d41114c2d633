// Configuration units: the default unit of every entity, the unit it lies in, and the mirror entities of the
// database units.

#include "vorl/inherit.h"
#include "vorl/manager.h"
#include "vorl/messages.h"
#include "vorl/project.h"

#include "kvvorl/library.h"

#include <initializer_list>

namespace {

using Kinds = std::initializer_list<const JbSymbol*>;

std::map<JbSymbol, JbSymbol> MakeDefaultConfUnitMap() {
    struct Row {
        const char* unit;
        Kinds kinds;
    };
    // "@PreDef" and "@Predef" differ from "@PreDefs" and from each other, and so stay three values; looked up
    // ignoring case, the last two name one unit.
    const Row rows[] = {
        {"@PreDefs",
         {&KvVorl::boolean, &KvVorl::commentKind, &KvVorl::expressionOperator, &KvVorl::smartVariable,
          &KvVorl::smartVariableKind, &KvVorl::memDataFormat, &KvVorl::memRegionType, &KvVorl::kv_interface,
          &KvVorl::conversionKind, &KvVorl::cKind, &KvVorl::cModifier, &KvVorl::opCalculation, &KvVorl::deposit,
          &KvVorl::monotony, &KvVorl::numberDisplayKind, &KvVorl::cdfDataType}},
        {"@PreDef", {&KvVorl::mappingKind, &KvVorl::dataTypeKind, &KvVorl::defaultKind}},
        {"@Predef", {&KvVorl::orderKind}},
        {"@Global",
         {&KvVorl::integer, &KvVorl::real, &KvVorl::string, &KvVorl::mlString, &KvVorl::mappingSchemeParameter,
          &KvVorl::mappingSchemeOnline, &KvVorl::mappingSchemeAxis, &KvVorl::mappingSchemeMap, &KvVorl::onlineUpdate}},
        {"@Alias", {&KvVorl::alias}},
        {"@Resp", {&KvVorl::responsible}},
        {"@SubSys", {&KvVorl::subsystem}},
        {"@NumFormat", {&KvVorl::numFormat}},
        {"@PhysUnit", {&KvVorl::physUnit}},
        {"@Conv", {&KvVorl::conversion}},
        {"@Ecu",
         {&KvVorl::memRegion, &KvVorl::rixProtocol, &KvVorl::rixRegionProtocol, &KvVorl::rixUDKTrigger,
          &KvVorl::rixLumTransfer, &KvVorl::rixCheck, &KvVorl::rixGenericProtocol, &KvVorl::rixRamCells}},
        {"@Ecu_add", {&KvVorl::cdf}},
        {"@NoFile",
         {&KvVorl::cFile, &KvVorl::cDefine, &KvVorl::cBase, &KvVorl::cTag, &KvVorl::cEnumerator, &KvVorl::cPointer,
          &KvVorl::numberType, &KvVorl::parameter, &KvVorl::axis, &KvVorl::kv_map, &KvVorl::online}},
        {"@Group",
         {&KvVorl::correction, &KvVorl::muxGroup, &KvVorl::corrGroup, &KvVorl::calFunction, &KvVorl::calGroup,
          &KvVorl::calComponent, &KvVorl::sourceSection, &KvVorl::rixEditorList, &KvVorl::editorList}},
        {"@Failure", {&KvVorl::failureLocation}},
        {"@Info", {&KvVorl::projectInfo, &KvVorl::projectSettings, &KvVorl::entityTypeDefault}},
        {"@undef", {&KvVorl::empty}},
    };
    std::map<JbSymbol, JbSymbol> map;
    for (const Row& row : rows)
        for (const JbSymbol* kind : row.kinds)
            map.emplace(*kind, JbSymbol::Intern(row.unit));
    return map;
}

} // namespace

// After the vocabulary, which is interned first, and before any static initialiser of an application.
__attribute__((init_priority(103))) const std::map<JbSymbol, JbSymbol> KvVorl::DefaultConfUnitMap =
    MakeDefaultConfUnitMap();

// ---------------------------------------------------------------------------------------------------------------
// The default configuration unit

namespace {

bool IsTopLevel(const JbEntity& e) { return !e.Parent() || !e.Parent()->Parent(); }

const JbEntity& TopLevelEntity(const JbEntity& e) {
    const JbEntity* top = &e;
    while (!IsTopLevel(*top))
        top = top->Parent();
    return *top;
}

// The entity that a reference at position 0 names, when it is there (own value, else the template's).
const JbEntity* Referenced(const JbEntity& e, JbSymbol attr) {
    JbConstAttributePtr a = e.ConstAttribute(attr);
    const JbEntity* target = a ? a->EntityAt(0) : nullptr;
    return target && !target->IsDeleted() && !target->IsUndefined() ? target : nullptr;
}

// The files of a top-level entity are its own: they are inherited from enclosing entities alone.
const JbEntity* DeclarationFile(const JbEntity& e) { return Referenced(e, KvVorl::declFile); }
const JbEntity* DefinitionFile(const JbEntity& e) { return Referenced(e, KvVorl::defFile); }

// The calibration function of a type or instance: its own, else one of its enclosing entities', else one found
// along its type chain.
KvRoot CalibrationFunction(const JbEntity& e) {
    KvRoot function;
    KvRoot::Resolve<KvRoot::EnclosingOrTypeChain>(KvRoot(JbEntityPtr(const_cast<JbEntity*>(&e)), true),
                                                  KvVorl::calFunction, function, nullptr);
    return function;
}

bool IsHeader(const JbEntity& file) {
    bool header = false;
    KvRoot(JbEntityPtr(const_cast<JbEntity*>(&file)), true).GetBoolean(KvVorl::isHeader, header);
    return header;
}

bool IsAnonymous(const JbEntity& tag) {
    bool anonymous = false;
    KvRoot(JbEntityPtr(const_cast<JbEntity*>(&tag)), true).GetBoolean(KvVorl::anonymous, anonymous);
    return anonymous;
}

bool IsEnumTag(const JbEntity& tag) {
    return KvRoot(JbEntityPtr(const_cast<JbEntity*>(&tag)), true).GetEnum(KvVorl::kind) == KvVorl::kv_enum;
}

// The first entity of `kind` that refers to `e` through `attr`; only that one is consulted.
const JbEntity* FirstReferrer(const JbEntity& e, JbSymbol kind, JbSymbol attr) {
    for (auto it = e.ReferenceBegin(), end = e.ReferenceEnd(); it != end; ++it) {
        const JbEntity* holder = it.Entity();
        if (holder && holder->IsKindOf(kind) && it.ConstAttribute()->Name() == attr)
            return holder;
    }
    return nullptr;
}

struct Files {
    const JbEntity* declaration = nullptr;
    const JbEntity* definition = nullptr;
};

Files FilesOf(const JbEntity& e) {
    Files files;
    if (e.IsKindOf(KvVorl::base)) {
        files = {DeclarationFile(e), DefinitionFile(e)};
        if (files.declaration || files.definition)
            return files;
        // An enumerator lies with its enum tag, an anonymous tag with the first variable of its type.
        const JbEntity* owner = nullptr;
        if (e.IsKindOf(KvVorl::cEnumerator)) {
            owner = FirstReferrer(e, KvVorl::cTag, KvVorl::members);
            if (owner && !IsEnumTag(*owner))
                owner = nullptr;
        } else if (e.IsKindOf(KvVorl::cTag) && IsAnonymous(e)) {
            owner = FirstReferrer(e, KvVorl::cBase, KvVorl::type);
        }
        if (owner)
            files = {DeclarationFile(*owner), DefinitionFile(*owner)};
    } else if (e.IsKindOf(KvVorl::cDefine)) {
        files.definition = DefinitionFile(e);
    } else if (e.IsKindOf(KvVorl::cFile)) {
        (IsHeader(e) ? files.declaration : files.definition) = &e;
    }
    return files;
}

const JbEntity* SubsystemOf(const JbEntity* file) { return file ? Referenced(*file, KvVorl::subsystem) : nullptr; }

// The unit named after the files: the one the default kind asks for, else the subsystem of either file.
void NameAfterFiles(const JbEntity& e, JbSymbol defaultKind, std::string& unit) {
    Files files = FilesOf(e);
    if (defaultKind == KvVorl::headerModule && files.declaration) {
        unit = files.declaration->Name().Str();
        return;
    }
    if (defaultKind == KvVorl::sourceModule && files.definition) {
        unit = files.definition->Name().Str();
        return;
    }
    const JbEntity* subsystem = SubsystemOf(files.declaration);
    if (!subsystem)
        subsystem = SubsystemOf(files.definition);
    if (subsystem)
        unit = subsystem->Name().Str();
}

void NameAfterFunction(const JbEntity& e, JbSymbol defaultKind, std::string& unit) {
    if (!e.IsKindOf(KvVorl::base))
        return;
    KvRoot function = CalibrationFunction(e);
    if (!function.IsValid())
        return;
    if (defaultKind == KvVorl::localFunction) {
        unit = function.GetRepInstanceName(false);
        return;
    }
    const JbEntity* outermost = function.GetEntityPtr().get();
    while (!IsTopLevel(*outermost))
        outermost = outermost->Parent();
    unit = outermost->Name().Str();
}

// The entity-type default of the kind or of its nearest base kind that has one.
const JbEntity* EntityTypeDefault(const JbEntity& e) {
    const JbEntityManager* database = e.GetManager();
    if (!database)
        return nullptr;
    for (const JbMetaEntity* kind = e.Meta(); kind; kind = kind->Parent())
        if (JbEntityPtr found = database->Entity({KvVorl::entityTypeDefault, kind->Name()}))
            return found.get();
    return nullptr;
}

JbSymbol TableUnit(JbSymbol kind) {
    auto it = KvVorl::DefaultConfUnitMap.find(kind);
    if (it == KvVorl::DefaultConfUnitMap.end())
        it = KvVorl::DefaultConfUnitMap.find(KvVorl::empty);
    return it->second;
}

// Unit names become file names: what a file system or the text format would read as a separator, a pattern or
// an extension is replaced.
void ReplaceFileNameCharacters(std::string& unit) {
    for (char& c : unit)
        if (std::string_view("\\/:*?\"<>|.").find(c) != std::string_view::npos)
            c = '_';
}

} // namespace

JbSymbol KvRoot::GetDefaultConfUnit() const {
    const JbEntity& e = TopLevelEntity(Alive());
    JbSymbol defaultKind = KvVorl::headerModule;
    std::string unit;
    if (const JbEntity* found = EntityTypeDefault(e)) {
        KvEntityTypeDefault defaults(JbEntityPtr(const_cast<JbEntity*>(found)), true);
        defaultKind = KvVorl::null;
        defaults.GetSemDefaultKind(defaultKind);
        defaults.GetSemDefaultUnit(unit);
    } else {
        unit = TableUnit(e.Kind()).Str();
    }
    if (defaultKind == KvVorl::entityName)
        unit = e.Name().Str();
    else if (defaultKind == KvVorl::subsystem && e.IsKindOf(KvVorl::subsystem))
        unit = e.Name().Str();
    else if (defaultKind == KvVorl::mainFunction || defaultKind == KvVorl::localFunction)
        NameAfterFunction(e, defaultKind, unit);
    else if (defaultKind == KvVorl::subsystem || defaultKind == KvVorl::headerModule ||
             defaultKind == KvVorl::sourceModule)
        NameAfterFiles(e, defaultKind, unit);
    ReplaceFileNameCharacters(unit);
    return unit.empty() ? TableUnit(KvVorl::empty) : JbSymbol::Intern(unit);
}

KvConfigurationUnit KvRoot::GetCurrentConfUnit() const {
    JbUnit* unit = Alive().DefaultUnit();
    KvManager* manager = GetKvManager();
    if (!unit || !manager)
        return {};
    return manager->GetConfUnit(unit->Name(), true);
}

namespace {

// Makes the configuration unit `name` at the top level and registers it, as the checked creation of the editing
// transactions does for a configuration unit.
void CreateConfigurationUnit(KvManager& manager, JbSymbol name) {
    if (!JbProjectDescription::IsValidUnitName(name.Text())) {
        manager.SemError(Msg::InvalidUnitName, name.Text());
        return;
    }
    JbEntityPtr created = manager.GetJbManager().AddEntity({KvVorl::configurationUnit, name});
    if (!created)
        return;
    KvConfigurationUnit unit(created);
    if (!unit.SynchronizeWithProjectDescriptionManager()) {
        const std::string text =
            "Creation of '" + unit.GetRepName() + "' failed -> please exit KAZ without saving the database";
        unit.SemInternalError(Msg::UnexpectedError, text);
    }
}

} // namespace

void KvRoot::SetDefaultConfUnit() {
    const JbEntity& e = Alive();
    KvManager* manager = GetKvManager();
    if (e.IsKindOf(KvVorl::configurationUnit) || !manager)
        return;
    KvConfigurationUnit target;
    if (IsTopLevel(e)) {
        JbSymbol name = GetDefaultConfUnit();
        if (!manager->HasConfUnit(name))
            CreateConfigurationUnit(*manager, name);
        target = manager->GetConfUnit(name, true);
    } else {
        target = KvRoot(JbEntityPtr(e.Parent()), true).GetCurrentConfUnit();
    }
    // A unit that could not be made leaves the entity where it is.
    if (target.IsValid() && GetCurrentConfUnit() != target)
        target.MoveToMe(*this);
}

// ---------------------------------------------------------------------------------------------------------------
// The mirrors of the database units

namespace {

JbUnit* DatabaseUnit(const KvRoot& mirror) {
    JbEntityManager* database = mirror.GetEntityPtr()->GetManager();
    return database ? database->Unit(mirror.InstanceName()) : nullptr;
}

} // namespace

KvConfigurationUnit KvConfigurationUnit::GetUpdateUnit() const {
    JbUnit* unit = DatabaseUnit(*this);
    KvManager* manager = GetKvManager();
    if (!unit || !unit->UpdateUnit() || !manager)
        return {};
    return manager->GetConfUnit(unit->UpdateUnit()->Name(), false);
}

bool KvConfigurationUnit::MoveToMe(KvRoot& entity) {
    JbSymbol kind = entity.TypeName();
    if (kind == KvVorl::configurationUnit || kind == KvVorl::project) {
        entity.SemError(Msg::UnitOrProjectNotMovable);
        return false;
    }
    if (entity.ReadOnly()) {
        SemError(Msg::ReadOnly, entity.GetRepName());
        return false;
    }
    JbUnit* unit = DatabaseUnit(*this);
    // A read-only unit that received entities could never be saved again, and with it nothing else.
    if (ReadOnly() || (unit && unit->IsReadOnly())) {
        SemError(Msg::ReadOnly, GetRepName());
        return false;
    }
    return unit && entity.GetEntityPtr()->RecursiveSetToUnit(unit, false);
}

bool KvConfigurationUnit::SynchronizeWithProjectDescriptionManager() {
    JbEntity& e = Alive();
    KvManager* manager = GetKvManager();
    // A unit's name becomes a file name inside the project directory: it must not lead out of it, nor onto the
    // description, the schema or the lock file.
    if (!manager || !JbProjectDescription::IsValidUnitName(e.Name().Text()))
        return false;
    JbEntityManager& database = manager->GetJbManager();
    JbUnit* unit = database.AddUnit(e.Name());
    // A unit of exactly this name that has lost its mirror is taken over rather than refused.
    if (!unit)
        unit = database.Unit(e.Name());
    if (!unit)
        return false;
    std::string path, workPath;
    if (!manager->_CreatePaths(unit->Name(), path, workPath))
        return false;
    SetPathName(path);
    return e.RecursiveSetToUnit(database.GetProDat(), false);
}
