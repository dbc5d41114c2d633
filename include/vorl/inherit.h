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
// built on the way. KvVorl::GetTypeChainValue, KvVorl::GetParentChainValue (EnclosingChain) and
// KvVorl::GetParentOrTypeChainValue run a search on an entity with the caller's counter; KvRoot::Resolve is the
// frame of a getter around them, and KvVorl::GetSemFromParents the getter of ParentsChain.
//
// A chain is a struct with two static members over a search `look`:
//   Start(entity, look)   the search beyond the entity's own value, at the start of a getter
//   Beyond(entity, look)  the search beyond an entity reached on the way
// Beyond calls look.Count() for a counted step and look.Enter(next, Chain{}) to go on with `next`: the bound
// is tested, `next`'s own value read, then Chain::Beyond(next). Another chain is another such struct.
//
// A form reads one entity's own value and writes `out` only when it answers true. The output's type implies
// the form (KvVorl::GetAttrValue, or KvVorl::GetAttrArray for a wrapper; KvRoot::ValueForm<T> as a struct): an
// integer, a real, a boolean, an enumerator's name, a referenced entity (any handle), the member path of a path
// value (KvMemberPath), a multi-language text (std::string), the number of values (std::uint32_t), the
// attribute itself (JbConstAttributePtr) or a list. Other forms are structs with
//   static bool Read(const KvRoot& entity, JbSymbol attr, T& out, std::uint32_t pos)
// named in the getter: Text (a plain text), RoundedReal (a real read as the nearest integer) and PathEntity (the
// entity of a path value); MlText and ValueCount name two implied forms where a getter spells them out.

#include "vorl/entity.h"
#include "vorl/values.h"
#include "vorl/wrappers.h"

#include <concepts>
#include <cstdint>
#include <string>
#include <type_traits>

class KvSourceSection;

// ---------------------------------------------------------------------------------------------------------------
// Forms: one entity's own value (or its template's), read into the output when it is there.

namespace KvVorl {

inline bool GetAttrValue(const KvRoot& e, JbSymbol attribute, std::int32_t& out, std::uint32_t pos) {
    return e.GetInteger(attribute, out, pos);
}
inline bool GetAttrValue(const KvRoot& e, JbSymbol attribute, double& out, std::uint32_t pos) {
    return e.GetReal(attribute, out, pos);
}
inline bool GetAttrValue(const KvRoot& e, JbSymbol attribute, bool& out, std::uint32_t pos) {
    return e.GetBoolean(attribute, out, pos);
}
/// An enumeration value, read as the enumerator's name.
inline bool GetAttrValue(const KvRoot& e, JbSymbol attribute, JbSymbol& out, std::uint32_t pos) {
    return e.GetEnum(attribute, out, pos);
}
/// A referenced entity that is neither removed nor a placeholder, as a handle without kind check.
template <std::derived_from<KvRoot> T>
bool GetAttrValue(const KvRoot& e, JbSymbol attribute, T& out, std::uint32_t pos) {
    return e.GetEntity(attribute, static_cast<KvRoot&>(out), pos);
}
/// The member path of the path value at the position, read-only.
inline bool GetAttrValue(const KvRoot& e, JbSymbol attribute, KvMemberPath& out, std::uint32_t pos) {
    return e.GetPathMemberPath(attribute, out, pos);
}
/// A multi-language text in the current language (else language 0); the position is not used.
inline bool GetAttrValue(const KvRoot& e, JbSymbol attribute, std::string& out, std::uint32_t) {
    return e.GetMlString(attribute, out);
}
/// The number of values; found when there is at least one. The position is not used.
inline bool GetAttrValue(const KvRoot& e, JbSymbol attribute, std::uint32_t& out, std::uint32_t) {
    std::uint32_t n = e.GetSize(attribute);
    if (n == 0)
        return false;
    out = n;
    return true;
}
/// The attribute itself, seen read-only; found when it exists, even without values. The position is not used.
inline bool GetAttrValue(const KvRoot& e, JbSymbol attribute, JbConstAttributePtr& out, std::uint32_t) {
    JbConstAttributePtr seen = e.GetEntityPtr()->ConstAttribute(attribute);
    if (!seen)
        return false;
    out = seen;
    return true;
}

/// The source sections of the definition-file side of the entity's container (KvBase::GetSourceSections);
/// found when that getter answers true. The attribute and position are not used.
bool GetDefFileSourceSections(const KvRoot& e, JbSymbol attribute, KvAttributeArray<KvSourceSection>& out,
                              std::uint32_t pos);
/// The same for the declaration-file side.
bool GetDeclFileSourceSections(const KvRoot& e, JbSymbol attribute, KvAttributeArray<KvSourceSection>& out,
                               std::uint32_t pos);

/// A list, found when it holds at least one value; the output wraps it read-only.
template <class T>
requires std::derived_from<T, KvAttributeBase> && std::constructible_from<T, const JbConstAttributePtr&>
bool GetAttrArray(const KvRoot& e, JbSymbol attribute, T& out) {
    KvListView seen = KvListView::Of(*e.GetEntityPtr(), attribute);
    if (!seen.attribute || seen.attribute->Empty())
        return false;
    out = T(seen);
    return true;
}

} // namespace KvVorl

/// A plain text.
struct KvRoot::Text {
    static bool Read(const KvRoot& e, JbSymbol attribute, std::string& out, std::uint32_t pos) {
        return e.GetString(attribute, out, pos);
    }
};

/// A real, read as the nearest integer (KvRoot::GetRoundedReal).
struct KvRoot::RoundedReal {
    static bool Read(const KvRoot& e, JbSymbol attribute, std::int32_t& out, std::uint32_t pos) {
        return e.GetRoundedReal(attribute, out, pos);
    }
};

/// The type or instance that the path value at the position refers to.
struct KvRoot::PathEntity {
    template <class T> static bool Read(const KvRoot& e, JbSymbol attribute, T& out, std::uint32_t pos) {
        return e.GetPathEntity(attribute, out, pos);
    }
};

/// The form that the output's type implies: KvVorl::GetAttrValue, or KvVorl::GetAttrArray for a wrapper.
template <class T> struct KvRoot::ValueForm {
    static bool Read(const KvRoot& e, JbSymbol attribute, T& out, std::uint32_t pos) {
        if constexpr (requires { KvVorl::GetAttrValue(e, attribute, out, pos); })
            return KvVorl::GetAttrValue(e, attribute, out, pos);
        else
            return KvVorl::GetAttrArray(e, attribute, out);
    }
};

// The implied forms, named for getters that spell them out.
struct KvRoot::MlText : KvRoot::ValueForm<std::string> {};
struct KvRoot::ValueCount : KvRoot::ValueForm<std::uint32_t> {};

namespace kvvorl {

/// One search: what is looked for, and the steps taken so far, counted in the caller's counter.
template <class Form, class T> class Search {
public:
    Search(JbSymbol attribute, T& out, std::uint32_t pos, std::int32_t* steps)
        : attribute_(attribute), out_(out), pos_(pos), steps_(steps) {}

    /// Whether `from` itself (or its template) holds the value; when it does, the value is in the output.
    bool Own(const KvRoot& from) { return Form::Read(from, attribute_, out_, pos_); }
    /// Ends the search with message 1003 for `from` once the steps have reached the bound.
    void Bound(const KvRoot& from) const {
        if (*steps_ >= KvVorl::Max_Type_Level)
            from.MaxLevelTerminate();
    }
    void Count() { ++*steps_; }
    /// Goes on with `next` along `Chain`: the same search, on `next`.
    template <class Chain> bool Enter(const KvRoot& next, Chain) {
        Bound(next);
        return Own(next) || Chain::Beyond(next, *this);
    }

private:
    JbSymbol attribute_;
    T& out_;
    std::uint32_t pos_;
    std::int32_t* steps_;
};

template <class Form, class T> using Reader = std::conditional_t<std::is_void_v<Form>, KvRoot::ValueForm<T>, Form>;

/// The entity that `attribute` of `from` refers to at position 0, when it is neither removed nor a placeholder.
inline bool Link(const KvRoot& from, JbSymbol attribute, KvRoot& to) { return from.GetEntity(attribute, to, 0); }

/// The enclosing entity: the parent, unless that is the database itself.
inline bool Enclosing(const KvRoot& of, KvRoot& up) {
    JbEntity* p = of.GetEntityPtr()->Parent();
    if (!p || !p->Parent())
        return false;
    up = KvRoot(JbEntityPtr(p), true);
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
    template <class Look> static bool Start(const KvRoot& from, Look& look) {
        look.Bound(from);
        return Beyond(from, look);
    }
    template <class Look> static bool Beyond(const KvRoot& from, Look& look) {
        look.Count();
        KvRoot up;
        return kvvorl::Enclosing(from, up) && look.Enter(up, EnclosingChain{});
    }
};

struct KvRoot::ParentsChain {
    // The values that only the enclosing entities supply begin their count at the parent: the entity itself is
    // not tested against the bound, and a top-level entity has nothing to search.
    template <class Look> static bool Start(const KvRoot& from, Look& look) {
        KvRoot up;
        return kvvorl::Enclosing(from, up) && look.Enter(up, EnclosingChain{});
    }
    template <class Look> static bool Beyond(const KvRoot& from, Look& look) {
        return EnclosingChain::Beyond(from, look);
    }
};

struct KvRoot::TypeChain {
    template <class Look> static bool Start(const KvRoot& from, Look& look) {
        look.Bound(from);
        return Beyond(from, look);
    }
    template <class Look> static bool Beyond(const KvRoot& from, Look& look) {
        KvRoot next;
        if (kvvorl::Link(from, KvVorl::instanceOf, next)) {
            look.Count();
            if (look.Enter(next, TypeChain{}))
                return true;
        }
        // A type hides the element type, whether or not its chain has the value.
        if (kvvorl::Link(from, KvVorl::type, next) ||
            (from.IsKindOf(KvVorl::instrEntity) && kvvorl::Link(from, KvVorl::elemType, next))) {
            look.Count();
            return look.Enter(next, TypeChain{});
        }
        return false;
    }
};

struct KvRoot::EnclosingOrTypeChain {
    template <class Look> static bool Start(const KvRoot& from, Look& look) {
        look.Bound(from);
        return Beyond(from, look);
    }
    // Only the enclosing entities' own values count, never their types. The step to the definition or the
    // type is not counted by itself: the count for each entity reached is the one taken here.
    template <class Look> static bool Beyond(const KvRoot& from, Look& look) {
        look.Count();
        KvRoot next;
        if (kvvorl::Enclosing(from, next) && look.Enter(next, EnclosingChain{}))
            return true;
        if (kvvorl::Link(from, KvVorl::instanceOf, next) && look.Enter(next, EnclosingOrTypeChain{}))
            return true;
        if (kvvorl::Link(from, KvVorl::type, next) ||
            (from.IsKindOf(KvVorl::instrEntity) && kvvorl::Link(from, KvVorl::elemType, next)))
            return look.Enter(next, TypeChain{});
        return false;
    }
};

// ---------------------------------------------------------------------------------------------------------------
// The searches, each on an entity with the caller's step counter: the bound is tested, the entity's own value
// read, and the search goes on along its chain. `Form` is the form in which values are read (void: the one that
// the output's type implies).

namespace kvvorl {

template <class Chain, class Form, class T>
bool Lookup(const KvRoot& from, T& out, std::int32_t* steps, JbSymbol attribute, std::uint32_t pos) {
    Search<Reader<Form, T>, T> look(attribute, out, pos, steps);
    return look.Enter(from, Chain{});
}

} // namespace kvvorl

namespace KvVorl {

/// The type chain: the own value, else the definition's chain (instanceOf), else the type's chain, whose answer
/// stands, else the element type's chain of an instrumentation entity.
template <class Form = void, class T>
bool GetTypeChainValue(const KvRoot& from, T& out, std::int32_t* steps, JbSymbol attribute, std::uint32_t pos) {
    return kvvorl::Lookup<KvRoot::TypeChain, Form>(from, out, steps, attribute, pos);
}

/// The enclosing entities: the own value, else the parent's, up to the top-level entity.
template <class Form = void, class T>
bool GetParentChainValue(const KvRoot& from, T& out, std::int32_t* steps, JbSymbol attribute, std::uint32_t pos) {
    return kvvorl::Lookup<KvRoot::EnclosingChain, Form>(from, out, steps, attribute, pos);
}

/// Both: the own value, else the enclosing entities' own values, else the same along instanceOf, else the type
/// chain of the type or element type.
template <class Form = void, class T>
bool GetParentOrTypeChainValue(const KvRoot& from, T& out, std::int32_t* steps, JbSymbol attribute, std::uint32_t pos) {
    return kvvorl::Lookup<KvRoot::EnclosingOrTypeChain, Form>(from, out, steps, attribute, pos);
}

} // namespace KvVorl

// ---------------------------------------------------------------------------------------------------------------
// The getter

// The own value gives valid, a value found along the chain valid and indirect; the word starts empty. Without a
// chain the caller's word is kept but for what SetIMode changes and for valid.
template <class Chain, class Form, class T>
bool KvRoot::Resolve(const KvRoot& from, JbSymbol attribute, T& out, KvIMode* mode, std::uint32_t pos) {
    std::int32_t steps = 0;
    kvvorl::Search<kvvorl::Reader<Form, T>, T> look(attribute, out, pos, &steps);
    if constexpr (std::is_same_v<Chain, TemplateChain>) {
        return from.SetIMode(attribute, mode, look.Own(from));
    } else {
        KvIMode word;
        if (look.Own(from)) {
            word.SetValid(true);
        } else if (Chain::Start(from, look)) {
            word.SetValid(true);
            word.SetIndirect(true);
        }
        from.SetIMode(attribute, mode, word);
        return word.IsValid();
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Values that only the enclosing entities supply

namespace KvVorl {

/// The whole getter of a value that an entity has of its own or takes from its enclosing entities alone, never
/// along a type chain (the groups and variant criteria of a member): valid, and indirect when an enclosing
/// entity holds it. `Form` as for KvRoot::Resolve.
template <class Form = void, class T>
bool GetSemFromParents(const KvRoot& of, T& out, JbSymbol attribute, std::uint32_t pos, KvIMode* mode) {
    return KvRoot::Resolve<KvRoot::ParentsChain, Form>(of, attribute, out, mode, pos);
}

} // namespace KvVorl
