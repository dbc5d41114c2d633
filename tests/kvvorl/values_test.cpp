/*
 * Checks the small value types that are passed around beside the entities: the mode word, the list
 * of attribute names, the check options and the variant. Most tests need no project and work on
 * plain objects, looking at edge positions, duplicates, self-assignment and the independence of
 * copies. Only the last test opens a database, because a variant can hold an entity and must then
 * keep it alive.
 */
#include "support/project.h"
#include "vorl/instr.h"
#include "vorl/transaction.h"
#include "vorl/values.h"

#include <vector>

using namespace vorltest;
using KvTransaction::KvVariant;

namespace {

// Appends one by one, so order and duplicates in the braces are kept in the list.
KvINames List(std::initializer_list<const char*> texts) {
    KvINames names;
    for (const char* text : texts)
        names += S(text);
    return names;
}

using Strings = std::vector<std::string>;

} // namespace

TEST(ValueMode, EachFlagIsItsOwnBitAndOtherBitsSurvive) {
    KvIMode all(15);
    // 15 is 1 + 2 + 4 + 8, all four flags at once; taking away the read-only bit 2 leaves 13.
    EXPECT_TRUE(all.IsValid() && all.IsReadOnly() && all.IsIndirect() && all.IsInTemplate());
    all.SetReadOnly(false);
    EXPECT_EQ(all.Word(), 13);

    struct Case {
        void (KvIMode::*set)(bool);
        bool (KvIMode::*test)() const;
        std::int32_t bit;
    };
    const Case cases[] = {{&KvIMode::SetValid, &KvIMode::IsValid, 1},
                          {&KvIMode::SetReadOnly, &KvIMode::IsReadOnly, 2},
                          {&KvIMode::SetIndirect, &KvIMode::IsIndirect, 4},
                          {&KvIMode::SetInTemplate, &KvIMode::IsInTemplate, 8}};
    // Bits 4, 5 and 31 lie outside the four flags, and bit 31 is the sign bit. Setting the valid
    // flag must give 0x80000031, and clearing it must give this value again.
    const std::int32_t foreign = static_cast<std::int32_t>(0x80000030u);
    for (const Case& c : cases) {
        KvIMode mode(foreign);
        EXPECT_FALSE((mode.*c.test)());
        (mode.*c.set)(true);
        EXPECT_EQ(mode.Word(), foreign | c.bit) << "bit " << c.bit;
        EXPECT_TRUE((mode.*c.test)());
        (mode.*c.set)(false);
        EXPECT_EQ(mode.Word(), foreign) << "bit " << c.bit;
    }
    KvIMode copy;
    copy = KvIMode(foreign);
    EXPECT_EQ(copy.Word(), foreign);
    // Reset clears the whole word, the bits outside the flags included, unlike the setters.
    copy.Reset();
    EXPECT_EQ(copy.Word(), 0);
}

TEST(AttributeNames, PositionalInsertsAndRemovals) {
    KvINames names;
    names.Add(S("s"), 0);
    EXPECT_EQ(NameTexts(names), Strings{"s"}) << "inserting at 0 of an empty list";
    // The size as position and kvAppend mean the same: behind the last name.
    names.Add(S("t"), names.Size());
    names.Add(S("u"), kvAppend);
    names.Add(S("r"), 0);
    EXPECT_EQ(NameTexts(names), (Strings{"r", "s", "t", "u"}));

    KvINames ab = List({"a", "b"});
    // The inserted list keeps its own order and pushes "b" from position 1 to 3.
    ab.Add(List({"x", "y"}), 1);
    EXPECT_EQ(NameTexts(ab), (Strings{"a", "x", "y", "b"}));
    ab.Add(List({"z"}), kvAppend);
    EXPECT_EQ(NameTexts(ab), (Strings{"a", "x", "y", "b", "z"}));

    KvINames abc = List({"a", "b", "c"});
    abc.Remove(0);
    EXPECT_EQ(NameTexts(abc), (Strings{"b", "c"}));
    abc.Set(S("q"), 1);
    EXPECT_EQ(NameTexts(abc), (Strings{"b", "q"}));
    abc.Reset();
    EXPECT_EQ(abc.Size(), 0u);
}

TEST(AttributeNames, PositionsBeyondTheEndAreHarmless) {
    KvINames names = List({"a"});
    EXPECT_TRUE(names.Get(5).IsNull());
    // Removing beyond the end does nothing, while adding or setting there appends without filling
    // the gap: "b" asked for 9 and lands at 1, "c" asked for 7 and lands at 2.
    names.Remove(5);
    names.Add(S("b"), 9);
    names.Set(S("c"), 7);
    EXPECT_EQ(NameTexts(names), (Strings{"a", "b", "c"}));
}

TEST(AttributeNames, DuplicatesAreKeptAndFound) {
    KvINames names = List({"d", "e", "d"});
    EXPECT_TRUE(names.Find(S("d")));
    names.Remove(0);
    EXPECT_TRUE(names.Find(S("d"))) << "one of two removed";
    // The list is now e, d, so position 1 is the second "d".
    names.Remove(1);
    EXPECT_FALSE(names.Find(S("d")));
    EXPECT_FALSE(names.Find(JbSymbol()));
}

TEST(AttributeNames, AListAddedToItselfIsDoubled) {
    KvINames names = List({"a", "b"});
    // Source and target are one object. The names to add must be those from before the call, or
    // the loop would chase its own growing end.
    names += names;
    EXPECT_EQ(NameTexts(names), (Strings{"a", "b", "a", "b"}));
    KvINames inner = List({"a", "b"});
    // Inserting a, b between a and b gives a, a, b, b; names shifted during the insertion must not
    // be read in their new places.
    inner.Add(inner, 1);
    EXPECT_EQ(NameTexts(inner), (Strings{"a", "a", "b", "b"}));
}

TEST(AttributeNames, CopiesAreIndependent) {
    KvINames original = List({"a", "b"});
    KvINames copy(original);
    copy += S("c");
    KvINames assigned;
    assigned = original;
    assigned.Remove(0);
    const KvINames& itself = original;
    // Self-assignment must not empty the list before it is read.
    original = itself;
    EXPECT_EQ(NameTexts(original), (Strings{"a", "b"}));
    EXPECT_EQ(NameTexts(copy), (Strings{"a", "b", "c"}));
    EXPECT_EQ(NameTexts(assigned), Strings{"b"});
}

TEST(CheckOptions, DefaultsAndSetters) {
    KvICheckOptions plain;
    EXPECT_FALSE(plain.Repair());
    EXPECT_EQ(plain.Environment(), KvICheckOptions::standardEnvironment);
    KvICheckOptions repairing(true);
    EXPECT_TRUE(repairing.Repair());
    EXPECT_EQ(repairing.Environment(), 0);
    KvICheckOptions quiet(false, KvICheckOptions::quietMembers);
    EXPECT_EQ(quiet.Environment(), 2);
    quiet.SetRepair(true);
    // The value is stored as given, without a check against the named environments.
    quiet.SetEnvironment(static_cast<KvICheckOptions::CheckEnvironment>(7));
    EXPECT_TRUE(quiet.Repair());
    EXPECT_EQ(quiet.Environment(), 7);
}

TEST(CheckOptions, TheFirstOptionOfANameWinsAndCaseMatters) {
    KvICheckOptions options;
    options.AddOption("Verbose", 1);
    // The later value for the same name is not found: the lookup gives the first, 1, and not 0.
    options.AddOption("Verbose", 0);
    options.AddOption("DeleteUndefinedEntities", -4);
    std::int32_t value = 99;
    EXPECT_TRUE(options.GetOption("Verbose", value));
    EXPECT_EQ(value, 1);
    // Set back to a value no option has, so the two failing lookups can show that they leave the
    // output alone.
    value = 99;
    EXPECT_FALSE(options.GetOption("verbose", value));
    EXPECT_FALSE(options.GetOption("ReleaseDeletedEntities", value));
    EXPECT_EQ(value, 99) << "untouched when absent";

    KvICheckOptions copy(options);
    options.AddOption("ReleaseDeletedEntities", 1);
    EXPECT_FALSE(copy.GetOption("ReleaseDeletedEntities", value)) << "the copy has its own list";
    EXPECT_TRUE(copy.GetOption("DeleteUndefinedEntities", value));
    EXPECT_EQ(value, -4);
}

TEST(Variant, EachConstructorGivesItsType) {
    EXPECT_EQ(KvVariant().GetType(), KvVariant::vtNone);
    EXPECT_EQ(KvVariant(true).GetType(), KvVariant::vtBool);
    EXPECT_EQ(KvVariant(std::int32_t{-7}).GetType(), KvVariant::vtLong);
    EXPECT_EQ(KvVariant(2.5).GetType(), KvVariant::vtDouble);
    EXPECT_EQ(KvVariant(std::string("t")).GetType(), KvVariant::vtString);
    // Without a constructor for character pointers the language would prefer the built-in
    // conversion from pointer to bool over the one to std::string.
    EXPECT_EQ(KvVariant("text").GetType(), KvVariant::vtString) << "a literal is a text, not true";
    EXPECT_EQ(KvVariant(KvRoot()).GetType(), KvVariant::vtEntity);
    EXPECT_EQ(static_cast<int>(KvVariant::vtEntity), 5);

    EXPECT_TRUE(KvVariant(true).GetBoolVal());
    EXPECT_EQ(KvVariant(std::int32_t{-7}).GetIntVal(), -7);
    EXPECT_EQ(KvVariant(2.5).GetRealVal(), 2.5);
    EXPECT_EQ(KvVariant("text").GetStringVal(), "text");
    EXPECT_FALSE(KvVariant(KvRoot()).GetEntityVal().GetEntityPtr());
}

// Nothing is converted between types: the text "7" does not become the number 7, nor the number a
// text. The caller has to ask GetType to tell a real 0 from a mismatch.
TEST(Variant, AGetterOfAnotherTypeAnswersANeutralValue) {
    KvVariant text("7");
    EXPECT_EQ(text.GetIntVal(), 0);
    EXPECT_FALSE(text.GetBoolVal());
    EXPECT_FALSE(text.GetEntityVal().GetEntityPtr());
    EXPECT_EQ(KvVariant(std::int32_t{7}).GetStringVal(), "");
}

TEST(Variant, AssignmentReplacesTheTextAndCopiesAreOwnAllocations) {
    KvVariant v("a text");
    v = KvVariant(std::int32_t{42});
    EXPECT_EQ(v.GetType(), KvVariant::vtLong);
    EXPECT_EQ(v.GetIntVal(), 42);

    KvVariant source("first");
    KvVariant copy(source);
    KvVariant assigned;
    assigned = source;
    // Replaces the text in the source after copying, which would show in the copies if they shared
    // it.
    source = KvVariant("second");
    EXPECT_EQ(copy.GetStringVal(), "first");
    EXPECT_EQ(assigned.GetStringVal(), "first");
    const KvVariant& itself = assigned;
    assigned = itself;
    EXPECT_EQ(assigned.GetStringVal(), "first");
}

using VariantEntity = ProjectTest;

TEST_F(VariantEntity, AHeldEntityStaysAliveUntilTheVariantLetsItGo) {
    KvParameter parameter = Make<KvParameter>(KvVorl::parameter, "p");
    // Kept only to compare the address; it does not keep the entity alive.
    const JbEntity* raw = parameter.GetEntityPtr().get();
    {
        KvVariant held(parameter);
        KvRoot got = held.GetEntityVal();
        EXPECT_EQ(got, parameter);
        EXPECT_EQ(got.TypeName(), KvVorl::parameter);

        ASSERT_TRUE(manager.GetJbManager().RemoveEntity({KvVorl::parameter, S("p")}));
        // Both other handles are given up after the removal, so the variant alone decides whether
        // the entity still exists.
        parameter.Detach();
        got.Detach();
        // Only the variant holds the removed entity now; its name is still readable through it.
        EXPECT_EQ(held.GetEntityVal().GetEntityPtr().get(), raw);
        EXPECT_EQ(held.GetEntityVal().GetEntityPtr()->Name(), S("p"));

        KvVariant copy;
        copy = held;
        // Giving held another type releases its handle, after which only the copy keeps the
        // entity.
        held = KvVariant(1.0);
        EXPECT_EQ(copy.GetEntityVal().GetEntityPtr()->Name(), S("p")) << "the copy holds its own handle";
    }
}
