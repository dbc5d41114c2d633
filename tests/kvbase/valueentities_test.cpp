/*
 * Checks the entities that make up a base's initial value: the kind test, lists, rows of integers
 * and reals, and strings. Each test starts from a new base `v`, usually appends an entity of the
 * kind it needs through Value, and works on it through the accessor for that kind. Whether the
 * handle is const decides the wrapper: a const KvVal yields a reading one that leaves a missing
 * list missing, and a non-const one yields a writing wrapper that creates it. That is why some
 * tests bind a const reference to an entity they already hold.
 */
#include "kvbase/fixture.h"

using namespace vorltest;

namespace {

class ValueEntities : public TypesTest {
protected:
    KvBase holder;
    void SetUp() override {
        TypesTest::SetUp();
        holder = CBase("v");
    }
    /// A new value entity of `kind` appended to the holder's initial value.
    KvVal Value(JbSymbol kind) { return holder.GetValue().AddVal(kind); }
};

} // namespace

TEST_F(ValueEntities, TheKindTestIsExactAndTheHandleTakesEveryValueKind) {
    KvVal real = Value(KvVorl::valReal);
    EXPECT_TRUE(real.IsOfType(KvVorl::valReal));
    EXPECT_FALSE(real.IsOfType(KvVorl::val)) << "a derived kind is not the kind";
    EXPECT_FALSE(real.IsOfType(KvVorl::valInt));
    EXPECT_TRUE(holder.GetValue().IsValue(0)) << "the list's test takes derived kinds";

    for (JbSymbol kind : {KvVorl::valInt, KvVorl::valString, KvVorl::valArray, KvVorl::valExpression})
        EXPECT_NO_THROW(KvVal checked(Value(kind).GetEntityPtr())) << kind.Str();
    EXPECT_THROW_PTR(KvVal wrong(holder.GetEntityPtr()), JbSchemaException);
    EXPECT_FALSE(KvVal(JbEntityPtr()).IsValid()) << "no entity, no test";
    EXPECT_THROW_PTR(KvVal().IsOfType(KvVorl::valReal), JbNullPointerException);
}

TEST_F(ValueEntities, TheReadingWrapperNeverCreatesTheWritingOneDoes) {
    KvVal array = Value(KvVorl::valArray);
    const KvVal& seen = array;
    KvValArray missing = seen.GetValArray();
    EXPECT_FALSE(missing.IsValid());
    EXPECT_EQ(missing.Size(), 0u);
    EXPECT_FALSE(array.GetEntityPtr()->ConstOwnAttribute(KvVorl::value)) << "reading created the list";
    EXPECT_THROW_PTR(missing.GetVal(0), JbNullPointerException);

    KvValArray own = array.GetValArray();
    EXPECT_TRUE(own.IsValid());
    EXPECT_FALSE(own.IsReadOnly());
    EXPECT_EQ(own.Size(), 0u);
    KvValArray now = seen.GetValArray();
    EXPECT_TRUE(now.IsValid()) << "the list exists, empty";
    EXPECT_TRUE(now.IsReadOnly());
}

TEST_F(ValueEntities, RowsOfIntegersAndRealsAreReadAndChangedInPlace) {
    KvVal ints = Value(KvVorl::valInt);
    KvValInt row = ints.GetValInt();
    row.Add(5);
    row.Add(7);
    // The row holds 5, 7 here. Inserting 3 at position 0 gives 3, 5, 7; writing 9 at 2 gives 3, 5,
    // 9; writing 11 at 3, which equals the size, appends it.
    row.Add(3, 0);
    row.Set(9, 2);
    row.Set(11, 3);
    const KvVal& seen = ints;
    KvValInt read = seen.GetValInt();
    ASSERT_EQ(read.Size(), 4u);
    EXPECT_EQ((std::vector<std::int32_t>{read.Get(0), read.Get(1), read.Get(2), read.Get(3)}),
              (std::vector<std::int32_t>{3, 5, 9, 11}));
    EXPECT_EQ(read.Get(4), 0) << "beyond the end";

    KvVal reals = Value(KvVorl::valReal);
    KvValReal realRow = reals.GetValReal();
    realRow.Add(0.5);
    realRow.Add(-2.25, 0);
    realRow.Set(1e300, 1);
    EXPECT_EQ(realRow.Size(), 2u);
    EXPECT_EQ(realRow.Get(0), -2.25);
    EXPECT_EQ(realRow.Get(1), 1e300);
    EXPECT_EQ(realRow.Get(2), 0.0);
    // `seen` is still the integer entity, whose first number is 3. Asking it for reals converts
    // nothing and gives the same 0.0 as a position beyond the end.
    EXPECT_EQ(seen.GetValReal().Get(0), 0.0) << "reals read as integers are absent";
    EXPECT_THROW_PTR(KvValReal().Get(0), JbNullPointerException);
    EXPECT_THROW_PTR(KvValInt().Add(1), JbNullPointerException);
}

TEST_F(ValueEntities, ArraysHoldNewValueEntities) {
    KvVal layer = Value(KvVorl::valArray);
    KvValArray rows = layer.GetValArray();
    KvVal second = rows.AddVal(KvVorl::valReal);
    // Inserted at position 0, so the entity created later comes first. The variable names give the
    // final positions, not the order of creation.
    KvVal first = rows.AddVal(KvVorl::valInt, 0);
    ASSERT_EQ(rows.Size(), 2u);
    EXPECT_EQ(rows.GetVal(0), first);
    EXPECT_EQ(rows.GetVal(1), second);
    EXPECT_TRUE(rows.GetVal(0).IsOfType(KvVorl::valInt));
    EXPECT_FALSE(rows.GetVal(2).GetEntityPtr()) << "beyond the end";

    KvVal replaced = rows.SetVal(KvVorl::valString, 0);
    EXPECT_EQ(rows.Size(), 2u);
    EXPECT_EQ(rows.GetVal(0), replaced);
    EXPECT_TRUE(replaced.IsOfType(KvVorl::valString));
    EXPECT_FALSE(first.IsValid()) << "the replaced element is gone";
    rows.SetVal(KvVorl::valReal, 2);
    EXPECT_EQ(rows.Size(), 3u) << "setting at the end appends";
}

TEST_F(ValueEntities, AValueListOfAnEmptyHolderTakesANewValue) {
    KvBaseValue list = holder.GetValue();
    KvVal added = list.AddVal(KvVorl::valReal, kvAppend);
    EXPECT_EQ(list.Size(), 1u);
    EXPECT_TRUE(added.IsOfType(KvVorl::valReal));
    EXPECT_EQ(added.GetValReal().Size(), 0u) << "new and empty";
}

TEST_F(ValueEntities, TextsAreWrittenAndReadAtTheirOnePosition) {
    KvVal text = Value(KvVorl::valString);
    EXPECT_THROW_PTR(text.GetString(), JbNullPointerException);
    text.SetString("abc");
    EXPECT_EQ(text.GetString(), "abc");
    // The length is given because a plain C string would end at the embedded zero byte and leave
    // just "a" to compare.
    text.SetString(std::string("a\0\xe4", 3));
    EXPECT_EQ(text.GetString(), std::string("a\0\xe4", 3)) << "every byte";
    EXPECT_EQ(text.GetSize(KvVorl::value), 1u) << "overwritten, not added";
}
