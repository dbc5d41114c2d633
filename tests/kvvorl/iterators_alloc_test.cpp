// Walks allocate nothing: this program counts every allocation made through operator new while a walk runs.

#include "support/project.h"
#include "vorl/vorl.h"

#include <cstdlib>
#include <new>

namespace {
// Starts false, so what the test framework and the fixture's base allocate beforehand goes
// uncounted. Both variables are plain, not atomic, so the counts hold for walks on a single
// thread.
bool counting = false;
std::size_t allocations = 0;
} // namespace

// Replaces the global allocator for the whole program, and the default array form forwards here
// too, so allocations inside the library's containers are seen as well. A request for zero bytes
// asks malloc for one, because malloc(0) may return null and would then look like exhausted
// memory.
void* operator new(std::size_t size) {
    if (counting)
        ++allocations;
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

using namespace vorltest;

namespace {

class Allocations : public ProjectTest {
protected:
    // Makes 1 + 5 * 50 = 251 entities. The 50 "b" entities point at user through their type, which
    // gives the reverse reference walks something to visit. Counting starts as the last step, so a
    // test body begins with it already on.
    void SetUp() override {
        ProjectTest::SetUp();
        KvEntity user = Make<KvEntity>(KvVorl::cBase, "user");
        for (int i = 0; i < 50; ++i) {
            std::string n = std::to_string(i);
            KvEntity p = Make<KvEntity>(KvVorl::parameter, "p" + n);
            user.AddEntity(KvVorl::compoundMembers, p.GetEntityPtr());
            Make<KvEntity>(KvVorl::online, "o" + n);
            KvEntity tag = Make<KvEntity>(KvVorl::cTag, "t" + n);
            tag.SetEnum(KvVorl::kind, KvVorl::cKind, KvVorl::kv_struct);
            KvEntity td = Make<KvEntity>(KvVorl::cBase, "td" + n);
            td.SetBoolean(KvVorl::kv_typedef, true);
            td.SetEntity(KvVorl::type, tag.GetEntityPtr());
            Make<KvEntity>(KvVorl::cBase, "b" + n).SetEntity(KvVorl::type, user.GetEntityPtr());
        }
        target = user;
        counting = true;
        allocations = 0;
    }
    void TearDown() override { counting = false; }

    KvEntity target;
    std::size_t visits = 0;
};

TEST_F(Allocations, NoneWhileWalking) {
    for (auto it = manager.InstrEntityBegin(); it != manager.InstrEntityEnd(); it.Next()) {
        KvInstrEntity checked = it.Get();
        visits += (*it).IsDefined() && checked.IsValid();
    }
    for (auto it = manager.RootBegin(); it != manager.RootEnd(); it.Next())
        visits += it.Get().IsValid();
    KvRoot::KvRootIterator children =
        KvRoot(JbEntityPtr(&manager.GetJbManager()), true).GetRootIterator(KvVorl::base, true);
    for (; !children.bEndOfList(); children.Next(true))
        visits += children.Get().IsValid();
    for (auto it = manager.OrderedBeginCType(); it != manager.OrderedEnd(); it.NextCType())
        visits += it.Get().IsValid();
    for (auto it = manager.OrderedBeginCInstance(); it != manager.OrderedEnd(); it.NextCInstance())
        visits += it.Get().IsValid();
    for (auto it = manager.OrderedBeginNoTemplate(); it != manager.OrderedEnd(); it.NextNoTemplate())
        visits += it.Get().IsValid();
    for (KvTPIterator it = manager.TPBegin(KvVorl::StructTypesAndTypedefTQP()); it != manager.TPEnd(); it.Incr())
        visits += bool(*it);
    for (KvTPIterator it = manager.TPBegin(KvVorl::cTag, KvVorl::cBase, KvVorl::TypeFilterPredicate, nullptr);
         it != manager.TPEnd(); it.Incr())
        visits += bool(*it);
    for (auto it = target.RevRefBegin(); it != target.RevRefEnd(); it.Next())
        visits += it.ConstAttribute() && it.Get().IsValid();
    // The kind and the attribute are passed to the step as well as to the begin form.
    for (auto it = target.RevRefBegin(KvVorl::cBase, KvVorl::type); it != target.RevRefEnd();
         it.Next(KvVorl::cBase, KvVorl::type))
        visits += it.Get().IsValid();
    // Counting stops before the checks, since a failing expectation allocates its message.
    counting = false;
    EXPECT_EQ(allocations, 0u);
    // A walk that visits nothing allocates nothing either, so the zero above needs this bound. A
    // walk over all that SetUp made adds 251, so several must have run through.
    EXPECT_GT(visits, 1000u) << "the walks did visit";
}

// A getter may build a navigator on the instance it is asked about.
TEST_F(Allocations, NoneForANavigatorOnATopLevelInstance) {
    // SetUp left counting on, so these two lookups are counted too. Both names were made there.
    KvBase instance(manager.GetJbManager().Entity({KvVorl::cBase, JbSymbol::Intern("td7")}));
    KvBase array(manager.GetJbManager().Entity({KvVorl::cBase, JbSymbol::Intern("user")}));
    counting = true;
    for (int i = 0; i < 100; ++i) {
        // A pass adds three when its conditions hold, so 100 passes give 300. The size goes from 1
        // to 2 with the array element, and assigning an instance sets it to 1 again.
        KvNavigator nav(instance);
        KvNavigator copy = nav;
        visits += copy == nav && !nav.IsVirtual() && nav.GetRoot() == instance;
        nav.GoArrayElem(i);
        visits += nav.Size() == 2 && nav.IsVirtual();
        nav.GoParent();
        nav = array;
        visits += nav.Size() == 1;
    }
    counting = false;
    EXPECT_EQ(allocations, 0u);
    EXPECT_EQ(visits, 300u);
}

} // namespace
