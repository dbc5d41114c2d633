#pragma once
// The editing transactions, and the value through which attributes are read and written by their schema name.

#include "vorl/root.h"

class KvNavigator;
class KvProjectSettings;

#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>
#include <variant>

class KvNavigator;
class KvCalFunction;
class KvSourceSection;

namespace KvTransaction {

/// One value of any attribute type: nothing, a boolean, an integer, a real, a text or an entity. A variant owns
/// its text and its handle; a held handle shares its entity, which stays alive until the variant lets it go. The
/// type changes only by assignment.
class KvVariant {
public:
    enum tagVariantType : std::int32_t { vtNone = 0, vtBool = 1, vtLong = 2, vtDouble = 3, vtString = 4, vtEntity = 5 };

    KvVariant() = default;
    explicit KvVariant(bool value) : value_(value) {}
    explicit KvVariant(std::int32_t value) : value_(value) {}
    explicit KvVariant(double value) : value_(value) {}
    explicit KvVariant(const std::string& text) : value_(text) {}
    explicit KvVariant(const char* text) : value_(std::string(text ? text : "")) {}
    /// Holds a plain KvRoot handle of the entity, whatever class `entity` is of.
    explicit KvVariant(const KvRoot& entity) : value_(KvRoot(entity.GetEntityPtr(), true)) {}
    /// Any pointer but a text would silently become the boolean true.
    template <class T>
    requires(!std::is_same_v<std::remove_cv_t<T>, char>) KvVariant(T*)
    = delete;

    tagVariantType GetType() const { return static_cast<tagVariantType>(value_.index()); }

    // Each getter reads the value of its own type; a variant of another type answers false, 0, an empty text
    // or an empty handle.
    bool GetBoolVal() const { return Held<bool>(); }
    std::int32_t GetIntVal() const { return Held<std::int32_t>(); }
    double GetRealVal() const { return Held<double>(); }
    std::string GetStringVal() const { return Held<std::string>(); }
    KvRoot GetEntityVal() const { return Held<KvRoot>(); }

    /// Whether the value may be written into an attribute of this schema description. A text fits a reference
    /// when `kind` (KvVorl::null: the text is a text) names a kind the attribute accepts, for then the text names
    /// the top-level entity of that kind.
    bool IsValidType(const JbMetaAttribute& attribute, JbSymbol kind) const;
    bool IsValidType(const JbAttributePtr& attribute, JbSymbol kind) const;

private:
    template <class T> T Held() const {
        const T* held = std::get_if<T>(&value_);
        return held ? *held : T();
    }

    // The alternatives stand in the order of tagVariantType.
    std::variant<std::monostate, bool, std::int32_t, double, std::string, KvRoot> value_;
};

// Creation
/// How much Create does beyond making the entity and applying its type extension. The modes are compared as
/// numbers: any value above CM_DEFAULTS acts as CM_DEFAULTS, any below CM_CHECKED as CM_PLAIN.
enum CREATION_MODE : std::int32_t {
    CM_PLAIN = 0,    ///< nothing more
    CM_CHECKED = 1,  ///< re-checks a local scope, files the entity into its owner's list, creates the members and
                     ///< array elements of instances through the navigator, synchronises the lists that must name
                     ///< it and moves it into its default configuration unit
    CM_DEFAULTS = 2, ///< all of CM_CHECKED, then the creation defaults of the project settings and the const flag
};

/// The bits of a type extension: what a new entity is made into, applied in the order of the bits. A bit that
/// does not fit the new entity's kind is reported (4015) and ends the extension; the entity stays.
enum TYPE_EXTENSION : std::int32_t {
    TE_TYPEDEF = 0x1,         ///< a type or instance becomes a typedef
    TE_TEMPLATE = 0x2,        ///< any entity becomes a template
    TE_STRUCT = 0x4,          ///< a tag (without TE_TYPEDEF) becomes a struct; wins over union and enum
    TE_UNION = 0x8,           ///< ... a union; wins over enum
    TE_ENUM = 0x10,           ///< ... an enum
    TE_HEADER = 0x20,         ///< a C file becomes a header
    TE_DISCRETE_TABLE = 0x40, ///< a conversion becomes of that kind; of several, the highest bit stays
    TE_INTERPOLATION_TABLE = 0x80,
    TE_RATIONAL_FUNCTION = 0x100,
    TE_FORMULA = 0x200,
    TE_STRING_RANGE = 0x400,
    TE_STRING_MASK = 0x800,
};

/// Makes an entity of kind `type` called `name`: at the top level when `scope` is the database root (as
/// KvManager::GetEntityPtr gives it), else inside `scope`. The name must fit the kind's naming rules and be free,
/// and the scope must accept the kind; every refusal is reported at `scope` and answers an empty handle. A
/// refused re-check of the scope (4005) or a read-only scope (1912) ends it when the answer refuses. What goes
/// wrong after the entity exists (type extension, lists, defaults) is reported, and the entity stays.
/// `typeExtension` holds TYPE_EXTENSION bits.
KvRoot Create(const KvRoot& scope, JbSymbol type, const std::string& name, int typeExtension, CREATION_MODE mode);
/// As the form above in the navigator's current entity; refused (4006) on an array element.
KvRoot Create(const KvNavigator& scope, JbSymbol type, const std::string& name, int typeExtension, CREATION_MODE mode);
/// The worker of both forms: the new entity into `result`, which is left empty on a refusal.
void _Create(KvRoot& result, const KvRoot& scope, JbSymbol type, const std::string& name, int typeExtension,
             CREATION_MODE mode);
void _ApplyTypeExtension(KvRoot& entity, int typeExtension);
/// Brings the lists and registrations that must know a new entity up to date.
void _SynchronizeCreated(KvRoot& entity);
/// Fills a new entity with the defaults of the project settings where it has no value of its own.
void _ApplyCreationDefaults(KvRoot& entity);
/// Copies the values of the settings' attribute `settingsAttribute` (null: `attribute`) into the target's
/// `attribute`, unless the target has that attribute already, even empty, or its kind lacks it.
void _CopyDefaultAttribute(KvRoot& target, const KvProjectSettings& settings, JbSymbol attribute,
                           const JbSymbol* settingsAttribute);
/// Gives a new entity its declaration or definition file (`attribute`) from the default-file sets of the
/// settings, else the first file of the settings' `fallback` (KvVorl::null: `attribute`).
void _SetDefaultFiles(KvRoot& entity, const KvProjectSettings& settings, JbSymbol attribute, JbSymbol fallback);
/// The scope of the navigator's current entity.
KvRoot _GetScope(const KvNavigator& navigator);

// Rename and copy
// Both apply the naming rules of the entity's kind to the new name, refuse a name that is taken, re-check the
// entity and report every refusal at it. A false answer leaves the database as it was. An entity whose changes
// are being recorded (JbEntity::EnableUndo) keeps its record: a rename joins it, and a copy takes the changes
// recorded so far into the copy, as JbEntity::CommitAs does.
/// Gives `entity` the name `name`. True when it bears the name afterwards, also when it bore it before.
bool Rename(KvRoot& entity, JbSymbol name);
/// Makes a copy of `entity`, with what it contains, called `name` beside it, and files the copy into the list of
/// its owner. On success `entity` refers to the copy, and the source stays as it was; true also when `name` is
/// the entity's own name, and nothing is copied then.
bool Copy(KvRoot& entity, JbSymbol name);
/// As the forms above, on the navigator's current entity, which the navigator keeps; refused (4006) when the
/// navigator stands on an array element or a compound member, which take their names from their instance.
bool Rename(KvNavigator& navigator, JbSymbol name);
bool Copy(KvNavigator& navigator, JbSymbol name);
/// The worker of both: `rename` false copies. `scope` is the entity's scope (see _GetScope).
bool _RenameOrCopy(const KvRoot& scope, KvRoot& entity, JbSymbol name, bool rename);
/// Brings the lists that depend on a new copy up to date.
void _ResyncAfterRename(const KvRoot& entity);
/// Where the transactions look for the siblings of `entity`: its parent, or the database root for the root.
KvRoot _GetScope(const KvRoot& entity);

// Deletion
// A plain delete removes an entity only when nothing still refers to it that its removal cannot take along
// (KvRoot::SemRemoveDefinition). A semantic delete first takes every remaining reference away, each referrer
// under the database's undo, re-checks every referrer, and keeps those changes only when every re-check passed
// and the entity is then removable; otherwise every referrer is as it was. With `testOnly` everything is tried
// and nothing kept. The project and the configuration units are never deleted (4011). The navigator forms
// delete the entity at the navigator's position, and refuse a position that exists in no entity (1910).
bool Delete(KvRoot& entity, bool testOnly);
bool Delete(KvNavigator& navigator, bool testOnly);
/// Refused (4001) while the entity or one of its referrers records changes for undo: the delete would keep or
/// discard them.
bool SemDelete(KvRoot& entity, bool testOnly);
bool SemDelete(KvNavigator& navigator, bool testOnly);
/// The worker of both; `scope` is the entity's scope (see _GetScope).
bool _Delete(KvRoot scope, KvRoot& entity, bool semantic, bool testOnly);
/// The tentative removal of the references that a plain delete cannot take along, with the re-checks. True when
/// the entity may then be removed; without `testOnly` the referrers keep their changes then.
bool _CheckSemanticDelete(KvRoot& scope, KvRoot& entity, bool testOnly);

/// Empties `attribute` in every entity of the project (the manager form) or below `root` whose kind is `kind` or
/// derives from it (the null symbol: every kind), and, with a non-empty `unitName`, only in the entities stored
/// in that configuration unit (letter case ignored). Only the attributes that are safe to clear may be named
/// (else 4010, whose answer decides); `byteSize` and `value` only with a kind. Entities that hold values they
/// must keep (a `value` outside instrumentation entities, a size outside them and tags, C bases and pointers)
/// are named in warning 4010 and keep them. Each entity is changed for itself. False when refused before
/// anything changed: an unknown kind (4012), a refused 4010, an unknown unit (1909).
bool DeleteAttributeAll(KvManager* manager, JbSymbol kind, JbSymbol attribute, const std::string& unitName);
bool DeleteAttributeAll(KvRoot& root, JbSymbol kind, JbSymbol attribute, const std::string& unitName);
bool _DeleteAttributeAll(KvRoot& root, JbSymbol kind, JbSymbol attribute, const std::string& unitName, bool top);

/// Whether nothing but its parent function refers to the calibration function, and the same holds for each of
/// its local functions. A top-level function is unused only when nothing refers to it.
bool _IsCalFunctionUnused(const KvCalFunction& function);
/// The same for a source section and its parent section.
bool _IsSourceSectionUnused(const KvSourceSection& section);

// Attribute access by schema name
// Every operation names the attribute by its symbol and addresses one value by its position. A refusal is
// reported (4017 to 4021) at the entity with a reason, and the operation answers false or an empty handle; the
// answer to the message does not change that. Two names that the schema lacks stand for the template ("@base")
// and, for reading, the configuration unit that holds the entity ("@confUnit"). Values behind a reference are
// unwrapped: embedded integers, reals and strings give their value, booleans true or false, a multi-language
// text the text of one language, a path value the entity it names. Reads see the template's values and create
// nothing.

/// The value at `pos` into `value`; false (and `value` unchanged) when there is none or it cannot be read. On a
/// single-valued multi-language text the position is the language; an element of a list of such texts reads in
/// the current language, else in language 0.
bool GetAttribute(const KvRoot& entity, JbSymbol attribute, std::uint32_t pos, KvVariant& value);
/// The number of values (of languages, for a single-valued multi-language text); -1 and false for a name the
/// schema does not know for the entity's kind.
bool GetAttributeCount(const KvRoot& entity, JbSymbol attribute, std::int32_t& count);
/// Replaces the value at `pos` (position 0 of an empty single-valued attribute writes the first one). A text
/// with a non-null `kind` names the top-level entity {kind, text}.
bool SetAttribute(KvRoot& entity, JbSymbol attribute, const KvVariant& value, std::uint32_t pos, JbSymbol kind);
/// Inserts the value before `pos` (kvAppend appends).
bool AddAttribute(KvRoot& entity, JbSymbol attribute, const KvVariant& value, std::uint32_t pos, JbSymbol kind);
/// Removes the value at `pos`, or every value with -1. False when nothing was removed: a refusal (4018), the
/// refused report that the entity is read-only (1912), or the entity database's refusal (warning 4009).
bool DeleteAttribute(KvRoot& entity, JbSymbol attribute, std::int32_t pos);
/// The embedded entity at `pos`; an empty handle when there is none.
KvRoot GetEmbeddedEntity(const KvRoot& entity, JbSymbol attribute, std::uint32_t pos);
/// A new embedded entity of `kind` inserted before `pos` (kvAppend appends); an empty handle when refused.
KvRoot AddEmbeddedEntity(KvRoot& entity, JbSymbol attribute, JbSymbol kind, std::uint32_t pos);

// Find and print
/// Receives each entity found, through a handle that lives for the call; copy it to keep the entity. It may
/// search again and may remove the entity it is given.
using FindCallback = std::function<void(KvRoot*)>;

// A pattern is "*" (anything), a text, or a text with a star at its start, its end or both (ends with, begins
// with, contains). Any other star is refused with 4008 before anything is visited, and the search answers false.
// The searches walk the children of the start (the top-level entities for the project forms), never the start
// itself. The kind name must fit `typePattern` and the name `namePattern`; with `displayNames` only ordinary
// entities are walked and their display name in the current language (empty when none) is taken as the name.
// `recursive` walks the children of every child too, `ignoreCase` compares ASCII letters without case, and
// `unusedOnly` passes only definitions that nothing uses (files, units, conversions, formats, responsibles,
// defines, axes, number types that are not built in).
bool Find(KvManager* manager, const std::string& typePattern, const std::string& namePattern, bool displayNames,
          bool recursive, bool ignoreCase, bool unusedOnly, const FindCallback& callback);
bool Find(const KvRoot& start, const std::string& typePattern, const std::string& namePattern, bool displayNames,
          bool recursive, bool ignoreCase, bool unusedOnly, const FindCallback& callback);
/// As Find, and one of the values of `attribute` (read as GetAttribute reads it) must fit `valuePattern`: texts
/// as they are, booleans as "true" or "false", integers in decimal, reals with 16 significant digits ("1." for
/// 1, "5.e-002" for 0.05), entities by their name with those of their enclosing entities joined by ".". An
/// attribute that a child's kind lacks is reported (4017) on that child, which then does not match.
bool FindEx(KvManager* manager, const std::string& typePattern, const std::string& namePattern, bool displayNames,
            bool recursive, bool ignoreCase, bool unusedOnly, JbSymbol attribute, const std::string& valuePattern,
            const FindCallback& callback);
bool FindEx(const KvRoot& start, const std::string& typePattern, const std::string& namePattern, bool displayNames,
            bool recursive, bool ignoreCase, bool unusedOnly, JbSymbol attribute, const std::string& valuePattern,
            const FindCallback& callback);

/// The entity in the unit-file text form with CRLF line ends, into `out` (replacing what it held). With
/// `withReverseReferences`, an ordinary entity's text is followed by the counts of references to it, one line
/// per entity that refers to it or to an entity below it, and two empty lines.
void Print(const KvRoot& entity, std::string& out, bool withReverseReferences);

} // namespace KvTransaction
