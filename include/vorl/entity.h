#pragma once
// The handle of an ordinary entity: the base of every kind's class that takes part in checks and member lists.

#include "vorl/root.h"

/// An entity of kind `entity` or a kind derived from it.
class KvEntity : public KvKind<KvRoot, KvVorl::entity> {
public:
    using KvKind::KvKind;

    // Reverse references.
    class RevRefIterator;
    /// The references to this entity, from the first whose referrer still exists.
    RevRefIterator RevRefBegin() const;
    /// The references held by a referrer of exactly `kind` (derived kinds do not count) in its attribute
    /// `attribute` (KvVorl::null: in any attribute), an embedded referrer counting as the entity that holds it.
    RevRefIterator RevRefBegin(JbSymbol kind, JbSymbol attribute) const;
    RevRefIterator RevRefEnd() const;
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
