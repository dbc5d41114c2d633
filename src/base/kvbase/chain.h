#pragma once
// The steps along the links of types and instances that the sources of this folder share.

#include "vorl/cdesc.h"
#include "vorl/inherit.h"

#include <cstdint>
#include <vector>

namespace kvbase {

/// The entity that `attr` refers to at position 0, when it is neither removed nor a placeholder.
inline bool Link(const KvRoot& from, JbSymbol attr, KvBase& to) { return from.GetEntity(attr, to, 0); }
/// The type link: `type`, or with `useElemType` the element type of an instrumentation entity without `type`.
bool TypeLink(const KvRoot& from, KvBase& to, bool useElemType);
/// The next entity along instanceOf, else along the type link.
bool AnyLink(const KvBase& from, KvBase& to);
/// Whether the entity is an array element, named by its bracketed indices.
bool IsArrayElement(const KvRoot& entity);
/// Ends a walk with message 1003 for `reached` once it has taken as many steps as a chain may have.
void Bound(std::int32_t steps, const KvRoot& reached);

/// The entities that a search along KvRoot::TypeChain from one entity reaches, in the order in which it reaches
/// them: the entity itself, its definition's chain, then its type's or element type's chain. They are found as the
/// searches ask for them and kept for one call, so that several searches from the same entity read each link once;
/// at the bound, the step that a search would end with message 1003 ends every search that takes it.
class TypeChainEntities {
public:
    explicit TypeChainEntities(const KvRoot& from) : from_(from) {}
    /// The chain of an entity that is known to have neither a definition nor a type link: it holds the entity alone.
    static TypeChainEntities Alone(const KvRoot& from) {
        TypeChainEntities chain(from);
        chain.open_ = false;
        return chain;
    }

    /// The k-th entity reached, or null past the last.
    const KvRoot* At(std::size_t k) {
        if (k == 0)
            return &from_;
        while (reached_.size() < k && Step()) {
        }
        return k <= reached_.size() ? &reached_[k - 1] : nullptr;
    }

private:
    bool Step();
    bool Enter(const KvBase& next);
    const KvRoot& Last() const { return reached_.empty() ? from_ : reached_.back(); }

    const KvRoot& from_;
    bool open_ = true; // the links of the last entity reached are unread
    std::vector<KvBase> reached_;
    std::vector<KvBase> pending_; // entities whose definition's chain is searched, their type link unread
};

/// Resolve<TypeChain> of `attr` without a word, along entities that other searches of the same call may share.
template <class T> bool FindAlong(TypeChainEntities& chain, JbSymbol attr, T& out) {
    for (std::size_t k = 0; const KvRoot* e = chain.At(k); ++k)
        if (KvRoot::ValueForm<T>::Read(*e, attr, out, 0))
            return true;
    return false;
}

} // namespace kvbase
