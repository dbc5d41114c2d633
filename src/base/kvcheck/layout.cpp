// The checks of the mapping schemes.

#include "vorl/layout.h"
#include "vorl/check.h"

#include <initializer_list>

namespace {

// Each kind of scheme lays out one sort of object, so the flags of the other sorts must stay empty.
bool UnusedFlagsStayEmpty(KvMappingScheme& scheme, std::initializer_list<JbSymbol> unused, std::int32_t level,
                          KvINames& names, const KvICheckOptions& options, std::string name) {
    // The qualified name binds this call to the check shared by the schemes, whatever kind is
    // passed in; a dispatch by the object's own kind would lead back into the override that called
    // here. The name is handed over as a copy because the flag test below needs it again.
    bool passed = scheme.KvMappingScheme::ImplCheck(level, names, options, name);
    if (level & kvCheckBasic) {
        KvINames mustStayEmpty;
        for (JbSymbol attribute : unused)
            mustStayEmpty += attribute;
        // The flag test stands before passed, so it runs even after the shared check has failed,
        // and names can gather the faults of both.
        passed = KvVorl::CheckAttributesNotSet(scheme, mustStayEmpty, names, name) && passed;
    }
    return passed;
}

} // namespace

bool KvMappingSchemeOnline::ImplCheck(std::int32_t level, KvINames& names, const KvICheckOptions& options,
                                      std::string name) {
    return UnusedFlagsStayEmpty(*this, {KvVorl::byRows, KvVorl::alternate, KvVorl::isEmbedded, KvVorl::isArray}, level,
                                names, options, std::move(name));
}

bool KvMappingSchemeParameter::ImplCheck(std::int32_t level, KvINames& names, const KvICheckOptions& options,
                                         std::string name) {
    return UnusedFlagsStayEmpty(*this, {KvVorl::byRows, KvVorl::alternate, KvVorl::isEmbedded, KvVorl::isArray}, level,
                                names, options, std::move(name));
}

bool KvMappingSchemeCBase::ImplCheck(std::int32_t level, KvINames& names, const KvICheckOptions& options,
                                     std::string name) {
    return UnusedFlagsStayEmpty(*this, {KvVorl::byRows, KvVorl::alternate, KvVorl::isEmbedded, KvVorl::isArray}, level,
                                names, options, std::move(name));
}

// An axis may be embedded and may be an array, so those two flags are missing from its list; the
// flags for value blocks, library bits and ASCII are refused instead.
bool KvMappingSchemeAxis::ImplCheck(std::int32_t level, KvINames& names, const KvICheckOptions& options,
                                    std::string name) {
    return UnusedFlagsStayEmpty(
        *this, {KvVorl::byRows, KvVorl::alternate, KvVorl::isValBlk, KvVorl::isLibBit, KvVorl::isAscii}, level, names,
        options, std::move(name));
}

// Only a map may set byRows and alternate, which the four other kinds refuse. Unlike an axis it
// must not be embedded.
bool KvMappingSchemeMap::ImplCheck(std::int32_t level, KvINames& names, const KvICheckOptions& options,
                                   std::string name) {
    return UnusedFlagsStayEmpty(*this, {KvVorl::isValBlk, KvVorl::isLibBit, KvVorl::isAscii, KvVorl::isEmbedded}, level,
                                names, options, std::move(name));
}
