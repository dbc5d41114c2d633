// Attribute access by schema name.

#include "kvvorl/library.h"
#include "vorl/cdesc.h"
#include "vorl/instr.h"
#include "vorl/manager.h"
#include "vorl/messages.h"
#include "vorl/project.h"
#include "vorl/transaction.h"

#include <string>

namespace KvTransaction {

namespace {

// Reads, counts, writes and deletes the values of an entity's attributes, addressed by schema
// symbol and position, with KvVariant carrying values in and out. The entry points first resolve
// the attribute in the schema of the entity's kind, then check the position and, for writes, the
// type, so that a bad request is refused before the entity changes. Reads take the values as the
// entity sees them, its template's included, while writes go through kvvorl::OwnList or the
// entity's typed setters. Failures come back as false or an empty KvRoot, in most cases after a
// report through a Refusal.
const JbSymbol baseName = JbSymbol::Intern("@base");
// Reading and counting handle this symbol before the schema lookup. Setting and adding do so for
// "@base" alone, and deleting for neither of the two.
const JbSymbol confUnitName = JbSymbol::Intern("@confUnit");

const char* const notInSchema = "attribute is not allowed (schema violation)";
const char* const noValue = "attribute has no value";
const char* const invalidValue = "attribute value is invalid";

// The numbers are signed 64-bit so that callers can show kvAppend as -1 and the limit of an empty
// list as -1. Position 5 in a list of three reads "'pos(=5)' is out of range (maxAllowed=2)".
std::string OutOfRange(const char* name, std::int64_t pos, std::int64_t maxAllowed) {
    return std::string("'") + name + "(=" + std::to_string(pos) +
           ")' is out of range (maxAllowed=" + std::to_string(maxAllowed) + ")";
}

std::string AtMaximum(std::int32_t maximum) {
    return "attribute has already the maximum number of values (max=" + std::to_string(maximum) + ")";
}

std::string NotFound(JbSymbol kind, const std::string& text) {
    return "value " + kind.Str() + " " + text + " not found in database";
}

// Every refusal of one operation names the entity, the attribute and why.
struct Refusal {
    // Held by reference, so a Refusal must not outlive the entity it was built for; each one here
    // lives within a single call.
    const KvRoot& entity;
    std::uint32_t id;
    JbSymbol attribute;

    void operator()(const std::string& reason) const {
        // The answer of SemError is dropped: a refusal is final, and the caller returns its
        // failure value whatever the report answers. DeleteAttribute's read-only check, by
        // contrast, acts on that answer.
        entity.SemError(id, entity.GetRepName(), attribute.Str(), reason);
    }
};

// Null means that the entity's kind has no such attribute, which callers must test before using
// the result. The entity must have an entity pointer, since it is followed without a check.
const JbMetaAttribute* Described(const KvRoot& entity, JbSymbol attribute) {
    return entity.GetEntityPtr()->Meta()->Attribute(attribute);
}

// The values as the entity sees them: its own, else its template's. Reading them creates nothing.
JbConstAttributePtr Seen(const KvRoot& entity, JbSymbol attribute) {
    return entity.GetEntityPtr()->ConstAttribute(attribute);
}

std::uint32_t ValueCount(const KvRoot& entity, JbSymbol attribute) {
    JbConstAttributePtr seen = Seen(entity, attribute);
    // No attribute at all and an attribute with an empty list both count as 0, so after a nonzero
    // count Seen can be dereferenced.
    return seen ? seen->Size() : 0;
}

// A single-valued multi-language text holds its languages in one embedded entity; they are its positions, so
// that every language can be read and searched.
bool PositionsAreLanguages(const JbMetaAttribute& meta) {
    // All three conditions are needed: in a list of texts the positions are the elements, and with
    // several admitted kinds the one value need not be a text.
    return meta.MaxCount() == 1 && meta.Kinds().size() == 1 && meta.Kinds().front()->Name() == KvVorl::mlString;
}

// Reading uses this count, writing and deleting use ValueCount. A single text in three languages
// can be read at positions 0 to 2, but its ValueCount is 1, so a set at position 2 is refused with
// maxAllowed=0.
std::uint32_t ReadableCount(const KvRoot& entity, const JbMetaAttribute& meta) {
    if (PositionsAreLanguages(meta))
        return entity.GetMlStringSize(meta.Name());
    return ValueCount(entity, meta.Name());
}

bool IsDefinedEntity(const JbEntity* e) { return e && !e->IsDeleted() && !e->IsUndefined(); }

// Having no current unit is reported to the caller by false alone, without a message; a missing
// template in GetTemplateValue is reported.
bool GetConfUnit(const KvRoot& entity, KvVariant& value) {
    KvConfigurationUnit unit = entity.GetCurrentConfUnit();
    if (!unit.GetEntityPtr())
        return false;
    value = KvVariant(unit);
    return true;
}

bool GetTemplateValue(const KvRoot& entity, KvVariant& value, const Refusal& refuse) {
    JbEntity* templ = entity.GetEntityPtr()->Base();
    if (!templ) {
        refuse(noValue);
        return false;
    }
    value = KvVariant(KvRoot(JbEntityPtr(templ), true));
    return true;
}

// The value behind a reference, by the kind of the referenced entity; `language` picks the text of a
// multi-language value (kvAppend: the current language).
bool Unwrap(const KvRoot& entity, JbSymbol attribute, std::uint32_t pos, std::uint32_t language, KvVariant& value) {
    // Each branch assigns `value` as its last step, so a failed read leaves the caller's variant
    // as it was.
    KvRoot target;
    if (!entity.GetEntity(attribute, target, pos))
        return false;
    const KvRoot& t = target;
    if (t.IsKindOf(KvVorl::integer)) {
        std::int32_t number = 0;
        if (!t.GetInteger(KvVorl::value, number))
            return false;
        value = KvVariant(number);
    } else if (t.IsKindOf(KvVorl::real)) {
        double number = 0;
        if (!t.GetReal(KvVorl::value, number))
            return false;
        value = KvVariant(number);
    } else if (t.IsKindOf(KvVorl::boolean)) {
        // The boolean is read from the referring entity by attribute and position, not from the
        // target's value as in the other branches, and this call has no failure result to pass on.
        value = KvVariant(entity.GetBoolean(attribute, pos));
    } else if (t.IsKindOf(KvVorl::mlString)) {
        std::string text;
        if (language == kvAppend) {
            // An element of a list of texts: its text in the current language, else in language 0.
            std::uint32_t current = KvManager::LanguageId();
            // The choice depends on the number of stored languages, not on whether the text is
            // empty. With current language 2 and two stored texts, 2 < 2 fails and language 0 is
            // read; with three stored texts language 2 is read.
            language = current < t.GetSize(KvVorl::value) ? current : 0;
        }
        if (!t.GetString(KvVorl::value, text, language))
            return false;
        value = KvVariant(text);
    } else if (t.IsKindOf(KvVorl::string)) {
        std::string text;
        if (!t.GetString(KvVorl::value, text))
            return false;
        value = KvVariant(text);
    } else if (t.IsKindOf(KvVorl::path)) {
        // A path is followed one step further, so the caller gets the entity it leads to and not
        // the path itself. WriteReference does the reverse when it wraps an entity in a path.
        KvRoot named;
        if (!t.GetEntity(KvVorl::entity, named))
            return false;
        value = KvVariant(named);
    } else {
        value = KvVariant(target);
    }
    return true;
}

// The position must already be checked against ReadableCount. GetAttribute returns early on a
// count of 0, so `seen` is not null in the branches that dereference it.
bool ReadValue(const KvRoot& entity, const JbMetaAttribute& meta, std::uint32_t pos, KvVariant& value) {
    JbConstAttributePtr seen = Seen(entity, meta.Name());
    switch (meta.ValueKind()) {
    case jbInteger: {
        std::int32_t number = 0;
        if (!seen->GetLong(pos, number))
            return false;
        value = KvVariant(number);
        return true;
    }
    case jbReal: {
        double number = 0;
        if (!seen->GetDouble(pos, number))
            return false;
        value = KvVariant(number);
        return true;
    }
    case jbText: {
        std::string text;
        if (!seen->GetString(pos, text))
            return false;
        value = KvVariant(text);
        return true;
    }
    case jbReference:
        // Here the position changes its meaning: for a single multi-language text, position 1 is
        // language 1 of value 0; for a list, position 1 is element 1, read in the current
        // language.
        if (PositionsAreLanguages(meta))
            return Unwrap(entity, meta.Name(), 0, pos, value);
        return Unwrap(entity, meta.Name(), pos, kvAppend, value);
    }
    return false;
}

// The entity that a write refers to: the variant's entity, or the top-level entity that a text names.
JbEntityPtr NamedEntity(const KvRoot& entity, const KvVariant& value, JbSymbol kind, const Refusal& refuse,
                        const char* invalid) {
    // A text counts as a name only when a kind comes with it. Without one it falls through to the
    // entity check below and is refused with the caller's `invalid` message.
    if (value.GetType() == KvVariant::vtString && kind) {
        KvRoot found;
        KvManager* manager = entity.GetKvManager();
        // Being found is not enough: a definition that exists but is not defined is refused as not
        // found as well.
        if (!manager || !manager->GetDefinition(found, kind, JbSymbol::Intern(value.GetStringVal())) ||
            !found.IsDefined()) {
            refuse(NotFound(kind, value.GetStringVal()));
            return nullptr;
        }
        return found.GetEntityPtr();
    }
    KvRoot held = value.GetEntityVal();
    if (value.GetType() != KvVariant::vtEntity || !held.IsDefined()) {
        refuse(invalid);
        return nullptr;
    }
    return held.GetEntityPtr();
}

bool SetTemplateValue(KvRoot& entity, const KvVariant& value, JbSymbol kind, const Refusal& refuse) {
    JbEntityPtr templ = NamedEntity(entity, value, kind, refuse, "attribute value is missing or invalid");
    if (!templ)
        return false;
    // A chain that leads back to the entity, an embedded template or one of another project would break the
    // database; each is refused like any other unusable value.
    const JbEntity* self = entity.GetEntityPtr().get();
    bool usable = !templ->IsEmbedded() && templ->GetManager() == self->GetManager();
    // The walk starts at the template itself, so an entity cannot become its own template. If A
    // has template B, setting A as the template of B walks A, then B, meets the entity and is
    // refused. The walk must come before the assignment, because it relies on the existing chain
    // ending in null.
    for (const JbEntity* e = templ.get(); usable && e; e = e->Base())
        usable = e != self;
    if (!usable) {
        refuse("attribute value is missing or invalid");
        return false;
    }
    entity.GetEntityPtr()->Base(templ.get());
    return true;
}

// Whether the position addresses a value that the write may replace or insert before.
bool PositionFits(const JbMetaAttribute& meta, std::uint32_t size, bool add, std::uint32_t& pos,
                  const Refusal& refuse) {
    // Adding accepts every position from 0 to `size`, the last meaning behind the final value.
    // kvAppend is replaced through the reference, so later steps get a concrete position: with
    // three values it becomes 3, while 4 is refused with maxAllowed=3.
    if (add) {
        // The unbounded marker is excluded before the cast so that it is not compared as a count.
        // Fullness is tested before the position, so a full list is reported as full even if the
        // position is wrong too.
        if (meta.MaxCount() != JbMetaAttribute::unbounded && size >= static_cast<std::uint32_t>(meta.MaxCount())) {
            refuse(AtMaximum(meta.MaxCount()));
            return false;
        }
        if (pos == kvAppend)
            pos = size;
        if (pos > size) {
            refuse(OutOfRange("pos", pos, size));
            return false;
        }
        return true;
    }
    // Setting position 0 of an empty single-valued attribute is allowed and creates its value. An
    // empty list attribute has nothing to replace and must be filled by adding.
    if (pos < size || (pos == 0 && size == 0 && meta.MaxCount() == 1))
        return true;
    // The size is widened to a signed type before 1 is subtracted, so an empty list gives -1 and
    // not a huge unsigned number.
    refuse(OutOfRange("pos", pos == kvAppend ? -1 : static_cast<std::int64_t>(pos), std::int64_t(size) - 1));
    return false;
}

// Stores a plain value as an unnamed embedded entity of `kind`, with the value itself at position
// 0 of that entity. `kind` decides which getter of the variant is used, so it must match the
// variant's type; the calls in WriteReference pair them by their switch.
void WriteEmbeddedValue(KvRoot& entity, JbSymbol attribute, JbSymbol kind, bool add, std::uint32_t pos,
                        const KvVariant& value) {
    JbAttributePtr own = kvvorl::OwnList(*entity.GetEntityPtr(), attribute);
    JbEntityPtr made = add ? own->AddEmbedded(pos, {kind, KvVorl::null}) : own->SetEmbedded(pos, {kind, KvVorl::null});
    JbAttributePtr inner = made->Attribute(KvVorl::value);
    if (kind == KvVorl::integer)
        inner->SetLong(0, value.GetIntVal());
    else if (kind == KvVorl::real)
        inner->SetDouble(0, value.GetRealVal());
    else
        inner->SetString(0, value.GetStringVal());
}

// A single-valued text that exists is already at its maximum, so adding is refused earlier in
// PositionFits. A further language therefore comes in through set, which turns to AddMlString when
// SetMlString fails.
void WriteText(KvRoot& entity, JbSymbol attribute, bool add, const std::string& text) {
    kvvorl::OwnList(*entity.GetEntityPtr(), attribute);
    std::uint32_t language = KvManager::LanguageId();
    if (add) {
        entity.AddMlString(attribute, text, language);
        return;
    }
    // A text that does not exist yet takes only language 0 through the setter; another language is inserted,
    // so that what the caller wrote is stored.
    if (!entity.SetMlString(attribute, text, language))
        entity.AddMlString(attribute, text, language);
}

// A map's axes hold slots, each with a path to its axis. An added axis gets a slot of its own before the one at
// the position, so that no axis the map had is lost; a set one replaces the slot there. Neither writes the slot's
// untunable flag, which the caller did not give.
void WriteAxisOfMap(KvRoot& entity, bool add, std::uint32_t pos, const JbEntityPtr& axis) {
    KvMap map(entity.GetEntityPtr(), true);
    // With two axes, adding at 0 puts an empty slot there and moves the old ones to 1 and 2, and
    // SetAxisOfMap then fills slot 0. Without the new slot it would overwrite the first axis. At
    // the end of the list there is nothing to protect, so no slot is inserted.
    if (add && pos < ValueCount(entity, KvVorl::axes))
        kvvorl::OwnList(*entity.GetEntityPtr(), KvVorl::axes)->AddEmbedded(pos, {KvVorl::axisRef, KvVorl::null});
    JbEntityPtr path;
    KvVorl::SetAxisOfMap(map, KvBase(axis, true), path, pos);
}

bool WriteReference(KvRoot& entity, const JbMetaAttribute& meta, bool add, std::uint32_t pos, const KvVariant& value,
                    JbSymbol kind, const Refusal& refuse) {
    JbSymbol attribute = meta.Name();
    // The variant's type picks the form of storage first; what is not settled here must name an
    // entity and goes on to NamedEntity.
    switch (value.GetType()) {
    case KvVariant::vtLong:
        WriteEmbeddedValue(entity, attribute, KvVorl::integer, add, pos, value);
        return true;
    case KvVariant::vtDouble:
        WriteEmbeddedValue(entity, attribute, KvVorl::real, add, pos, value);
        return true;
    case KvVariant::vtBool:
        // The returned list is not used; the call is made for its effect on the entity and has to
        // precede the setters.
        kvvorl::OwnList(*entity.GetEntityPtr(), attribute);
        if (add)
            entity.AddBoolean(attribute, value.GetBoolVal(), pos);
        else
            entity.SetBoolean(attribute, value.GetBoolVal(), pos);
        return true;
    case KvVariant::vtString:
        // The same text is stored as a value when no kind is given and is looked up as an entity's
        // name when one is, which is why this case can leave the switch.
        if (!kind) {
            if (meta.IsKindOf(KvVorl::string))
                WriteEmbeddedValue(entity, attribute, KvVorl::string, add, pos, value);
            else
                WriteText(entity, attribute, add, value.GetStringVal());
            return true;
        }
        break;
    default:
        break;
    }
    JbEntityPtr target = NamedEntity(entity, value, kind, refuse, "attribute value (of type Entity) is invalid");
    if (!target)
        return false;
    // A direct match wins: an entity whose kind the attribute admits is stored as it is, even if
    // the attribute admits paths too. The path is the fallback for a base entity that does not
    // match.
    if (!meta.IsKindOf(target->Meta()) && meta.IsKindOf(KvVorl::path) && target->IsKindOf(KvVorl::base)) {
        kvvorl::OwnList(*entity.GetEntityPtr(), attribute);
        KvBase base(target);
        if (add)
            entity.AddPathEntity(attribute, base, pos);
        else
            entity.SetPathEntity(attribute, base, pos);
        return true;
    }
    // Whether the target is an axis is not asked here. That rests on IsValidType having run
    // before, where Fits lets an entity stand for an axis slot only if it is an axis or the slot
    // kind itself.
    if (!meta.IsKindOf(target->Meta()) && meta.IsKindOf(KvVorl::axisRef)) {
        WriteAxisOfMap(entity, add, pos, target);
        return true;
    }
    JbAttributePtr own = kvvorl::OwnList(*entity.GetEntityPtr(), attribute);
    if (add)
        own->AddEntity(pos, target.get());
    else
        own->SetEntity(pos, target.get());
    return true;
}

// Expects a position that PositionFits has accepted and a variant that IsValidType has accepted:
// the getters below are called without looking at the variant's type again.
bool WriteValue(KvRoot& entity, const JbMetaAttribute& meta, bool add, std::uint32_t pos, const KvVariant& value,
                JbSymbol kind, const Refusal& refuse) {
    JbSymbol attribute = meta.Name();
    switch (meta.ValueKind()) {
    case jbInteger: {
        JbAttributePtr own = kvvorl::OwnList(*entity.GetEntityPtr(), attribute);
        add ? own->AddLong(pos, value.GetIntVal()) : own->SetLong(pos, value.GetIntVal());
        return true;
    }
    case jbReal: {
        JbAttributePtr own = kvvorl::OwnList(*entity.GetEntityPtr(), attribute);
        add ? own->AddDouble(pos, value.GetRealVal()) : own->SetDouble(pos, value.GetRealVal());
        return true;
    }
    case jbText: {
        JbAttributePtr own = kvvorl::OwnList(*entity.GetEntityPtr(), attribute);
        add ? own->AddString(pos, value.GetStringVal()) : own->SetString(pos, value.GetStringVal());
        return true;
    }
    case jbReference:
        return WriteReference(entity, meta, add, pos, value, kind, refuse);
    }
    return false;
}

bool _SetOrAddAttribute(KvRoot& entity, JbSymbol attribute, const KvVariant& value, bool add, std::uint32_t pos,
                        JbSymbol kind) {
    Refusal refuse{entity, Msg::SetAttributeFailed, attribute};
    // The template is no schema attribute, so it is handled before the lookup, which also means
    // that `add` and `pos` have no effect on it.
    if (attribute == baseName)
        return SetTemplateValue(entity, value, kind, refuse);
    const JbMetaAttribute* meta = Described(entity, attribute);
    if (!meta) {
        refuse(notInSchema);
        return false;
    }
    // Must run before the write because it turns kvAppend into a real position. As it also
    // precedes the type check, a request wrong in both respects is reported for its position.
    if (!PositionFits(*meta, ValueCount(entity, attribute), add, pos, refuse))
        return false;
    if (!value.IsValidType(*meta, kind)) {
        refuse("attribute value has the wrong type(=" + std::to_string(value.GetType()) + ")");
        return false;
    }
    return WriteValue(entity, *meta, add, pos, value, kind, refuse);
}

// Whether an entity of `kind` may stand for a value of kind `t`: as itself, as the target of a path, or as the
// axis of a map's axis slot.
bool Fits(const JbMetaEntity* kind, const JbMetaEntity& t) {
    // Null arrives when KindNamed finds no kind of that name or a variant's entity pointer is
    // empty; both then count as not fitting.
    if (!kind)
        return false;
    if (kind->IsKindOf(&t))
        return true;
    return (t.Name() == KvVorl::path && kind->IsKindOf(KvVorl::base)) ||
           (t.Name() == KvVorl::axisRef && kind->IsKindOf(KvVorl::axis));
}

const JbMetaEntity* KindNamed(const JbMetaEntity& within, JbSymbol kind) {
    // The schema of `within` knows every kind; its root is reached through the parents.
    const JbMetaEntity* top = &within;
    while (top->Parent())
        top = top->Parent();
    // The search covers the whole schema below the root because the kind sought need not descend
    // from `within`: for a path slot it is a kind of base.
    for (auto k = top->DescendantBegin(); k != top->DescendantEnd(); ++k)
        if ((*k)->Name() == kind)
            return *k;
    return nullptr;
}

} // namespace

// Plain attributes need the exact variant type, with no conversion: an integer is refused for a
// real attribute. For references it is enough that one of the admitted kinds accepts the value.
bool KvVariant::IsValidType(const JbMetaAttribute& attribute, JbSymbol kind) const {
    switch (attribute.ValueKind()) {
    case jbInteger:
        return GetType() == vtLong;
    case jbReal:
        return GetType() == vtDouble;
    case jbText:
        return GetType() == vtString;
    case jbReference:
        break;
    }
    for (const JbMetaEntity* t : attribute.Kinds()) {
        JbSymbol name = t->Name();
        if (name == KvVorl::integer) {
            if (GetType() == vtLong)
                return true;
        } else if (name == KvVorl::real) {
            if (GetType() == vtDouble)
                return true;
        } else if (name == KvVorl::boolean) {
            if (GetType() == vtBool)
                return true;
        } else if (name == KvVorl::mlString || name == KvVorl::string) {
            if (GetType() == vtString)
                return true;
        } else if (GetType() == vtEntity) {
            KvRoot held = GetEntityVal();
            if (Fits(held.GetEntityPtr() ? held.GetEntityPtr()->Meta() : nullptr, *t))
                return true;
        } else if (GetType() == vtString && kind) {
            // Only the kind is judged here. Whether an entity of that name exists is found out
            // later by NamedEntity, which reports it separately.
            if (Fits(KindNamed(*t, kind), *t))
                return true;
        }
    }
    return false;
}

bool KvVariant::IsValidType(const JbAttributePtr& attribute, JbSymbol kind) const {
    return IsValidType(*attribute->Meta(), kind);
}

bool GetAttribute(const KvRoot& entity, JbSymbol attribute, std::uint32_t pos, KvVariant& value) {
    Refusal refuse{entity, Msg::GetAttributeFailed, attribute};
    if (attribute == baseName)
        return GetTemplateValue(entity, value, refuse);
    if (attribute == confUnitName)
        return GetConfUnit(entity, value);
    const JbMetaAttribute* meta = Described(entity, attribute);
    if (!meta) {
        refuse(notInSchema);
        return false;
    }
    std::uint32_t size = ReadableCount(entity, *meta);
    // An attribute without values is an ordinary answer: false, no message, and `value` untouched.
    // Only a position outside existing values is reported.
    if (size == 0)
        return false;
    if (pos >= size) {
        refuse(OutOfRange("pos", pos == kvAppend ? -1 : static_cast<std::int64_t>(pos), std::int64_t(size) - 1));
        return false;
    }
    return ReadValue(entity, *meta, pos, value);
}

// Tells an unknown attribute (false, count -1) from a known one without values (true, count 0).
// The count covers the positions that GetAttribute accepts, so a single text in three languages
// counts as 3.
bool GetAttributeCount(const KvRoot& entity, JbSymbol attribute, std::int32_t& count) {
    if (attribute == baseName) {
        count = entity.GetEntityPtr()->Base() ? 1 : 0;
        return true;
    }
    if (attribute == confUnitName) {
        count = entity.GetCurrentConfUnit().GetEntityPtr() ? 1 : 0;
        return true;
    }
    const JbMetaAttribute* meta = Described(entity, attribute);
    if (!meta) {
        Refusal{entity, Msg::GetAttributeFailed, attribute}(notInSchema);
        count = -1;
        return false;
    }
    count = static_cast<std::int32_t>(ReadableCount(entity, *meta));
    return true;
}

bool SetAttribute(KvRoot& entity, JbSymbol attribute, const KvVariant& value, std::uint32_t pos, JbSymbol kind) {
    return _SetOrAddAttribute(entity, attribute, value, false, pos, kind);
}

bool AddAttribute(KvRoot& entity, JbSymbol attribute, const KvVariant& value, std::uint32_t pos, JbSymbol kind) {
    return _SetOrAddAttribute(entity, attribute, value, true, pos, kind);
}

// Position -1 removes all values, any other position just that one. Values are counted with
// ValueCount, so a multi-language text is removed as a whole and not by language.
bool DeleteAttribute(KvRoot& entity, JbSymbol attribute, std::int32_t pos) {
    Refusal refuse{entity, Msg::DeleteAttributeRefused, attribute};
    if (!Described(entity, attribute)) {
        refuse(notInSchema);
        return false;
    }
    std::uint32_t size = ValueCount(entity, attribute);
    if (size == 0) {
        refuse(noValue);
        return false;
    }
    // Negative positions are sorted out before the cast, which would turn them into large numbers.
    // With three values, -1 and 0 to 2 pass, while -2 and 3 are refused with maxAllowed=2.
    if (pos < -1 || (pos != -1 && static_cast<std::uint32_t>(pos) >= size)) {
        refuse(OutOfRange("lPos", pos, std::int64_t(size) - 1));
        return false;
    }
    // A true answer from SemError lets the deletion go on despite the read-only state. The check
    // comes last, so requests that are invalid anyway are refused before it.
    if (entity.ReadOnly() && !entity.SemError(Msg::ReadOnly, entity.GetRepName()))
        return false;
    // A JbTofaException thrown by the removal becomes a warning and false, so callers need not
    // catch it. A Remove that merely answers false is passed on without a message.
    try {
        if (pos == -1)
            entity.GetEntityPtr()->Attribute(attribute)->RemoveAll();
        else if (!kvvorl::OwnList(*entity.GetEntityPtr(), attribute)->Remove(static_cast<std::uint32_t>(pos)))
            return false;
    } catch (JbTofaException* e) {
        JbExceptionHolder held(e);
        entity.SemWarning(Msg::DeleteAttributeFailed, entity.GetRepName(), attribute.Str(), held->Text());
        return false;
    }
    return true;
}

KvRoot GetEmbeddedEntity(const KvRoot& entity, JbSymbol attribute, std::uint32_t pos) {
    Refusal refuse{entity, Msg::GetEmbeddedFailed, attribute};
    if (!Described(entity, attribute)) {
        refuse(notInSchema);
        return KvRoot();
    }
    std::uint32_t size = ValueCount(entity, attribute);
    if (size == 0) {
        refuse(noValue);
        return KvRoot();
    }
    if (pos >= size) {
        refuse(OutOfRange("pos", pos == kvAppend ? -1 : static_cast<std::int64_t>(pos), std::int64_t(size) - 1));
        return KvRoot();
    }
    JbEntity* found = Seen(entity, attribute)->EntityAt(pos);
    // A position within range can still hold a deleted or undefined entity, which is refused.
    // Whether the entity is embedded is not checked, so a referenced one is returned as well.
    if (!IsDefinedEntity(found)) {
        refuse(invalidValue);
        return KvRoot();
    }
    return KvRoot(JbEntityPtr(found), true);
}

// Returns the new, unnamed entity so that the caller can fill it; an empty KvRoot means failure,
// already reported.
KvRoot AddEmbeddedEntity(KvRoot& entity, JbSymbol attribute, JbSymbol kind, std::uint32_t pos) {
    Refusal refuse{entity, Msg::AddEmbeddedFailed, attribute};
    const JbMetaAttribute* meta = Described(entity, attribute);
    if (!meta) {
        refuse(notInSchema);
        return KvRoot();
    }
    std::uint32_t size = ValueCount(entity, attribute);
    if (!PositionFits(*meta, size, true, pos, refuse))
        return KvRoot();
    // The first test refuses plain attributes, which cannot hold an entity. Both tests have to
    // pass before AddEmbedded, as nothing here takes the new entity out again.
    if (meta->ValueKind() != jbReference || !meta->IsKindOf(kind)) {
        refuse("attribute value has the wrong type(=" + kind.Str() + ")");
        return KvRoot();
    }
    JbEntityPtr made = kvvorl::OwnList(*entity.GetEntityPtr(), attribute)->AddEmbedded(pos, {kind, KvVorl::null});
    if (!IsDefinedEntity(made.get())) {
        refuse(invalidValue);
        return KvRoot();
    }
    return KvRoot(made, true);
}

} // namespace KvTransaction
