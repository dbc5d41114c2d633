/*
 * The answer preset in the recorder settles whether a finding counts as passed, while the
 * attributes blamed for an error are gathered in the caller's name list.
 */
#include "support/project.h"
#include "vorl/check.h"
#include "vorl/entity.h"
#include "vorl/messages.h"

using namespace vorltest;

using FindingsTest = ProjectTest;

TEST_F(FindingsTest, TheNotificationDecidesTheVerdictAndBlamedAttributesAreListed) {
    KvEntity e = Make<KvEntity>(KvVorl::online, "n");
    struct Case {
        int answer;
        bool passed;
    };
    for (const Case& c : {Case{jbError, false}, Case{jbWarning, true}, Case{-1, true}, Case{3, false}}) {
        recorder.answer = c.answer;
        KvINames names;
        KvICheckOptions options;
        Findings findings(e, kvCheckBasic, names, options, "");
        EXPECT_EQ(findings.Name(), "online data n");
        // Blame calls are chained on the error they belong to and fill names in call order, so
        // upperLimit sits at index 1. The list holds both attributes for accepted answers as well,
        // such as -1.
        findings.Error(Msg::PlainText).Blame(KvVorl::lowerLimit).Blame(KvVorl::upperLimit);
        findings.Notice(Msg::PlainText);
        EXPECT_EQ(findings.Passed(), c.passed) << "answer " << c.answer;
        ASSERT_EQ(names.Size(), 2u);
        EXPECT_EQ(names.Get(1), KvVorl::upperLimit);
    }
    recorder.answer = jbError;
    KvINames names;
    KvICheckOptions options;
    Findings quiet(e, kvCheckBasic, names, options, "given");
    quiet.Notice(Msg::PlainText);
    EXPECT_TRUE(quiet.Passed()) << "an information does not take part";
    EXPECT_EQ(recorder.messages.back().text, "online <|n|>: given");
}
