// The checks of the project's own entities: configuration units, the project info and the project settings.

#include "vorl/project.h"
#include "vorl/cdesc.h"
#include "vorl/check.h"
#include "vorl/conv.h"
#include "vorl/ifdata.h"
#include "vorl/manager.h"
#include "vorl/messages.h"

#include "kvcheck/proxies.h"

#include <initializer_list>

namespace {

// A unit passes only if the manager, asked for the entity's own name, returns a unit that bears
// exactly that name; an answer under another name counts as no match.
void UnitIsInUse(const KvConfigurationUnit& unit, Findings& findings) {
    const JbEntity& e = *unit.GetEntityPtr();
    const JbUnit* own = e.GetManager()->Unit(e.Name());
    if (own && own->Name() == e.Name())
        return;
    // The default unit only serves the message, to tell where the entity is held; without one the
    // message gets an empty name.
    const JbUnit* holder = e.DefaultUnit();
    const std::string holderName(holder ? holder->Name().Text() : std::string_view());
    unit.SemInternalError(Msg::UnitNotUsed, unit.GetRepName(), holderName);
    // An entity that mirrors no unit cannot be saved where it claims to be, whatever the application answers.
    findings.Fail();
}

// The identification texts, each checked even after a fault in an earlier one.
const JbSymbol* const infoTexts[] = {&KvVorl::name,          &KvVorl::longName,      &KvVorl::ecu,
                                     &KvVorl::projectNumber, &KvVorl::projectStatus, &KvVorl::versionStructure,
                                     &KvVorl::versionSerial, &KvVorl::variant,       &KvVorl::versionStatus,
                                     &KvVorl::customer,      &KvVorl::desVersion};

// A default format must parse (the format check reports why not) and print what its setting is for.
void FormatIsOfItsKind(const KvProjectSettings& settings, JbSymbol attribute, Findings& findings,
                       std::initializer_list<KvNumFormat::FormatType> kinds, std::uint32_t wrongKind) {
    std::string format;
    KvManager* manager = settings.GetKvManager();
    // A setting that is not set passes, as does one whose settings have no manager to parse the
    // format with.
    if (!manager || !settings.GetString(attribute, format, 0))
        return;
    KvNumFormat::FormatType type = KvNumFormat::FormatNone;
    if (!KvNumFormat::CheckFormat(format, type, *manager, true, "")) {
        findings.Names().Add(attribute);
        findings.Fail();
    }
    // One match is enough. The number format setting accepts real and integer, so a string format
    // runs through the loop and is reported with the message the caller chose.
    for (KvNumFormat::FormatType kind : kinds)
        if (type == kind)
            return;
    findings.Error(wrongKind, format).Blame(attribute);
}

// A file that does not say whether it is a header is taken for none.
bool IsHeader(const KvCFile& file) {
    bool header = false;
    return file.GetSemIsHeader(header) && header;
}

// Settings without a declaration file pass. A file that does not say whether it is a header is
// reported here, but accepted as a definition file below.
void DeclarationFileIsAHeader(const KvProjectSettings& settings, Findings& findings) {
    KvCFile file;
    if (settings.GetDeclFile(file) && !IsHeader(file))
        findings.Error(Msg::DeclFileNotHeader, file.GetRepName()).Blame(KvVorl::declFile);
}

// Serves both the ordinary and the static definition file; the attribute passed in selects the
// file and is also the one blamed.
void DefinitionFileIsNoHeader(const KvProjectSettings& settings, JbSymbol attribute, Findings& findings) {
    KvCFile file;
    if (settings.GetEntity(attribute, file, 0) && IsHeader(file))
        findings.Error(Msg::DefFileIsHeader, file.GetRepName()).Blame(attribute);
}

} // namespace

bool KvProjectSettings::ImplCheck(std::int32_t level, KvINames& names, const KvICheckOptions& options,
                                  std::string name) {
    // The generic check has to come before findings is built, because the name is moved away
    // there; its result is kept in a local and joined in afterwards.
    const bool generic = KvEntity::ImplCheck(level, names, options, name);
    Findings findings(*this, level, names, options, std::move(name));
    findings.And(generic);
    // The checks from here on do not look at the level: they run on every call, and each runs even
    // if an earlier one failed.
    FormatIsOfItsKind(*this, KvVorl::stringFormat, findings, {KvNumFormat::FormatString}, Msg::NotStringFormat);
    FormatIsOfItsKind(*this, KvVorl::numberFormat, findings, {KvNumFormat::FormatReal, KvNumFormat::FormatInteger},
                      Msg::NotNumberFormat);
    DeclarationFileIsAHeader(*this, findings);
    DefinitionFileIsNoHeader(*this, KvVorl::defFile, findings);
    DefinitionFileIsNoHeader(*this, KvVorl::staticDefFile, findings);
    return findings.Passed();
}

bool KvConfigurationUnit::ImplCheck(std::int32_t level, KvINames& names, const KvICheckOptions& options,
                                    std::string name) {
    const bool generic = KvEntity::ImplCheck(level, names, options, name);
    Findings findings(*this, level, names, options, std::move(name));
    findings.And(generic);
    // Only the search for the unit depends on the basic level; at other levels the generic result
    // alone decides.
    if (findings.Level(kvCheckBasic))
        UnitIsInUse(*this, findings);
    return findings.Passed();
}

bool KvProjectInfo::ImplCheck(std::int32_t level, KvINames& names, const KvICheckOptions& options, std::string name) {
    const bool generic = KvEntity::ImplCheck(level, names, options, name);
    Findings findings(*this, level, names, options, std::move(name));
    findings.And(generic);
    for (const JbSymbol* attribute : infoTexts)
        findings.And(CheckProjectInfoString(*attribute, names, findings.Name()));
    // The interface data is looked at only when the generic check and all the texts have passed,
    // so a fault in a text keeps faults in the data from being reported in the same run. An entity
    // whose type is exactly projectInfo has its data checked in the global scope, any other kind
    // in the scope of its own type name.
    KvAttributeArrayEmbedded<KvIfDataProxy> proxies;
    if (findings.Passed() && GetIfData(proxies))
        kvcheck::IfDataPasses(proxies, TypeName() == KvVorl::projectInfo ? KvVorl::global : TypeName(), findings);
    return findings.Passed();
}
