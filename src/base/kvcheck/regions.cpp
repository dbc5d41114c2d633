// The check of memory regions: the interface data attached to a region.

#include "vorl/check.h"
#include "vorl/ifdata.h"
#include "vorl/layout.h"
#include "vorl/messages.h"

#include <set>

namespace {

// Each template's data are checked once; a second proxy for the same template is a fault of its own.
void IfDataPasses(const KvMemRegion& region, Findings& findings) {
    KvAttributeArrayEmbedded<KvIfDataProxy> proxies;
    if (!region.GetIfData(proxies))
        return;
    std::set<JbSymbol> used;
    for (std::uint32_t i = 0; i < proxies.Size(); ++i) {
        KvIfDataProxy proxy = proxies.Get(i);
        KvIfDataTemplate templ;
        if (!proxy.GetEntityPtr() || !proxy.GetTemplate(templ))
            continue;
        if (!used.insert(templ.InstanceName()).second)
            findings.Error(Msg::IfDataTemplateTwice, templ.GetRepName()).Blame(KvVorl::ifData);
        else
            findings.And(proxy._Check(findings.LevelBits(), findings.Names(), findings.Options(), findings.Name(),
                                      region.TypeName()));
    }
}

} // namespace

bool KvMemRegion::ImplCheck(std::int32_t level, KvINames& names, const KvICheckOptions& options, std::string name) {
    if (!KvEntity::ImplCheck(level, names, options, name))
        return false;
    Findings findings(*this, level, names, options, std::move(name));
    IfDataPasses(*this, findings);
    return findings.Passed();
}
