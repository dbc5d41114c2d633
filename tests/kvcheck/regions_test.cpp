/*
 * Exercises how checking a memory region treats the interface data attached to it: two proxies of
 * one template, a proxy with no template, and a region that already breaks a common rule. Each
 * test builds a region, runs it through Check, and judges the return value together with the ids
 * left in the recorder. Check clears the recorder first, so those ids belong to the latest run
 * alone.
 */
#include "support/project.h"
#include "vorl/check.h"
#include "vorl/ifdata.h"
#include "vorl/layout.h"
#include "vorl/project.h"

#include <vector>

using namespace vorltest;

namespace {

using Ids = std::vector<std::uint32_t>;

class RegionCheck : public ProjectTest {
protected:
    bool Check(KvMemRegion& region) {
        recorder.Clear();
        names = KvINames();
        return region.CheckVirtual(kvCheckBasic | kvCheckLimits, names, KvICheckOptions(), "");
    }
    /// A proxy of the region's interface data for `templ`.
    static void AddProxy(KvMemRegion& region, const KvIfDataTemplate& templ) {
        region.GetIfData().Add().SetTemplate(templ);
    }

    KvINames names;
};

} // namespace

TEST_F(RegionCheck, EachTemplatesDataAreCheckedOnce) {
    KvMemRegion region = Make<KvMemRegion>(KvVorl::memRegion, "ram");
    EXPECT_TRUE(Check(region)) << recorder.All();
    // A template without a block for regions: the proxy that is checked draws 2308.
    KvIfDataTemplate templ = Make<KvIfDataTemplate>(KvVorl::ifDataTemplate, "XCP");
    AddProxy(region, templ);
    AddProxy(region, templ);
    recorder.answer = jbError;
    EXPECT_FALSE(Check(region));
    // Both proxies name the same template, yet 2308 and 2309 come once each; checking per proxy
    // would repeat them.
    EXPECT_EQ(recorder.Ids(), (Ids{2308, 2309})) << recorder.All();
    ASSERT_GE(names.Size(), 1u);
    EXPECT_EQ(names.Get(names.Size() - 1), KvVorl::ifData);
}

TEST_F(RegionCheck, AProxyWhoseTemplateIsMissingIsPassedOver) {
    KvMemRegion region = Make<KvMemRegion>(KvVorl::memRegion, "ram");
    region.GetIfData().Add();
    EXPECT_TRUE(Check(region));
    EXPECT_TRUE(recorder.Ids().empty()) << recorder.All();
}

TEST_F(RegionCheck, ARegionThatFailsTheCommonRulesChecksNoInterfaceData) {
    KvMemRegion region = Make<KvMemRegion>(KvVorl::memRegion, "ram");
    KvIfDataTemplate templ = Make<KvIfDataTemplate>(KvVorl::ifDataTemplate, "XCP");
    AddProxy(region, templ);
    for (const char* text : {"one", "two"}) {
        KvCommentVal comment = KvVorl::GetComments(region).Add();
        comment.SetKind(KvVorl::internal);
        comment.SetValue(text);
    }
    recorder.answer = jbError;
    EXPECT_FALSE(Check(region));
    // The template is of the kind that draws 2308 in the first test, so 1012 standing alone shows
    // that the check stopped before the interface data.
    EXPECT_EQ(recorder.Ids(), Ids{1012}) << recorder.All();
}
