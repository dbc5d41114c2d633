// The checks of the project's own entities: configuration units, the project info and the project settings.

#include "vorl/project.h"
#include "vorl/cdesc.h"
#include "vorl/check.h"
#include "vorl/conv.h"
#include "vorl/ifdata.h"
#include "vorl/manager.h"
#include "vorl/messages.h"

#include <initializer_list>
#include <set>

namespace {

void UnitIsInUse(const KvConfigurationUnit& unit, Findings& findings) {
    const JbEntity& e = *unit.GetEntityPtr();
    const JbUnit* own = e.GetManager()->Unit(e.Name());
    if (own && own->Name() == e.Name())
        return;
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

// Each template's data are checked once; a second proxy for the same template is a fault of its own.
void IfDataPasses(KvProjectInfo& info, Findings& findings) {
    KvAttributeArrayEmbedded<KvIfDataProxy> proxies;
    if (!info.GetIfData(proxies))
        return;
    const JbSymbol scope = info.TypeName() == KvVorl::projectInfo ? KvVorl::global : info.TypeName();
    std::set<JbSymbol> used;
    for (std::uint32_t i = 0; i < proxies.Size(); ++i) {
        KvIfDataProxy proxy = proxies.Get(i);
        KvIfDataTemplate templ;
        if (!proxy.GetEntityPtr() || !proxy.GetTemplate(templ))
            continue;
        if (!used.insert(templ.InstanceName()).second)
            findings.Error(Msg::IfDataTemplateTwice, templ.GetRepName()).Blame(KvVorl::ifData);
        else
            findings.And(
                proxy._Check(findings.LevelBits(), findings.Names(), findings.Options(), findings.Name(), scope));
    }
}

// A default format must parse (the format check reports why not) and print what its setting is for.
void FormatIsOfItsKind(const KvProjectSettings& settings, JbSymbol attribute, Findings& findings,
                       std::initializer_list<KvNumFormat::FormatType> kinds, std::uint32_t wrongKind) {
    std::string format;
    KvManager* manager = settings.GetKvManager();
    if (!manager || !settings.GetString(attribute, format, 0))
        return;
    KvNumFormat::FormatType type = KvNumFormat::FormatNone;
    if (!KvNumFormat::CheckFormat(format, type, *manager, true, "")) {
        findings.Names().Add(attribute);
        findings.Fail();
    }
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

void DeclarationFileIsAHeader(const KvProjectSettings& settings, Findings& findings) {
    KvCFile file;
    if (settings.GetDeclFile(file) && !IsHeader(file))
        findings.Error(Msg::DeclFileNotHeader, file.GetRepName()).Blame(KvVorl::declFile);
}

void DefinitionFileIsNoHeader(const KvProjectSettings& settings, JbSymbol attribute, Findings& findings) {
    KvCFile file;
    if (settings.GetEntity(attribute, file, 0) && IsHeader(file))
        findings.Error(Msg::DefFileIsHeader, file.GetRepName()).Blame(attribute);
}

} // namespace

bool KvProjectSettings::ImplCheck(std::int32_t level, KvINames& names, const KvICheckOptions& options,
                                  std::string name) {
    const bool generic = KvEntity::ImplCheck(level, names, options, name);
    Findings findings(*this, level, names, options, std::move(name));
    findings.And(generic);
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
    if (findings.Passed())
        IfDataPasses(*this, findings);
    return findings.Passed();
}
