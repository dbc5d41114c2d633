#pragma once
// The conversion builder for the callers that name the entity in its messages with a text made on demand, and the
// direct table lookups over a table attribute of the caller's choice.

#include "vorl/conv.h"

#include "kvvorl/library.h"

namespace kvconv {

/// KvVorl::BuildIConversion, with `name` opening the messages; the name is made only when one is sent.
bool BuildIConversion(KvIConversion& conv, double lower, double upper, const KvBase& base,
                      const KvConversion& conversion, bool stringConversion, std::int32_t stringLen, bool* ok,
                      const kvvorl::LazyText& name);

/// KvVorl::HexToString and KvVorl::HexToPhys over the rows of `table`, an attribute of `entity` that holds
/// string-table or number-table rows.
bool LookupText(const KvRoot& entity, JbSymbol table, JbSymbol kind, double hex, std::string& text);
bool LookupPhys(const KvRoot& entity, JbSymbol table, JbSymbol kind, double hex, double& phys);

} // namespace kvconv
