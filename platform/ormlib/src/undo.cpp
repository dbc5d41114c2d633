// The undo journal of an entity. A record keeps, for each attribute changed since EnableUndo, the values it
// had then. Removed references stay in their target's list, invisible, until the record ends: so Undo puts
// them back exactly where they were, and the order of reverse references is kept.

#include "internal.h"

#include <algorithm>
#include <unordered_map>

using namespace ormlib;

// Searches the states one by one and appends a fresh one on the first call for an entity, which
// `held` then keeps alive for the record. Callers use the reference at once and do not keep it
// across another call, which may append and move the states.
JbUndoRecord::EntityState& JbUndoRecord::StateOf(JbEntity* entity) {
    for (EntityState& s : entities)
        if (s.entity == entity)
            return s;
    held.emplace_back(entity);
    EntityState state;
    state.entity = entity;
    entities.push_back(std::move(state));
    return entities.back();
}

// Must run before the attribute changes. The set lets the first call alone record anything, so the
// oldest values win: with 1 saved, then 2 and 3 written, the later calls return at once and Undo
// gives back 1.
void JbUndoRecord::SaveValues(JbAttribute* attribute) {
    if (!savedAttributes.insert(attribute).second)
        return;
    held.emplace_back(attribute->Parent());
    AttributeState state;
    state.entity = attribute->Parent();
    state.attribute = attribute;
    state.values.reserve(attribute->size_);
    for (std::uint32_t i = 0; i < attribute->size_; ++i) {
        JbValue v = attribute->At(i);
        switch (v.type) {
        case JbValue::reference:
            // The bit is added beside `live`, not in place of it. While both are set the link
            // belongs to the attribute and to the state, and whichever lets go last frees it.
            v.link_->SetState(v.link_->State() | JbRefLink::saved);
            break;
        case JbValue::embedded:
            // The state takes a hold of its own. It is either released in Discard or handed to the
            // attribute by RestoreValues.
            v.embedded_->flags_ |= flagKeptByUndo;
            v.embedded_->AddRef();
            break;
        case JbValue::text:
            // The attribute may free its text while the state still needs it, so the state gets a
            // copy. `v` is a local value, so the attribute keeps its own pointer.
            v.text_ = JbText::Make(v.text_->View());
            break;
        default:
            break;
        }
        state.values.push_back(v);
    }
    attributes.push_back(std::move(state));
}

// Only the first list is kept. It is what RestoreEntity compares with to tell the attributes made
// since from those that were there before.
void JbUndoRecord::SaveAttributeList(JbEntity* entity) {
    EntityState& s = StateOf(entity);
    if (s.attributesSaved)
        return;
    s.attributesSaved = true;
    s.attributes.clear();
    for (auto a = entity->AttributeBegin(); a != entity->AttributeEnd(); ++a)
        s.attributes.push_back(*a);
}

void JbUndoRecord::SaveName(JbEntity* entity) {
    EntityState& s = StateOf(entity);
    if (s.nameSaved)
        return;
    s.nameSaved = true;
    s.name = entity->Name();
}

void JbUndoRecord::SaveBase(JbEntity* entity) {
    EntityState& s = StateOf(entity);
    if (s.baseSaved)
        return;
    // A flag of its own is needed because null is a valid saved base: it means the entity had
    // none, and Undo must then clear the one set since.
    s.baseSaved = true;
    s.base = entity->base_;
    if (s.base)
        s.base->AddRef();
}

// Lets go of the values a state kept: references and embedded entities that no attribute holds any more go.
void JbUndoRecord::Discard(AttributeState& state) {
    for (JbValue& v : state.values) {
        switch (v.type) {
        case JbValue::reference:
            // Clears the saved bit and looks at what is left. A reference still in its attribute
            // goes from live and saved to live and stays; one removed meanwhile has no live bit
            // and is freed here.
            v.link_->SetState(v.link_->State() & JbRefLink::live);
            if (!(v.link_->State() & JbRefLink::live))
                FreeLink(v.link_);
            break;
        case JbValue::embedded: {
            JbEntity* e = v.embedded_;
            e->flags_ &= ~flagKeptByUndo;
            // A dormant entity has left its attribute while the state kept it, so its Detach was
            // put off until now. The flags are cleared first, and the state's hold is released
            // last because Detach still needs the entity.
            if (e->flags_ & flagDormant) {
                e->flags_ &= ~flagDormant;
                e->Detach();
            }
            e->Release();
            break;
        }
        case JbValue::text:
            JbText::Free(v.text_);
            break;
        default:
            break;
        }
    }
    state.values.clear();
    // A null entity marks the state as retired. The slot stays in the vector, so loops that run by
    // index are not upset when a state is retired under them.
    state.entity = nullptr;
}

// Retires the states of an entity that is going away. `savedAttributes` is keyed by address, so
// its entry must go along with the state. This may be reached from within Restore or Keep, which
// is why nothing is erased from the vectors.
void JbUndoRecord::Forget(const JbEntity* entity) {
    for (AttributeState& s : attributes)
        if (s.entity == entity) {
            savedAttributes.erase(s.attribute);
            Discard(s);
        }
    for (EntityState& s : entities)
        if (s.entity == entity) {
            if (s.baseSaved && s.base)
                std::exchange(s.base, nullptr)->Release();
            s.entity = nullptr;
        }
}

void JbUndoRecord::RestoreValues(AttributeState& s) {
    JbAttribute& a = *s.attribute;
    // The values written since are dropped, except those the state gives back. Dropping one may take an
    // embedded entity with it, and Forget then retires that entity's states.
    std::vector<JbValue> current;
    current.reserve(a.size_);
    for (std::uint32_t i = 0; i < a.size_; ++i)
        current.push_back(a.At(i));
    // The attribute is emptied and its index dropped before any value is freed, so that code
    // reached by the freeing does not meet values that are already gone. `current` alone owns them
    // from here on.
    a.size_ = 0;
    a.DropIndex();
    for (JbValue& v : current) {
        switch (v.type) {
        case JbValue::text:
            JbText::Free(v.text_);
            break;
        case JbValue::reference:
            // A link with the saved bit is also in `s.values` and is put back below, so freeing it
            // here would leave the state with a dead pointer.
            if (!(v.link_->State() & JbRefLink::saved))
                FreeLink(v.link_);
            break;
        case JbValue::embedded:
            if (!(v.embedded_->flags_ & flagKeptByUndo))
                v.embedded_->Detach();
            v.embedded_->Release(); // the attribute's hold; a kept one is held by the state
            break;
        default:
            break;
        }
    }
    if (!s.entity)
        return; // forgotten meanwhile
    a.Reserve(static_cast<std::uint32_t>(s.values.size()));
    for (JbValue v : s.values) {
        // Setting plain `live` also clears the saved bit. The link never left its target's list,
        // so this alone makes the reference visible again at its old place.
        if (v.type == JbValue::reference)
            v.link_->SetState(JbRefLink::live);
        else if (v.type == JbValue::embedded)
            v.embedded_->flags_ &= ~(flagKeptByUndo | flagDormant);
        a.Put(a.size_++, v);
    }
    s.values.clear(); // now owned by the attribute
    savedAttributes.erase(s.attribute);
    s.entity->Touch();
    // Retires the state, so that the Keep which follows in Undo does not discard values that the
    // attribute now owns.
    s.entity = nullptr;
}

void JbUndoRecord::RestoreEntity(EntityState& s) {
    JbEntity* e = s.entity;
    if (s.attributesSaved) {
        // Attributes keep their places, in the order they were made: those of the saved list show again, and
        // those made since are taken away.
        for (auto a = e->AttributeBegin(); a != e->AttributeEnd(); ++a)
            if (std::find(s.attributes.begin(), s.attributes.end(), *a) == s.attributes.end()) {
                (*a)->RemoveAll();
                (*a)->detached_ = true;
            }
        for (JbAttribute* a : s.attributes)
            a->detached_ = false;
        // The count is set from the saved list instead of being adjusted: with three attributes
        // saved, one made and one taken away since, it is three again. An entity without attribute
        // storage has nothing to correct.
        if (e->attributes_)
            e->attributes_->live = static_cast<std::uint16_t>(s.attributes.size());
    }
    // If another sibling of the same kind has taken the old name meanwhile, the entity keeps its
    // present name, as the pair of kind and name must stay unique among siblings.
    if (s.nameSaved && s.name != e->Name()) {
        JbChildren* siblings = e->parent_ ? e->parent_->Children() : nullptr;
        if (!siblings || !siblings->Find({e->Kind(), s.name})) {
            // Siblings are looked up by kind and name, so the entity has to be erased under its
            // present name and inserted again under the restored one. Changing the name in between
            // keeps the container consistent.
            if (siblings)
                siblings->Erase(e);
            e->Tree()->name_ = s.name;
            if (siblings)
                siblings->Insert(e);
            e->NameChanged();
        }
    }
    // If the base did not change, entity and state each have a hold on the same one. Releasing the
    // first leaves the second, which then passes to the entity.
    if (s.baseSaved) {
        if (e->base_)
            e->base_->Release();
        e->base_ = std::exchange(s.base, nullptr); // the state's hold passes to the entity
        s.baseSaved = false;
    }
    e->Touch();
}

// Values go back first, so an attribute taken away while recording is already filled when
// RestoreEntity shows it again. The entity is tested at each step because restoring one state may
// retire others further on.
void JbUndoRecord::Restore() {
    busy = true;
    for (std::size_t i = 0; i < attributes.size(); ++i)
        if (attributes[i].entity)
            RestoreValues(attributes[i]);
    for (std::size_t i = 0; i < entities.size(); ++i)
        if (entities[i].entity)
            RestoreEntity(entities[i]);
    busy = false;
}

// Drops what Undo would give back for one attribute while the record goes on. With 1 saved and 2
// written, this makes 2 the value to return to: the next SaveValues finds the attribute no longer
// marked and records it afresh.
void JbUndoRecord::KeepAttribute(const JbAttribute* attribute) {
    // An attribute made while recording would be taken away again by Undo, and the changes kept with it.
    for (EntityState& s : entities)
        if (s.entity == attribute->Parent() && s.attributesSaved &&
            std::find(s.attributes.begin(), s.attributes.end(), attribute) == s.attributes.end())
            s.attributes.push_back(const_cast<JbAttribute*>(attribute));
    for (AttributeState& s : attributes)
        if (s.entity && s.attribute == attribute) {
            savedAttributes.erase(attribute);
            Discard(s);
            return;
        }
}

// Ends the recording with the present values. After Restore the attribute states are already
// retired, so only lists and holds are left to clear; in Commit this is where the old values are
// given up.
void JbUndoRecord::Keep() {
    busy = true;
    for (std::size_t i = 0; i < attributes.size(); ++i)
        if (attributes[i].entity) {
            savedAttributes.erase(attributes[i].attribute);
            Discard(attributes[i]);
        }
    for (EntityState& s : entities) {
        if (!s.entity)
            continue;
        if (s.attributesSaved) {
            // Attributes taken away while recording are gone for good now.
            for (JbAttribute* a : s.attributes)
                if (a->detached_)
                    a->RemoveAll();
        }
        if (s.baseSaved && s.base)
            std::exchange(s.base, nullptr)->Release();
    }
    entities.clear();
    attributes.clear();
    busy = false;
}

void JbUndoRecord::CopyReference(JbAttribute& attribute, JbEntity* target) {
    attribute.WillChange();
    attribute.Store(JbAttribute::append, true, attribute.MakeReference(target, true));
}

void JbUndoRecord::CopyBase(JbEntity& copy, JbEntity* base) {
    if (!base->IsDeleted()) {
        copy.Base(base);
        return;
    }
    // The new hold is taken before the old one is released, so the base survives even if it is the
    // one the copy already has.
    base->AddRef();
    if (copy.base_)
        copy.base_->Release();
    copy.base_ = base;
    copy.Touch();
}

// There is one record for each owner, shared by the entities that have the same owner. A second
// call changes nothing: recordings do not nest, and the first Undo or Commit ends them all.
void JbEntity::EnableUndo() {
    CheckAlive();
    JbEntity* owner = Owner();
    JbEntityExtra& extra = owner->Extra();
    if (!extra.undo) {
        extra.undo = new JbUndoRecord;
        extra.undo->owner = owner;
    }
}

bool JbEntity::IsUndoEnabled() const {
    const JbEntity* owner = Owner();
    return owner->UndoRecord() != nullptr;
}

void JbEntity::Undo() {
    CheckAlive();
    JbEntity* owner = Owner();
    JbUndoRecord* undo = owner->UndoRecord();
    if (!undo)
        return;
    undo->Restore();
    undo->Keep(); // nothing is left to keep but the record's holds
    // The record is unhooked before it is deleted, so that entities released along with its holds
    // do not find a record that is half gone.
    owner->Extra().undo = nullptr;
    delete undo;
}

void JbEntity::Commit() {
    CheckAlive();
    JbEntity* owner = Owner();
    JbUndoRecord* undo = owner->UndoRecord();
    if (!undo)
        return;
    undo->Keep();
    owner->Extra().undo = nullptr;
    delete undo;
}

void JbEntity::CommitAttribute(JbSymbol name) {
    CheckAlive();
    JbUndoRecord* undo = ActiveUndo();
    if (!undo)
        return;
    if (JbAttribute* a = FindOwn(name))
        undo->KeepAttribute(a);
}

namespace {

using CopyMap = std::unordered_map<const JbEntity*, JbEntity*>;

// First pass: makes the copies of a subtree without contents, so that every copied entity is in
// the map before any reference is written. A reference to a later sibling can then be redirected
// too. An undefined child, or one that AddEntity refuses, is left out with all below it.
void CopyShells(const JbEntity& source, JbEntity& copy, CopyMap& map) {
    map[&source] = &copy;
    for (auto it = source.EntityOrderedBegin(); it != source.EntityOrderedEnd(); ++it) {
        const JbEntity* child = *it;
        if (child->IsUndefined())
            continue;
        JbEntityPtr c = copy.AddEntity(child->Key());
        if (c)
            CopyShells(*child, *c, map);
    }
}

// References within the copied subtree lead to the copies; those that lead out of it keep their
// target.
JbEntity* Mapped(const CopyMap& map, JbEntity* e) {
    auto it = map.find(e);
    return it == map.end() ? e : it->second;
}

void CopyAttributes(const JbEntity& source, JbEntity& copy, const CopyMap& map);

void CopyValues(const JbAttribute& from, JbAttribute& to, const CopyMap& map) {
    for (std::uint32_t i = 0; i < from.Size(); ++i) {
        switch (from.TypeAt(i)) {
        case JbValue::integer: {
            std::int32_t v = 0;
            from.GetLong(i, v);
            to.AddLong(JbAttribute::append, v);
            break;
        }
        case JbValue::real: {
            double v = 0;
            from.GetDouble(i, v);
            to.AddDouble(JbAttribute::append, v);
            break;
        }
        case JbValue::text:
            to.AddString(JbAttribute::append, from.StringAt(i));
            break;
        case JbValue::reference:
            JbUndoRecord::CopyReference(to, Mapped(map, from.EntityAt(i)));
            break;
        case JbValue::embedded: {
            const JbEntity* e = from.EntityAt(i);
            JbEntityPtr c = to.AddEmbedded(JbAttribute::append, {e->Kind(), JbSymbol()});
            CopyAttributes(*e, *c, map);
            break;
        }
        default:
            break;
        }
    }
}

void CopyAttributes(const JbEntity& source, JbEntity& copy, const CopyMap& map) {
    for (auto a = source.AttributeBegin(); a != source.AttributeEnd(); ++a)
        CopyValues(**a, *copy.Attribute((*a)->Name()), map);
    if (source.Base())
        JbUndoRecord::CopyBase(copy, Mapped(map, source.Base()));
}

// Second pass, over the entities the first one mapped. The test with `count` keeps `map.at` from
// throwing for children that were left out.
void CopyContents(const JbEntity& source, const CopyMap& map) {
    JbEntity* copy = map.at(&source);
    CopyAttributes(source, *copy, map);
    for (auto it = source.EntityOrderedBegin(); it != source.EntityOrderedEnd(); ++it)
        if (map.count(*it))
            CopyContents(**it, map);
}

} // namespace

JbAttributePtr JbEntity::CopyAttribute(const JbAttribute& source) {
    CheckAlive();
    JbAttributePtr to = Attribute(source.Name());
    // An attribute copied onto itself has to stop here, since RemoveAll would empty the source
    // before it is read.
    if (to.get() == &source)
        return to;
    to->RemoveAll();
    // With an empty map every reference keeps its target.
    CopyValues(source, *to, CopyMap());
    return to;
}

// Moves the changes to a new sibling and takes them back here: if A had 1 and now has 2, CommitAs
// with the name B leaves B with 2 and A with 1. The copy must be complete before Undo, as it reads
// the changed values. Without a record Undo does nothing, and the result is a plain copy.
bool JbEntity::CommitAs(JbSymbol name) {
    CheckAlive();
    if (IsEmbedded() || !parent_ || name.IsNull() || name == Name())
        return false;
    if (parent_->Children() && parent_->Children()->Find({Kind(), name}))
        return false;
    JbEntityPtr copy = parent_->AddEntity({Kind(), name});
    if (!copy)
        return false;
    CopyMap map;
    CopyShells(*this, *copy, map);
    CopyContents(*this, map);
    JbUnit* unit = Owner()->unit_;
    JbEntityManager* manager = GetManager();
    // The copy goes to the owner's unit unless that is absent or read-only; the manager's unknown
    // unit then takes it. Without a manager the owner's unit is used as it is.
    if ((!unit || unit->IsReadOnly()) && manager)
        unit = manager->UnknownUnit();
    if (unit)
        copy->RecursiveSetToUnit(unit, true);
    Undo();
    return true;
}
