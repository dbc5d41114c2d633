// Edits a small sound project as the input bytes say: creates, renames, copies and deletes entities, writes,
// adds and removes attribute values (of any type, referring to any entity, so that cycles, removed targets and
// entities of the wrong kind come about), records changes and undoes them, walks and changes instances with a
// navigator, checks and repairs, saves and opens again, and reads everything. Handles of removed entities and of
// closed projects are kept and used on, as an application may. The library may refuse and may raise the
// exceptions its headers name; a project it saved must open again with the same content.

#include "whole.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

/// The input, read a byte at a time; past its end every byte reads as 0 and the edits stop.
class Bytes {
public:
    Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool More() const { return at_ < size_; }
    std::uint8_t Next() { return at_ < size_ ? data_[at_++] : 0; }
    template <class T, std::size_t N> const T& Pick(const T (&table)[N]) { return table[Next() % N]; }
    template <class T> const T& Pick(const std::vector<T>& list) { return list[Next() % list.size()]; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

// Names that collide with each other and with those of the project, and some that no kind accepts.
const char* const names[] = {"A",    "B",      "Speed",   "UWORD", "Sensor", "raw",   "sensors", "Quarter",
                             "x",    "1st",    "a b",     "",      "A.B",    "[0]",   "@Global", "N",
                             "Idle", "Points", "Advance", "rpm",   "%8.2f",  "Engine"};

const JbSymbol kinds[] = {
#define VORL_KIND(Class, kind, Base) KvVorl::kind,
#include "vorl/kinds.def"
};

const std::int32_t integers[] = {0,
                                 1,
                                 -1,
                                 2,
                                 3,
                                 7,
                                 8,
                                 255,
                                 4096,
                                 65535,
                                 std::numeric_limits<std::int32_t>::min(),
                                 std::numeric_limits<std::int32_t>::max()};
const double reals[] = {0.0,
                        1.0,
                        -1.0,
                        0.5,
                        1e300,
                        -1e300,
                        std::numeric_limits<double>::infinity(),
                        std::numeric_limits<double>::quiet_NaN(),
                        std::numeric_limits<double>::denorm_min(),
                        4294967296.0};
const std::uint32_t positions[] = {0, 1, 2, 5, kvAppend};

JbSymbol Name(Bytes& in) { return JbSymbol::Intern(in.Pick(names)); }

KvRoot Make(KvManager& manager, JbSymbol kind, const char* name, int extension = 0) {
    return KvTransaction::Create(KvRoot(manager.GetEntityPtr()), kind, name, extension, KvTransaction::CM_DEFAULTS);
}

void Set(KvRoot entity, const char* attribute, const KvTransaction::KvVariant& value, JbSymbol kind = JbSymbol()) {
    KvTransaction::SetAttribute(entity, JbSymbol::Intern(attribute), value, 0, kind);
}

void Add(KvRoot entity, const char* attribute, const KvTransaction::KvVariant& value) {
    KvTransaction::AddAttribute(entity, JbSymbol::Intern(attribute), value, kvAppend, JbSymbol());
}

using V = KvTransaction::KvVariant;

/// The sound project that every input starts from: a number type with a conversion, a format and a unit, a
/// measurement, a parameter, an axis and a map over it, a struct with two members and an array of it, a define
/// that sizes the array, a function and a memory region.
void Fill(KvManager& manager) {
    KvRoot word = Make(manager, KvVorl::numberType, "UWORD");
    Set(word, "builtin", V(true));
    Set(word, "byteSize", V(std::int32_t{2}));
    Set(word, "signed", V(false));
    Set(word, "lowerLimit", V(0.0));
    Set(word, "upperLimit", V(65535.0));
    KvRoot quarter = Make(manager, KvVorl::conversion, "Quarter", KvTransaction::TE_RATIONAL_FUNCTION);
    for (double c : {0.0, 1.0, 0.0, 0.0, 0.0, 4.0})
        Add(quarter, "coeffs", V(c));
    Set(word, "conversion", V(quarter));
    Set(word, "numFormat", V(Make(manager, KvVorl::numFormat, "%8.2f")));
    Set(word, "physUnit", V(Make(manager, KvVorl::physUnit, "rpm")));
    KvRoot region = Make(manager, KvVorl::memRegion, "Calib");
    Set(region, "startAddress", V(std::int32_t{0x8000}));
    Set(region, "size", V(std::int32_t{0x1000}));
    KvRoot function = Make(manager, KvVorl::calFunction, "Idle");

    KvRoot speed = Make(manager, KvVorl::online, "Speed");
    Set(speed, "elemType", V(word));
    Set(speed, "byteOffset", V(std::int32_t{0x4000}));
    KvRoot idle = Make(manager, KvVorl::parameter, "IdleSpeed");
    Set(idle, "elemType", V(word));
    Set(idle, "memoryRegion", V(region));
    Set(idle, "calFunction", V(function));
    Set(idle, "byteOffset", V(std::int32_t{0x8000}));
    Set(idle, "lowerLimit", V(500.0));
    Set(idle, "upperLimit", V(1500.0));
    KvIValues value;
    value.SetInternalElem(3200, 0);
    KvParameter(idle.GetEntityPtr()).SetSemIValues(value, true);
    KvRoot points = Make(manager, KvVorl::axis, "Points");
    Set(points, "elemType", V(word));
    Set(points, "axisSize", V(std::int32_t{4}));
    Set(points, "byteOffset", V(std::int32_t{0x8010}));
    KvIValues pointValues(1, 4, 1, 1);
    for (std::int32_t i = 0; i < 4; ++i)
        pointValues.SetElem(1000.0 * (i + 1), i);
    KvAxis(points.GetEntityPtr()).SetSemIValues(pointValues, true);
    KvMap advance(Make(manager, KvVorl::kv_map, "Advance").GetEntityPtr());
    advance.SetEntity(KvVorl::elemType, word.GetEntityPtr());
    advance.SetAxis(KvAxis(points.GetEntityPtr()), 0);
    advance.SetByteOffset(0x8100);

    KvRoot sensor = Make(manager, KvVorl::cTag, "Sensor", KvTransaction::TE_STRUCT);
    for (const char* member : {"raw", "offset"}) {
        KvRoot m = KvTransaction::Create(sensor, KvVorl::cBase, member, 0, KvTransaction::CM_DEFAULTS);
        Set(m, "type", V(word));
    }
    KvCDefine count(Make(manager, KvVorl::cDefine, "N").GetEntityPtr());
    count.GetExpressionValue().SetExpression("2 + 1");
    KvRoot sensors = Make(manager, KvVorl::cBase, "sensors");
    Set(sensors, "type", V(sensor));
    Add(sensors, "arraySize", V(KvRoot(count.GetEntityPtr())));
    Set(sensors, "byteOffset", V(std::int32_t{0x4100}));
}

const fuzz::Site& TheSite() {
    static const fuzz::Site* site = new fuzz::Site("fuzz_edit", Fill);
    return *site;
}

/// The names of every attribute of the schema, and the two that stand for the template and the unit.
const std::vector<JbSymbol>& AllAttributes(const KvManager& manager) {
    static const std::vector<JbSymbol> all = [&] {
        std::vector<JbSymbol> out{JbSymbol::Intern("@base"), JbSymbol::Intern("@confUnit")};
        for (const JbMetaEntity* kind : manager.GetJbManager().Schema().Kinds())
            for (auto it = kind->AttributeBegin(); it != kind->AttributeEnd(); ++it)
                out.push_back((*it)->Name());
        return out;
    }();
    return all;
}

class Editor {
public:
    explicit Editor(Bytes& in) : in_(in) {
        manager_ = std::make_unique<KvManager>(&quiet_);
        if (!fuzz::Open(*manager_, TheSite().Path()))
            std::abort();
        Refresh();
    }

    void Run() {
        for (int step = 0; step < maxSteps && in_.More(); ++step) {
            Step(in_.Next());
            Refresh();
        }
        fuzz::ReadEverything(*manager_);
        fuzz::SaveAndReopen(*manager_, false);
    }

private:
    static constexpr int edits = 18;
    static constexpr int maxSteps = 48;
    static constexpr int maxChecks = 3;
    static constexpr int maxSaves = 2;
    static constexpr std::size_t maxEntities = 400;
    static constexpr std::size_t maxKept = 64;

    /// One edit. The transactions, checks and saves promise answers, not exceptions, as long as the handles
    /// they are given are valid; the navigator and the getters raise where their headers say. A read leaves the
    /// project as it was.
    void Step(std::uint8_t op) {
        stale_ = false;
        const int edit = op % edits;
        const bool reading = edit == 8 || edit == 13;
        std::vector<std::string> before;
        if (reading)
            before = fuzz::Content(*manager_);
        try {
            Do(edit);
        } catch (JbException* e) {
            JbExceptionHolder hold(e);
            bool promised = edit != 9 && edit != 13 && edit != 16 && edit != 17;
            if (promised && !stale_) {
                std::fprintf(stderr, "edit %d raised: %s\n", edit, e->Describe().c_str());
                std::abort();
            }
        } catch (const JbTerminate&) {
        }
        if (reading)
            fuzz::Unchanged(before, fuzz::Content(*manager_), "reading");
    }

    void Refresh() { entities_ = fuzz::Entities(*manager_, maxEntities); }
    void Keep(const KvRoot& entity) {
        if (kept_.size() < maxKept)
            kept_.push_back(entity);
    }

    /// An entity of the project, or now and then one that was removed or belongs to a project closed since.
    KvRoot Entity() {
        std::uint8_t which = in_.Next();
        if ((which & 7) == 7 && !kept_.empty()) {
            const KvRoot& kept = kept_[which % kept_.size()];
            stale_ = stale_ || !kept.IsValid();
            return kept;
        }
        if (entities_.empty())
            return KvRoot(manager_->GetEntityPtr());
        const KvRoot& chosen = entities_[which % entities_.size()];
        if ((which & 0x38) == 0)
            Keep(chosen);
        return chosen;
    }
    KvRoot Scope() { return (in_.Next() & 3) == 0 ? KvRoot(manager_->GetEntityPtr()) : Entity(); }

    JbSymbol Attribute(const KvRoot& entity) {
        if ((in_.Next() & 3) != 0 && entity.GetEntityPtr()) {
            const JbMetaEntity* meta = entity.GetEntityPtr()->Meta();
            if (meta && meta->AttributeCount() > 0)
                return (*(meta->AttributeBegin() + static_cast<std::ptrdiff_t>(in_.Next() % meta->AttributeCount())))
                    ->Name();
        }
        return in_.Pick(AllAttributes(*manager_));
    }

    KvTransaction::KvVariant Value() {
        switch (in_.Next() % 6) {
        case 0:
            return V(static_cast<bool>(in_.Next() & 1));
        case 1:
            return V(in_.Pick(integers));
        case 2:
            return V(in_.Pick(reals));
        case 3:
            return V(std::string(in_.Pick(names)));
        case 4:
            return V(Entity());
        default:
            return V();
        }
    }
    JbSymbol KindOrNull() { return (in_.Next() & 1) ? in_.Pick(kinds) : JbSymbol(); }

    void Do(int edit) {
        switch (edit) {
        case 0: {
            KvRoot scope = Scope();
            JbSymbol kind = in_.Pick(kinds);
            JbSymbol name = Name(in_);
            int extension = in_.Next() << 4;
            extension |= in_.Next();
            auto mode = static_cast<KvTransaction::CREATION_MODE>(in_.Next() % 3);
            KvTransaction::Create(scope, kind, name.Str(), extension, mode);
            break;
        }
        case 1: {
            KvRoot e = Entity();
            KvTransaction::Rename(e, Name(in_));
            break;
        }
        case 2: {
            KvRoot e = Entity();
            KvTransaction::Copy(e, Name(in_));
            break;
        }
        case 3: {
            KvRoot e = Entity();
            bool testOnly = in_.Next() & 1;
            if (in_.Next() & 1)
                KvTransaction::SemDelete(e, testOnly);
            else
                KvTransaction::Delete(e, testOnly);
            break;
        }
        case 4:
        case 5: {
            KvRoot e = Entity();
            JbSymbol attribute = Attribute(e);
            KvTransaction::KvVariant value = Value();
            std::uint32_t pos = in_.Pick(positions);
            JbSymbol kind = KindOrNull();
            if (edit == 4)
                KvTransaction::SetAttribute(e, attribute, value, pos, kind);
            else
                KvTransaction::AddAttribute(e, attribute, value, pos, kind);
            break;
        }
        case 6: {
            KvRoot e = Entity();
            JbSymbol attribute = Attribute(e);
            KvTransaction::DeleteAttribute(e, attribute, static_cast<std::int32_t>(in_.Next() % 4) - 1);
            break;
        }
        case 7: {
            KvRoot e = Entity();
            JbSymbol attribute = Attribute(e);
            JbSymbol kind = in_.Pick(kinds);
            KvTransaction::AddEmbeddedEntity(e, attribute, kind, in_.Pick(positions));
            break;
        }
        case 8: {
            KvRoot e = Entity();
            JbSymbol attribute = Attribute(e);
            KvTransaction::KvVariant value;
            KvTransaction::GetAttribute(e, attribute, in_.Pick(positions), value);
            std::int32_t count = 0;
            KvTransaction::GetAttributeCount(e, attribute, count);
            KvTransaction::GetEmbeddedEntity(e, attribute, in_.Pick(positions));
            break;
        }
        case 9:
            Navigate();
            break;
        case 10:
            if (checks_++ < maxChecks) {
                KvICheckOptions options(in_.Next() & 1);
                options.AddOption("ReleaseDeletedEntities", in_.Next() & 1);
                options.AddOption("DeleteUndefinedEntities", in_.Next() & 127);
                manager_->CheckAll(kvCheckBasic | kvCheckLimits, nullptr, options, in_.Next() & 1);
            }
            break;
        case 11: {
            KvRoot e = Entity();
            if (e.IsKindOf(KvVorl::entity)) {
                KvINames faulty;
                KvICheckOptions options(in_.Next() & 1);
                KvEntity(e.GetEntityPtr())
                    .CheckVirtual(kvCheckBasic | kvCheckLimits | kvCheckDependents, faulty, options, std::string());
            }
            break;
        }
        case 12:
            if (saves_++ < maxSaves)
                SaveAndOpenAgain();
            break;
        case 13:
            fuzz::ReadEntity(Entity());
            break;
        case 14: {
            KvRoot e = Entity();
            JbSymbol kind = KindOrNull();
            JbSymbol attribute = Attribute(e);
            KvTransaction::DeleteAttributeAll(manager_.get(), kind, attribute, std::string());
            break;
        }
        case 16:
            WriteRaw();
            break;
        case 17:
            Record();
            break;
        default: {
            bool removing = in_.Next() & 1;
            std::string pattern = std::string(in_.Pick(names)) + "*";
            bool displayNames = in_.Next() & 1;
            bool ignoreCase = in_.Next() & 1;
            bool unusedOnly = in_.Next() & 1;
            KvTransaction::Find(manager_.get(), "*", pattern, displayNames, true, ignoreCase, unusedOnly,
                                [&](KvRoot* found) {
                                    if (removing)
                                        KvTransaction::Delete(*found, false);
                                    else
                                        fuzz::ReadEntity(*found);
                                });
            break;
        }
        }
    }

    /// A write through the typed setters, which check neither the kind of a referenced entity nor a count:
    /// what the checks must then find.
    void WriteRaw() {
        KvRoot e = Entity();
        JbSymbol attribute = Attribute(e);
        const JbMetaAttribute* meta = e.GetEntityPtr() ? e.GetEntityPtr()->Meta()->Attribute(attribute) : nullptr;
        if (!meta)
            return;
        std::uint32_t pos = in_.Pick(positions);
        switch (meta->ValueKind()) {
        case jbInteger:
            e.SetInteger(attribute, in_.Pick(integers), pos);
            break;
        case jbReal:
            e.SetReal(attribute, in_.Pick(reals), pos);
            break;
        case jbText:
            e.SetString(attribute, in_.Pick(names), pos);
            break;
        default: {
            KvRoot target = Entity();
            if (in_.Next() & 1)
                e.SetEntity(attribute, target.GetEntityPtr(), pos);
            else
                e.AddEntity(attribute, target.GetEntityPtr(), pos);
        }
        }
    }

    /// Records an entity's changes for undo, and undoes, keeps or keeps them as a copy.
    void Record() {
        KvRoot e = Entity();
        JbEntityPtr entity = e.GetEntityPtr();
        if (!entity || entity->IsDeleted())
            return;
        switch (in_.Next() % 4) {
        case 0:
            entity->EnableUndo();
            break;
        case 1:
            if (entity->IsUndoEnabled())
                entity->Undo();
            break;
        case 2:
            if (entity->IsUndoEnabled())
                entity->Commit();
            break;
        default:
            if (entity->IsUndoEnabled())
                entity->CommitAs(Name(in_));
        }
    }

    /// A walk through an instance, a step per byte, that may create and remove members and elements on the way
    /// and edit what it stands on.
    void Navigate() {
        KvRoot e = Entity();
        if (!e.IsKindOf(KvVorl::base))
            return;
        KvNavigator navigator{KvBase(e.GetEntityPtr())};
        int steps = in_.Next() % 8 + 1;
        for (int i = 0; i < steps; ++i) {
            std::int32_t a = static_cast<std::int32_t>(in_.Next() % 5) - 1;
            std::int32_t b = static_cast<std::int32_t>(in_.Next() % 4) - 1;
            switch (in_.Next() % 14) {
            case 0:
                navigator.GoMember(KvVorl::cBase, Name(in_), true);
                break;
            case 1:
                navigator.AddGoMember(KvVorl::cBase, Name(in_));
                break;
            case 2:
                navigator.GoArrayElem(a, b);
                break;
            case 3:
                navigator.AddGoArrayElem(a, b);
                break;
            case 4:
                if (navigator.Size() > 1)
                    navigator.GoParent();
                break;
            case 5:
                if (navigator.Size() > 0)
                    navigator.RemoveGoParent(in_.Next() & 1);
                break;
            case 6:
                navigator.ReduceCompoundTree();
                break;
            case 7:
                navigator.AddToCurrent();
                break;
            case 8:
                if (navigator.GetCompoundMemberSize() > 0)
                    navigator.GoCompoundMember(in_.Next() % navigator.GetCompoundMemberSize());
                break;
            case 9:
                navigator.Refresh();
                break;
            case 10:
                KvTransaction::Rename(navigator, Name(in_));
                break;
            case 11:
                KvTransaction::Copy(navigator, Name(in_));
                break;
            case 12:
                KvTransaction::Delete(navigator, in_.Next() & 1);
                break;
            default: {
                std::uint32_t address = 0;
                std::int32_t bit = 0;
                navigator.CalculateAddress(address, bit);
                navigator.GetDisplayPathName(true);
                KvRoot found;
                KvNavigator again;
                manager_->ParseNotificationString(navigator.MakeNotificationString(), found, again);
                break;
            }
            }
        }
    }

    /// Saves and goes on with the project as it opens again; the handles of the closed one stay in use.
    void SaveAndOpenAgain() {
        if (!fuzz::SaveAndReopen(*manager_, in_.Next() & 1))
            return;
        auto again = std::make_unique<KvManager>(&quiet_);
        if (!fuzz::Open(*again, TheSite().Path()))
            std::abort();
        for (std::size_t i = 0; i < entities_.size(); i += 7)
            Keep(entities_[i]);
        entities_.clear();
        old_.push_back(std::move(manager_));
        manager_ = std::move(again);
        if (in_.Next() & 1)
            old_.clear(); // the closed project's handles now outlive their manager
    }

    Bytes& in_;
    fuzz::Quiet quiet_{false}; // a read-only entity stays as it is
    std::vector<std::unique_ptr<KvManager>> old_;
    std::unique_ptr<KvManager> manager_;
    std::vector<KvRoot> entities_;
    std::vector<KvRoot> kept_;
    bool stale_ = false; // the edit was given a handle of a removed entity or of a closed project
    int checks_ = 0;
    int saves_ = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TheSite().Lay({});
    Bytes in(data, size);
    {
        Editor editor(in);
        editor.Run();
    }
    return 0;
}
