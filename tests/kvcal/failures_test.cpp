#include "support/project.h"
#include "vorl/check.h"
#include "vorl/instr.h"
#include "vorl/rix.h"

#include <string>
#include <utility>

using namespace vorltest;

namespace {

class Failures : public ProjectTest {
protected:
    KvFailureLocation location;

    void SetUp() override {
        ProjectTest::SetUp();
        location = Make<KvFailureLocation>(KvVorl::failureLocation, "F1");
    }
    void TearDown() override { KvManager::languageId = 0; }
};

TEST_F(Failures, ALocationWithoutBitGroupsHasNone) {
    EXPECT_FALSE(location.HasFailureKindDesc());
    KvFailureBitGroupArray groups;
    EXPECT_FALSE(location.GetFailureKindDesc(groups));
    KvIMode mode(KvIMode::valid);
    EXPECT_FALSE(location.GetSemFailureKindDesc(groups, &mode));
    EXPECT_FALSE(mode.IsValid());
    EXPECT_FALSE(std::as_const(location).GetFailureKindDesc().IsValid()) << "the reading form creates nothing";
    EXPECT_FALSE(location.HasFailureKindDesc());
}

TEST_F(Failures, CodeIsAbsentUntilSetAndThenTheOwnValue) {
    std::int32_t code = 7;
    EXPECT_FALSE(location.GetCode(code));
    EXPECT_EQ(code, 7);
    location.SetCode(-42);
    ASSERT_TRUE(location.GetCode(code));
    EXPECT_EQ(code, -42);
    KvIMode mode;
    ASSERT_TRUE(location.GetSemCode(code, &mode));
    EXPECT_TRUE(mode.IsValid());
    EXPECT_EQ(code, -42);
}

TEST_F(Failures, EnvironmentHoldsPathsToEntities) {
    EXPECT_FALSE(location.HasEnvironment());
    KvBase target = Make<KvBase>(KvVorl::parameter, "P1");
    location.GetEnvironment().AddBase(target);
    EXPECT_TRUE(location.HasEnvironment());
    KvPathArray list;
    ASSERT_TRUE(location.GetEnvironment(list));
    EXPECT_EQ(list.Size(), 1u);
    EXPECT_EQ(list.GetBase(0).GetEntityPtr(), target.GetEntityPtr());
    KvIMode mode;
    ASSERT_TRUE(location.GetSemEnvironment(list, &mode));
    EXPECT_TRUE(mode.IsValid());
}

TEST_F(Failures, AppendingToAnEmptyDescriptionMakesAGroupWithoutValues) {
    KvFailureBitGroup group = location.GetFailureKindDesc().Add(kvAppend);
    ASSERT_TRUE(group.IsValid());
    EXPECT_TRUE(location.HasFailureKindDesc());
    std::int32_t value = -1;
    EXPECT_FALSE(group.GetStartPosition(value));
    EXPECT_FALSE(group.GetNumberOfBits(value));
    EXPECT_FALSE(group.HasTexts());
    EXPECT_EQ(group.GetTextsSize(), 0u);

    group.SetStartPosition(3);
    group.SetNumberOfBits(5);
    KvFailureBitGroup seen = static_cast<const KvFailureLocation&>(location).GetFailureKindDesc().Get(0);
    ASSERT_TRUE(seen.GetStartPosition(value));
    EXPECT_EQ(value, 3);
    ASSERT_TRUE(seen.GetNumberOfBits(value));
    EXPECT_EQ(value, 5);
}

TEST_F(Failures, GroupsAreInsertedAndReplacedAtTheirPositions) {
    KvFailureBitGroupArray groups = location.GetFailureKindDesc();
    groups.Add(kvAppend).SetStartPosition(0);
    groups.Add(kvAppend).SetStartPosition(8);
    groups.Add(0).SetStartPosition(16);
    std::int32_t value = -1;
    ASSERT_EQ(groups.Size(), 3u);
    ASSERT_TRUE(groups.Get(0).GetStartPosition(value));
    EXPECT_EQ(value, 16);
    ASSERT_TRUE(groups.Get(2).GetStartPosition(value));
    EXPECT_EQ(value, 8);

    KvFailureBitGroup fresh = groups.Set(1);
    EXPECT_EQ(groups.Size(), 3u);
    EXPECT_FALSE(fresh.GetStartPosition(value)) << "the replacement is empty";
    EXPECT_FALSE(groups.Get(1).GetStartPosition(value));
    EXPECT_FALSE(groups.Get(5).IsValid());
}

TEST_F(Failures, TextsAreReadAndWrittenAtTheCurrentLanguageOnly) {
    KvFailureBitGroup group = location.GetFailureKindDesc().Add(kvAppend);
    group.AddTexts("open circuit");
    group.AddTexts("short to ground");
    EXPECT_EQ(group.GetTextsSize(), 2u);
    EXPECT_EQ(group.GetTexts(0), "open circuit");
    EXPECT_EQ(group.GetTexts(1), "short to ground");

    KvManager::languageId = 1;
    EXPECT_EQ(group.GetTexts(0), "") << "no fallback to language 0";
    std::string text = "kept";
    EXPECT_FALSE(static_cast<const KvFailureBitGroup&>(group).GetTexts().Get(text, 0));
    EXPECT_EQ(text, "kept");
    ASSERT_TRUE(group.SetTexts("Leitungsbruch", 0));
    EXPECT_EQ(group.GetTexts(0), "Leitungsbruch");
    KvManager::languageId = 0;
    EXPECT_EQ(group.GetTexts(0), "open circuit") << "the other language stays";
    EXPECT_FALSE(group.SetTexts("nowhere", 5)) << "there is no text element there";
    EXPECT_EQ(group.GetTextsSize(), 2u);
}

TEST_F(Failures, ATextBeyondTheStoredLanguagesLandsInItsLanguage) {
    KvFailureBitGroup group = location.GetFailureKindDesc().Add(kvAppend);
    KvManager::languageId = 3;
    group.AddTexts("drei");
    EXPECT_EQ(group.GetTexts(0), "drei");
    for (std::uint32_t language : {0u, 1u, 2u}) {
        KvManager::languageId = language;
        EXPECT_EQ(group.GetTexts(0), "") << "language " << language;
        KvFailureTextsArray texts;
        ASSERT_TRUE(group.GetTexts(texts));
        std::string text = "x";
        EXPECT_TRUE(texts.Get(text, 0)) << "padded with an empty text";
        EXPECT_EQ(text, "");
    }
    KvManager::languageId = 0;
    group.SetTexts("zero", 0);
    KvManager::languageId = 5;
    group.SetTexts("fuenf", 0);
    EXPECT_EQ(group.GetTexts(0), "fuenf");
    KvManager::languageId = 3;
    EXPECT_EQ(group.GetTexts(0), "drei");
    KvManager::languageId = 0;
    EXPECT_EQ(group.GetTexts(0), "zero");
}

TEST_F(Failures, TheLocationPassesTheGenericCheck) {
    location.SetCode(1);
    location.GetFailureKindDesc().Add(kvAppend).AddTexts("t");
    KvINames names;
    KvICheckOptions options(false);
    EXPECT_TRUE(location.CheckVirtual(kvCheckBasic, names, options, std::string())) << recorder.All();
}

} // namespace
