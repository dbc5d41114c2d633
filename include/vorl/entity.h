#pragma once
// The handle of an ordinary entity: the base of every kind's class that takes part in checks and member lists.

#include "vorl/root.h"
#include "vorl/values.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class KvAlias;
class KvResponsible;
class KvNavigator;
class KvSourceSection;
template <class T> class KvAttributeArray;

/// An entity of kind `entity` or a kind derived from it.
class KvEntity : public KvKind<KvRoot, KvVorl::entity> {
public:
    using KvKind::KvKind;

    // Member lists
    /// How a list holds a member: as an embedded `path` whose `entity` names it, or as a reference to it.
    enum EmbeddEntity : std::int32_t { EmbeddedMember = 0, ReferencedMember = 1 };

protected:
    // The member lists of files, groups and editor lists. The list attribute is named by the caller, so an
    // entity may hold several. Reading sees the entity's list, else its template's; a change goes to the own
    // list, and an insertion into a missing own list starts a new one. A list of a kind with other membership rules
    // overrides some steps; the synchronisation steps rely on the last three hooks, whose answers here (no referrer
    // belongs, no member, no back reference) suit no list, so only a class that overrides them runs those steps.
    /// The member of the element at `pos` and the form it is held in. False without the list, and for an
    /// embedded element that names no entity. Raises JbSchemaException for a member that is no `entity`.
    virtual bool _GetMember(EmbeddEntity& how, KvEntity& member, JbSymbol attr, std::uint32_t pos) const;
    /// Inserts `member` at `pos` (kvAppend appends); an embedded element gets an empty member path. False,
    /// with nothing created, for an unknown form or a member the list cannot hold in that form.
    virtual bool _AddMember(EmbeddEntity how, KvEntity& member, JbSymbol attr, std::uint32_t pos);
    /// Removes the element at `pos`; false beyond the end. A list seen only through the template is copied
    /// first, so that its other elements stay.
    virtual bool _RemoveMember(std::uint32_t pos, JbSymbol attr);
    /// Removes the first element that holds `member` in the form `how` (copying an inherited list first);
    /// false when none does.
    virtual bool _RemoveMember(EmbeddEntity how, KvEntity& member, JbSymbol attr);
    /// Whether the list holds `member` in the form `how`. The embedded form needs a type or instance (else
    /// JbSchemaException) and finds the paths that lead to the member's place in its top-level instance.
    virtual bool _LookUpMember(EmbeddEntity how, const KvEntity& member, JbSymbol attr) const;
    /// Moves the element at `from` to `to` (kvAppend: the last position), copying an inherited list first;
    /// nothing when either position is beyond the end.
    virtual void _MoveMember(JbSymbol attr, std::uint32_t from, std::uint32_t to);
    /// Finds the elements whose member does not name this entity in its back reference, and reports each
    /// (message 2201). A null `consistent` repairs: the element is removed. Otherwise nothing changes and
    /// `*consistent` becomes false for any finding.
    virtual void _UpdateMemberList_RemoveMembersNotPointing2List(JbSymbol attr, bool* consistent);
    /// Finds the referrers of this entity that belong in the list but are not in it, and reports each (message
    /// 2200). A null `consistent` repairs: the referrer is appended. Otherwise nothing changes.
    virtual void _UpdateMemberList_AddMembersPointing2List(JbSymbol attr, bool* consistent);
    /// Whether `referrer` belongs in the list, and in which form.
    virtual bool _IsOfRightType(KvEntity& referrer, EmbeddEntity& how) const;
    /// The member that the element at `pos` of `list` stands for.
    virtual JbEntityPtr _GetEntityPtrOfMember(JbConstAttributePtr list, std::uint32_t pos);
    /// The attribute of `member` that names the list it belongs to; null for a null member.
    virtual JbConstAttributePtr _GetAttrPtrOfMember(JbEntityPtr member);
    /// The number of elements of the list as the entity sees it; `mode` is valid when there is one.
    std::uint32_t _ListSize(JbSymbol attr, KvIMode* mode) const;
    /// The one walk behind every _UpdateMemberList_RemoveMembersNotPointing2List: `strayName` answers, for the
    /// element at `pos` of `list`, the member's name in the message when the element does not belong, and
    /// nothing when it does. Each stray element is reported (2201) and, with a null `consistent`, removed;
    /// otherwise nothing changes and `*consistent` becomes false for any finding.
    using StrayName = std::function<std::optional<std::string>(const JbConstAttributePtr& list, std::uint32_t pos)>;
    void _RemoveStrayMembers(JbSymbol attr, bool* consistent, const StrayName& strayName);

    // Member lists, navigator forms: an element is an embedded path whose `entity` is the navigator's root and
    // whose member path leads from there to the navigator's position. Two elements hold the same member when
    // their navigators are equal.
    /// A navigator along the path at `pos`; false without the list, for an element that names no type or
    /// instance, and for a path that does not fit the structure (each fault reported under the representation
    /// name of this entity). The element at `pos` must exist.
    virtual bool _GetMember(KvNavigator& member, JbSymbol attr, std::uint32_t pos) const;
    /// Inserts a path to the navigator's position at `pos` (kvAppend appends). False, with nothing created, for
    /// a navigator without levels or a list that holds no paths.
    virtual bool _AddMember(const KvNavigator& member, JbSymbol attr, std::uint32_t pos);
    /// Removes the first path equal to the navigator (copying an inherited list first); false when none is.
    virtual bool _RemoveMember(const KvNavigator& member, JbSymbol attr);
    /// Whether a path of the list is equal to the navigator.
    virtual bool _LookUpMember(const KvNavigator& member, JbSymbol attr) const;

public:
    // Descriptions, display names, comments, aliases and responsibles
    // Texts are in the current language (KvManager::languageId), else in language 0.
    bool GetDescription(std::string& text) const { return GetMlString(KvVorl::description, text); }
    bool SetDescription(const std::string& text) { return SetMlString(KvVorl::description, text); }
    bool GetDisplayName(std::string& text) const { return GetMlString(KvVorl::displayName, text); }
    bool SetDisplayName(const std::string& text) { return SetMlString(KvVorl::displayName, text); }
    /// False (and the output unchanged) when there is none, or it is removed or a placeholder.
    bool GetResponsible(KvResponsible& responsible) const;
    bool GetAlias(KvAlias& alias) const;
    /// An empty handle removes the value.
    void SetResponsible(const KvResponsible& responsible);
    void SetAlias(const KvAlias& alias);
    /// The name of the alias; the null symbol when the entity has none.
    JbSymbol GetAlias() const;

    /// Types and instances inherit the description along their type chain; other kinds answer their own.
    bool GetSemDescription(std::string& text, KvIMode* mode = nullptr) const;
    /// The own display name, for every kind.
    bool GetSemDisplayName(std::string& text, KvIMode* mode = nullptr) const;
    /// Types and instances inherit the display name from their enclosing entities, else along their type chain.
    bool GetSemDisplayNameWithInheritance(std::string& text, KvIMode* mode = nullptr) const;
    /// Types and instances inherit the responsible along their type chain.
    bool GetSemResponsible(KvResponsible& responsible, KvIMode* mode = nullptr) const;
    /// Types and instances inherit the alias along their type chain.
    bool GetSemAlias(KvAlias& alias, KvIMode* mode = nullptr) const;

    // Reverse references.
    class RevRefIterator;
    /// The references to this entity, from the first whose referrer still exists.
    RevRefIterator RevRefBegin() const;
    /// The references held by a referrer of exactly `kind` (derived kinds do not count) in its attribute
    /// `attribute` (KvVorl::null: in any attribute), an embedded referrer counting as the entity that holds it.
    RevRefIterator RevRefBegin(JbSymbol kind, JbSymbol attribute) const;
    RevRefIterator RevRefEnd() const;

    // Checks
    // A check reports each finding under `name` (the first insert of every message; empty: the representation
    // name), appends the faulty attributes to `names`, and answers true when the notification accepted every
    // finding. `level` holds the bits of KvCheckLevel (vorl/check.h). With options.Repair() a check also mends
    // what it reports.
    // The interface descriptions (vorl/ifdata.h) have checks of their own that hide this one on purpose.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Woverloaded-virtual"
    /// The rules that every entity keeps: the schema's minimum counts and distinct comment kinds (level 1), the
    /// limits of the project settings on names, file names, display names and descriptions, and for types and
    /// instances a type chain that ends, array sizes and axis sizes of at least 1 within their limits (level 2).
    virtual bool ImplCheck(std::int32_t level, KvINames& names, const KvICheckOptions& options, std::string name);
#pragma GCC diagnostic pop
    /// The check of the entity's class, chosen by its kind. An entity that is itself marked as a template is not
    /// checked and passes; one of a kind that is no `entity` passes unchecked.
    bool CheckVirtual(std::int32_t level, KvINames& names, const KvICheckOptions& options, std::string name);
    /// Whether `file` is a usable file name (else 2153) and its base name, without directory and extension, is
    /// not longer than `limit` characters (else 2081); a limit of 0 or below tests no length.
    bool _CheckFileNameLen(const std::string& file, std::int32_t limit, const std::string& name);
    /// Whether the entity's own name is a C identifier (see KvVorl::IsValidCName); `unused` is not read.
    bool CNameCheck(const std::string& unused = std::string()) const;

protected:
    /// Checks, at every level, the entities that refer to this one, except through list memberships (parent,
    /// members, compoundMembers, calMembers, memberList). While the referrers of an entity are being checked, a
    /// re-check that reaches the same entity again answers true, so that entities naming each other end.
    bool CallInvCheck(const KvICheckOptions& options) const;

public:
    // Source sections
    // A type, an instance or a define names the sections around its declaration (`declFile`) and its definition
    // (`defFile`) in one embedded container, its `sourceSection`; a C file lists its sections directly.
    /// The check of those lists, for the checks of types, instances, defines and files: no two sections of one
    /// list in the same tree (2284), individual sections only after individual ones (2285), and variables that
    /// fit the entity. An empty container is a notice (2286, but not in the quietMembers environment) and is
    /// removed by a repair. A faulty list adds `sourceSection` to `names` when given. Raises JbSchemaException
    /// for an entity that is none of these kinds.
    bool _CheckSourceSections(KvINames* names, const KvICheckOptions& options);

protected:
    /// The sections of one side (`declFile` or `defFile`), read-only: an invalid wrapper when the container lacks
    /// that list. False, `out` unchanged, without container or for another selector.
    bool _GetSourceSections(JbSymbol selector, KvAttributeArray<KvSourceSection>& out) const;
    /// The entity's own list of one side, made where missing (with the container, which starts as a copy of
    /// the template's); an invalid wrapper for another selector.
    KvAttributeArray<KvSourceSection> _GetSourceSections(JbSymbol selector);

private:
    bool _CheckSourceSectionCollection(const KvAttributeArray<KvSourceSection>& list, KvINames* names) const;
};

/// A position in the list of references to an entity, in the order they were made, passing references whose
/// referrer no longer exists. A reference held by an embedded entity (a path value in a member list, say) is
/// seen on its owner, the first enclosing entity that is not embedded, and on the owner's attribute that holds
/// it; the Direct forms give the embedded entity and its own attribute. Every operation raises
/// JbDeletedObjectException once the target was removed. Removing the reference at the position, or its
/// referrer, does not disturb the walk.
class KvEntity::RevRefIterator {
public:
    RevRefIterator(const RevRefIterator&) = default;
    RevRefIterator& operator=(const RevRefIterator&) = default;
    ~RevRefIterator() = default;

    friend bool operator==(const RevRefIterator& a, const RevRefIterator& b) { return a.position_ == b.position_; }
    friend bool operator!=(const RevRefIterator& a, const RevRefIterator& b) { return a.position_ != b.position_; }

    /// Stays on a reference whose referrer exists, or moves forward to the next one or the end.
    RevRefIterator& AssertCurrent();
    /// Stays, or moves forward to the next reference whose owner is of exactly `kind` and which the owner holds
    /// in `attribute` (KvVorl::null: in any attribute), or to the end.
    RevRefIterator& AssertCurrent(JbSymbol kind, JbSymbol attribute);
    RevRefIterator& Next();
    RevRefIterator& Next(JbSymbol kind, JbSymbol attribute);

    /// The owner, without a kind check.
    KvEntity Get() const { return KvEntity(Entity(), true); }
    /// The owner; raises JbNullPointerException when the referrer no longer exists.
    JbEntityPtr Entity() const;
    /// The owner's attribute that holds the reference; null when the database names none.
    JbConstAttributePtr ConstAttribute() const { return Owning(); }
    JbAttributePtr Attribute() const { return Owning(); }
    /// The entity that holds the reference itself, perhaps embedded, and its attribute.
    JbEntityPtr DirectEntity() const;
    JbConstAttributePtr DirectConstAttribute() const { return DirectAttribute(); }
    JbAttributePtr DirectAttribute() const;

private:
    friend class KvEntity;
    RevRefIterator(const JbEntityPtr& target, const JbEntity::ReferenceIterator& position)
        : target_(target), position_(position) {}
    /// The target, there and not removed.
    const JbEntity& Target() const;
    bool AtEnd() const { return position_ == Target().ReferenceEnd(); }
    JbAttribute* Owning() const;

    JbEntityPtr target_;
    JbEntity::ReferenceIterator position_;
};
