#pragma once
// What the steps of the check of types and instances share: the record of one run, and the walk over the
// compound members of the checked entity.

#include "vorl/check.h"
#include "vorl/inherit.h"
#include "vorl/layout.h"
#include "vorl/navigator.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

/// What the checks of the classes of one entity read alike, read once for all of them and dropped with the check:
/// its type, its mapping scheme and what that says of library bits. A check that repairs reads afresh each time, since
/// a repair between two rules may change what they lead to, and so does any check once the database changed (by
/// whoever a message reached).
class KvEntityReads {
public:
    KvEntityReads(const KvBase& entity, const KvICheckOptions& options) : entity_(entity), keep_(!options.Repair()) {}
    KvEntityReads(const KvEntityReads&) = delete;
    KvEntityReads& operator=(const KvEntityReads&) = delete;

    /// As the entity's GetSemType(type, 0).
    bool Type(KvBase& type) {
        return Take(type_, type, [this](KvBase& out) { return entity_.GetSemType(out, 0); });
    }
    /// As the entity's GetSemMappingScheme(scheme).
    bool MappingScheme(KvMappingScheme& scheme) {
        return Take(scheme_, scheme, [this](KvMappingScheme& out) { return entity_.GetSemMappingScheme(out); });
    }
    /// Whether the entity has a mapping scheme that lays out a bit of a library.
    bool IsLibBit() {
        bool on = false;
        Take(libBit_, on, [this](bool& out) {
            KvMappingScheme scheme;
            return MappingScheme(scheme) && scheme.GetSemIsLibBit(out) && out;
        });
        return on;
    }

private:
    template <class T> struct Read {
        bool done = false;
        bool found = false;
        T value{};
    };
    // The answer and the output of the first read, also where nothing was found, so that every caller sees what
    // the getter would have left it.
    template <class T, class Getter> bool Take(Read<T>& read, T& out, Getter get) {
        if (!keep_)
            return get(out);
        if (changes_ != ormlib::ChangeCount()) {
            type_ = {};
            scheme_ = {};
            libBit_ = {};
            changes_ = ormlib::ChangeCount();
        }
        if (!read.done) {
            read.found = get(read.value);
            read.done = true;
        }
        out = read.value;
        return read.found;
    }

    const KvBase& entity_;
    bool keep_;
    std::uint64_t changes_ = ormlib::ChangeCount();
    Read<KvBase> type_;
    Read<KvMappingScheme> scheme_;
    Read<bool> libBit_;
};

/// One run of the base check, from step to step. The navigator stands on the checked entity between the steps.
struct KvBaseCheckContext {
    KvBase& entity;
    KvNavigator& navigator;
    std::int32_t level;
    KvINames& names;
    KvICheckOptions options;
    /// The text that opens most messages; the check's own, which outlives its steps.
    const std::string& name;
    KvEntityReads& reads;
    /// The number of array dimensions, 0 to 3, and their sizes.
    std::int32_t dimensionCount = 0;
    std::int32_t dimensions[3] = {-1, -1, -1};
    /// Set once a step has visited a compound member as an element or as a struct member.
    bool hasCompoundMembers = false;
    /// A dimension gives no number: the elements cannot be judged, and no repair deletes one.
    bool sizeUnknown = false;
    mutable std::optional<bool> isType{};

    /// Whether the entity is a type, read for the first step that asks: no step changes what it depends on.
    bool IsType() const {
        if (!isType)
            isType = entity.IsType();
        return *isType;
    }
    bool Level(std::int32_t bits) const { return (level & bits) != 0; }
    bool Repair() const { return options.Repair(); }
    /// Superfluous and misplaced members are mended without a word.
    bool Quiet() const { return options.Environment() == KvICheckOptions::quietMembers; }
    /// The repair suffix of a message: what a repair did, empty when the check only reports.
    const char* Done(bool done, const char* suffix) const { return done ? suffix : ""; }
};

namespace kvcheck {

/// The levels that the basic rules of the base check run at: its own basic level, or as a member.
constexpr std::int32_t basicOrMember = kvCheckBasic | kvCheckMember;
/// The level that members, elements and tag members are checked with.
constexpr std::int32_t memberLevel = kvCheckMember | kvCheckLimits;

/// The representation name of a type or instance, through a navigator on it; the raw name of an entity that is
/// removed or a placeholder.
std::string RepName(const KvBase& entity);

/// While it lives, the checks of the entities of `database` on this thread read the limits of the project settings
/// once for all of them, where the run changes nothing (`changesNothing`: it repairs, deletes and releases nothing),
/// so that they are the same for every entity. A run that may change them has each check read its own.
class LimitsOfTheRun {
public:
    LimitsOfTheRun(const JbEntityManager& database, bool changesNothing);
    ~LimitsOfTheRun();
    LimitsOfTheRun(const LimitsOfTheRun&) = delete;
    LimitsOfTheRun& operator=(const LimitsOfTheRun&) = delete;

    struct Reads;

private:
    std::unique_ptr<Reads> reads_;
    Reads* previous_;
};

/// Whether every walk along the definitions, types and element types from the entity ends within the bound of
/// the type level; true for an entity that is no type or instance. Where each entity on the way has one such link
/// at most, `chain`, when given, receives the entities of the walk, `entity` first; else it is left empty.
bool TypeChainEnds(const KvRoot& entity, std::vector<KvRoot>* chain = nullptr);

/// While it lives, records that the dispatch found the type chain of `entity` to end, and the entities along it
/// where it has no branch, for a check that repairs nothing: the checks of that entity in the same call then need
/// not walk the chain again, unless the database changed in between.
class ChainEndsFound {
public:
    ChainEndsFound(const KvRoot& entity, const KvICheckOptions& options, const std::vector<KvRoot>& chain);
    ~ChainEndsFound();
    ChainEndsFound(const ChainEndsFound&) = delete;
    ChainEndsFound& operator=(const ChainEndsFound&) = delete;

private:
    const JbEntity* previous_;
    const std::vector<KvRoot>* previousChain_;
    std::uint64_t previousChanges_;
};

/// Whether a ChainEndsFound under way stands for `entity`; the record is used up by the answer, so that only the
/// first check of the entity takes it.
bool TakeChainEndsFound(const KvRoot& entity);

/// The entities along the chain of `entity`, itself first, that a ChainEndsFound under way for it holds; null where
/// none does or the chain branches.
const std::vector<KvRoot>* ChainFound(const KvRoot& entity);

/// The value of `attribute` that the first entity of `chain` to hold one has, of its own or from its template, as
/// a search along those entities reads it; `out` is left as it was where none has one.
template <class T> bool FirstAlong(const std::vector<KvRoot>& chain, JbSymbol attribute, T& out) {
    for (const KvRoot& holder : chain)
        if (KvRoot::ValueForm<T>::Read(holder, attribute, out, 0))
            return true;
    return false;
}

/// As a getter that searches the type chain of `entity` for `attribute` and fills no word, e.g. KvCalEntity's
/// GetSemIncrement: where a ChainEndsFound under way holds the chain without a branch, its entities are read in the
/// order of that walk instead of following the links again.
template <class T, class Entity>
bool TypeChainValue(const Entity& entity, JbSymbol attribute, T& out, bool (Entity::*getter)(T&, KvIMode*) const) {
    const std::vector<KvRoot>* chain = ChainFound(entity);
    return chain ? FirstAlong(*chain, attribute, out) : (entity.*getter)(out, nullptr);
}

// The checks of the classes that a kind's check runs before its own rules, each the class's ImplCheck with the name
// handed down by reference: the classes of one entity share the name that its kind's check made, and what they
// read alike.
bool EntityCheck(KvEntity& entity, std::int32_t level, KvINames& names, const KvICheckOptions& options,
                 const std::string& name);
bool BaseCheck(KvBase& entity, std::int32_t level, KvINames& names, const KvICheckOptions& options,
               const std::string& name, KvEntityReads& reads);
bool InstrEntityCheck(KvInstrEntity& entity, std::int32_t level, KvINames& names, const KvICheckOptions& options,
                      const std::string& name, KvEntityReads& reads);
bool CalEntityCheck(KvCalEntity& entity, std::int32_t level, KvINames& names, const KvICheckOptions& options,
                    const std::string& name, KvEntityReads& reads);

/// An entry of a member list that names a defined type or instance; the others are faults of the list.
bool UsableMember(const JbEntity* entry);

// The steps of the base check that walk members.
void ArrayElementsAreValid(KvBaseCheckContext& c, Findings& findings);
void MembersMatchTheirDefinitions(KvBaseCheckContext& c, Findings& findings);
void MemberListIsLocal(KvBaseCheckContext& c, Findings& findings);
void NoForbiddenLocalInstances(KvBaseCheckContext& c, Findings& findings);

} // namespace kvcheck
