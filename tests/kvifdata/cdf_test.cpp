// CDF descriptions: their values, address forms, lists, conversions of raw values, and saving.

#include "support/project.h"
#include "vorl/check.h"
#include "vorl/vorl.h"

#include <functional>

namespace vorltest {
namespace {

using Ids = std::vector<std::uint32_t>;

// The array holds addresses rather than copies, so building it does not depend on the symbols,
// which are defined elsewhere, having been constructed before it. An attribute left out here would
// escape every "creates nothing" check made through OwnAttributes.
const JbSymbol* const everyAttribute[] = {
    &KvVorl::type,  &KvVorl::region, &KvVorl::owner, &KvVorl::pType, &KvVorl::sType, &KvVorl::addr, &KvVorl::mask,
    &KvVorl::sConv, &KvVorl::pConv,  &KvVorl::ref,   &KvVorl::attr,  &KvVorl::init,  &KvVorl::dim};

// Each test starts with a new description "Speed" and a parameter "P" that serves as the target of
// path addresses. Both are made anew in SetUp, so no test sees values left by another.
class CdfTest : public ProjectTest {
public:
    KvCdf cdf;
    KvParameter parameter;

    void SetUp() override {
        // The base fixture is set up before Make is used. The recorder is cleared last, so tests
        // that compare its ids with an empty list see only messages from their own steps.
        ProjectTest::SetUp();
        cdf = Make<KvCdf>(KvVorl::cdf, "Speed");
        parameter = Make<KvParameter>(KvVorl::parameter, "P");
        recorder.Clear();
    }

    /// An embedded integer without value, appended to the address.
    void AddNumberElement() {
        // This adds an element whatever the address already holds, while SetAddr replaces the
        // address. That is how the tests build addresses of two elements and an integer element
        // that has no number.
        cdf.GetEntityPtr()->Attribute(KvVorl::addr)->AddEmbedded(kvAppend, {KvVorl::integer, JbSymbol()});
    }

    // Asks only for attributes the entity holds itself, so values shown through a template do not
    // count. The result follows the order of everyAttribute, and an empty vector means that
    // nothing was created on the entity.
    std::vector<JbSymbol> OwnAttributes(const KvRoot& entity) const {
        std::vector<JbSymbol> own;
        for (const JbSymbol* attr : everyAttribute)
            if (entity.GetEntityPtr()->ConstOwnAttribute(*attr))
                own.push_back(*attr);
        return own;
    }
};

TEST_F(CdfTest, AFreshDescriptionAnswersFalseEverywhereAndReadingCreatesNothing) {
    // The const reference selects the const getters. On a non-const description the list getters
    // without arguments create the list, which would defeat the last check of this test.
    const KvCdf& seen = cdf;
    // The outputs start with recognisable values, so the checks further down can tell a getter
    // that leaves its output alone from one that clears it.
    JbSymbol symbol = S("unchanged");
    std::string text = "unchanged";
    std::uint32_t number = 7;
    KvBase base;
    KvMemberPath place;
    EXPECT_FALSE(seen.GetType(symbol));
    EXPECT_FALSE(seen.GetRegion(text));
    EXPECT_FALSE(seen.GetOwner(text));
    EXPECT_FALSE(seen.GetPType(symbol));
    EXPECT_FALSE(seen.GetSType(symbol));
    // The forms without an output cannot answer false, so an absent kind comes back as a default
    // symbol.
    EXPECT_EQ(seen.GetPType(), JbSymbol());
    EXPECT_EQ(seen.GetSType(), JbSymbol());
    EXPECT_FALSE(seen.IsIntegerAddr());
    EXPECT_FALSE(seen.IsSymbolAddr());
    // The output type picks the overload: a number, the instance, or the place inside the
    // instance. None of them finds anything while there is no address.
    EXPECT_FALSE(seen.GetAddr(number));
    EXPECT_FALSE(seen.GetAddr(base));
    EXPECT_FALSE(seen.GetAddr(place));
    EXPECT_FALSE(seen.GetMask(number));
    EXPECT_EQ(symbol, S("unchanged"));
    EXPECT_EQ(text, "unchanged");
    EXPECT_EQ(number, 7u);

    EXPECT_FALSE(seen.HasSConv() || seen.HasPConv() || seen.HasRef() || seen.HasAttr() || seen.HasInit() ||
                 seen.HasDim());
    // The const form cannot create a list, so a missing one comes back as an invalid handle that
    // has to be tested before use.
    EXPECT_FALSE(seen.GetSConv().IsValid());
    EXPECT_FALSE(seen.GetDim().IsValid());
    KvCdfAttr attrs;
    EXPECT_FALSE(seen.GetAttr(attrs));
    double phys = 1.5;
    EXPECT_FALSE(seen.HexToString(0, text));
    EXPECT_FALSE(seen.HexToPhys(0, phys));
    EXPECT_EQ(phys, 1.5);
    // This check comes last because it covers all the reads above it: none of them may have added
    // an attribute to the description.
    EXPECT_EQ(OwnAttributes(cdf), std::vector<JbSymbol>{});
}

TEST_F(CdfTest, ScalarValuesReadBack) {
    cdf.SetType(S("sword"));
    cdf.SetRegion("RAM");
    cdf.SetOwner("Engine team");
    cdf.SetPType(KvVorl::discreteTable);
    cdf.SetSType(KvVorl::stringMask);
    JbSymbol symbol;
    std::string text;
    ASSERT_TRUE(cdf.GetType(symbol));
    EXPECT_EQ(symbol, S("sword"));
    ASSERT_TRUE(cdf.GetRegion(text));
    EXPECT_EQ(text, "RAM");
    ASSERT_TRUE(cdf.GetOwner(text));
    EXPECT_EQ(text, "Engine team");
    ASSERT_TRUE(cdf.GetPType(symbol));
    EXPECT_EQ(symbol, KvVorl::discreteTable);
    EXPECT_EQ(cdf.GetSType(), KvVorl::stringMask);

    EXPECT_THROW_PTR(cdf.SetType(S("qword")), JbTofaException);
    // "sword" was accepted as a type above, so the refusal here depends on the attribute being set
    // and not on the symbol alone.
    EXPECT_THROW_PTR(cdf.SetPType(S("sword")), JbTofaException);
    EXPECT_EQ(cdf.GetPType(), KvVorl::discreteTable) << "a refused kind changes nothing";
}

TEST_F(CdfTest, TheMaskIsAnUnsignedThirtyTwoBitValue) {
    // Zero is a mask that has been set, distinct from no mask. The two highest values do not fit a
    // signed 32-bit integer and would show a wrong conversion on the way in or out.
    for (std::uint32_t mask : {0u, 1u, 0xFFu, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu}) {
        cdf.SetMask(mask);
        // 12345 is none of the masks tried, so a getter that returned true without writing its
        // output would fail the comparison.
        std::uint32_t read = 12345;
        ASSERT_TRUE(cdf.GetMask(read));
        EXPECT_EQ(read, mask);
    }
    // Six calls leave one value, so SetMask replaces the old mask instead of appending to it.
    EXPECT_EQ(cdf.GetSize(KvVorl::mask), 1u);
}

TEST_F(CdfTest, AnAddressIsANumberOrAPath) {
    // Each case expects answers from two groups of getters. The flags integer and symbol say which
    // form the address as a whole has; hasNumber and hasBase say whether a value can be read from
    // it. The two can differ, as in a number element without value, which has the integer form but
    // yields no number.
    struct Case {
        const char* what;
        std::function<void()> set;
        bool integer, symbol;
        bool hasNumber;
        std::uint32_t number;
        bool hasBase;
    };
    // The lambdas capture by reference and run only in the loop below, so building the table does
    // not touch the description.
    const std::vector<Case> cases = {
        {"a number", [&] { cdf.SetAddr(0x100u); }, true, false, true, 0x100, false},
        {"the highest number", [&] { cdf.SetAddr(0xFFFFFFFFu); }, true, false, true, 0xFFFFFFFF, false},
        {"an instance", [&] { cdf.SetAddr(parameter); }, false, true, false, 0, true},
        {"a number over a path",
         [&] {
             // SetAddr discards the earlier address even when its form differs. Had it appended,
             // the address would have two elements and neither form flag would be true.
             cdf.SetAddr(parameter);
             cdf.SetAddr(0x20u);
         },
         true, false, true, 0x20, false},
        {"a path over a number",
         [&] {
             cdf.SetAddr(0x20u);
             cdf.SetAddr(parameter);
         },
         false, true, false, 0, true},
        {"two numbers",
         [&] {
             // Two elements are neither an integer address nor a symbol address, and no number is
             // read although the first element holds 0x10.
             cdf.SetAddr(0x10u);
             AddNumberElement();
         },
         false, false, false, 0, false},
        {"a number, then a path",
         [&] {
             cdf.SetAddr(0x10u);
             cdf.AddPathEntity(KvVorl::addr, parameter);
         },
         false, false, false, 0, false},
        {"a path, then a number",
         [&] {
             // With the path in front the instance is still found, although the address has no
             // valid form as a whole. In the reverse order, the case before this one, it is not.
             // Code that needs a well-formed address must therefore ask IsSymbolAddr as well as
             // GetAddr.
             cdf.SetAddr(parameter);
             AddNumberElement();
         },
         false, false, false, 0, true},
        {"a number without value", [&] { AddNumberElement(); }, true, false, false, 0, false},
        {"an empty instance removes it",
         [&] {
             // An address set first shows that the empty instance takes it away.
             // SetAddrAndGetMemberPath treats the same argument differently: in the last case it
             // leaves a path that has the symbol form but names no instance.
             cdf.SetAddr(0x10u);
             cdf.SetAddr(KvBase());
         },
         false, false, false, 0, false},
        {"a path to nothing", [&] { cdf.SetAddrAndGetMemberPath(KvBase()); }, false, true, false, 0, false},
    };
    for (const Case& c : cases) {
        // Cases must not inherit an address, because AddNumberElement appends to whatever is
        // there.
        cdf.RemoveValues(KvVorl::addr);
        c.set();
        EXPECT_EQ(cdf.IsIntegerAddr(), c.integer) << c.what;
        EXPECT_EQ(cdf.IsSymbolAddr(), c.symbol) << c.what;
        // 77 is not the number of any case, so it must still be there whenever no number is read.
        std::uint32_t number = 77;
        EXPECT_EQ(cdf.GetAddr(number), c.hasNumber) << c.what;
        EXPECT_EQ(number, c.hasNumber ? c.number : 77u) << c.what;
        KvBase base;
        EXPECT_EQ(cdf.GetAddr(base), c.hasBase) << c.what;
        if (c.hasBase) {
            EXPECT_EQ(base, parameter) << c.what;
        }
    }
}

TEST_F(CdfTest, APathAddressNamesAPlaceInsideTheInstance) {
    // The returned path writes straight into the address, so the integers added next need no
    // further call to store them. Here the address becomes P with the members 3 and 1.
    KvMemberPath fill = cdf.SetAddrAndGetMemberPath(parameter);
    fill.AddInteger(3);
    fill.AddInteger(1);

    KvMemberPath read;
    ASSERT_TRUE(cdf.GetAddr(read));
    // Reading through an output gives a handle that cannot change the address, unlike the one
    // returned by SetAddrAndGetMemberPath.
    EXPECT_TRUE(read.IsReadOnly());
    ASSERT_EQ(read.Size(), 2u);
    EXPECT_EQ(read.GetInteger(0), 3);
    EXPECT_EQ(read.GetInteger(1), 1);
    // The instance is read without its members, so the same address answers both forms of GetAddr.
    KvBase base;
    ASSERT_TRUE(cdf.GetAddr(base));
    EXPECT_EQ(base, parameter);

    // Setting the same instance again drops the members 3 and 1. GetAddr for a place then answers
    // false, while GetAddr for the instance still succeeds.
    cdf.SetAddr(parameter);
    KvMemberPath none;
    EXPECT_FALSE(cdf.GetAddr(none)) << "a new path names the whole instance";
    ASSERT_TRUE(cdf.GetAddr(base));
    cdf.SetAddr(0x40u);
    EXPECT_FALSE(cdf.GetAddr(none));
    EXPECT_FALSE(cdf.GetAddr(base));
}

// Each list in its three getter forms, through one table.
TEST_F(CdfTest, EveryListHasItsThreeGetters) {
    // One record covers all the ways to reach a list, so the same sequence of checks runs for
    // every list attribute. The parameter type of each function matters: const KvCdf& selects the
    // getters that only read, KvCdf& the one that creates the list.
    struct List {
        JbSymbol attr;
        std::function<bool(const KvCdf&)> has;
        std::function<bool(const KvCdf&)> readsValue;   // the form with an output
        std::function<bool(const KvCdf&)> constIsValid; // the const form without arguments
        std::function<void(KvCdf&)> create;             // the writable form, left empty
        std::function<void(KvCdf&)> addOne;             // through the writable form
    };
    const std::vector<List> lists = {
        {KvVorl::sConv, [](const KvCdf& c) { return c.HasSConv(); },
         [](const KvCdf& c) {
             KvIntStringTable t;
             return c.GetSConv(t) && t.IsReadOnly() && t.Size() == 1;
         },
         [](const KvCdf& c) { return c.GetSConv().IsValid(); }, [](KvCdf& c) { c.GetSConv(); },
         [](KvCdf& c) { c.GetSConv().Add(0, 1, "x"); }},
        {KvVorl::pConv, [](const KvCdf& c) { return c.HasPConv(); },
         [](const KvCdf& c) {
             KvIntRealTable t;
             return c.GetPConv(t) && t.IsReadOnly() && t.Size() == 1;
         },
         [](const KvCdf& c) { return c.GetPConv().IsValid(); }, [](KvCdf& c) { c.GetPConv(); },
         [](KvCdf& c) { c.GetPConv().Add(0, 1.5); }},
        {KvVorl::ref, [](const KvCdf& c) { return c.HasRef(); },
         [](const KvCdf& c) {
             KvCdfRef t;
             return c.GetRef(t) && t.IsReadOnly() && t.Size() == 1;
         },
         [](const KvCdf& c) { return c.GetRef().IsValid(); }, [](KvCdf& c) { c.GetRef(); },
         [](KvCdf& c) { c.GetRef().Add("R"); }},
        {KvVorl::attr, [](const KvCdf& c) { return c.HasAttr(); },
         [](const KvCdf& c) {
             KvCdfAttr t;
             return c.GetAttr(t) && t.IsReadOnly() && t.Size() == 1;
         },
         [](const KvCdf& c) { return c.GetAttr().IsValid(); }, [](KvCdf& c) { c.GetAttr(); },
         [](KvCdf& c) { c.GetAttr().Add("K", "V"); }},
        {KvVorl::init, [](const KvCdf& c) { return c.HasInit(); },
         [](const KvCdf& c) {
             KvCdfInit t;
             return c.GetInit(t) && t.IsReadOnly() && t.Size() == 1;
         },
         [](const KvCdf& c) { return c.GetInit().IsValid(); }, [](KvCdf& c) { c.GetInit(); },
         [](KvCdf& c) { c.GetInit().Add(-4); }},
        {KvVorl::dim, [](const KvCdf& c) { return c.HasDim(); },
         [](const KvCdf& c) {
             KvCdfDim t;
             return c.GetDim(t) && t.IsReadOnly() && t.Size() == 1;
         },
         [](const KvCdf& c) { return c.GetDim().IsValid(); }, [](KvCdf& c) { c.GetDim(); },
         [](KvCdf& c) { c.GetDim().Add(8); }},
    };
    for (const List& list : lists) {
        const KvCdf& seen = cdf;
        // These checks must run before create, since they show that none of the three reading
        // forms brings the list into being.
        EXPECT_FALSE(list.has(seen)) << list.attr.Str();
        EXPECT_FALSE(list.readsValue(seen)) << list.attr.Str();
        EXPECT_FALSE(list.constIsValid(seen)) << list.attr.Str();
        EXPECT_FALSE(cdf.GetEntityPtr()->ConstOwnAttribute(list.attr)) << list.attr.Str() << ": reading created it";

        // Calling the writable getter is enough to create the list, even when the returned handle
        // is dropped. From then on the Has form and the const handle report it, but the form with
        // an output still answers false until there is a row.
        list.create(cdf);
        EXPECT_TRUE(list.has(seen)) << list.attr.Str() << ": an empty list exists";
        EXPECT_FALSE(list.readsValue(seen)) << list.attr.Str() << ": an empty list holds no value";
        EXPECT_TRUE(list.constIsValid(seen)) << list.attr.Str();

        // readsValue also demands a size of exactly one, so this fails if create had left a row
        // behind.
        list.addOne(cdf);
        EXPECT_TRUE(list.readsValue(seen)) << list.attr.Str();
    }
}

TEST_F(CdfTest, ListsOfATemplateShowUntilTheDescriptionHasItsOwn) {
    KvCdf base = Make<KvCdf>(KvVorl::cdf, "Base");
    base.SetIsTemplate(true);
    // The reference and the address are set on the template only. Everything cdf shows up to its
    // own Add below comes from there.
    base.GetRef().Add("from the template");
    base.SetAddr(0x400u);
    cdf.SetTemplate(base);

    EXPECT_TRUE(cdf.HasRef());
    KvCdfRef refs;
    ASSERT_TRUE(cdf.GetRef(refs));
    EXPECT_EQ(refs.Get(0), "from the template");
    std::uint32_t address = 0;
    ASSERT_TRUE(cdf.GetAddr(address));
    EXPECT_EQ(address, 0x400u);
    // The reads above succeeded without copying anything, so later changes to the template would
    // not be hidden by values of cdf itself.
    EXPECT_EQ(OwnAttributes(cdf), std::vector<JbSymbol>{});

    // The writable getter gives cdf its own list, filled from the template, before Add inserts at
    // position 0. The result is "own", "from the template".
    cdf.GetRef().Add("own", 0);
    ASSERT_TRUE(cdf.GetRef(refs));
    EXPECT_EQ(refs.Size(), 2u) << "the own list is a copy of the template's";
    EXPECT_EQ(refs.Get(0), "own");
    EXPECT_EQ(refs.Get(1), "from the template");
    // The template keeps its single entry, so writing through cdf does not reach the list it was
    // copied from.
    EXPECT_EQ(base.GetSize(KvVorl::ref), 1u);
}

TEST_F(CdfTest, ReferencesAndInitialValuesAreInsertedReplacedAndRead) {
    // The list grows as a, then a c, then a b c, then first a b c. Set at 2 turns b into B, and
    // Set at 10 lies beyond the four entries and so appends a second c.
    KvCdfRef refs = cdf.GetRef();
    refs.Add("a");
    refs.Add("c");
    refs.Add("b", 1);
    refs.Add("first", 0);
    refs.Set("B", 2);
    refs.Set("c", 10);
    std::vector<std::string> texts;
    for (std::uint32_t i = 0; i < refs.Size(); ++i)
        texts.push_back(refs.Get(i));
    EXPECT_EQ(texts, (std::vector<std::string>{"first", "a", "B", "c", "c"})) << "setting beyond the end appends";

    KvCdfInit values = cdf.GetInit();
    for (std::int32_t v : {5, -1, 0x7FFFFFFF})
        values.Add(v);
    // The smallest 32-bit value is written as a difference because 2147483648 does not fit an int.
    // It goes in front of 5, -1 and 0x7FFFFFFF, so Set at position 1 then replaces the 5.
    values.Add(-2147483647 - 1, 0);
    values.Set(9, 1);
    std::vector<std::int32_t> read;
    for (std::uint32_t i = 0; i < values.Size(); ++i)
        read.push_back(values.Get(i));
    EXPECT_EQ(read, (std::vector<std::int32_t>{-2147483647 - 1, 9, -1, 0x7FFFFFFF}));
    // Zero is also a legal initial value, so the result alone cannot tell a missing position from
    // a stored zero; compare with Size first.
    EXPECT_EQ(values.Get(10), 0) << "beyond the end";
}

TEST_F(CdfTest, DimensionsHaveASizeAndPerhapsAReference) {
    KvCdfDim dims = cdf.GetDim();
    dims.Add(4, "NCYL");
    dims.Add(16);
    // 0u is a position here, not a reference, so the 8 goes to the front and the order becomes 8,
    // 4, 16.
    dims.Add(8, 0u);
    ASSERT_EQ(dims.Size(), 3u);

    struct Row {
        std::int32_t size;
        bool hasRef;
        const char* ref;
    };
    // The size is asserted first because the loop reads rows and dims by the same index. A failed
    // ASSERT leaves only this lambda, and the test goes on after the call.
    auto expect = [&](const std::vector<Row>& rows, const char* when) {
        ASSERT_EQ(dims.Size(), rows.size()) << when;
        for (std::uint32_t i = 0; i < rows.size(); ++i) {
            std::int32_t size = -1;
            std::string ref = "none";
            // The result of Get tells whether there is a reference, not whether the position
            // exists. The size is written in both cases, while ref keeps its old text when there
            // is none.
            EXPECT_EQ(dims.Get(size, ref, i), rows[i].hasRef) << when << " " << i;
            EXPECT_EQ(size, rows[i].size) << when << " " << i;
            EXPECT_EQ(ref, rows[i].ref) << when << " " << i;
            EXPECT_EQ(dims.GetSize(i), rows[i].size) << when << " " << i;
            std::string alone = "none";
            EXPECT_EQ(dims.GetRef(alone, i), rows[i].hasRef) << when << " " << i;
            EXPECT_EQ(alone, rows[i].ref) << when << " " << i;
        }
    };
    expect({{8, false, "none"}, {4, true, "NCYL"}, {16, false, "none"}}, "after adding");

    dims.Set(2, 0);
    // Set without a reference leaves an existing one in place, so row 1 becomes 6 with "NCYL"
    // still attached. Row 2 had none and receives "NBANK" through the longer form.
    dims.Set(6, 1);
    dims.Set(32, "NBANK", 2);
    expect({{2, false, "none"}, {6, true, "NCYL"}, {32, true, "NBANK"}}, "after setting");
    KvCdfDim constDims;
    ASSERT_TRUE(static_cast<const KvCdf&>(cdf).GetDim(constDims));
    EXPECT_EQ(constDims.GetSize(2), 32);

    // Position 3 is just past the last of three rows. Unlike the reference list, which appends in
    // this situation, dimensions throw for both reading and setting.
    EXPECT_THROW_PTR(dims.GetSize(3), JbNullPointerException);
    EXPECT_THROW_PTR(dims.Set(1, 3), JbNullPointerException);
    EXPECT_EQ(dims.Size(), 3u) << "a missing position adds nothing";
}

TEST_F(CdfTest, AttributesAreFoundByTheirFirstExactKey) {
    KvCdfAttr attrs = cdf.GetAttr();
    attrs.Add("X", "first");
    attrs.Add("x", "second");
    attrs.Add("X", "third");

    struct Lookup {
        const char* key;
        bool found;
        const char* value;
    };
    // Keys are compared character by character: case counts and blanks are not trimmed. Of the two
    // entries with key "X" the earlier one answers.
    for (const Lookup& l : {Lookup{"X", true, "first"}, Lookup{"x", true, "second"}, Lookup{" X", false, "kept"},
                            Lookup{"X ", false, "kept"}, Lookup{"", false, "kept"}, Lookup{"Y", false, "kept"}}) {
        std::string value = "kept";
        EXPECT_EQ(attrs.Get(l.key, value), l.found) << "'" << l.key << "'";
        EXPECT_EQ(value, l.value) << "'" << l.key << "'";
    }

    // Set by key changes only the first match, so the third entry keeps its value "third". The
    // result says whether a match was found.
    EXPECT_TRUE(attrs.Set("X", "changed"));
    EXPECT_FALSE(attrs.Set("Z", "new"));
    ASSERT_EQ(attrs.Size(), 3u) << "setting an unknown key adds nothing";
    std::vector<std::pair<std::string, std::string>> entries;
    for (std::uint32_t i = 0; i < attrs.Size(); ++i) {
        std::string key;
        // Read by position, the entry returns its value and hands the key out through the
        // argument, which is how duplicates hidden from the lookup by key can be reached.
        std::string value = attrs.Get(key, i);
        entries.emplace_back(key, value);
    }
    EXPECT_EQ(entries,
              (std::vector<std::pair<std::string, std::string>>{{"X", "changed"}, {"x", "second"}, {"X", "third"}}));

    // Set with a position replaces key and value together, turning the third entry from "X" into
    // "Y".
    attrs.Set("Y", "fourth", 2);
    std::string value;
    ASSERT_TRUE(attrs.Get("Y", value));
    EXPECT_EQ(value, "fourth");
    // An entry put in front hides the later one with the same key, so "X" now gives "front" and no
    // longer "changed".
    attrs.Add("X", "front", 0);
    ASSERT_TRUE(attrs.Get("X", value));
    EXPECT_EQ(value, "front");
    EXPECT_EQ(attrs.Size(), 4u);
    // With four entries, position 4 is the first one missing. Set throws there and does not
    // append.
    EXPECT_THROW_PTR(attrs.Set("K", "V", 4), JbNullPointerException);
}

TEST_F(CdfTest, AnEntryWithoutValueAnswersFalseAndInternalAddTakesTheKind) {
    // This handle works on the same list through the general key and value interface, where the
    // caller names the kind of entry to create.
    KvKeyValueHelper entries = cdf.GetAttr();
    entries.InternalAdd("A", "1", KvVorl::cdfAttr, kvAppend);
    ASSERT_EQ(entries.Size(), 1u);
    EXPECT_EQ(entries.GetAttributePtr()->GetEntity(0)->Kind(), KvVorl::cdfAttr);
    // The kind must fit the attribute that holds the list: a dimension entry is refused among
    // attributes.
    EXPECT_THROW_PTR(entries.InternalAdd("B", "2", KvVorl::cdfDim, kvAppend), JbSchemaException);

    // An entry written from elsewhere without its value.
    JbEntityPtr bare = cdf.GetEntityPtr()->Attribute(KvVorl::attr)->AddEmbedded(0, {KvVorl::cdfAttr, JbSymbol()});
    // The bare entry was inserted at position 0, so it now stands before the entry with key "A"
    // and value "1". A lookup for "A" stops at it and does not go on to the later match.
    bare->Attribute(KvVorl::key)->SetString(0, "A");
    std::string value = "kept";
    EXPECT_FALSE(entries.Get("A", value)) << "the first entry with the key has no value";
    EXPECT_EQ(value, "kept");
    std::string key;
    // Reading by position has no way to report a missing value, so it gives an empty text, the
    // same as for a value that is empty. The key is still delivered.
    EXPECT_EQ(entries.Get(key, 0), "");
    EXPECT_EQ(key, "A");
    // Set finds the entry by its key alone and creates the missing value, after which the lookup
    // succeeds.
    EXPECT_TRUE(entries.Set("A", "now"));
    ASSERT_TRUE(entries.Get("A", value));
    EXPECT_EQ(value, "now");
}

// The description's own number table, read by the rules of the direct lookups.
TEST_F(CdfTest, HexToPhysReadsTheOwnNumberTable) {
    struct Case {
        JbSymbol kind;
        std::vector<std::pair<double, double>> rows;
        double raw;
        bool found;
        double phys;
    };
    // Between two rows the result lies on the straight line joining them: 15 is halfway from 10 to
    // 20 and gives 200, halfway from 100 to 300. The slope changes at 10, so using the wrong pair
    // of rows would show.
    const std::vector<std::pair<double, double>> rising = {{0, 0}, {10, 100}, {20, 300}};
    // Interpolation does not reach beyond the first or last row, and a single row answers only for
    // its own value. The discrete table takes a nearby row: with rows at 0 and 10, 4.9 gives 1.0
    // and the midpoint 5 already gives 2.0, yet 11 finds nothing.
    const std::vector<Case> cases = {
        {KvVorl::interpolationTable, rising, 5, true, 50},
        {KvVorl::interpolationTable, rising, 10, true, 100},
        {KvVorl::interpolationTable, rising, 15, true, 200},
        {KvVorl::interpolationTable, rising, 20, true, 300},
        {KvVorl::interpolationTable, rising, 0.5, true, 5},
        {KvVorl::interpolationTable, rising, -1, false, 0},
        {KvVorl::interpolationTable, rising, 20.5, false, 0},
        {KvVorl::interpolationTable, {{3, 7.5}}, 3, true, 7.5},
        {KvVorl::interpolationTable, {{3, 7.5}}, 4, false, 0},
        {KvVorl::interpolationTable, {}, 0, false, 0},
        {KvVorl::discreteTable, {{0, 1.0}, {10, 2.0}}, 5, true, 2.0},
        {KvVorl::discreteTable, {{0, 1.0}, {10, 2.0}}, 4.9, true, 1.0},
        {KvVorl::discreteTable, {{0, 1.0}, {10, 2.0}}, 11, false, 0},
    };
    for (const Case& c : cases) {
        // Add appends, so the rows of the previous case have to go first. For the case without
        // rows no list is created afterwards, so it runs without any number table.
        cdf.RemoveValues(KvVorl::pConv);
        cdf.SetPType(c.kind);
        for (auto [internal, physical] : c.rows)
            cdf.GetPConv().Add(internal, physical);
        // -99 is no expected result; it must survive whenever no value is found.
        double phys = -99;
        EXPECT_EQ(cdf.HexToPhys(c.raw, phys), c.found) << c.kind.Str() << " " << c.raw;
        EXPECT_DOUBLE_EQ(phys, c.found ? c.phys : -99) << c.kind.Str() << " " << c.raw;
    }
    // A raw value that finds no row is an ordinary false and produces no message, in contrast to a
    // conversion of the wrong kind.
    EXPECT_EQ(recorder.Ids(), Ids{}) << recorder.All();
}

TEST_F(CdfTest, HexToStringReadsTheOwnTextTable) {
    struct Row {
        double int1, int2;
        const char* text;
    };
    struct Case {
        JbSymbol kind;
        double raw;
        bool found;
        const char* text;
    };
    // Setting the kind together with the rows matters because the same two numbers are read as
    // limits for a range and as mask and expected bits for a mask.
    auto fill = [&](JbSymbol kind, const std::vector<Row>& rows) {
        cdf.RemoveValues(KvVorl::sConv);
        cdf.SetSType(kind);
        for (const Row& r : rows)
            cdf.GetSConv().Add(r.int1, r.int2, r.text);
    };
    // The kind in a case only labels failures. The one used for the conversion was set by the
    // preceding fill.
    auto run = [&](const std::vector<Case>& cases) {
        for (const Case& c : cases) {
            std::string text = "kept";
            EXPECT_EQ(cdf.HexToString(c.raw, text), c.found) << c.kind.Str() << " " << c.raw;
            EXPECT_EQ(text, c.found ? c.text : "kept") << c.kind.Str() << " " << c.raw;
        }
    };
    fill(KvVorl::stringRange, {{0, 9, "low"}, {10, 19, "high"}, {15, 30, "overlap"}});
    // Raw values lose their fraction towards zero before the comparison: 19.9 counts as 19 and
    // -0.5 as 0. Limits are inclusive and the first matching row wins, so 19 gives "high" although
    // "overlap" covers it too, while 20 is left to "overlap".
    run({{KvVorl::stringRange, 5, true, "low"},
         {KvVorl::stringRange, 19.9, true, "high"},
         {KvVorl::stringRange, -0.5, true, "low"},
         {KvVorl::stringRange, 20, true, "overlap"},
         {KvVorl::stringRange, 31, false, ""},
         {KvVorl::stringRange, -1, false, ""}});
    fill(KvVorl::stringMask, {{0x0F, 0x0F, "x"}, {0xF0, 0x30, "y"}});
    // A row matches when the raw value masked with the first number equals the second. 0x3A with
    // 0xF0 gives 0x30, hence "y"; 0x1E gives 0x0E and 0x10, which match neither row.
    run({{KvVorl::stringMask, 0x0F, true, "x"},
         {KvVorl::stringMask, 0x3A, true, "y"},
         {KvVorl::stringMask, 0x1E, false, ""}});
    EXPECT_EQ(recorder.Ids(), Ids{}) << recorder.All();
}

TEST_F(CdfTest, AConversionOfTheWrongKindIsReported) {
    // The rows would cover the raw value 5 used below, so a refusal can only come from the kind.
    cdf.GetPConv().Add(0, 0);
    cdf.GetPConv().Add(10, 10);
    cdf.GetSConv().Add(0, 10, "any");
    struct Case {
        const char* what;
        std::function<bool()> convert;
        Ids ids;
    };
    double phys = -1;
    std::string text = "kept";
    // The order matters, because the kinds set by one case stay for the next. The two cases
    // without a kind have to run before any case sets one.
    const std::vector<Case> cases = {
        {"no pType", [&] { return cdf.HexToPhys(5, phys); }, {1002}},
        {"no sType", [&] { return cdf.HexToString(5, text); }, {1001}},
        {"a text kind for the number table",
         [&] {
             // The setter accepts this kind, as it is a permitted value of the attribute; only the
             // conversion turns it down. A successful SetPType therefore does not promise that
             // HexToPhys can work.
             cdf.SetPType(KvVorl::stringRange);
             return cdf.HexToPhys(5, phys);
         },
         {1002}},
        {"a formula",
         [&] {
             cdf.SetPType(KvVorl::formula);
             return cdf.HexToPhys(5, phys);
         },
         {1002}},
        {"a number kind for the text table",
         [&] {
             cdf.SetSType(KvVorl::interpolationTable);
             return cdf.HexToString(5, text);
         },
         {1001}},
    };
    for (const Case& c : cases) {
        // Clearing before each conversion lets the comparison demand exactly one message, 1002 for
        // the number table or 1001 for the text table.
        recorder.Clear();
        EXPECT_FALSE(c.convert()) << c.what;
        EXPECT_EQ(recorder.Ids(), c.ids) << c.what;
    }
    // All cases share these outputs, so one check after the loop shows that no refused conversion
    // wrote to them.
    EXPECT_EQ(phys, -1);
    EXPECT_EQ(text, "kept");
}

TEST_F(CdfTest, TheTablesOfAConversionAreNotTheDescriptions) {
    // A description reads its own rows; an entity that holds the generic tables reads those.
    KvConversion conversion = Make<KvConversion>(KvVorl::conversion, "C");
    // The two tables have different slopes, so the raw value 5 reveals which was read: 500 from
    // the conversion, 5 from the description.
    conversion.GetIntRealTable().Add(0, 0);
    conversion.GetIntRealTable().Add(10, 1000);
    cdf.SetPType(KvVorl::interpolationTable);
    cdf.GetPConv().Add(0, 0);
    cdf.GetPConv().Add(10, 10);
    double fromCdf = 0, fromConversion = 0;
    ASSERT_TRUE(cdf.HexToPhys(5, fromCdf));
    ASSERT_TRUE(KvVorl::HexToPhys(conversion, KvVorl::interpolationTable, 5, fromConversion));
    EXPECT_EQ(fromCdf, 5);
    EXPECT_EQ(fromConversion, 500);
    // The description does have rows in pConv, but the general function looks for the generic
    // table and does not fall back to them.
    EXPECT_FALSE(KvVorl::HexToPhys(cdf, KvVorl::interpolationTable, 5, fromConversion))
        << "a description has no generic number table";
}

TEST_F(CdfTest, ADescriptionReadsItsTemplatesTablesAndCreatesNothingDoingSo) {
    KvCdf base = Make<KvCdf>(KvVorl::cdf, "Base");
    base.SetIsTemplate(true);
    // Kind and rows both come from the template. The description sets neither, so the conversion
    // succeeds only if both are looked up through it; 2 lies within 1 to 3.
    base.SetSType(KvVorl::stringRange);
    base.GetSConv().Add(1, 3, "shared");
    cdf.SetTemplate(base);
    std::string text;
    ASSERT_TRUE(cdf.HexToString(2, text));
    EXPECT_EQ(text, "shared");
    EXPECT_EQ(OwnAttributes(cdf), std::vector<JbSymbol>{});
}

TEST_F(CdfTest, AFilledDescriptionPassesItsCheckAndReadsBackTheSameAfterSaving) {
    EXPECT_EQ(cdf.GetDefaultConfUnit(), S("@Ecu_add"));
    cdf.SetType(S("mdword"));
    cdf.SetRegion("FLASH");
    cdf.SetOwner("Ünïcode owner");
    cdf.SetPType(KvVorl::interpolationTable);
    cdf.SetSType(KvVorl::stringRange);
    cdf.SetMask(0xFFFF0000u);
    cdf.SetAddrAndGetMemberPath(parameter).AddInteger(2);
    cdf.GetSConv().Add(0, 9, "low");
    cdf.GetSConv().Add(10, 10, "ten");
    cdf.GetPConv().Add(0, 0.1);
    cdf.GetPConv().Add(255, 25.5);
    // Empty texts are entries in their own right. They are stored here and read back after saving
    // to show that they are not dropped or taken for missing values.
    cdf.GetRef().Add("");
    cdf.GetRef().Add("R1");
    cdf.GetAttr().Add("unit", "rpm");
    cdf.GetAttr().Add("", "");
    cdf.GetInit().Add(-7);
    cdf.GetDim().Add(4, "NCYL");
    cdf.GetDim().Add(8);
    KvCdf number = Make<KvCdf>(KvVorl::cdf, "Number");
    // The second description covers what the first cannot hold at the same time: a numeric
    // address, and a list created but left without rows.
    number.SetAddr(0xDEADBEEFu);
    number.GetSConv();

    KvINames names;
    KvICheckOptions options(false);
    EXPECT_TRUE(cdf.CheckVirtual(kvCheckBasic | kvCheckLimits, names, options, ""));
    EXPECT_TRUE(number.CheckVirtual(kvCheckBasic | kvCheckLimits, names, options, ""));
    EXPECT_EQ(recorder.Ids(), Ids{}) << recorder.All();

    // The recorder is declared before the manager that receives its address, so it is destroyed
    // after it.
    Recorder other;
    KvManager reopened(&other);
    // A fatal failure inside the helper would only leave the helper. The macro stops the test
    // here, before anything is read from a project that did not open.
    ASSERT_NO_FATAL_FAILURE(SaveAndReopen(reopened, other));
    EXPECT_EQ(other.Ids(), Ids{}) << other.All();

    std::vector<KvCdf> found;
    for (auto it = reopened.CdfBegin(); it != reopened.CdfEnd(); it.Next())
        found.push_back(*it);
    ASSERT_EQ(found.size(), 2u);
    // Being const, this description uses the reading forms of the list getters, so a list lost in
    // saving could not be created again by the checks themselves.
    const KvCdf read(reopened.GetJbManager().Entity({KvVorl::cdf, S("Speed")}));
    std::uint32_t mask = 0;
    ASSERT_TRUE(read.GetMask(mask));
    EXPECT_EQ(mask, 0xFFFF0000u);
    EXPECT_TRUE(read.IsSymbolAddr());
    KvBase target;
    ASSERT_TRUE(read.GetAddr(target));
    // The target belongs to the reopened project, so it is compared by name and not with the
    // parameter of the original one.
    EXPECT_EQ(target.InstanceName(), S("P"));
    KvMemberPath place;
    ASSERT_TRUE(read.GetAddr(place));
    EXPECT_EQ(place.GetInteger(0), 2);
    std::string text, key;
    // A row whose two limits are equal matches that one value.
    ASSERT_TRUE(read.HexToString(10, text));
    EXPECT_EQ(text, "ten");
    double phys = 0;
    ASSERT_TRUE(read.HexToPhys(255, phys));
    EXPECT_EQ(phys, 25.5);
    EXPECT_EQ(read.GetRef().Get(0), "");
    EXPECT_EQ(read.GetAttr().Get(key, 1), "");
    std::int32_t size = 0;
    EXPECT_TRUE(read.GetDim().Get(size, text, 0));
    EXPECT_EQ(text, "NCYL");
    // The second dimension was added without a reference and must not have gained one, such as an
    // empty text, by being saved.
    EXPECT_FALSE(read.GetDim().GetRef(text, 1));
    EXPECT_EQ(read.GetInit().Get(0), -7);
    const KvCdf readNumber(reopened.GetJbManager().Entity({KvVorl::cdf, S("Number")}));
    std::uint32_t address = 0;
    ASSERT_TRUE(readNumber.GetAddr(address));
    // The number is above the signed 32-bit range, so this also shows that saving and reading keep
    // it unsigned.
    EXPECT_EQ(address, 0xDEADBEEFu);
    EXPECT_TRUE(readNumber.HasSConv()) << "an empty list is kept";
}

} // namespace
} // namespace vorltest
