// Configuration units: the default unit of every entity, the unit it lies in, and the mirror entities of the
// database units.

#include "vorl/cal.h"
#include "vorl/cdesc.h"
#include "vorl/manager.h"
#include "vorl/messages.h"
#include "vorl/project.h"
#include "vorl/transaction.h"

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

// The first entity of `kind` that refers to `e` through `attr`; only that one is consulted.
KvBase FirstReferrer(const JbEntity& e, JbSymbol kind, JbSymbol attr) {
    for (auto it = e.ReferenceBegin(), end = e.ReferenceEnd(); it != end; ++it) {
        JbEntity* holder = it.Entity();
        if (holder && holder->IsKindOf(kind) && it.ConstAttribute()->Name() == attr)
            return KvBase(JbEntityPtr(holder), true);
    }
    return {};
}

struct Files {
    KvCFile declaration, definition;
};

bool FilesOf(const KvBase& e, Files& files) {
    bool declared = e.GetSemDeclFile(files.declaration);
    bool defined = e.GetSemDefFile(files.definition);
    return declared || defined;
}

Files FilesOf(const JbEntity& entity) {
    JbEntityPtr e(const_cast<JbEntity*>(&entity));
    Files files;
    if (entity.IsKindOf(KvVorl::base)) {
        if (FilesOf(KvBase(e, true), files))
            return files;
        // An enumerator lies with its enum tag, an anonymous tag with the first variable of its type.
        KvBase owner;
        if (entity.IsKindOf(KvVorl::cEnumerator)) {
            owner = FirstReferrer(entity, KvVorl::cTag, KvVorl::members);
            JbSymbol tagKind;
            if (owner.GetEntityPtr() &&
                !(KvCTag(owner.GetEntityPtr(), true).GetKind(tagKind) && tagKind == KvVorl::kv_enum))
                owner = {};
        } else if (entity.IsKindOf(KvVorl::cTag) && KvCTag(e, true).GetAnonymous()) {
            owner = FirstReferrer(entity, KvVorl::cBase, KvVorl::type);
        }
        if (owner.GetEntityPtr())
            FilesOf(owner, files);
    } else if (entity.IsKindOf(KvVorl::cDefine)) {
        KvCDefine(e, true).GetSemDefFile(files.definition);
    } else if (entity.IsKindOf(KvVorl::cFile)) {
        KvCFile file(e, true);
        // A file that does not say is a definition file.
        bool header = false;
        file.GetSemIsHeader(header);
        (header ? files.declaration : files.definition) = file;
    }
    return files;
}

bool SubsystemOf(const KvCFile& file, KvSubsystem& subsystem) {
    return file.GetEntityPtr() && file.GetSemSubsystem(subsystem);
}

// The unit named after the files: the one the default kind asks for, else the subsystem of either file.
void NameAfterFiles(const JbEntity& e, JbSymbol defaultKind, std::string& unit) {
    Files files = FilesOf(e);
    if (defaultKind == KvVorl::headerModule && files.declaration.GetEntityPtr()) {
        unit = files.declaration.InstanceName().Str();
        return;
    }
    if (defaultKind == KvVorl::sourceModule && files.definition.GetEntityPtr()) {
        unit = files.definition.InstanceName().Str();
        return;
    }
    KvSubsystem subsystem;
    if (SubsystemOf(files.declaration, subsystem) || SubsystemOf(files.definition, subsystem))
        unit = subsystem.InstanceName().Str();
}

void NameAfterFunction(const JbEntity& e, JbSymbol defaultKind, std::string& unit) {
    if (!e.IsKindOf(KvVorl::base))
        return;
    KvCalFunction function;
    if (!KvBase(JbEntityPtr(const_cast<JbEntity*>(&e)), true).GetSemCalFunction(function))
        return;
    if (defaultKind == KvVorl::localFunction) {
        unit = function.GetRepInstanceName(false);
        return;
    }
    for (KvCalFunction outer; function.GetParent(outer);)
        function = outer;
    unit = function.InstanceName().Str();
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
    if (defaultKind == KvVorl::entityName || (defaultKind == KvVorl::subsystem && e.IsKindOf(KvVorl::subsystem)))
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

bool HasUpdateUnits(const JbEntityManager& database) {
    for (auto unit = database.UnitBegin(); unit != database.UnitEnd(); ++unit)
        if ((*unit)->UpdateUnit())
            return true;
    return false;
}

// Whether `unit` is the configuration unit that GetCurrentConfUnit answers for `e`. Without update units each
// chain ends where it starts, so the answer is the first unit named like e's database unit, ignoring case: it is
// `unit` exactly when the two names are alike. This spares the lookup of the unknown unit, where every new entity
// lies and whose name no configuration unit bears, and which would compare every unit with that name.
bool IsCurrentConfUnit(const JbEntity& e, const KvConfigurationUnit& unit) {
    const JbEntityManager* database = e.GetManager();
    const JbUnit* current = e.DefaultUnit();
    if (!database || HasUpdateUnits(*database))
        return KvRoot(JbEntityPtr(const_cast<JbEntity*>(&e)), true).GetCurrentConfUnit() == unit;
    return current && kvvorl::EqualsIgnoringCase(current->Name().Text(), unit.InstanceName().Text());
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
        // The unit is made as any other top-level entity, with the name rules and the registration that the
        // creation applies; a refusal is reported there and leaves the entity where it is.
        target = manager->GetConfUnit(name, true);
        if (!target.IsValid()) {
            KvTransaction::Create(KvRoot(manager->GetEntityPtr(), true), KvVorl::configurationUnit, name.Str(), 0,
                                  KvTransaction::CM_CHECKED);
            target = manager->GetConfUnit(name, true);
        }
    } else {
        target = KvRoot(JbEntityPtr(e.Parent()), true).GetCurrentConfUnit();
    }
    // A unit that could not be made leaves the entity where it is.
    if (target.IsValid() && !IsCurrentConfUnit(e, target))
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
