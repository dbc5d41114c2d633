// The check of memory regions: the interface data attached to a region.

#include "vorl/check.h"
#include "vorl/ifdata.h"
#include "vorl/layout.h"
#include "vorl/messages.h"

#include "kvcheck/proxies.h"

bool KvMemRegion::ImplCheck(std::int32_t level, KvINames& names, const KvICheckOptions& options, std::string name) {
    if (!KvEntity::ImplCheck(level, names, options, name))
        return false;
    Findings findings(*this, level, names, options, std::move(name));
    KvAttributeArrayEmbedded<KvIfDataProxy> proxies;
    if (GetIfData(proxies))
        kvcheck::IfDataPasses(proxies, TypeName(), findings);
    return findings.Passed();
}
