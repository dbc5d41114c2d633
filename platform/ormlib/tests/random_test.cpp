// Random projects and random edits.

#include "fixture.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <random>
#include <set>

using namespace ormtest;

namespace {

// The same seed gives the same run again with the same standard library, so the seed printed by a
// failed check is enough to repeat it.
class Random {
public:
    explicit Random(std::uint32_t seed) : engine_(seed) {}
    // n must be at least 1: for 0 the upper bound n - 1 would wrap round to the largest value.
    std::uint32_t Below(std::uint32_t n) { return std::uniform_int_distribution<std::uint32_t>(0, n - 1)(engine_); }
    bool OneIn(std::uint32_t n) { return Below(n) == 0; }
    std::int32_t Integer() {
        static const std::int32_t edges[] = {0, 1, -1, INT32_MIN, INT32_MAX};
        return OneIn(3) ? edges[Below(5)] : static_cast<std::int32_t>(engine_());
    }
    double Real() {
        std::uint64_t bits = (std::uint64_t(engine_()) << 32) | engine_();
        // Kept as bit patterns and copied with memcpy, so the exact bits reach the double without
        // a numeric conversion in between.
        static const std::uint64_t edges[] = {0,
                                              0x8000000000000000ull,
                                              0x7ff0000000000000ull,
                                              0xfff0000000000000ull,
                                              0x7ff8000000000000ull,
                                              0x0000000000000001ull,
                                              0x7fefffffffffffffull};
        if (OneIn(3))
            bits = edges[Below(7)];
        double d;
        std::memcpy(&d, &bits, sizeof d);
        // Half the results are an integer divided by 8, which a double holds exactly: 5 gives
        // 0.625. The edge patterns above therefore come out in about one call of six.
        return OneIn(2) ? d : static_cast<double>(Integer()) / 8;
    }
    // The length runs from 0 to longest, both included. About a quarter of the characters may be
    // any byte, zero bytes, quotes and line breaks among them, which the text form has to carry
    // unharmed.
    std::string Bytes(std::uint32_t longest) {
        std::string s(Below(longest + 1), '\0');
        for (char& c : s)
            c = static_cast<char>(OneIn(4) ? Below(256) : 'a' + Below(26));
        return s;
    }
    // A drawn name of length 0 is replaced, so a name is never empty.
    std::string Name() {
        std::string s = Bytes(8);
        return s.empty() ? "n" : s;
    }

private:
    std::mt19937 engine_;
};

const char* const kinds[] = {"item", "group", "special"};

// Every entity of the database that is not removed, embedded ones included.
void Collect(JbEntity& e, std::vector<JbEntity*>& out) {
    out.push_back(&e);
    // Goes down into embedded values only. References can lead round in a ring, and following them
    // would never end.
    for (auto a = e.AttributeBegin(); a != e.AttributeEnd(); ++a)
        for (std::uint32_t i = 0; i < (*a)->Size(); ++i)
            if ((*a)->IsEmbedded(i))
                Collect(*(*a)->EntityAt(i), out);
    for (auto it = e.EntityOrderedBegin(); it != e.EntityOrderedEnd(); ++it)
        Collect(**it, out);
}

// The manager itself is not in the list, so an entity picked from it can be removed through its
// parent.
std::vector<JbEntity*> Live(JbEntityManager& m) {
    std::vector<JbEntity*> out;
    for (auto it = m.EntityOrderedBegin(); it != m.EntityOrderedEnd(); ++it)
        Collect(**it, out);
    return out;
}

// Each reference value has exactly one reverse reference, and each reverse reference a value.
std::string CheckAgreement(JbEntityManager& m) {
    // Multisets, because one attribute may refer to the same entity several times: two such values
    // need two reverse references, and a plain set would hide a missing one.
    std::multiset<std::pair<const JbAttribute*, const JbEntity*>> forward, reverse;
    // Also takes in entities reached only through a reference, such as removed ones, which the
    // walk over live entities does not list but which still have reverse references.
    std::set<const JbEntity*> targets;
    for (JbEntity* e : Live(m)) {
        targets.insert(e);
        for (auto a = e->AttributeBegin(); a != e->AttributeEnd(); ++a)
            for (std::uint32_t i = 0; i < (*a)->Size(); ++i)
                if ((*a)->TypeAt(i) == JbValue::reference) {
                    forward.emplace(*a, (*a)->EntityAt(i));
                    targets.insert((*a)->EntityAt(i));
                }
    }
    for (const JbEntity* t : targets)
        for (auto it = t->ReferenceBegin(); it != t->ReferenceEnd(); ++it)
            reverse.emplace(it.Attribute(), t);
    // An empty string means agreement. The two counts in the message can be equal when the pairs
    // themselves differ.
    if (forward == reverse)
        return {};
    return "forward " + std::to_string(forward.size()) + " reverse " + std::to_string(reverse.size());
}

// Embedded entities are left out unless asked for. The result is null when there is no candidate,
// so callers test it first.
JbEntity* Pick(Random& r, JbEntityManager& m, bool withEmbedded = false) {
    std::vector<JbEntity*> all = Live(m);
    std::vector<JbEntity*> candidates;
    for (JbEntity* e : all)
        if (withEmbedded || !e->IsEmbedded())
            candidates.push_back(e);
    return candidates.empty() ? nullptr : candidates[r.Below(static_cast<std::uint32_t>(candidates.size()))];
}

void Fill(Random& r, JbEntity& e, JbEntityManager& m) {
    switch (r.Below(7)) {
    case 0:
        e.Attribute(S("number"))->SetLong(0, r.Integer());
        break;
    case 1: {
        JbAttributePtr limits = e.Attribute(S("limits"));
        // Adds 0, 1 or 2 values. With 0 the attribute has still been made and stays empty, which
        // is a case of its own for saving and undo.
        for (std::uint32_t i = r.Below(3); i > 0; --i)
            limits->AddDouble(JbAttribute::append, r.Real());
        break;
    }
    case 2: {
        JbAttributePtr names = e.Attribute(S("names"));
        names->AddString(r.Below(3), r.Bytes(12));
        break;
    }
    case 3:
        if (JbEntity* t = Pick(r, m))
            e.Attribute(S("members"))->AddEntity(r.Below(4), t);
        break;
    case 4:
        if (JbEntity* t = Pick(r, m))
            e.Attribute(S("type"))->SetEntity(0, t);
        break;
    case 5: {
        JbEntityPtr c = e.Attribute(S("comments"))->AddEmbedded(r.Below(3), {S("mlString"), JbSymbol()});
        if (r.OneIn(2))
            c->Attribute(S("value"))->SetString(0, r.Bytes(20));
        break;
    }
    case 6:
        if (JbEntity* t = Pick(r, m))
            try {
                e.Base(t);
            } catch (JbSchemaException* x) {
                x->Delete(); // a cycle
            }
        break;
    }
}

} // namespace

using RandomProjects = Project;

TEST_F(RandomProjects, SurviveSaveAndLoadToTheByteAndBit) {
    for (std::uint32_t seed = 1; seed <= 12; ++seed) {
        Random r(seed);
        // Each seed gets a directory of its own, since the round saves into it and the next one
        // has to start from empty units.
        TempDir t;
        std::string first = t.Path() + "/project";
        ASSERT_TRUE(JbFileSystem::MakeDirectory(first));
        WriteFile(first + "/@Schema.tfa", schemaText);
        WriteFile(first + "/@ProDat.tfa", "@unit A {\n}\n@unit B {\n}\n");
        WriteFile(first + "/A.tfa", "");
        WriteFile(first + "/B.tfa", "");
        std::string unitA, unitB;
        {
            Database db;
            ASSERT_TRUE(db.Open(first));
            JbUnit* units[] = {db.manager.Unit(S("A")), db.manager.Unit(S("B")), db.manager.UnknownUnit()};
            for (int i = 0; i < 60; ++i) {
                JbEntity* parent = r.OneIn(3) ? Pick(r, db.manager) : nullptr;
                JbEntity& where = parent ? *parent : static_cast<JbEntity&>(db.manager);
                // Gives null when no entity can be added, for example under a name already taken,
                // so the result is tested before use.
                JbEntityPtr e = where.AddEntity({S(kinds[r.Below(3)]), JbSymbol::Intern(r.Name())});
                if (e && r.OneIn(2))
                    e->RecursiveSetToUnit(units[r.Below(3)], false);
            }
            for (int i = 0; i < 200; ++i)
                if (JbEntity* e = Pick(r, db.manager))
                    Fill(r, *e, db.manager);
            // Remove a few that others may refer to: those references are saved by name.
            for (int i = 0; i < 5; ++i)
                if (JbEntity* e = Pick(r, db.manager))
                    e->Parent()->RemoveEntity(e->Key());
            ASSERT_EQ(CheckAgreement(db.manager), "") << "seed " << seed;
            ASSERT_TRUE(db.Save()) << db.recorder.All();
            // The bytes are read before the first database goes away at the end of the block; the
            // second one is opened only after that.
            unitA = ReadFile(first + "/A.tfa");
            unitB = ReadFile(first + "/B.tfa");
        }
        Database again;
        ASSERT_TRUE(again.Open(first)) << "seed " << seed << "\n" << again.recorder.All();
        // Every unit written again from what was read: the same bytes, so every value to the bit.
        ASSERT_TRUE(again.manager.FastSave(true, false)) << again.recorder.All();
        EXPECT_EQ(ReadFile(first + "/A.tfa"), unitA) << "seed " << seed;
        EXPECT_EQ(ReadFile(first + "/B.tfa"), unitB) << "seed " << seed;
    }
}

TEST_F(RandomProjects, EditsUndoAndCommitKeepReferencesInAgreement) {
    // One project serves all the seeds: nothing here saves, so each database opens the same empty
    // units.
    Make("");
    for (std::uint32_t seed = 1; seed <= 20; ++seed) {
        Random r(seed);
        Database db;
        ASSERT_TRUE(db.Open(dir));
        for (int i = 0; i < 20; ++i)
            db.manager.AddEntity({S(kinds[r.Below(3)]), JbSymbol::Intern("e" + std::to_string(i))});
        for (int step = 0; step < 400; ++step) {
            JbEntity* e = Pick(r, db.manager, true);
            // Removals may have emptied the database, which ends this seed early.
            if (!e)
                break;
            // Keeps the entity alive through the step, in which it may be removed from its parent.
            JbEntityPtr hold(e);
            switch (r.Below(10)) {
            case 0:
                e->EnableUndo();
                break;
            case 1:
                e->Undo();
                break;
            case 2:
                e->Commit();
                break;
            case 3:
                // The step number keeps the names of copies apart within one seed, so a copy does
                // not fail for a name that an earlier step took.
                if (!e->IsEmbedded())
                    e->CommitAs(JbSymbol::Intern("copy" + std::to_string(step)));
                break;
            case 4:
                if (!e->IsEmbedded() && r.OneIn(3))
                    e->Parent()->RemoveEntity(e->Key());
                break;
            case 5:
                e->Rename(JbSymbol::Intern("r" + std::to_string(step)));
                break;
            case 6:
                // Chooses by kind, since asking for an attribute the kind lacks throws: mlString
                // has value but no members. With false a missing attribute is not made, and a
                // position beyond the end is just refused.
                if (JbAttributePtr m = e->Attribute(S(e->IsKindOf(S("mlString")) ? "value" : "members"), false))
                    m->Remove(r.Below(3));
                break;
            case 7:
                if (!e->IsEmbedded())
                    e->RemoveAttribute(S(r.OneIn(2) ? "members" : "comments"));
                break;
            // Reached by 8 and 9, so about two steps in ten add new content. An embedded entity
            // gets only its text, the attribute its kind declares.
            default:
                if (!e->IsEmbedded())
                    Fill(r, *e, db.manager);
                else
                    e->Attribute(S("value"))->SetString(0, r.Bytes(4));
                break;
            }
            // Checked after each step and not once at the end, so a failure names the first step
            // that broke the agreement, and the seed leads back to it.
            ASSERT_EQ(CheckAgreement(db.manager), "") << "seed " << seed << " step " << step;
        }
    }
}
