#pragma once
// Whether the kind of an entity's conversion fits the type of a number format: what number types and
// instrumentation entities share.

#include "vorl/conv.h"
#include "vorl/messages.h"

#include <string>

namespace kvcheck {

inline bool IsStringKind(JbSymbol kind) { return kind == KvVorl::stringRange || kind == KvVorl::stringMask; }
inline bool IsTableKind(JbSymbol kind) { return kind == KvVorl::interpolationTable || kind == KvVorl::discreteTable; }

/// True unless the entity's semantic conversion has a kind that cannot be shown in a format of `type`: a string
/// kind in a number format, a table in a text format. A misfit is reported (2016) with `where()` naming the
/// entity, and the answer is the report's.
template <class Entity, class Where>
bool ConversionFitsFormat(const Entity& entity, KvNumFormat::FormatType type, Where where) {
    KvConversion conversion;
    JbSymbol kind;
    if (!entity.GetSemConversion(conversion) || !conversion.GetKind(kind))
        return true;
    const bool numeric = type == KvNumFormat::FormatReal || type == KvNumFormat::FormatInteger;
    if (!(numeric && IsStringKind(kind)) && !(type == KvNumFormat::FormatString && IsTableKind(kind)))
        return true;
    KvNumFormat format;
    const std::string formatName = entity.GetSemNumFormat(format) ? format.GetRepName() : std::string();
    return entity.SemError(Msg::ConversionFormatMismatch, kind.Str(), conversion.GetRepName(), where(), formatName);
}

} // namespace kvcheck
