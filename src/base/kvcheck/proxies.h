#pragma once
// The check of the interface data that an entity carries, shared by every kind that carries them.

#include "vorl/check.h"
#include "vorl/ifdata.h"

namespace kvcheck {

/// Checks each proxy of `proxies` against its template within `scope`, each template's data once: a second proxy
/// for the same template is reported (2309) and not checked again. Proxies without template are passed over.
void IfDataPasses(const KvAttributeArrayEmbedded<KvIfDataProxy>& proxies, JbSymbol scope, Findings& findings);

} // namespace kvcheck
