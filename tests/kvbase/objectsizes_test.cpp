/*
 * Checks how an entity's list of array sizes reads through its wrappers: the plain getters on a
 * const handle only look, the one on a non-const handle gives a list to edit, and the semantic
 * getter also searches the type chain and reports the origin in a mode word.
 */
#include "kvbase/fixture.h"

using namespace vorltest;

namespace {

class ObjectSizes : public TypesTest {};

} // namespace

TEST_F(ObjectSizes, TheWrappersSeeTheListAsTheEntityDoes) {
    KvBase e = CBase("table");
    const KvBase& seen = e;
    EXPECT_FALSE(seen.GetObjectArraySize().IsValid());
    KvValInt sizes;
    EXPECT_FALSE(seen.GetObjectArraySize(sizes));
    EXPECT_FALSE(e.GetEntityPtr()->ConstOwnAttribute(KvVorl::objectArraySize)) << "reading creates nothing";
    // Both calls reach the same stored list, so 5 lands behind 3 at index 1.
    e.GetObjectArraySize().Add(3);
    e.GetObjectArraySize().Add(5);
    ASSERT_TRUE(seen.GetObjectArraySize(sizes));
    EXPECT_TRUE(sizes.IsReadOnly());
    ASSERT_EQ(sizes.Size(), 2u);
    EXPECT_EQ(sizes.Get(1), 5);
}

TEST_F(ObjectSizes, TheSemanticSizesComeAlongTheTypeChainAndAreReadOnly) {
    KvBase type = CBase("table_t");
    type.SetTypedef(true);
    type.AddObjectArraySize(4);
    KvBase instance = InstanceOf(type, "table");
    KvValInt sizes;
    KvIMode mode;
    ASSERT_TRUE(instance.GetSemObjectArraySize(sizes, &mode));
    EXPECT_EQ(sizes.Get(0), 4);
    EXPECT_EQ(mode.Word(), V | I | R);
    ASSERT_TRUE(type.GetSemObjectArraySize(sizes, &mode));
    EXPECT_EQ(mode.Word(), V | R) << "even the own sizes";

    instance.GetObjectArraySize(); // an own, empty list hides nothing: an empty list is no value
    ASSERT_TRUE(instance.GetSemObjectArraySize(sizes, &mode));
    EXPECT_EQ(mode.Word(), V | R) << "found along the chain, but the attribute is the entity's own";
    EXPECT_FALSE(CBase("plain").GetSemObjectArraySize(sizes, &mode));
    // A failed search still writes the mode: R stays, V is gone.
    EXPECT_EQ(mode.Word(), R);
}
