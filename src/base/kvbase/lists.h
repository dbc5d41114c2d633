#pragma once
// The list getters that the C-language kinds share: a list as the entity sees it, or its own list for writing.

#include "ormlib/entity.h"

namespace kvbase {

/// Whether the entity or its template has the attribute, even an empty one.
inline bool HasList(const JbEntity& entity, JbSymbol attr) { return !entity.ConstAttribute(attr).IsNull(); }

/// The list as the entity sees it, read-only; an invalid wrapper where there is none, and nothing is created.
template <class List> List ReadList(const JbEntity& entity, JbSymbol attr) {
    JbConstAttributePtr seen = entity.ConstAttribute(attr);
    return seen ? List(seen) : List();
}

/// The entity's own list, made empty where it has none.
template <class List> List WriteList(JbEntity& entity, JbSymbol attr) { return List(entity.Attribute(attr)); }

} // namespace kvbase
