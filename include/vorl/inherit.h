#pragma once
// The searches of the semantic getters: where a value is looked for when the entity does not hold it, in which
// form it is read, and how the value-origin flags are filled.
//
// A value is the entity's own when the entity or its template holds it. A search goes on from there along one
// chain of other entities, each step read afresh from the database:
//
//   TemplateChain         no further: the own value alone
//   EnclosingChain        the enclosing entities, from the direct parent up to the top-level entity
//   ParentsChain          the same, for the values that only the enclosing entities supply (group and variant
//                         criterion of a member): its count starts at the parent rather than at the entity
//   TypeChain             instanceOf, then type (whose answer stands), else the element type of an
//                         instrumentation entity
//   EnclosingOrTypeChain  the enclosing entities' own values, then the same along instanceOf, then the type
//                         chain of the type or element type
//
// One counter bounds a search: each chain counts its steps, and the step that finds the counter at
// KvVorl::Max_Type_Level ends the search with the terminating message 1003 for the entity in hand. No text is
// built on the way.
//
// A chain is a struct with two static members over a search `look`:
//   Start(entity, look)   the search beyond the entity's own value, at the start of a getter
//   Beyond(entity, look)  the search beyond an entity reached on the way
// Beyond calls look.Count() for a counted step and look.Enter(next, Chain{}) to go on with `next`: the bound
// is tested, `next`'s own value read, then Chain::Beyond(next). Another chain is another such struct.
//
// A form reads one entity's own value: a struct with
//   static bool Read(const KvRoot& entity, JbSymbol attr, T& out, std::uint32_t pos)
// that writes `out` only when it answers true. KvRoot::ValueForm<T> is the form that the output type implies:
// an integer, a real, a boolean, an enumerator's name, a referenced entity (any handle), the attribute itself
// (JbConstAttributePtr), a list (a wrapper) or the member path of a path value (KvMemberPath). The others are
// named: MlText, RoundedReal, Text, ValueCount and PathEntity.

#include "vorl/entity.h"
#include "vorl/values.h"
#include "vorl/wrappers.h"

#include <concepts>
#include <cstdint>
#include <string>
#include <type_traits>

namespace kvvorl {

/// One search: what is looked for, and the steps taken so far.
template <class Form, class T> class Search {
public:
    Search(JbSymbol attr, T& out, std::uint32_t pos) : attr_(attr), out_(out), pos_(pos) {}

    /// Whether `entity` itself (or its template) holds the value; when it does, the value is in the output.
    bool Own(const KvRoot& entity) { return Form::Read(entity, attr_, out_, pos_); }
    /// Ends the search with message 1003 for `entity` once the steps have reached the bound.
    void Bound(const KvRoot& entity) const {
        if (steps_ >= KvVorl::Max_Type_Level)
            entity.MaxLevelTerminate();
    }
    void Count() { ++steps_; }
    /// Goes on with `next` along `Chain`.
    template <class Chain> bool Enter(const KvRoot& next, Chain) {
        Bound(next);
        return Own(next) || Chain::Beyond(next, *this);
    }

private:
    JbSymbol attr_;
    T& out_;
    std::uint32_t pos_;
    std::int32_t steps_ = 0;
};

/// The entity that `attr` of `from` refers to at position 0, when it is neither removed nor a placeholder.
inline bool Link(const KvRoot& from, JbSymbol attr, KvRoot& to) { return from.GetEntity(attr, to, 0); }

/// The enclosing entity: the parent, unless that is the database itself.
inline bool Enclosing(const KvRoot& of, KvRoot& parent) {
    JbEntity* p = of.GetEntityPtr()->Parent();
    if (!p || !p->Parent())
        return false;
    parent = KvRoot(JbEntityPtr(p), true);
    return true;
}

} // namespace kvvorl

// ---------------------------------------------------------------------------------------------------------------
// Chains

struct KvRoot::TemplateChain {
    template <class Look> static bool Start(const KvRoot&, Look&) { return false; }
    template <class Look> static bool Beyond(const KvRoot&, Look&) { return false; }
};

struct KvRoot::EnclosingChain {
    // As every chain, the search is bounded from the entity itself, so that a top-level entity reaches the bound
    // too and each parent is tested with one step more than its child.
    template <class Look> static bool Start(const KvRoot& entity, Look& look) {
        look.Bound(entity);
        return Beyond(entity, look);
    }
    template <class Look> static bool Beyond(const KvRoot& entity, Look& look) {
        look.Count();
        KvRoot parent;
        return kvvorl::Enclosing(entity, parent) && look.Enter(parent, EnclosingChain{});
    }
};

struct KvRoot::ParentsChain {
    // The values that only the enclosing entities supply begin their count at the parent: the entity itself is
    // not tested against the bound, and a top-level entity has nothing to search.
    template <class Look> static bool Start(const KvRoot& entity, Look& look) {
        KvRoot parent;
        return kvvorl::Enclosing(entity, parent) && look.Enter(parent, EnclosingChain{});
    }
    template <class Look> static bool Beyond(const KvRoot& entity, Look& look) {
        return EnclosingChain::Beyond(entity, look);
    }
};

struct KvRoot::TypeChain {
    template <class Look> static bool Start(const KvRoot& entity, Look& look) {
        look.Bound(entity);
        return Beyond(entity, look);
    }
    template <class Look> static bool Beyond(const KvRoot& entity, Look& look) {
        KvRoot next;
        if (kvvorl::Link(entity, KvVorl::instanceOf, next)) {
            look.Count();
            if (look.Enter(next, TypeChain{}))
                return true;
        }
        // A type hides the element type, whether or not its chain has the value.
        if (kvvorl::Link(entity, KvVorl::type, next) ||
            (entity.IsKindOf(KvVorl::instrEntity) && kvvorl::Link(entity, KvVorl::elemType, next))) {
            look.Count();
            return look.Enter(next, TypeChain{});
        }
        return false;
    }
};

struct KvRoot::EnclosingOrTypeChain {
    template <class Look> static bool Start(const KvRoot& entity, Look& look) {
        look.Bound(entity);
        return Beyond(entity, look);
    }
    // Only the enclosing entities' own values count, never their types. The step to the definition or the
    // type is not counted by itself: the count for each entity reached is the one taken here.
    template <class Look> static bool Beyond(const KvRoot& entity, Look& look) {
        look.Count();
        KvRoot next;
        if (kvvorl::Enclosing(entity, next) && look.Enter(next, EnclosingChain{}))
            return true;
        if (kvvorl::Link(entity, KvVorl::instanceOf, next) && look.Enter(next, EnclosingOrTypeChain{}))
            return true;
        if (kvvorl::Link(entity, KvVorl::type, next) ||
            (entity.IsKindOf(KvVorl::instrEntity) && kvvorl::Link(entity, KvVorl::elemType, next)))
            return look.Enter(next, TypeChain{});
        return false;
    }
};

// ---------------------------------------------------------------------------------------------------------------
// Forms

template <> struct KvRoot::ValueForm<std::int32_t> {
    static bool Read(const KvRoot& e, JbSymbol attr, std::int32_t& out, std::uint32_t pos) {
        return e.GetInteger(attr, out, pos);
    }
};

template <> struct KvRoot::ValueForm<double> {
    static bool Read(const KvRoot& e, JbSymbol attr, double& out, std::uint32_t pos) {
        return e.GetReal(attr, out, pos);
    }
};

template <> struct KvRoot::ValueForm<bool> {
    static bool Read(const KvRoot& e, JbSymbol attr, bool& out, std::uint32_t pos) {
        return e.GetBoolean(attr, out, pos);
    }
};

/// An enumeration value, read as the enumerator's name.
template <> struct KvRoot::ValueForm<JbSymbol> {
    static bool Read(const KvRoot& e, JbSymbol attr, JbSymbol& out, std::uint32_t pos) {
        return e.GetEnum(attr, out, pos);
    }
};

/// The attribute itself, seen read-only; found when it exists, even without values.
template <> struct KvRoot::ValueForm<JbConstAttributePtr> {
    static bool Read(const KvRoot& e, JbSymbol attr, JbConstAttributePtr& out, std::uint32_t) {
        JbConstAttributePtr seen = e.GetEntityPtr()->ConstAttribute(attr);
        if (!seen)
            return false;
        out = seen;
        return true;
    }
};

/// A referenced entity that is neither removed nor a placeholder, as a handle without kind check.
template <std::derived_from<KvRoot> T> struct KvRoot::ValueForm<T> {
    static bool Read(const KvRoot& e, JbSymbol attr, T& out, std::uint32_t pos) {
        return e.GetEntity(attr, static_cast<KvRoot&>(out), pos);
    }
};

/// A multi-language text in the current language (else language 0); the position is not used.
struct KvRoot::MlText {
    static bool Read(const KvRoot& e, JbSymbol attr, std::string& out, std::uint32_t) {
        return e.GetMlString(attr, out);
    }
};

/// A real, read as the nearest integer (KvRoot::GetRoundedReal).
struct KvRoot::RoundedReal {
    static bool Read(const KvRoot& e, JbSymbol attr, std::int32_t& out, std::uint32_t pos) {
        return e.GetRoundedReal(attr, out, pos);
    }
};

/// A plain text.
struct KvRoot::Text {
    static bool Read(const KvRoot& e, JbSymbol attr, std::string& out, std::uint32_t pos) {
        return e.GetString(attr, out, pos);
    }
};

/// The number of values; found when there is at least one. The position is not used.
struct KvRoot::ValueCount {
    static bool Read(const KvRoot& e, JbSymbol attr, std::uint32_t& out, std::uint32_t) {
        std::uint32_t n = e.GetSize(attr);
        if (n == 0)
            return false;
        out = n;
        return true;
    }
};

/// The type or instance that the path value at the position refers to.
struct KvRoot::PathEntity {
    template <class T> static bool Read(const KvRoot& e, JbSymbol attr, T& out, std::uint32_t pos) {
        return e.GetPathEntity(attr, out, pos);
    }
};

/// The member path of the path value at the position, read-only.
template <> struct KvRoot::ValueForm<KvMemberPath> {
    static bool Read(const KvRoot& e, JbSymbol attr, KvMemberPath& out, std::uint32_t pos) {
        return e.GetPathMemberPath(attr, out, pos);
    }
};

/// A list, found when it holds at least one value; the output wraps it read-only. The position is not used.
template <class T>
requires std::derived_from<T, KvAttributeBase> && std::constructible_from<T, const JbConstAttributePtr&>
struct KvRoot::ValueForm<T> {
    static bool Read(const KvRoot& e, JbSymbol attr, T& out, std::uint32_t) {
        JbConstAttributePtr seen = e.GetEntityPtr()->ConstAttribute(attr);
        if (!seen || seen->Empty())
            return false;
        out = T(seen);
        return true;
    }
};

// ---------------------------------------------------------------------------------------------------------------
// The getter

// The own value gives valid, a value found along the chain valid and indirect; the word starts empty. Without a
// chain the caller's word is kept but for what SetIMode changes and for valid.
template <class Chain, class Form, class T>
bool KvRoot::Resolve(const KvRoot& entity, JbSymbol attr, T& out, KvIMode* mode, std::uint32_t pos) {
    using Reader = std::conditional_t<std::is_void_v<Form>, ValueForm<T>, Form>;
    kvvorl::Search<Reader, T> search(attr, out, pos);
    if constexpr (std::is_same_v<Chain, TemplateChain>) {
        return entity.SetIMode(attr, mode, search.Own(entity));
    } else {
        KvIMode word;
        if (search.Own(entity)) {
            word.SetValid(true);
        } else if (Chain::Start(entity, search)) {
            word.SetValid(true);
            word.SetIndirect(true);
        }
        entity.SetIMode(attr, mode, word);
        return word.IsValid();
    }
}
