// The checks of the project's own entities: configuration units and the project info.

#include "vorl/project.h"
#include "vorl/check.h"
#include "vorl/manager.h"
#include "vorl/messages.h"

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

void IfDataTemplatesAreDistinct(const KvProjectInfo& info, Findings& findings) {
    KvAttributeArrayEmbedded<KvIfDataProxy> proxies;
    if (!info.GetIfData(proxies))
        return;
    std::set<JbSymbol> used;
    for (std::uint32_t i = 0; i < proxies.Size(); ++i) {
        KvIfDataProxy proxy = proxies.Get(i);
        KvRoot templ;
        if (!proxy.GetEntityPtr() || !proxy.GetEntity(KvVorl::kv_template, templ))
            continue;
        if (!used.insert(templ.InstanceName()).second)
            findings.Error(Msg::IfDataTemplateTwice, templ.GetRepName()).Blame(KvVorl::ifData);
    }
}

} // namespace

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
        IfDataTemplatesAreDistinct(*this, findings);
    return findings.Passed();
}
