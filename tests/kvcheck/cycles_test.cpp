// A type chain that leads back to itself is a finding of the check like any other: the whole-project check
// reports it and goes on to the next entity, instead of ending at the bound of the chain walks.

#include "kvbase/fixture.h"
#include "vorl/check.h"
#include "vorl/vorl.h"

#include <algorithm>
#include <functional>
#include <vector>

using namespace vorltest;

namespace {

using Ids = std::vector<std::uint32_t>;

class TypeCycles : public TypesTest, public ::testing::WithParamInterface<int> {
protected:
    KvICheckOptions options{false};

    /// The whole-project check at `level`; a terminating notification counts as -1.
    int CheckAll(std::int32_t level) {
        recorder.Clear();
        try {
            return manager.CheckAll(level, nullptr, options, false);
        } catch (const JbTerminate&) {
            return -1;
        }
    }
    bool Reported(std::uint32_t id) const { return Count(id) > 0; }
    std::size_t Count(std::uint32_t id) const {
        const Ids ids = recorder.Ids();
        return static_cast<std::size_t>(std::count(ids.begin(), ids.end(), id));
    }
    /// A member of `owner` that stands for the member `name` of its struct, listed among its compound members.
    KvBase CompoundMember(const KvBase& owner, const std::string& name) {
        KvBase member = Nested(owner, KvVorl::cBase, name);
        KvBaseMembers(owner.GetEntityPtr()->Attribute(KvVorl::compoundMembers)).AddBase(member);
        return member;
    }
};

TEST_P(TypeCycles, TheWholeProjectCheckReportsTheCycleAndGoesOn) {
    struct Case {
        const char* what;
        bool member;         // at the basic level alone, members are not checked
        std::size_t onCycle; // each entity on the cycle is reported
        std::function<void()> build;
    };
    const Case cases[] = {
        {"a compound member that is an instance of itself", true, 1,
         [&] {
             KvBase tag = Struct("S", "x", Builtin("int"));
             KvBase member = CompoundMember(InstanceOf(tag, "obj"), "x");
             member.SetInstanceOf(member);
         }},
        {"a compound member whose definition leads back to it", true, 2,
         [&] {
             KvBase tag = Struct("S", "x", Builtin("int"));
             KvBase member = CompoundMember(InstanceOf(tag, "obj"), "x");
             KvBase definition(manager.GetJbManager().Entity({KvVorl::cTag, S("S")})->Entity({KvVorl::cBase, S("x")}));
             member.SetInstanceOf(definition);
             definition.SetType(member);
         }},
        {"a top-level instance of itself", false, 1,
         [&] {
             KvBase self = CBase("self");
             self.SetInstanceOf(self);
         }},
        {"a type of itself", false, 1,
         [&] {
             KvBase self = CBase("self");
             self.SetType(self);
         }},
        {"two types of each other", false, 2,
         [&] {
             KvBase a = CBase("a"), b = CBase("b");
             a.SetType(b);
             b.SetType(a);
         }},
        {"an instance whose own type leads back to it beside its definition", false, 1,
         [&] {
             KvBase self = InstanceOf(Builtin("int"), "self");
             self.SetInstanceOf(CBase("definition"));
             self.SetType(self);
         }},
        {"a parameter of itself", false, 1,
         [&] {
             KvBase parameter = Top(KvVorl::parameter, "p");
             parameter.SetInstanceOf(parameter);
         }},
    };
    TypeLevel bound(20);
    const Case& c = cases[GetParam()];
    c.build();
    KvProjectSettings settings;
    ASSERT_TRUE(manager.GetProjectSettings(settings));
    settings.SetEntityNameLen(20);
    Make<KvEntity>(KvVorl::subsystem, "a name longer than twenty");
    EXPECT_EQ(CheckAll(kvCheckBasic | kvCheckLimits), 1) << c.what << "\n" << recorder.All();
    EXPECT_EQ(Count(Msg::TypeCycle), c.onCycle) << c.what << "\n" << recorder.All();
    EXPECT_FALSE(Reported(Msg::CyclicTypeChain)) << c.what << "\n" << recorder.All();
    EXPECT_TRUE(Reported(Msg::NameTooLong)) << c.what << ": the other entities are checked\n" << recorder.All();
    // The basic level alone has no rule on cycles; the cycle is reported all the same.
    EXPECT_NE(CheckAll(kvCheckBasic), -1) << c.what << "\n" << recorder.All();
    EXPECT_EQ(Reported(Msg::TypeCycle), !c.member) << c.what << "\n" << recorder.All();
    EXPECT_FALSE(Reported(Msg::CyclicTypeChain)) << c.what << "\n" << recorder.All();
}

INSTANTIATE_TEST_SUITE_P(Layouts, TypeCycles, ::testing::Range(0, 7));

} // namespace

namespace {

class LongChains : public TypesTest {};

TEST_F(LongChains, EntitiesReachedAlongSeveralLinksAreMeasuredOnce) {
    KvBase next = DoublyLinkedChain(60);
    KvINames names;
    next.CheckVirtual(kvCheckBasic | kvCheckLimits, names, KvICheckOptions(false), "");
    const Ids ids = recorder.Ids();
    EXPECT_EQ(std::count(ids.begin(), ids.end(), Msg::TypeCycle), 0) << recorder.All();
}

} // namespace
