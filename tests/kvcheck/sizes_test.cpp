/*
 * Tests the generic rules on type cycles, array and axis sizes and log file names by running the
 * base class check on one entity at a time. Each test sets limits through the shared project
 * settings, and the fixture's `Run` returns the ids of interest while keeping the faulty attribute
 * names for inspection. A limit remains in force for the later runs of the same test.
 */
#include "kvbase/fixture.h"
#include "vorl/check.h"
#include "vorl/vorl.h"

#include <algorithm>
#include <string>
#include <vector>

using namespace vorltest;

namespace {

using Ids = std::vector<std::uint32_t>;

// The generic rules on type cycles, array and axis sizes and log file names. Other rules of the kinds' checks
// may report too; each case looks at the messages of these rules alone.
class GenericSizes : public TypesTest {
protected:
    // Connected to the manager's project, so a limit set here applies from the next `Run` on
    // without being stored separately.
    KvProjectSettings settings;
    std::vector<std::string> names;

    void SetUp() override {
        TypesTest::SetUp();
        ASSERT_TRUE(manager.GetProjectSettings(settings));
    }

    /// The ids among `of` that the generic check of `entity` reported, in order.
    Ids Run(KvRoot entity, const Ids& of, bool* passed = nullptr, std::int32_t level = kvCheckBasic | kvCheckLimits) {
        recorder.Clear();
        KvINames faulty;
        KvEntity e(entity.GetEntityPtr());
        // The qualified call bypasses virtual dispatch, so the generic check runs even where the
        // entity's kind has its own.
        const bool ok = e.KvEntity::ImplCheck(level, faulty, KvICheckOptions(false), "");
        if (passed)
            *passed = ok;
        names = NameTexts(faulty);
        Ids ids;
        // Order and repetitions are kept, so expected lists may name an id twice.
        for (std::uint32_t id : recorder.Ids())
            if (std::find(of.begin(), of.end(), id) != of.end())
                ids.push_back(id);
        return ids;
    }
    // Gives the first message with this id, or an empty text, in which no expected phrase is
    // found.
    std::string Text(std::uint32_t id) const {
        for (const auto& m : recorder.messages)
            if (m.id == id)
                return m.text;
        return "";
    }
};

const Ids sizeIds{2031, 2055, 2084, 2085, 2133};

TEST_F(GenericSizes, ACyclicTypeChainIsReportedAndItsSizesAreNotExamined) {
    KvBase a = CBase("a");
    KvBase b = CBase("b");
    a.SetType(b);
    b.SetType(a);
    // A dimension of 0 would draw 2055 if sizes were examined; that it does not appear shows the
    // check stops at the cycle.
    a.GetArraySize().AddInteger(0);
    TypeLevel bound(20);
    recorder.answer = jbError;
    bool passed = true;
    EXPECT_EQ(Run(a, sizeIds, &passed), Ids{2133});
    EXPECT_FALSE(passed);
    recorder.answer = jbInformation;
    EXPECT_EQ(Run(a, sizeIds, &passed), Ids{2133});
    EXPECT_FALSE(passed) << "whatever the answer";
    EXPECT_NE(Text(2133).find("is part of a cycle over attributes type, elemType, and instanceOf"), std::string::npos);
    // The cycle is only looked for when limits are checked.
    EXPECT_TRUE(Run(a, sizeIds, nullptr, kvCheckBasic).empty());
}

TEST_F(GenericSizes, ArrayDimensionsKeepToTheLimitAndAreAtLeastOne) {
    KvBase array = CBase("table");
    array.GetArraySize().AddInteger(0);
    array.GetArraySize().AddInteger(5);
    array.GetArraySize().AddInteger(2);
    // Without a limit only the dimension below 1 is reported, by its size's reader and by the check.
    EXPECT_EQ(Run(array, sizeIds), (Ids{2055, 2055}));
    // Of 0, 5 and 2 only 5 exceeds 4. The message counts dimensions from 1, hence "2. array size".
    settings.SetMaxArraySize(4);
    EXPECT_EQ(Run(array, sizeIds), (Ids{2055, 2055, 2084}));
    EXPECT_NE(Text(2084).find("2. array size is bigger than allowed: 5 (max allowed in project settings: 4)"),
              std::string::npos)
        << Text(2084);
    EXPECT_EQ(std::count(names.begin(), names.end(), "arraySize"), 2);
    // 0 is a real limit, not the absence of one: now both 5 and 2 exceed it.
    settings.SetMaxArraySize(0);
    EXPECT_EQ(Run(array, sizeIds), (Ids{2055, 2055, 2084, 2084}));
    EXPECT_TRUE(Run(array, sizeIds, nullptr, kvCheckBasic).empty());
}

TEST_F(GenericSizes, AxisSizesKeepToTheLimitAlsoWhenTakenFromTheDefinition) {
    KvBase axis = Top(KvVorl::axis, "rpm");
    // Creates the embedded integer that `setSize` later overwrites; without it there would be no
    // first entry to write to.
    KvRoot(axis)
        .GetEntityPtr()
        ->Attribute(KvVorl::axisSize)
        ->AddEmbedded(JbAttribute::append, {KvVorl::integer, JbSymbol()});
    auto setSize = [](const KvRoot& a, std::int32_t n) {
        KvRoot(a.GetEntityPtr()->ConstAttribute(KvVorl::axisSize)->GetEntity(0), true).SetInteger(KvVorl::value, n);
    };
    setSize(axis, 10);
    EXPECT_TRUE(Run(axis, sizeIds).empty());
    settings.SetMaxAxisSize(8);
    EXPECT_EQ(Run(axis, sizeIds), Ids{2085});
    EXPECT_NE(Text(2085).find("the axis size is bigger than allowed (10 max allowed: 8)"), std::string::npos);
    EXPECT_EQ(names, std::vector<std::string>{"axisSize"});
    // A size of 0 is within the limit of 8 but has a finding of its own.
    setSize(axis, 0);
    EXPECT_EQ(Run(axis, sizeIds), Ids{2031});

    // A member axis without a size of its own has its definition's.
    KvBase tag = Struct("S", "x", Builtin("int"));
    KvBase definition = Nested(tag, KvVorl::axis, "points");
    definition.GetEntityPtr()
        ->Attribute(KvVorl::axisSize)
        ->AddEmbedded(JbAttribute::append, {KvVorl::integer, JbSymbol()});
    setSize(definition, 12);
    KvBase owner = InstanceOf(tag, "obj");
    KvBase member = Nested(owner, KvVorl::axis, "points");
    member.SetInstanceOf(definition);
    // The limit of 8 is still set, and the 12 comes from `definition`.
    EXPECT_EQ(Run(member, sizeIds), Ids{2085});
}

TEST_F(GenericSizes, ALogFileMustBeAUsableFileName) {
    KvCalComponent component = Make<KvCalComponent>(KvVorl::calComponent, "ecu");
    component.SetLogFile("trace?.log");
    bool passed = true;
    recorder.answer = jbError;
    EXPECT_EQ(Run(component, {2153, 2081}, &passed), Ids{2153});
    EXPECT_FALSE(passed);
    EXPECT_EQ(names, std::vector<std::string>{"logFile"});
    recorder.answer = jbInformation;
    // Directory and extension do not count: only the 13 characters of "averylongname" are held
    // against the limit of 8.
    component.SetLogFile("dir\\averylongname.log");
    settings.SetFileNameLen(8);
    EXPECT_EQ(Run(component, {2153, 2081}), Ids{2081});
    EXPECT_NE(Text(2081).find("the file name averylongname is longer than allowed (13 max allowed: 8)"),
              std::string::npos)
        << Text(2081);
}

} // namespace
