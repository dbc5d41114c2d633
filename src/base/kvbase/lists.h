#pragma once
// The list getters that the C-language kinds share: a list as the entity sees it, or its own list for writing.

#include "ormlib/entity.h"

#include "kvvorl/library.h"

namespace kvbase {

/// Whether the entity or its template has the attribute, even an empty one.
inline bool HasList(const JbEntity& entity, JbSymbol attr) { return !entity.ConstAttribute(attr).IsNull(); }

/// The list as the entity sees it, read-only; an invalid wrapper where there is none, and nothing is created.
template <class List> List ReadList(const JbEntity& entity, JbSymbol attr) {
    KvListView seen = KvListView::Of(entity, attr);
    return seen.attribute ? List(seen) : List();
}

/// The entity's own list for writing: where the entity sees only its template's, a copy of that one.
template <class List> List WriteList(JbEntity& entity, JbSymbol attr) { return List(kvvorl::OwnList(entity, attr)); }

} // namespace kvbase
