/*
 * Checks the typed wrappers around an entity's list attributes: references, embedded values, mixed
 * lists, number tables and paths. A wrapper holds the attribute and not a copy, so several of them
 * see the same list, and one made from a const attribute is read-only. The tests build entities in
 * the fixtures, change a list through a wrapper and compare the order of its targets afterwards.
 * Path lists are tested twice, through the wrapper class and through the path methods of the
 * entity, because the two differ in what setting an entity does to the member path.
 */
#include "support/project.h"
#include "vorl/cal.h"
#include "vorl/cdesc.h"
#include "vorl/conv.h"
#include "vorl/instr.h"
#include "vorl/project.h"
#include "vorl/wrappers.h"

#include <vector>

using namespace vorltest;

namespace {

using Names = std::vector<std::string>;

/// The names of the entities a list refers to, in order; "-" for a value that is no entity.
Names Targets(const KvAttributeBase& list) {
    Names names;
    JbConstAttributePtr values = list.GetConstAttributePtr();
    for (std::uint32_t i = 0; i < list.Size(); ++i) {
        // A value that is no entity gives a null pointer and becomes "-", so positions in the
        // result match positions in the list.
        const JbEntity* e = values->EntityAt(i);
        names.push_back(e ? e->Name().Str() : "-");
    }
    return names;
}

/// The protected element access, as the wrappers of mixed lists use it.
struct MixedList : KvAttributeBase {
    using KvAttributeBase::_GetConstEntity;
    using KvAttributeBase::_GetEntity;
    using KvAttributeBase::KvAttributeBase;
};

// The file owns the lists under test, while a, b and e serve as the entities referred to.
class Wrappers : public ProjectTest {
protected:
    KvCFile file, a, b, e;

    void SetUp() override {
        // Must come first: Make needs the project that the base class sets up.
        ProjectTest::SetUp();
        file = Make<KvCFile>(KvVorl::cFile, "f");
        a = Make<KvCFile>(KvVorl::cFile, "a");
        b = Make<KvCFile>(KvVorl::cFile, "b");
        e = Make<KvCFile>(KvVorl::cFile, "e");
    }

    // Each call makes a new wrapper over the same attribute, so a list filled in one place is seen
    // in another.
    KvAttributeArray<KvCFile> Includes() { return KvAttributeArray<KvCFile>(Own(file, KvVorl::includes)); }
    // Writable access, which creates the attribute when the entity has none.
    static JbAttributePtr Own(const KvRoot& entity, JbSymbol attr) { return entity.GetEntityPtr()->Attribute(attr); }
    // Reading access: it creates nothing, gives null while the attribute does not exist, and leads
    // to a read-only wrapper.
    static JbConstAttributePtr Seen(const KvRoot& entity, JbSymbol attr) {
        return entity.GetEntityPtr()->ConstAttribute(attr);
    }
};

} // namespace

TEST_F(Wrappers, AnInvalidWrapperIsEmptyAndRefusesWhatNeedsTheAttribute) {
    KvAttributeArray<KvCFile> none;
    EXPECT_FALSE(none.IsValid());
    EXPECT_FALSE(none.IsReadOnly());
    EXPECT_EQ(none.Size(), 0u);
    // Move on an invalid wrapper does nothing, whereas removing, committing and reading an element
    // raise.
    none.Move(0, 1);
    EXPECT_FALSE(none.GetConstAttributePtr());
    EXPECT_THROW_PTR(none.Remove(0), JbNullPointerException);
    EXPECT_THROW_PTR(none.RemoveAll(), JbNullPointerException);
    EXPECT_THROW_PTR(none.Remove(KvEntity(a)), JbNullPointerException);
    EXPECT_THROW_PTR(none.CommitAttribute(), JbNullPointerException);
    EXPECT_THROW_PTR(none.Get(0), JbNullPointerException);
    EXPECT_FALSE(MixedList()._GetConstEntity(0).GetEntityPtr());
}

TEST_F(Wrappers, TheReadOnlyMarkFollowsTheAttributeItWasMadeFrom) {
    EXPECT_FALSE(Seen(file, KvVorl::includes)) << "nothing has the attribute yet";
    // Comes before the const access on purpose: this creates the attribute that the reading
    // wrapper is then made from.
    KvAttributeArray<KvCFile> writable = Includes();
    EXPECT_TRUE(writable.IsValid());
    EXPECT_FALSE(writable.IsReadOnly());
    KvAttributeArray<KvCFile> reading(Seen(file, KvVorl::includes));
    EXPECT_TRUE(reading.IsReadOnly());
    EXPECT_EQ(reading.Size(), 0u);
    KvAttributeArray<KvCFile> copy = reading;
    EXPECT_TRUE(copy.IsReadOnly());
    // The read-only mark travels with copy and assignment, so a wrapper can change from reading to
    // writing by being assigned.
    copy = writable;
    EXPECT_FALSE(copy.IsReadOnly());
    // The second argument does not set the read-only mark; that follows from the type of the
    // attribute pointer.
    EXPECT_FALSE(KvAttributeBase(Own(file, KvVorl::includes), true).IsReadOnly());
    EXPECT_EQ(copy.GetAttributePtr(), writable.GetAttributePtr()) << "copies share the attribute";
}

TEST_F(Wrappers, ReferenceListsByPositionAndByKey) {
    KvAttributeArray<KvCFile> includes = Includes();
    includes.Add(a);
    includes.Add(b);
    // Inserted at 0 before a and b, which gives e, a, b.
    includes.Add(e, 0);
    EXPECT_EQ(Targets(includes), (Names{"e", "a", "b"}));
    EXPECT_EQ(includes.Get(1), a);
    EXPECT_FALSE(includes.Get(3).GetEntityPtr()) << "beyond the end";
    EXPECT_EQ(includes.Get(KvVorl::cFile, S("b")), b);
    EXPECT_FALSE(includes.Get(KvVorl::cFile, S("x")).GetEntityPtr());
    EXPECT_FALSE(includes.Get(KvVorl::cDefine, S("b")).GetEntityPtr()) << "the kind is part of the key";
    includes.Remove(0);
    EXPECT_EQ(Targets(includes), (Names{"a", "b"}));
    includes.RemoveAll();
    EXPECT_EQ(includes.Size(), 0u);
}

TEST_F(Wrappers, RemovingAnEntityTakesItsFirstReferenceOnly) {
    KvAttributeArray<KvCFile> includes = Includes();
    // The list a, e, b, e has the same file twice. Removing it by entity takes position 1 and
    // leaves a, b, e.
    for (const KvCFile* f : {&a, &e, &b, &e})
        includes.Add(*f);
    EXPECT_TRUE(includes.Remove(KvEntity(e)));
    EXPECT_EQ(Targets(includes), (Names{"a", "b", "e"}));
    EXPECT_FALSE(includes.Remove(KvEntity(file)));
    EXPECT_FALSE(includes.Remove(KvEntity()));
    EXPECT_EQ(Targets(includes), (Names{"a", "b", "e"}));

    KvAttributeArrayEmbedded<KvCommentVal> comments(Own(file, KvVorl::comments), KvVorl::commentVal);
    KvCommentVal comment = comments.Add();
    // The comment is an element of the list, but it is owned by it and not referred to, so removal
    // by entity does not apply and the size stays 1.
    EXPECT_FALSE(comments.Remove(KvEntity(comment.GetEntityPtr(), true))) << "an embedded value is no reference";
    EXPECT_EQ(comments.Size(), 1u);

    KvProjectSettings settings = Make<KvProjectSettings>(KvVorl::projectSettings, "s");
    settings.SetString(KvVorl::displayFormat, "%s");
    EXPECT_FALSE(KvAttributeBase(Own(settings, KvVorl::displayFormat)).Remove(KvEntity(a))) << "a list of texts";
}

TEST_F(Wrappers, ARemovedEntityIsNotFoundInAList) {
    KvAttributeArray<KvCFile> includes = Includes();
    includes.Add(a);
    // A second handle to the same file, used for the removal after the database has dropped it.
    KvEntity gone(a);
    ASSERT_TRUE(manager.GetJbManager().RemoveEntity({KvVorl::cFile, S("a")}));
    EXPECT_FALSE(includes.Remove(gone));
    EXPECT_EQ(includes.Size(), 1u) << "the reference to the removed file stays, by name";
}

TEST_F(Wrappers, MovePlacesTheValueAtTheSecondPosition) {
    struct Case {
        std::uint32_t from, to;
        Names after;
    };
    // Starting from a, b, e, Move(2, 0) gives e, a, b and Move(0, kvAppend) gives b, e, a.
    // Position 3 is one past the end and changes nothing; only kvAppend means the end.
    for (const Case& c : {Case{2, 2, {"a", "b", "e"}}, Case{0, kvAppend, {"b", "e", "a"}}, Case{2, 0, {"e", "a", "b"}},
                          Case{0, 1, {"b", "a", "e"}}, Case{0, 3, {"a", "b", "e"}}}) {
        KvAttributeArray<KvCFile> includes = Includes();
        // The rounds share one attribute, so it is emptied and refilled to give each case the same
        // start.
        includes.RemoveAll();
        for (const KvCFile* f : {&a, &b, &e})
            includes.Add(*f);
        includes.Move(c.from, c.to);
        EXPECT_EQ(Targets(includes), c.after) << "Move(" << c.from << ", " << c.to << ")";
    }
}

TEST_F(Wrappers, AWrapperOfARemovedEntityRaises) {
    KvCFile doomed = Make<KvCFile>(KvVorl::cFile, "doomed");
    KvAttributeArray<KvCFile> includes(Own(doomed, KvVorl::includes));
    includes.Add(a);
    ASSERT_TRUE(manager.GetJbManager().RemoveEntity({KvVorl::cFile, S("doomed")}));
    // Valid means only that the wrapper has an attribute. That the owner is gone shows when the
    // list is used, which raises.
    EXPECT_TRUE(includes.IsValid());
    EXPECT_THROW_PTR(includes.Size(), JbDeletedObjectException);
    EXPECT_THROW_PTR(includes.Get(0), JbDeletedObjectException);
    EXPECT_THROW_PTR(includes.Add(b), JbDeletedObjectException);
    EXPECT_THROW_PTR(includes.Move(0, 1), JbDeletedObjectException);
}

TEST_F(Wrappers, CommitKeepsTheListThroughAnUndo) {
    KvAttributeArray<KvCFile> includes = Includes();
    KvAttributeArray<KvCFile> bottom(Own(file, KvVorl::bottomSubFiles));
    includes.Add(a);
    bottom.Add(a);
    // Undo goes back to this point, where includes and bottom hold only a and the top list does
    // not exist yet.
    file.GetEntityPtr()->EnableUndo();
    includes.Add(b);
    bottom.Add(b);
    KvAttributeArray<KvCFile> top(Own(file, KvVorl::topSubFiles));
    top.Add(e);
    // Committing takes an attribute out of the recording, so it has to happen before Undo. It
    // covers both an attribute that was changed and one that was made since EnableUndo.
    includes.CommitAttribute();
    top.CommitAttribute();
    file.GetEntityPtr()->Undo();
    EXPECT_EQ(Targets(includes), (Names{"a", "b"}));
    EXPECT_EQ(Targets(bottom), Names{"a"}) << "an attribute not committed is undone";
    EXPECT_EQ(Targets(KvAttributeBase(Seen(file, KvVorl::topSubFiles))), Names{"e"}) << "made while recording";
}

TEST_F(Wrappers, EmbeddedListsCreateTheirElementKind) {
    KvAttributeArrayEmbedded<KvCommentVal> comments(Own(file, KvVorl::comments), KvVorl::commentVal);
    KvCommentVal second = comments.Add();
    // Inserted in front of the comment made before it, so the later one is first and the earlier
    // one moves to position 1.
    KvCommentVal first = comments.Add(0);
    ASSERT_EQ(comments.Size(), 2u);
    EXPECT_EQ(first.TypeName(), KvVorl::commentVal);
    EXPECT_TRUE(first.GetEntityPtr()->IsEmbedded());
    EXPECT_EQ(comments.Get(1), second);
    // A const reference selects the reading overload of Get, which works without an element kind.
    const auto& reading = comments;
    EXPECT_EQ(reading.Get(0), first);

    // Same list, but without a kind the wrapper cannot create elements. Add and the writable Get
    // give an empty result, while the const Get still reads.
    KvAttributeArrayEmbedded<KvCommentVal> kindless(Own(file, KvVorl::comments), JbSymbol());
    EXPECT_FALSE(kindless.Add().GetEntityPtr());
    EXPECT_FALSE(kindless.Get(0).GetEntityPtr()) << "the writable access of a list without element kind";
    EXPECT_EQ(static_cast<const KvAttributeArrayEmbedded<KvCommentVal>&>(kindless).Get(0), first);
    EXPECT_EQ(comments.Size(), 2u);

    KvAttributeArrayEmbedded<KvCommentVal> readOnly(Seen(file, KvVorl::comments), KvVorl::commentVal);
    EXPECT_TRUE(readOnly.IsReadOnly());
    KvAttributeArrayEmbedded<KvCommentVal> none;
    EXPECT_FALSE(none.Add().GetEntityPtr()) << "no element kind, so nothing to do";
    // The element kind is looked at before the attribute: without a kind an invalid wrapper gives
    // back nothing, with one it raises.
    KvAttributeArrayEmbedded<KvCommentVal> invalid(JbAttributePtr(), KvVorl::commentVal);
    EXPECT_THROW_PTR(invalid.Add(), JbNullPointerException);
}

TEST_F(Wrappers, TheAppendingAccessAddsOneElementWhateverTheDistance) {
    MixedList list(Own(file, KvVorl::comments));
    // Asking for the position just behind the end creates the element, so these two calls build a
    // list of two.
    list._GetEntity(KvVorl::commentVal, 0);
    list._GetEntity(KvVorl::commentVal, 1);
    ASSERT_EQ(list.Size(), 2u);
    KvRoot existing = list._GetEntity(KvVorl::commentVal, 1);
    EXPECT_EQ(list.Size(), 2u);
    // Position 7 in a list of two adds one element at position 2, not five. A caller must not
    // expect to find it under the index it asked for.
    KvRoot added = list._GetEntity(KvVorl::commentVal, 7);
    EXPECT_EQ(list.Size(), 3u);
    EXPECT_EQ(list._GetConstEntity(2), added);
    EXPECT_EQ(list._GetConstEntity(1), existing);
    // The const access never appends: it answers with an empty entity and the size stays 3.
    EXPECT_FALSE(list._GetConstEntity(7).GetEntityPtr());
    EXPECT_EQ(list.Size(), 3u);
    EXPECT_THROW_PTR(MixedList()._GetEntity(KvVorl::commentVal, 0), JbNullPointerException);
}

// ---------------------------------------------------------------------------------------------------------------
// Mixed lists

TEST_F(Wrappers, MemberPathsHoldIndicesAndMembers) {
    KvMuxGroup group = Make<KvMuxGroup>(KvVorl::muxGroup, "g");
    KvCBase instance = Make<KvCBase>(KvVorl::cBase, "instance");
    KvOnline member = Make<KvOnline>(KvVorl::online, "member");
    KvCEnumerator enumerator = Make<KvCEnumerator>(KvVorl::cEnumerator, "E");
    KvMemberPath memberPath = group.AddPathEntityAndGetMemberPath(KvVorl::memberList, instance);
    EXPECT_EQ(memberPath.Size(), 0u);

    memberPath.AddInteger(3);
    memberPath.AddBase(member);
    // Goes in front of the 3, so the path reads 1, 3, member, enumerator, as the cases below
    // expect.
    memberPath.AddInteger(1, 0);
    memberPath.AddBase(enumerator);
    ASSERT_EQ(memberPath.Size(), 4u);
    struct Case {
        bool integer, base;
        std::int32_t index;
    };
    // An element that is an entity answers 0 as its index, which is also a valid index, so
    // IsInteger has to be asked first.
    const Case cases[] = {{true, false, 1}, {true, false, 3}, {false, true, 0}, {false, true, 0}};
    for (std::uint32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(memberPath.IsInteger(i), cases[i].integer) << i;
        EXPECT_EQ(memberPath.IsBase(i), cases[i].base) << i;
        EXPECT_EQ(memberPath.GetInteger(i), cases[i].index) << i;
    }
    EXPECT_EQ(memberPath.GetBase(2), member);
    EXPECT_EQ(memberPath.Get(3), enumerator);
    EXPECT_TRUE(memberPath.Get(0).GetEntityPtr()->IsEmbedded());

    // The value comes first, the position second: 9 replaces the member at position 2. An element
    // may change between index and member in place, without a change in size.
    memberPath.SetInteger(9, 2);
    memberPath.SetBase(member, 0);
    EXPECT_TRUE(memberPath.IsInteger(2));
    EXPECT_EQ(memberPath.GetInteger(2), 9);
    EXPECT_EQ(memberPath.GetBase(0), member);
    // An element access beyond the end raises here, whereas a reference list answers with an empty
    // entity.
    EXPECT_THROW_PTR(memberPath.IsInteger(4), JbNullPointerException);
    EXPECT_THROW_PTR(KvMemberPath().IsBase(0), JbNullPointerException);
}

TEST_F(Wrappers, ArraySizesHoldIntegersDefinesAndEnumerators) {
    KvCBase array = Make<KvCBase>(KvVorl::cBase, "array");
    KvCDefine define = Make<KvCDefine>(KvVorl::cDefine, "N");
    KvCEnumerator enumerator = Make<KvCEnumerator>(KvVorl::cEnumerator, "M");
    KvBaseArraySize sizes(Own(array, KvVorl::arraySize));
    sizes.AddInteger(2);
    EXPECT_EQ(sizes.Size(), 1u) << "one element in an empty, existing list";
    sizes.AddCDefine(define);
    // Inserted at 0, which gives the order enumerator, 2, define.
    sizes.AddCEnumerator(enumerator, 0);
    ASSERT_EQ(sizes.Size(), 3u);

    struct Case {
        bool integer, define, enumerator;
    };
    const Case cases[] = {{false, false, true}, {true, false, false}, {false, true, false}};
    for (std::uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(sizes.IsInteger(i), cases[i].integer) << i;
        EXPECT_EQ(sizes.IsCDefine(i), cases[i].define) << i;
        EXPECT_EQ(sizes.IsCEnumerator(i), cases[i].enumerator) << i;
    }
    EXPECT_EQ(sizes.GetInteger(1), 2);
    EXPECT_EQ(sizes.GetCEnumerator(0), enumerator);
    EXPECT_EQ(sizes.GetCDefine(2), define);
    EXPECT_EQ(sizes.Get(2), define);

    // Each position gets another kind of content than before: enumerator to 8, integer to define,
    // define to enumerator. The size shows that elements are replaced and not added.
    sizes.SetInteger(8, 0);
    sizes.SetCDefine(define, 1);
    sizes.SetCEnumerator(enumerator, 2);
    EXPECT_EQ(sizes.GetInteger(0), 8);
    EXPECT_TRUE(sizes.IsCDefine(1));
    EXPECT_TRUE(sizes.IsCEnumerator(2));
    EXPECT_EQ(sizes.Size(), 3u);
    EXPECT_EQ(sizes.GetInteger(1), 0) << "a define holds no integer of its own";
}

TEST_F(Wrappers, InitialValuesHoldValueEntitiesEnumeratorsAndDefines) {
    KvCBase instance = Make<KvCBase>(KvVorl::cBase, "v");
    KvCDefine define = Make<KvCDefine>(KvVorl::cDefine, "D");
    KvCEnumerator enumerator = Make<KvCEnumerator>(KvVorl::cEnumerator, "En");
    KvBaseValue values(Own(instance, KvVorl::value));
    // The list creates the value entity of the wanted kind itself and hands it out empty for the
    // caller to fill.
    KvVal real = values.AddVal(KvVorl::valReal);
    EXPECT_EQ(values.Size(), 1u);
    EXPECT_EQ(real.TypeName(), KvVorl::valReal);
    EXPECT_EQ(real.GetSize(KvVorl::value), 0u) << "new and empty";
    values.AddCDefine(define);
    values.AddCEnumerator(enumerator, 0);
    ASSERT_EQ(values.Size(), 3u);

    struct Case {
        bool value, enumerator, define;
    };
    const Case cases[] = {{false, true, false}, {true, false, false}, {false, false, true}};
    for (std::uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(values.IsValue(i), cases[i].value) << i;
        EXPECT_EQ(values.IsCEnumerator(i), cases[i].enumerator) << i;
        EXPECT_EQ(values.IsCDefine(i), cases[i].define) << i;
    }
    EXPECT_EQ(values.GetVal(1), real);
    EXPECT_EQ(values.GetVal(2), define) << "no kind check";
    EXPECT_EQ(values.GetCEnumerator(0), enumerator);
    EXPECT_EQ(values.GetCDefine(2), define);

    // Puts a new entity of another kind at position 1, so the handle real no longer stands for
    // what the list holds there.
    KvVal replaced = values.SetVal(KvVorl::valInt, 1);
    EXPECT_EQ(values.Size(), 3u);
    EXPECT_EQ(values.Get(1), replaced);
    EXPECT_EQ(replaced.TypeName(), KvVorl::valInt);
    values.SetCDefine(define, 0);
    values.SetCEnumerator(enumerator, 2);
    EXPECT_TRUE(values.IsCDefine(0));
    EXPECT_TRUE(values.IsCEnumerator(2));
    KvVal appended = values.SetVal(KvVorl::valString, 3);
    EXPECT_EQ(values.Size(), 4u) << "setting at the end appends";
    EXPECT_EQ(values.GetVal(3), appended);
}

TEST_F(Wrappers, NumberTablesReadAndWriteRows) {
    KvConversion conversion = Make<KvConversion>(KvVorl::conversion, "c");
    KvIntRealTable table(Own(conversion, KvVorl::intRealTable));
    table.Add(1.0, 10.0);
    // Inserted in front of the first row. After the append and the Set at 1 the rows are 0 to 0.5,
    // 1.5 to 15.25 and 2 to 20.
    table.Add(0.0, 0.5, 0);
    table.Add(2.0, 20.0, kvAppend);
    table.Set(1.5, 15.25, 1);
    struct Row {
        double internal, physical;
    };
    const Row rows[] = {{0.0, 0.5}, {1.5, 15.25}, {2.0, 20.0}};
    ASSERT_EQ(table.Size(), 3u);
    for (std::uint32_t i = 0; i < 3; ++i) {
        double internal = -1, physical = -1;
        EXPECT_TRUE(table.Get(internal, physical, i)) << i;
        EXPECT_EQ(internal, rows[i].internal) << i;
        EXPECT_EQ(physical, rows[i].physical) << i;
    }
    double internal = -1, physical = -1;
    // No row at this position: the outputs keep their -1.
    EXPECT_FALSE(table.Get(internal, physical, 3));
    EXPECT_EQ(internal, -1);

    // Builds half a row by hand, with the internal value only, since Add of the table writes both.
    JbEntityPtr partial =
        Own(conversion, KvVorl::intRealTable)->AddEmbedded(kvAppend, {KvVorl::intRealItem, JbSymbol()});
    partial->Attribute(KvVorl::kv_int)->AddDouble(0, 4.0);
    EXPECT_FALSE(table.Get(internal, physical, 3)) << "a row without physical value";
    // Get has already written the internal value when it finds the physical one missing, so after
    // false the outputs are not necessarily unchanged.
    EXPECT_EQ(internal, 4.0);
    EXPECT_THROW_PTR(table.Set(0, 0, 9), JbNullPointerException);
}

// ---------------------------------------------------------------------------------------------------------------
// Path lists

class PathLists : public Wrappers {
protected:
    KvMuxGroup group;
    KvOnline x, y;
    KvCBase s, field;

    void SetUp() override {
        Wrappers::SetUp();
        group = Make<KvMuxGroup>(KvVorl::muxGroup, "g");
        x = Make<KvOnline>(KvVorl::online, "x");
        y = Make<KvOnline>(KvVorl::online, "y");
        s = Make<KvCBase>(KvVorl::cBase, "s");
        field = Make<KvCBase>(KvVorl::cBase, "field");
    }

    // Elements of this list are paths: each has an entity it refers to and may have a member path
    // leading further inside.
    KvPathArray Members() { return KvPathArray(Own(group, KvVorl::memberList)); }
};

TEST_F(PathLists, PathsGiveTheirEntityAndMemberPath) {
    KvPathArray members = Members();
    members.AddBase(x);
    KvMemberPath inside = members.AddBaseAndMemberPath(s);
    EXPECT_FALSE(inside.IsReadOnly());
    inside.AddInteger(2);
    inside.AddBase(field);
    // Inserting at 0 moves the other paths by one, so x is now at 1 and s with its member path at
    // 2.
    members.AddBase(y, 0);
    ASSERT_EQ(members.Size(), 3u);

    EXPECT_EQ(members.GetBase(0), y);
    EXPECT_EQ(members.GetBase(1), x);
    // A path without a member path gives an invalid wrapper, not an empty valid one, so IsValid is
    // the way to tell.
    EXPECT_FALSE(members.GetMemberPath(1).IsValid()) << "a path to the instance itself";
    KvMemberPath read = members.GetMemberPath(2);
    EXPECT_TRUE(read.IsReadOnly());
    ASSERT_EQ(read.Size(), 2u);
    EXPECT_EQ(read.GetInteger(0), 2);
    EXPECT_EQ(read.GetBase(1), field);

    KvBase base;
    // The entity comes back through the first argument and the member path as result, in one read.
    KvMemberPath both = members.GetBaseAndMemberPath(base, 2);
    EXPECT_EQ(base, s);
    EXPECT_EQ(both.Size(), 2u);
}

TEST_F(PathLists, LookupByTheTargetsKey) {
    KvPathArray members = Members();
    members.AddBase(x);
    // The returned wrapper is a temporary, but it shares the attribute, so the index stays in the
    // list.
    members.AddBaseAndMemberPath(s).AddInteger(1);
    members.AddBase(s);
    KvBase base;
    KvMemberPath memberPath;
    // Two paths lead to s. The first has one index and the second none, so size 1 tells which was
    // taken.
    EXPECT_TRUE(members.GetBaseAndMemberPath(base, memberPath, KvVorl::cBase, S("s")));
    EXPECT_EQ(base, s);
    EXPECT_EQ(memberPath.Size(), 1u) << "the first path to s";
    EXPECT_TRUE(members.GetBase(base, KvVorl::online, S("x")));
    EXPECT_EQ(base, x);
    EXPECT_FALSE(members.GetBase(base, KvVorl::cBase, S("x"))) << "the kind must match exactly";
    EXPECT_FALSE(members.GetBaseAndMemberPath(base, memberPath, KvVorl::online, S("none")));
    EXPECT_EQ(base, x) << "unchanged";
}

TEST_F(PathLists, SettingTheEntityKeepsTheMemberPath) {
    KvPathArray members = Members();
    members.AddBaseAndMemberPath(s).AddInteger(4);
    // Changes only the entity the path refers to; the index 4 that belonged to s now applies to x.
    members.SetBase(x, 0);
    EXPECT_EQ(members.GetBase(0), x);
    EXPECT_EQ(members.GetMemberPath(0).GetInteger(0), 4);
    // Hands out the existing member path for writing, not a fresh one, hence the size of 1.
    KvMemberPath kept = members.SetBaseAndMemberPath(y, 0);
    EXPECT_EQ(kept.Size(), 1u);
    EXPECT_FALSE(kept.IsReadOnly());
    // An empty base clears the reference but leaves the path in the list. The read with an output
    // leaves base alone and gives an invalid path, while the plain GetBase raises.
    members.SetBase(KvBase(), 0);
    KvBase base = x;
    EXPECT_FALSE(members.GetBaseAndMemberPath(base, 0).IsValid()) << "refers to nothing now";
    EXPECT_EQ(base, x);
    EXPECT_THROW_PTR(members.GetBase(0), JbNullPointerException);
    EXPECT_THROW_PTR(members.SetBase(x, 1), JbNullPointerException);
    EXPECT_THROW_PTR(members.GetMemberPath(1), JbNullPointerException);
}

TEST_F(PathLists, APathToARemovedEntityIsReadWithoutRaising) {
    KvPathArray members = Members();
    members.AddBase(x);
    ASSERT_TRUE(manager.GetJbManager().RemoveEntity({KvVorl::online, S("x")}));
    KvBase base;
    members.GetBaseAndMemberPath(base, 0);
    // The handle is set but the entity behind it is deleted, so a caller has to ask IsValid and
    // not only test the pointer.
    EXPECT_TRUE(base.GetEntityPtr());
    EXPECT_FALSE(base.IsValid());
    EXPECT_TRUE(members.GetBase(base, KvVorl::online, S("x"))) << "found by the name it keeps";
}

TEST_F(PathLists, AKindTestGuardsTheCheckedRead) {
    KvPathArray members = Members();
    KvCDefine define = Make<KvCDefine>(KvVorl::cDefine, "D");
    // With true as second argument the wrapper takes the define without raising, although it is no
    // base; this puts a wrong kind into the list for the reads below.
    members.AddBase(KvBase(define.GetEntityPtr(), true));
    KvBase base;
    EXPECT_THROW_PTR(members.GetBaseAndMemberPath(base, 0), JbSchemaException);
    EXPECT_EQ(members.GetBase(0).GetEntityPtr(), define.GetEntityPtr()) << "the plain read does not check";
}

// ---------------------------------------------------------------------------------------------------------------
// Path values of an entity's attributes

class PathValues : public PathLists {
protected:
    // Reads through the entity and so sees inherited paths too. A path whose target cannot be read
    // gives "-" and still takes its place.
    static Names Paths(const KvRoot& entity, JbSymbol attr) {
        Names names;
        for (std::uint32_t i = 0; i < entity.GetSize(attr); ++i) {
            KvBase target;
            names.push_back(entity.GetPathEntity(attr, target, i) ? target.InstanceName().Str() : "-");
        }
        return names;
    }
};

TEST_F(PathValues, SettingReplacesAWholePath) {
    for (const KvOnline* o : {&x, &y, &x})
        group.AddPathEntity(KvVorl::memberList, *o);
    // Inserted at 1 into x, y, x, together with an index, so the next step has a member path to
    // lose.
    group.AddPathEntityAndGetMemberPath(KvVorl::memberList, s, 1).AddInteger(3);
    EXPECT_EQ(Paths(group, KvVorl::memberList), (Names{"x", "s", "y", "x"}));

    // Unlike SetBase of the path list, this replaces the path as a whole, and the index 3 goes
    // with it.
    group.SetPathEntity(KvVorl::memberList, field, 1);
    EXPECT_EQ(Paths(group, KvVorl::memberList), (Names{"x", "field", "y", "x"}));
    KvMemberPath memberPath;
    EXPECT_FALSE(group.GetPathMemberPath(KvVorl::memberList, memberPath, 1)) << "the old member path is gone";

    // An empty base removes the path at 1 and the later ones move up. Beyond the end, at 9, there
    // is nothing to remove, whereas a real entity there is appended at 3.
    group.SetPathEntity(KvVorl::memberList, KvBase(), 1);
    EXPECT_EQ(Paths(group, KvVorl::memberList), (Names{"x", "y", "x"}));
    group.SetPathEntity(KvVorl::memberList, KvBase(), 9);
    group.SetPathEntity(KvVorl::memberList, s, 9);
    EXPECT_EQ(Paths(group, KvVorl::memberList), (Names{"x", "y", "x", "s"})) << "beyond the end appends";

    // Returns the member path of a new path; the one that stood at 0 is dropped together with x.
    KvMemberPath fresh = group.SetPathEntityAndGetMemberPath(KvVorl::memberList, field, 0);
    fresh.AddInteger(5);
    EXPECT_TRUE(group.GetPathMemberPath(KvVorl::memberList, memberPath, 0));
    EXPECT_TRUE(memberPath.IsReadOnly());
    EXPECT_EQ(memberPath.GetInteger(0), 5);
    EXPECT_EQ(Paths(group, KvVorl::memberList), (Names{"field", "y", "x", "s"}));
}

TEST_F(PathValues, AnEmptyBaseLeavesTheNewPathReferringToNothing) {
    // The variants that return a member path keep the path even without an entity, since the
    // caller needs something to fill. SetPathEntity with an empty base would remove it.
    KvMemberPath memberPath = group.AddPathEntityAndGetMemberPath(KvVorl::memberList, KvBase());
    group.AddPathEntity(KvVorl::memberList, KvBase(), 0);
    group.SetPathEntityAndGetMemberPath(KvVorl::memberList, KvBase(), 5);
    EXPECT_EQ(Paths(group, KvVorl::memberList), (Names{"-", "-", "-"}));
    KvBase target = x;
    KvMemberPath read;
    // True although no entity is found, because the member path could be read; the target keeps
    // its old value.
    EXPECT_TRUE(group.GetPathEntityAndMemberPath(KvVorl::memberList, target, read, 1));
    EXPECT_EQ(target, x);
    EXPECT_TRUE(read.IsValid()) << "made empty for the caller to fill";
    // The first path was made at 0 and pushed to 1 by the insertion, so both wrappers share one
    // attribute.
    EXPECT_EQ(memberPath.GetAttributePtr(), read.GetAttributePtr());
}

TEST_F(PathValues, ARemovedTargetFailsTheEntityReadOnly) {
    KvCBase doomed = Make<KvCBase>(KvVorl::cBase, "doomed");
    group.AddPathEntityAndGetMemberPath(KvVorl::memberList, doomed).AddInteger(0);
    ASSERT_TRUE(manager.GetJbManager().RemoveEntity({KvVorl::cBase, S("doomed")}));
    KvBase target = x;
    EXPECT_FALSE(group.GetPathEntity(KvVorl::memberList, target, 0));
    KvMemberPath memberPath;
    // Succeeds when either part can be read. Here only the member path can, so a caller must not
    // take true as proof that target was set.
    EXPECT_TRUE(group.GetPathEntityAndMemberPath(KvVorl::memberList, target, memberPath, 0));
    EXPECT_EQ(target, x) << "unchanged";
    EXPECT_EQ(memberPath.Size(), 1u);
    EXPECT_FALSE(group.GetPathEntityAndMemberPath(KvVorl::memberList, target, memberPath, 1));
}

TEST_F(PathValues, APlaceholderTargetIsNoEntity) {
    JbEntityPtr placeholder = manager.GetJbManager().AddEntity({KvVorl::cBase, S("later")});
    group.AddPathEntity(KvVorl::memberList, KvBase(placeholder));
    // Marked after the path has been made; from then on the entity counts as a mere placeholder
    // and reads as no target.
    placeholder->SetFlags(JbEntity::flagUndefined, 0);
    KvBase target;
    EXPECT_FALSE(group.GetPathEntity(KvVorl::memberList, target, 0));
    EXPECT_FALSE(target.GetEntityPtr());
}

TEST_F(PathValues, ReadingAndRefusedWritesCreateNothing) {
    KvMuxGroup templ = Make<KvMuxGroup>(KvVorl::muxGroup, "t");
    templ.AddPathEntity(KvVorl::memberList, x);
    group.SetTemplate(templ);
    KvBase target;
    KvMemberPath memberPath;
    EXPECT_TRUE(group.GetPathEntity(KvVorl::memberList, target, 0)) << "the template's path";
    EXPECT_EQ(target, x);
    // The inherited path exists but has no member path, and asking for it must not create one.
    EXPECT_FALSE(group.GetPathMemberPath(KvVorl::memberList, memberPath, 0));
    EXPECT_FALSE(group.GetPathEntity(KvVorl::memberList, target, 1));
    EXPECT_FALSE(group.GetPathEntity(KvVorl::comments, target, 0)) << "an attribute without paths";

    // The template provides one path, so position 1 is beyond the end and there is nothing to
    // remove.
    group.SetPathEntity(KvVorl::memberList, KvBase(), 1);
    KvCBase doomed = Make<KvCBase>(KvVorl::cBase, "doomed");
    ASSERT_TRUE(manager.GetJbManager().RemoveEntity({KvVorl::cBase, S("doomed")}));
    EXPECT_THROW_PTR(group.AddPathEntity(KvVorl::memberList, doomed), JbDeletedObjectException);
    EXPECT_THROW_PTR(group.SetPathEntityAndGetMemberPath(KvVorl::memberList, doomed, 0), JbDeletedObjectException);
    // Setting a removed entity beyond the end neither raises nor appends, in contrast to the two
    // calls above.
    group.SetPathEntity(KvVorl::memberList, doomed, 1);

    // Looks at the group's own attributes without the template. Null shows that none of the calls,
    // the raising ones included, copied the inherited list into the group.
    EXPECT_FALSE(group.GetEntityPtr()->ConstOwnAttribute(KvVorl::memberList));
    EXPECT_FALSE(
        templ.GetEntityPtr()->ConstAttribute(KvVorl::memberList)->EntityAt(0)->ConstOwnAttribute(KvVorl::memberPath));
    EXPECT_EQ(Paths(group, KvVorl::memberList), Names{"x"});
}

TEST_F(PathValues, RemovingAnInheritedPathKeepsTheOthers) {
    KvMuxGroup templ = Make<KvMuxGroup>(KvVorl::muxGroup, "t");
    templ.AddPathEntity(KvVorl::memberList, x);
    templ.AddPathEntity(KvVorl::memberList, y);
    group.SetTemplate(templ);
    // The list belongs to the template. The group must get its own list with the remaining y, or
    // removing x would either change the template or lose both paths.
    group.SetPathEntity(KvVorl::memberList, KvBase(), 0);
    EXPECT_EQ(Paths(group, KvVorl::memberList), Names{"y"}) << "as SetEntity with an empty reference";
    EXPECT_EQ(Paths(templ, KvVorl::memberList), (Names{"x", "y"})) << "the template keeps its paths";
    KvMuxGroup other = Make<KvMuxGroup>(KvVorl::muxGroup, "other");
    other.SetTemplate(templ);
    other.SetEntity(KvVorl::memberList, JbEntityPtr(), 0);
    EXPECT_EQ(Paths(other, KvVorl::memberList), Names{"y"});
}

TEST_F(PathValues, AReferenceTheDatabaseRefusesLeavesThePathsAsTheyWere) {
    TempDir otherDir;
    Recorder otherRecorder;
    // A second project with its own database, whose entities the first one cannot refer to.
    KvManager other(&otherRecorder);
    ASSERT_TRUE(other.New(otherDir.Path() + "/other", false, false, true)) << otherRecorder.All();
    KvBase foreign(other.GetJbManager().AddEntity({KvVorl::cBase, S("foreign")}));

    group.AddPathEntityAndGetMemberPath(KvVorl::memberList, x).AddInteger(1);
    // The new reference is refused while a path is being replaced. The old path with its index
    // must survive, so it may be dropped only once the new one has been accepted.
    EXPECT_THROW_PTR(group.SetPathEntity(KvVorl::memberList, foreign, 0), JbSchemaException);
    EXPECT_THROW_PTR(group.AddPathEntity(KvVorl::memberList, foreign, 0), JbSchemaException);
    EXPECT_THROW_PTR(Members().AddBase(foreign), JbSchemaException);
    // One path is left: neither the insertion at 0 nor AddBase leaves a path without target
    // behind.
    EXPECT_EQ(Paths(group, KvVorl::memberList), Names{"x"});
    KvMemberPath memberPath;
    ASSERT_TRUE(group.GetPathMemberPath(KvVorl::memberList, memberPath, 0));
    EXPECT_EQ(memberPath.GetInteger(0), 1) << "the replaced path is still there";
}
