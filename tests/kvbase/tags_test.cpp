/*
 * Builds tags of struct, enum and union kind and checks what can be asked of them: member lookup,
 * the tag's own values, the search for member kinds and the parent. The helpers stack: Tag makes
 * the top-level entity, Member nests an entity in it and lists it, and Enumerator gives such a
 * member an integer value. Some questions, such as the one for members, are also asked of an
 * instance and reach the tag through instanceOf and type. The fixture's recorder collects
 * messages, so a test can check both the answer and what was reported.
 */
#include "kvbase/fixture.h"

#include <string>
#include <vector>

using namespace vorltest;

namespace {

class Tags : public TypesTest {
protected:
    KvCTag Tag(const std::string& name, JbSymbol kind) {
        KvCTag tag(Top(KvVorl::cTag, name).GetEntityPtr());
        tag.SetKind(kind);
        return tag;
    }
    /// A member of `kind` nested in the tag and listed at the end of its members.
    KvBase Member(KvCTag& tag, JbSymbol kind, const std::string& name) {
        // Nesting alone makes the tag the parent; the entry in the member list is a separate step,
        // and a test that looks members up needs both.
        KvBase member = Nested(tag, kind, name);
        tag.GetMembers().AddBase(member);
        return member;
    }
    KvCEnumerator Enumerator(KvCTag& tag, const std::string& name, std::int32_t value) {
        KvCEnumerator e(Member(tag, KvVorl::cEnumerator, name).GetEntityPtr());
        e.SetIntValue(value);
        return e;
    }
};

} // namespace

TEST_F(Tags, AMemberIsFoundByKeyOrByItsFirstName) {
    KvCTag tag = Tag("record", KvVorl::kv_struct);
    KvBase speed = Member(tag, KvVorl::cBase, "speed");
    KvBase limit = Member(tag, KvVorl::parameter, "limit");
    KvBase found;
    ASSERT_TRUE(tag.GetMember(found, S("limit")));
    EXPECT_EQ(found, limit);
    ASSERT_TRUE(tag.GetMember(found, KvVorl::cBase, S("speed")));
    EXPECT_EQ(found, speed);
    // The kind is part of the key: "speed" is listed, but as a cBase, so asking for a parameter of
    // that name misses.
    EXPECT_FALSE(tag.GetMember(found, KvVorl::parameter, S("speed")));
    EXPECT_FALSE(tag.GetMember(found, S("nothing")));
    EXPECT_EQ(found, speed) << "a lookup that fails leaves the output";
    EXPECT_TRUE(recorder.Ids().empty()) << recorder.All();

    KvCTag empty = Tag("empty", KvVorl::kv_struct);
    // Called for its effect, the result being dropped: the lookups below meet a list that is there
    // but empty.
    empty.GetMembers();
    EXPECT_FALSE(empty.GetMember(found, S("speed")));
    KvBaseMembers members;
    EXPECT_FALSE(empty.GetMembers(members)) << "an empty list holds no member";
    ASSERT_TRUE(tag.GetMembers(members));
    EXPECT_TRUE(members.IsReadOnly());
}

TEST_F(Tags, ANestedTagInAMemberListIsReportedAndStillAnswered) {
    KvCTag tag = Tag("record", KvVorl::kv_struct);
    KvBase nested = Member(tag, KvVorl::cTag, "inner");
    KvBase found;
    ASSERT_TRUE(tag.GetMember(found, S("inner")));
    EXPECT_EQ(found, nested);
    // The lookup succeeds and still leaves one message, so a tag in a member list is reported
    // without being treated as a failure.
    ASSERT_EQ(recorder.Ids(), std::vector<std::uint32_t>{1010});
    EXPECT_NE(recorder.messages[0].text.find("base member has wrong type"), std::string::npos)
        << recorder.messages[0].text;
    EXPECT_NE(recorder.messages[0].text.find("kvbase"), std::string::npos);
}

TEST_F(Tags, TheKindOfAValueElement) {
    KvBase instance = CBase("table");
    KvBaseValue values = instance.GetValue();
    values.AddVal(KvVorl::valInt);
    values.AddVal(KvVorl::valReal);
    KvCTag gear = Tag("gear", KvVorl::kv_enum);
    values.AddCEnumerator(Enumerator(gear, "FIRST", 1));
    const std::vector<JbSymbol> expected = {KvVorl::valInt, KvVorl::valReal, KvVorl::cEnumerator};
    for (std::uint32_t pos = 0; pos < expected.size(); ++pos) {
        JbSymbol kind;
        ASSERT_TRUE(values.GetTypeOfValue(kind, pos)) << pos;
        EXPECT_EQ(kind, expected[pos]) << pos;
    }
    JbSymbol kind = KvVorl::valString;
    // Three values were added, at positions 0 to 2, so 3 is the first position past the end. The
    // output starts as valString, a kind that is not in the list, to show that a failed call
    // leaves it alone.
    EXPECT_FALSE(values.GetTypeOfValue(kind, 3));
    EXPECT_EQ(kind, KvVorl::valString);
}

TEST_F(Tags, TheTagsOwnValuesAreNotInherited) {
    KvCTag model = Tag("model", KvVorl::kv_union);
    model.SetAnonymous(true);
    KvCTag copy(Top(KvVorl::cTag, "copy").GetEntityPtr());
    copy.SetTemplate(model);
    JbSymbol kind;
    bool anonymous = false;
    KvIMode mode;
    ASSERT_TRUE(copy.GetSemKind(kind, &mode));
    EXPECT_EQ(kind, KvVorl::kv_union);
    // T marks a value that came through the template; a tag that holds the value itself would give
    // V without it.
    EXPECT_EQ(mode.Word(), V | T);
    ASSERT_TRUE(copy.GetSemAnonymous(anonymous, &mode));
    EXPECT_TRUE(anonymous);

    KvBase instance = InstanceOf(model, "instance");
    // The instance is a cBase, put into a tag handle so that the tag question can be asked of it
    // at all. Its instanceOf leads to model, which has a kind, yet the answer is none.
    KvCTag asTag(instance.GetEntityPtr(), true);
    EXPECT_FALSE(asTag.GetSemKind(kind, &mode)) << "nothing comes along the type chain";
    // The word still held V | T from the template case, so this also shows that a failed call
    // resets it.
    EXPECT_FALSE(mode.IsValid());
}

TEST_F(Tags, TheMembersOfATagOrOfAnInstanceThroughItsType) {
    KvCTag record = Tag("record", KvVorl::kv_struct);
    Member(record, KvVorl::cBase, "speed");
    KvBaseMembers members;
    KvIMode mode;
    ASSERT_TRUE(KvBase(record).GetSemMembers(members, &mode));
    EXPECT_EQ(members.Size(), 1u);
    EXPECT_EQ(mode.Word(), V);

    KvBase typedefed = Top(KvVorl::cBase, "record_t");
    typedefed.SetTypedef(true);
    typedefed.SetType(record);
    KvBase instance = InstanceOf(typedefed, "current");
    KvIMode word;
    ASSERT_TRUE(instance.GetSemMembers(members, &word));
    EXPECT_EQ(members.Size(), 1u);
    EXPECT_EQ(word.Word(), V | R | I);

    KvBase counter = InstanceOf(Builtin("int"), "counter");
    word = KvIMode();
    EXPECT_FALSE(counter.GetSemMembers(members, &word)) << "a number type has no members";
    EXPECT_FALSE(word.IsValid());
    EXPECT_FALSE(CBase("untyped").GetSemMembers(members));
    EXPECT_FALSE(Builtin("int").GetSemMembers(members)) << "only tags and cBases answer";
    KvCTag empty = Tag("empty", KvVorl::kv_struct);
    EXPECT_FALSE(InstanceOf(empty, "nothing").GetSemMembers(members));
}

TEST_F(Tags, EnumeratorsCountAsMembersOnlyWhenPositiveIfAsked) {
    KvCTag zeros = Tag("zeros", KvVorl::kv_enum);
    Enumerator(zeros, "A", 0);
    Enumerator(zeros, "B", 0);
    // Lists of kinds end with KvVorl::null, which the search needs to find their end.
    const JbSymbol enumerators[] = {KvVorl::cEnumerator, KvVorl::null};
    // With true as second argument an enumerator counts from value 1 up: A and B are both 0 and do
    // not count, while C with 2 turns the answer.
    EXPECT_FALSE(zeros.HasMemberOf(enumerators, true));
    EXPECT_TRUE(zeros.HasMemberOf(enumerators, false));
    Enumerator(zeros, "C", 2);
    EXPECT_TRUE(zeros.HasMemberOf(enumerators, true));
}

TEST_F(Tags, MembersOfNestedStructsCount) {
    KvCTag inner = Tag("inner", KvVorl::kv_struct);
    Member(inner, KvVorl::parameter, "limit");
    KvCTag outer = Tag("outer", KvVorl::kv_struct);
    // The outer tag lists just a cBase, so the parameter "limit" can be found only by going on
    // into the type of that member.
    Member(outer, KvVorl::cBase, "nested").SetType(inner);
    KvBase instance = InstanceOf(outer, "current");

    const JbSymbol parameters[] = {KvVorl::parameter, KvVorl::null};
    const JbSymbol calEntities[] = {KvVorl::calEntity, KvVorl::null};
    const JbSymbol onlines[] = {KvVorl::online, KvVorl::null};
    const JbSymbol none[] = {KvVorl::null};
    struct Case {
        const JbSymbol* kinds;
        bool expected;
        const char* what;
    };
    // A list that holds nothing but the end mark matches no kind, whereas a null pointer asks for
    // a member of any kind. The calEntity row shows that a parameter also counts for the kind it
    // derives from.
    for (const Case& c :
         {Case{parameters, true, "parameter"}, Case{calEntities, true, "derived kind"}, Case{onlines, false, "online"},
          Case{none, false, "empty list"}, Case{nullptr, true, "any kind"}}) {
        EXPECT_EQ(outer.HasMemberOf(c.kinds, false), c.expected) << c.what;
        EXPECT_EQ(instance.HasMemberOf(c.kinds, false), c.expected) << "through the instance: " << c.what;
    }
    EXPECT_FALSE(InstanceOf(Builtin("int"), "plain").HasMemberOf(nullptr, false));
}

TEST_F(Tags, OnlyBasesAndTagsAreAskedForMembers) {
    KvBase number = Builtin("int");
    EXPECT_THROW_PTR(number.HasMemberOf(nullptr, false), JbSchemaException);
}

TEST_F(Tags, AStructThatHoldsItselfEndsTheSearch) {
    TypeLevel level(20);
    KvCTag node = Tag("node", KvVorl::kv_struct);
    Member(node, KvVorl::cBase, "next").SetType(node);
    // The kind asked for must be one that node lacks. A match would end the search at once, but
    // without one it goes from next to node again and again until the bound of 20 levels stops it.
    const JbSymbol parameters[] = {KvVorl::parameter, KvVorl::null};
    EXPECT_THROW(node.HasMemberOf(parameters, false), JbTerminate);
    ASSERT_FALSE(recorder.Ids().empty());
    EXPECT_EQ(recorder.Ids().back(), 1003u);
}

TEST_F(Tags, ANestedTagHasTheBaseItIsNestedInAsParent) {
    KvCTag top = Tag("top", KvVorl::kv_struct);
    KvCTag nested(Nested(top, KvVorl::cTag, "inner").GetEntityPtr());
    // Starts as the nested tag, not empty, so that an output overwritten by the failing call would
    // be noticed.
    KvBase parent = nested;
    EXPECT_FALSE(top.GetParent(parent));
    EXPECT_EQ(parent, nested) << "a failed lookup leaves the output";
    ASSERT_TRUE(nested.GetParent(parent));
    EXPECT_EQ(parent, top);
}
