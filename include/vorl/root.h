#pragma once
// The handle of one database entity, and the template from which every kind's class takes its constructors.

#include "kestrin/notification.h"
#include "kestrin/resource.h"
#include "ormlib/entity.h"
#include "vorl/vocabulary.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>

class KvManager;
class KvProjectInfo;
class KvProjectSettings;
class KvConfigurationUnit;
class KvIMode;
class KvBase;
class KvMemberPath;
class KvINames;

/// The position meaning "at the end" for every insert of the library (-1 as an unsigned position).
constexpr std::uint32_t kvAppend = 0xFFFFFFFFu;

/// A list attribute as an entity sees it, for a read-only wrapper: the entity's own, else its template's. `own`
/// says which; a wrapper over a list that is not its entity's own refuses every write.
struct KvListView {
    JbConstAttributePtr attribute;
    bool own = false;

    /// `attr` of `entity` as the entity sees it; nothing is created.
    static KvListView Of(const JbEntity& entity, JbSymbol attr) {
        JbConstAttributePtr seen = entity.ConstAttribute(attr);
        const bool own = seen && seen->Parent() == &entity;
        return {std::move(seen), own};
    }
};

/// A handle of one entity: one shared reference and nothing else. The kind, the name and every value are read
/// from the entity at each call. Every operation that reads the entity raises JbNullPointerException on an empty
/// handle and JbDeletedObjectException on a removed entity.
class KvRoot {
public:
    KvRoot() = default;
    /// Takes a reference; no kind check.
    explicit KvRoot(const JbEntityPtr& entity) : entity_(entity) {}
    KvRoot(const JbEntityPtr& entity, bool) : entity_(entity) {}
    /// Takes a reference and checks the entity against `kind` (when there is one).
    KvRoot(const JbEntityPtr& entity, JbSymbol kind);
    KvRoot(const KvRoot&) = default;
    KvRoot& operator=(const KvRoot&) = default;
    virtual ~KvRoot() = default;

    // Identity and validity.
    const JbEntityPtr& GetEntityPtr() const { return entity_; }
    /// Releases the reference; the handle is empty afterwards.
    void Detach() { entity_.reset(); }
    /// A holder of an entity that is not removed.
    bool IsValid() const { return entity_ && !entity_->IsDeleted(); }
    /// Valid, and not a placeholder that is referred to but not defined.
    bool IsDefined() const { return IsValid() && !entity_->IsUndefined(); }
    JbSymbol TypeName() const { return Alive().Kind(); }
    JbSymbol InstanceName() const { return Alive().Name(); }
    /// Whether the entity's kind is `kind` or derives from it.
    bool IsKindOf(JbSymbol kind) const { return Alive().IsKindOf(kind); }
    /// Raises JbSchemaException (66/1030, "Bad cast from <kind> to <kind>") unless IsKindOf(kind).
    void TestIsKindOf(JbSymbol kind) const;
    /// The same entity seen through another class, checked against that class's kind.
    template <class T> T As() const { return T(entity_); }
    friend bool operator==(const KvRoot& a, const KvRoot& b) { return a.entity_ == b.entity_; }
    friend bool operator!=(const KvRoot& a, const KvRoot& b) { return a.entity_ != b.entity_; }

    /// The manager of the entity's project; null when the entity's database has gone.
    KvManager* GetKvManager() const;
    /// Whether the entity may not be changed: the project description or the entity's unit is read-only.
    virtual bool ReadOnly() const;
    /// Whether `attribute` may not be changed: as ReadOnly(), and in a tuning session also every attribute
    /// that neither it nor its kind marks as tunable.
    virtual bool ReadOnly(JbSymbol attribute) const;

    // Other entities reached from this one.
    /// The template; false (and `out` unchanged) when there is none.
    bool GetTemplate(KvRoot& out) const;
    void SetTemplate(const KvRoot& templ);
    bool GetProjectInfo(KvProjectInfo& out) const;
    bool GetProjectSettings(KvProjectSettings& out) const;

    // Children.
    class KvRootIterator;
    /// The children of the entity whose kind is `kind` or derives from it (KvVorl::root for all), from the
    /// first one, or from the first defined one when `skipUndefined`. The iterator is in vorl/iterators.h.
    KvRootIterator GetRootIterator(JbSymbol kind, bool skipUndefined) const;

    // Typed access to one value of one attribute. Reads see the own attribute, else the template's; writes
    // change the own attribute, created when missing. A position at or beyond the end of a write appends.
    std::int32_t GetInteger(JbSymbol attr, std::uint32_t pos = 0) const;
    bool GetInteger(JbSymbol attr, std::int32_t& value, std::uint32_t pos = 0) const;
    void SetInteger(JbSymbol attr, std::int32_t value, std::uint32_t pos = 0);
    void AddInteger(JbSymbol attr, std::int32_t value, std::uint32_t pos = kvAppend);

    double GetReal(JbSymbol attr, std::uint32_t pos = 0) const;
    bool GetReal(JbSymbol attr, double& value, std::uint32_t pos = 0) const;
    void SetReal(JbSymbol attr, double value, std::uint32_t pos = 0);
    void AddReal(JbSymbol attr, double value, std::uint32_t pos = kvAppend);
    // Reals read as integers
    /// The real at `pos` as the nearest integer, halves rounded upward (2.5 gives 3, -2.5 gives -2, -3 stays
    /// -3), held to the 32-bit range; false (and `value` unchanged) when there is none.
    bool GetRoundedReal(JbSymbol attr, std::int32_t& value, std::uint32_t pos = 0) const;

    std::string GetString(JbSymbol attr, std::uint32_t pos = 0) const;
    bool GetString(JbSymbol attr, std::string& value, std::uint32_t pos = 0) const;
    void SetString(JbSymbol attr, const std::string& value, std::uint32_t pos = 0);
    void AddString(JbSymbol attr, const std::string& value, std::uint32_t pos = kvAppend);

    /// A boolean is a reference to the enumerator entity {boolean, true} or {boolean, false}.
    bool GetBoolean(JbSymbol attr, std::uint32_t pos = 0) const;
    bool GetBoolean(JbSymbol attr, bool& value, std::uint32_t pos = 0) const;
    void SetBoolean(JbSymbol attr, bool value, std::uint32_t pos = 0);
    void AddBoolean(JbSymbol attr, bool value, std::uint32_t pos = kvAppend);

    /// An enumeration value is a reference to the enumerator entity {kind, value}; it reads as that name.
    JbSymbol GetEnum(JbSymbol attr, std::uint32_t pos = 0) const;
    bool GetEnum(JbSymbol attr, JbSymbol& value, std::uint32_t pos = 0) const;
    void SetEnum(JbSymbol attr, JbSymbol kind, JbSymbol value, std::uint32_t pos = 0);
    void AddEnum(JbSymbol attr, JbSymbol kind, JbSymbol value, std::uint32_t pos = kvAppend);
    /// Removes the reference to {kind, value}; false when the attribute held none.
    bool RemoveEnum(JbSymbol attr, JbSymbol kind, JbSymbol value);
    /// The enumerator entity {kind, value}; raises JbTofaException (76/1011) when there is none.
    JbEntityPtr TestEnumExistence(JbSymbol kind, JbSymbol value) const;

    /// The referenced entity at `pos`, whatever its state; `writable` reads the own attribute, creating it.
    JbEntityPtr GetEntity(JbSymbol attr, std::uint32_t pos = 0, bool writable = false);
    JbEntityPtr GetEntity(JbSymbol attr, std::uint32_t pos = 0) const;
    /// False (and `out` unchanged) also when the referenced entity is removed or a placeholder.
    bool GetEntity(JbSymbol attr, KvRoot& out, std::uint32_t pos = 0, bool writable = false);
    bool GetEntity(JbSymbol attr, KvRoot& out, std::uint32_t pos = 0) const;
    /// An empty `target` removes the value at `pos` instead, when there is one (as RemoveValue).
    void SetEntity(JbSymbol attr, const JbEntityPtr& target, std::uint32_t pos = 0);
    void AddEntity(JbSymbol attr, const JbEntityPtr& target, std::uint32_t pos = kvAppend);

    /// Whether the attribute as the entity sees it holds a value.
    bool HasAttribute(JbSymbol attr) const { return GetSize(attr) > 0; }
    /// The number of values of the attribute as the entity sees it; 0 when absent.
    std::uint32_t GetSize(JbSymbol attr) const;
    /// Removes the value at `pos`; a list seen only through the template is copied first, so that the other
    /// values stay. Nothing when the entity sees no value there.
    void RemoveValue(JbSymbol attr, std::uint32_t pos);
    /// Empties the own attribute, which then hides the template's values; nothing when the entity sees none.
    void RemoveValues(JbSymbol attr);
    /// Clears the entity's attributes and children.
    void RemoveAll();

    // Value origin
    // How a semantic getter fills the caller's flags for `attr`. Read-only is set (never cleared) when the
    // attribute may not be changed; an own attribute, even an empty one, clears indirect and in template; an
    // attribute seen only through the template clears indirect and sets in template. Valid is left to the getter.
    /// Nothing when `mode` is null; otherwise completes `word` for `attr` and copies it to the caller.
    void SetIMode(JbSymbol attr, KvIMode* mode, KvIMode& word) const;
    /// Completes the caller's word for `attr`, keeping the bits it holds.
    void SetIMode(JbSymbol attr, KvIMode* mode) const;
    /// As the form above, then sets valid to `found`; answers `found`, with or without a word.
    bool SetIMode(JbSymbol attr, KvIMode* mode, bool found) const;

    // The searches of the semantic getters, written out in vorl/inherit.h. A getter names its chain and,
    // where the output type does not say it, the form in which a value is read:
    //     Resolve<TypeChain>(*this, KvVorl::byteSize, size, mode)
    //     Resolve<TypeChain, MlText>(*this, KvVorl::description, text, mode)
    // Resolve answers whether a value was found, writes `out` only then, and fills `mode` when given.
    struct TemplateChain;
    struct EnclosingChain;
    struct ParentsChain;
    struct TypeChain;
    struct EnclosingOrTypeChain;
    template <class T> struct ValueForm;
    struct MlText;
    struct RoundedReal;
    struct Text;
    struct ValueCount;
    struct PathEntity;
    template <class Chain, class Form = void, class T>
    static bool Resolve(const KvRoot& entity, JbSymbol attr, T& out, KvIMode* mode, std::uint32_t pos = 0);

private:
    void _SetIMode(JbSymbol attr, KvIMode* mode) const;

public:
    // Templates
    // The template is the entity whose values this one shows where it holds none itself. The mark
    // `isTemplate` is read from the entity alone: it is never inherited.
    void SetIsTemplate(bool on) { SetBoolean(KvVorl::isTemplate, on); }
    /// Whether the entity itself is marked as a template.
    bool GetIsTemplate() const;
    /// The entity's own mark; false (and `on` unchanged) when it holds none.
    bool GetIsTemplate(bool& on) const;
    bool GetSemIsTemplate(bool& on, KvIMode* mode = nullptr) const;
    /// As GetTemplate; `mode` says read-only when the entity may not be changed as a whole, which includes a
    /// tuning session unless its kind is tunable.
    bool GetSemTemplate(KvRoot& out, KvIMode* mode = nullptr) const;
    /// Makes `templ` the template, first taking away the own attributes that it supplies (isTemplate stays),
    /// so that its values show; warning 2165 names them and its answer is the result. False, with nothing
    /// changed, when the database would refuse `templ`: it leads back to this entity, is removed, embedded or
    /// of another project. An empty handle only clears the template.
    bool ChangeSemTemplate(const KvRoot& templ);

    // Comments
    // The comments are embedded `commentVal` entities in `comments`; each operation addresses the first
    // comment of the given kind (an enumerator of `commentKind`). Texts are in the current language.
    /// Whether the entity (or its template) has a comment of `kind`.
    bool HasComment(JbSymbol kind) const;
    /// The text of the first comment of `kind`; empty when there is none.
    std::string GetComment(JbSymbol kind) const;
    /// Sets the text of the first comment of `kind` in the entity's own list, appending a new comment when
    /// there is none. Raises JbTofaException (76/1011) before any change when `kind` is no comment kind.
    void SetComment(const std::string& text, JbSymbol kind);
    /// Removes the first comment of `kind`; false when there is none. A list seen only through the template is
    /// copied first, so that the other comments stay.
    bool RemoveComment(JbSymbol kind);

    // Multi-language texts: position 0 of the attribute holds an embedded mlString entity whose `value`
    // holds one text per language id.
    /// The number of language texts stored; 0 when there are none.
    std::uint32_t GetMlStringSize(JbSymbol attr) const;
    /// The text of language `language`; false when there is none (no fallback).
    bool GetMlString(JbSymbol attr, std::string& text, std::uint32_t language) const;
    /// The text of the current language, else of language 0; false when neither exists.
    bool GetMlString(JbSymbol attr, std::string& text) const;
    /// Replaces or adds the text of `language`, padding the languages between with empty texts. Where the
    /// attribute holds no text yet, only language 0 is written; false then for any other, and nothing changes.
    bool SetMlString(JbSymbol attr, const std::string& text, std::uint32_t language);
    bool SetMlString(JbSymbol attr, const std::string& text);
    /// Inserts the text at `language` (kvAppend: after the last), padding with empty texts.
    bool AddMlString(JbSymbol attr, const std::string& text, std::uint32_t language = kvAppend);

    // Path values: each position of the attribute holds an embedded path, which refers to a type or instance
    // (its `entity`) and names a part of it by a member path (empty for the whole). Every write puts a new path
    // in place; the member path of the one replaced is gone.
    /// The entity that the path at `pos` refers to; false (and `out` unchanged) when there is no path there, or
    /// it refers to none, to a removed entity or to a placeholder.
    bool GetPathEntity(JbSymbol attr, KvBase& out, std::uint32_t pos = 0) const;
    /// The member path of the path at `pos`, read-only; false (and `out` unchanged) when there is no path there
    /// or the path has no member path attribute.
    bool GetPathMemberPath(JbSymbol attr, KvMemberPath& out, std::uint32_t pos = 0) const;
    /// Both parts at once; false only when there is no path at `pos`. `out` is set as by GetPathEntity (or left
    /// as it was), and `path` becomes the read-only member path, an invalid one when the path has none.
    bool GetPathEntityAndMemberPath(JbSymbol attr, KvBase& out, KvMemberPath& path, std::uint32_t pos = 0) const;
    /// A new path to `base` with an empty member path in place of the value at `pos` (at or beyond the end:
    /// appended). An empty or removed `base` removes the value at `pos` instead, as RemoveValue does.
    void SetPathEntity(JbSymbol attr, const KvBase& base, std::uint32_t pos = 0);
    /// As SetPathEntity, for any `base` (an empty one leaves the path referring to nothing); answers the new
    /// path's member path, writable and empty, for the caller to fill.
    KvMemberPath SetPathEntityAndGetMemberPath(JbSymbol attr, const KvBase& base, std::uint32_t pos = 0);
    /// Inserts a new path to `base` before `pos` (kvAppend appends); an empty `base` leaves it referring to
    /// nothing.
    void AddPathEntity(JbSymbol attr, const KvBase& base, std::uint32_t pos = kvAppend);
    /// As AddPathEntity; answers the new path's member path, writable and empty, for the caller to fill.
    KvMemberPath AddPathEntityAndGetMemberPath(JbSymbol attr, const KvBase& base, std::uint32_t pos = kvAppend);

    // Names (notification strings and representation names).
    /// The location of the entity in messages: one segment "kind <|name|>" per level from the top-level entity
    /// down, joined by "."; embedded entities add none. Empty for an invalid entity or a placeholder.
    std::string MakeNotificationString() const;
    /// The name that opens every check message: the type word, a blank and the name with its parents.
    std::string GetRepName() const;
    /// The type word: the kind's display name, or a fixed word for some kinds.
    std::string GetRepTypeName() const;
    /// The name, with those of the enclosing entities joined by "." when `withParents`.
    std::string GetRepInstanceName(bool withParents) const;
    enum KindOfParent { DirectParent = 0, TopLevelParent = 1, NonEmbeddedParent = 2 };
    /// An enclosing entity (the entity itself where there is none of that kind).
    KvRoot GetParent(KindOfParent kind) const;
    /// The name; always true. Fills `mode` with valid, and read-only when the name may not change.
    bool GetSemInstanceName(JbSymbol& name, KvIMode* mode = nullptr) const;

    // Configuration units
    /// The name of the configuration unit where the entity belongs: by its kind's entity-type default (its kind
    /// or the nearest base kind that has one), by its files, subsystem, calibration function or name, else by
    /// the kind's row in KvVorl::DefaultConfUnitMap. A nested entity belongs where its top-level entity belongs.
    /// Never the null symbol; in the name each of / \ : * ? " < > | and . becomes "_".
    JbSymbol GetDefaultConfUnit() const;
    /// The configuration unit named like the database unit that holds the entity, at the end of its update
    /// chain; empty when there is none of that name.
    KvConfigurationUnit GetCurrentConfUnit() const;
    /// Moves the entity (with what it contains) into its default configuration unit, which is created first
    /// when it does not exist; a nested entity goes where its parent is. Refusals are reported by the move.
    void SetDefaultConfUnit();

    // Schema consistency
    /// Whether every attribute that the schema requires to hold values holds enough of them, here and in every
    /// entity below (children, not embedded entities). Appends the names of those that fall short to `names`;
    /// with `report` each is reported (2042) under `nameText`, and the answers decide the result.
    bool CheckSchemaConsistency(KvINames& names, const std::string& nameText, bool report) const;

    // Removal of definitions
    /// Why SemRemoveDefinition did not remove an entity (0 when it did, or would).
    enum RemoveOutcome : std::int32_t {
        removeDone = 0,
        removeRefusedByDatabase = 1,
        removeStillReferenced = 2,
        removeReadOnly = 3,
        removeNotInScope = 4,
        /// A file or subsystem that is still named, but only as the file of types, instances or defines, or as
        /// the subsystem of files.
        removeFileInUse = 6,
    };
    /// Removes `entity`, a child of this entity, together with its member entities and with the references to
    /// it that go with it: instances made from it, its place in the member lists of its owner, of files and of an
    /// enum tag, and in the registry of editor lists. Any other reference keeps it. With `checkOnly` nothing
    /// changes and the answer says whether it would be removed. `reason` (may be null) receives a RemoveOutcome.
    /// `verbosity` 0 reports nothing; 1 or more reports 1912 and 1913, exactly 1 also 1911, 2 or more 1910.
    /// Changes made before a later step fails are not undone here.
    bool SemRemoveDefinition(const JbEntityPtr& entity, bool checkOnly, std::int32_t* reason, std::int32_t verbosity);

    // Messages. Each reports message `id` with the inserts that follow, located at this entity, and answers
    // whether the notification accepted it (significance -1, 0 or 1).
    template <class... Inserts> bool SemError(std::uint32_t id, const Inserts&... inserts) const {
        return Report(jbError, id, {JbInsert(inserts)...});
    }
    template <class... Inserts> bool SemWarning(std::uint32_t id, const Inserts&... inserts) const {
        return Report(jbWarning, id, {JbInsert(inserts)...});
    }
    template <class... Inserts> bool SemInfo(std::uint32_t id, const Inserts&... inserts) const {
        return Report(jbInformation, id, {JbInsert(inserts)...});
    }
    /// An internal error, without location.
    template <class... Inserts> bool SemInternalError(std::uint32_t id, const Inserts&... inserts) const {
        return ReportInternal(id, {JbInsert(inserts)...});
    }
    /// Ends a runaway inheritance search with the terminating message 1003; never returns.
    [[noreturn]] void MaxLevelTerminate() const;
    /// For clients: reports a failed assertion (as message `id`, when given); the answer is ignored.
    void KvAssert(bool condition) const;
    template <class... Inserts> void KvAssert(bool condition, std::uint32_t id, const Inserts&... inserts) const {
        if (!condition)
            AssertMessage(id, {JbInsert(inserts)...});
    }

protected:
    /// The entity, checked to be there and not removed.
    JbEntity& Alive() const {
        JbEntity* e = entity_.operator->();
        e->CheckAlive();
        return *e;
    }
    /// The own list `attr`, to change one entry or to hand out writable: where the entity sees the list only
    /// through its template, a copy of the template's made its own; without any list a new, empty one.
    JbAttributePtr OwnCopy(JbSymbol attr);
    /// The list `attr` as the entity sees it, for a read-only wrapper.
    KvListView View(JbSymbol attr) const { return KvListView::Of(Alive(), attr); }

private:
    bool Report(int significance, std::uint32_t id, std::initializer_list<JbInsert> inserts) const;
    bool ReportInternal(std::uint32_t id, std::initializer_list<JbInsert> inserts) const;
    void AssertMessage(std::uint32_t id, std::initializer_list<JbInsert> inserts) const;
    /// The attribute as the entity sees it, for a read that is done before anything changes the database.
    const JbAttribute* Seen(JbSymbol attr) const { return Alive().SeenAttribute(attr); }
    JbAttributePtr Own(JbSymbol attr) { return Alive().Attribute(attr); }
    /// Runs `edit` of one entry on the own list `attr` (see OwnCopy).
    template <class Edit> void EditEntry(JbSymbol attr, Edit edit);
    JbEntityPtr BooleanEntity(bool value) const;
    std::string _GetRepInstanceName4EmbeddedEntity() const;

    JbEntityPtr entity_;
};

/// The four constructors of a kind's class: empty; checked against the class's kind; unchecked; checked
/// against a given kind. A failed check raises JbSchemaException.
template <class Base, const JbSymbol& kind> class KvKind : public Base {
public:
    KvKind() = default;
    explicit KvKind(const JbEntityPtr& entity) : Base(entity, true) {
        if (entity)
            this->TestIsKindOf(kind);
    }
    KvKind(const JbEntityPtr& entity, bool) : Base(entity, true) {}
    KvKind(const JbEntityPtr& entity, JbSymbol checkedKind) : Base(entity, true) {
        if (entity)
            this->TestIsKindOf(checkedKind);
    }
    /// The kind of the class.
    static JbSymbol Kind() { return kind; }
};

namespace KvVorl {
/// The notification string of a raw entity reference, also of a removed entity, whether or not its parents are
/// removed as well.
std::string MakeNotificationString(const JbEntityPtr& entity);

// Configuration units
/// The unit of each kind that has a row of its own (exact kinds: a derived kind has none); the row of the empty
/// symbol (KvVorl::empty) gives "@undef", the unit of every other kind. Filled when the library is loaded and
/// never changed.
extern const std::map<JbSymbol, JbSymbol> DefaultConfUnitMap;

// Schema consistency
/// A number as messages quote it: with `real` as "%.15g"; otherwise truncated toward zero to a 32-bit integer
/// (signed below zero, unsigned above, saturated beyond; NaN as 0) and written as "%#x", a value below 0.0 as "-"
/// and the hexadecimal of its magnitude ("-0" for -0.5).
std::string FormatValue(double value, bool real);
std::string FormatHexValue(double value);
std::string FormatRealValue(double value);
/// Whether `entity` is not marked as a template and holds no value in any attribute of `mustStayEmpty` (own or
/// through its template; attributes its kind lacks are passed over). Each finding is reported (2032) under
/// `nameText` (the representation name when empty), appended to `names`, and its answer decides the result.
bool CheckAttributesNotSet(const KvRoot& entity, const KvINames& mustStayEmpty, KvINames& names,
                           const std::string& nameText);
/// The word that names an attribute or kind in messages: fixed words for a few kinds, else the symbol's text.
std::string GetKindDisplayWord(JbSymbol name);

// Checks
/// Whether `file` can name a file: not empty, and none of / * ? " < > | (a colon and a backslash may appear).
bool IsValidFileName(const std::string& file);
/// Whether `text` is a C identifier: a letter, "_" or a blank first, then letters, digits and "_". A text made
/// only of index groups ("[2][3]") passes, and so does the name of a built-in number type `subject`. Each fault
/// is reported (2096) through `reporter`, an inner blank once more at the end; the answers decide. `subject`
/// may be an empty handle.
bool IsValidCName(const std::string& text, const KvRoot& reporter, const KvRoot& subject);
} // namespace KvVorl

// The iterator that GetRootIterator returns.
#include "vorl/iterators.h"
