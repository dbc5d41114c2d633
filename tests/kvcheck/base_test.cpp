#include "kvnav/fixture.h"
#include "support/files.h"
#include "vorl/check.h"
#include "vorl/messages.h"
#include "vorl/vorl.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <map>
#include <string>
#include <vector>

using namespace vorltest;

namespace {

using Ids = std::vector<std::uint32_t>;
using Names = std::vector<std::string>;

struct Outcome {
    bool passed;
    Ids ids;
    Names names;
    std::string texts;
};

constexpr std::int32_t basicAndLimits = kvCheckBasic | kvCheckLimits;

// A sound project of the navigator's types (struct S { int a; int grid[4][5]; T t; }, struct T { int x; }) with
// the instances inst, arr[3] and grid2[4][5] in a memory region, and the base check run on it.
class BaseCheck : public NavigatorTest {
public:
    KvMemRegion region;

    void SetUp() override {
        NavigatorTest::SetUp();
        recorder.Clear();
        region = Make<KvMemRegion>(KvVorl::memRegion, "ram");
        for (KvBase* instance : {&inst, &arr, &grid2})
            instance->SetMemoryRegion(region);
    }

    Outcome Check(KvBase entity, std::int32_t level = basicAndLimits, bool repair = false,
                  KvICheckOptions::CheckEnvironment environment = KvICheckOptions::standardEnvironment) {
        recorder.Clear();
        // Every finding is refused, so that each one decides the verdict.
        recorder.answer = jbError;
        KvINames names;
        const KvICheckOptions options(repair, environment);
        Outcome out{entity.CheckVirtual(level, names, options, std::string()), recorder.Ids(), {}, recorder.All()};
        recorder.answer = jbInformation;
        for (std::uint32_t i = 0; i < names.Size(); ++i)
            out.names.push_back(names.Get(i).Str());
        return out;
    }
    /// An instance of `type` in the memory region.
    KvBase Placed(const KvBase& type, const std::string& name) {
        KvBase instance = InstanceOf(type, name);
        instance.SetMemoryRegion(region);
        return instance;
    }
    /// An element or member of `owner`, nested in it and listed, standing for `definition`.
    KvBase Listed(KvBase owner, const std::string& name, const KvBase& definition) {
        return Materialise(owner, name, definition);
    }
    std::map<std::string, std::string> Saved() {
        EXPECT_TRUE(manager.Save()) << recorder.All();
        return Snapshot(path);
    }
    KvBase Def(const char* name) { return Definition(s, name); }
    KvBase Local(const KvBase& owner, JbSymbol kind, const std::string& name) { return Nested(owner, kind, name); }
    KvBase Global(const std::string& name) { return CBase(name); }
    KvBase Typedef(const std::string& name, const KvBase& type, std::int32_t size) {
        KvBase made = CBase(name);
        made.SetTypedef(true);
        made.SetType(type);
        made.GetArraySize().AddInteger(size);
        return made;
    }
    KvBase& Inst() { return inst; }
    KvBase& Arr() { return arr; }
    KvBase& Grid2() { return grid2; }
    KvBase& IntType() { return intType; }
    KvBase Instance(const KvBase& type, const std::string& name) { return InstanceOf(type, name); }
};

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST_F(BaseCheck, TheSoundProjectPasses) {
    for (KvBase entity : {inst, arr, grid2, s, t, intType}) {
        const Outcome out = Check(entity);
        EXPECT_TRUE(out.passed) << out.texts;
        EXPECT_EQ(out.ids, Ids{}) << out.texts;
    }
    const Outcome members = Check(inst, basicAndLimits | kvCheckDependents, true);
    EXPECT_TRUE(members.passed) << members.texts;
}

// One fault per row, on top of the sound project: what the check reports, the faulty attributes and the verdict;
// then that a check leaves the saved files as they were, and that a repair mends the fault for good.
struct Row {
    const char* what;
    std::function<KvBase(BaseCheck&)> breakIt;
    Ids ids;
    Names names;
    const char* text; // a piece of the report
    bool repairable;
};

const Row rows[] = {
    {"four dimensions",
     [](BaseCheck& b) {
         auto& r = b;
         r.Grid2().GetArraySize().AddInteger(2);
         r.Grid2().GetArraySize().AddInteger(2);
         return r.Grid2();
     },
     {Msg::TooManyDimensions},
     {"arraySize"},
     "with 4 dimensions (max allowed: 3)",
     false},
    {"own dimensions on an array type",
     [](BaseCheck& b) {
         auto& r = b;
         KvBase i = r.Placed(r.Typedef("A3", r.IntType(), 3), "onA3");
         i.GetArraySize().AddInteger(2);
         return i;
     },
     {Msg::ArrayOfArrayType},
     {"arraySize"},
     "is an array from an array type",
     false},
    {"not a C name",
     [](BaseCheck& b) { return b.Placed(b.IntType(), "9x"); },
     {Msg::InvalidCName},
     {"name"},
     "'9'",
     false},
    {"an element at the size",
     [](BaseCheck& b) {
         auto& r = b;
         r.Listed(r.Arr(), "[3]", r.Arr());
         return r.Arr();
     },
     {Msg::IndexInvalid, Msg::SuperfluousCompoundMember},
     {},
     "1. index is not valid (3 allowed 0 to 2)",
     true},
    {"a negative index",
     [](BaseCheck& b) {
         auto& r = b;
         r.Listed(r.Arr(), "[-1]", r.Arr());
         return r.Arr();
     },
     {Msg::IndexInvalid, Msg::SuperfluousCompoundMember},
     {},
     "1. index is not valid (-1 allowed 0 to 2)",
     true},
    {"a member of an array that is no element",
     [](BaseCheck& b) {
         auto& r = b;
         r.Listed(r.Arr(), "loose", r.IntType());
         return r.Arr();
     },
     {Msg::SuperfluousCompoundMember},
     {},
     "(Array) compound member",
     true},
    {"an element of a scalar",
     [](BaseCheck& b) {
         auto& r = b;
         KvBase scalar = r.Placed(r.IntType(), "scalar");
         r.Listed(scalar, "[0]", scalar);
         return scalar;
     },
     {Msg::ForbiddenLocalInstance},
     {},
     "forbidden local instance",
     true},
    {"a struct member without instanceOf",
     [](BaseCheck& b) {
         auto& r = b;
         KvBase a = r.Local(r.Inst(), KvVorl::cBase, "a");
         r.Inst().GetCompoundMembers().AddBase(a);
         return r.Inst();
     },
     {Msg::InstanceOfMissing},
     {},
     "attribute instanceOf missing",
     false},
    {"a struct member standing for another member",
     [](BaseCheck& b) {
         auto& r = b;
         r.Listed(r.Inst(), "a", r.Def("grid"));
         return r.Inst();
     },
     {Msg::InstanceOfWrongEntity},
     {},
     "refers to wrong entity",
     false},
    {"a struct member the struct lacks",
     [](BaseCheck& b) {
         auto& r = b;
         r.Listed(r.Inst(), "zz", r.Def("a"));
         return r.Inst();
     },
     {Msg::SuperfluousCompoundMember},
     {},
     "(struct) compound member",
     true},
    {"a global entity in the member list",
     [](BaseCheck& b) {
         auto& r = b;
         r.Inst().GetCompoundMembers().AddBase(r.Global("g"));
         return r.Inst();
     },
     {Msg::SuperfluousCompoundMember, Msg::SuperfluousCompoundMember},
     {},
     "(array/struct)",
     true},
    {"a local entity missing from the member list",
     [](BaseCheck& b) {
         auto& r = b;
         r.Local(r.Inst(), KvVorl::cBase, "stray").SetType(r.IntType());
         return r.Inst();
     },
     {Msg::MemberNotListed},
     {},
     "Member stray is not in member-list",
     true},
    {"a removed entity in the member list",
     [](BaseCheck& b) {
         auto& r = b;
         KvBase gone = r.Global("gone");
         r.Arr().GetCompoundMembers().AddBase(gone);
         gone.GetEntityPtr()->GetManager()->RemoveEntity(gone.GetEntityPtr()->Key());
         return r.Arr();
     },
     {Msg::SuperfluousCompoundMember, Msg::SuperfluousCompoundMember},
     {},
     "gone",
     true},
    {"a static type",
     [](BaseCheck& b) {
         auto& r = b;
         KvBase type = r.Typedef("A4", r.IntType(), 4);
         type.SetIsStatic(true);
         return type;
     },
     {Msg::MustNotHaveValue},
     {"isStatic"},
     "'isStatic' must not have a value",
     false},
    {"no memory region",
     [](BaseCheck& b) { return b.Instance(b.IntType(), "nowhere"); },
     {Msg::NoMemoryRegion},
     {"memoryRegion"},
     "has no memory region",
     false},
    {"a bit-field width on a top-level instance",
     [](BaseCheck& b) {
         auto& r = b;
         r.Inst().SetBitFieldWidth(3);
         return r.Inst();
     },
     {Msg::MustNotHaveValue},
     {"bitFieldWidth"},
     "'bitFieldWidth' must not have a value",
     false},
};

class BaseCheckRows : public BaseCheck, public ::testing::WithParamInterface<Row> {};

TEST_P(BaseCheckRows, ReportedAndRepairedForGood) {
    const Row& row = GetParam();
    KvBase broken = row.breakIt(*this);
    const auto before = Saved();

    const Outcome out = Check(broken);
    EXPECT_EQ(out.ids, row.ids) << out.texts;
    EXPECT_EQ(out.passed, row.ids.empty()) << out.texts;
    EXPECT_TRUE(Contains(out.texts, row.text)) << out.texts;
    for (const std::string& name : row.names)
        EXPECT_NE(std::find(out.names.begin(), out.names.end(), name), out.names.end()) << name;
    EXPECT_EQ(Saved(), before) << "a check without repair changed the project";
    if (!row.repairable)
        return;

    Check(broken, basicAndLimits, true);
    const auto repaired = Saved();
    const Outcome after = Check(broken);
    EXPECT_EQ(after.ids, Ids{}) << after.texts;
    EXPECT_TRUE(after.passed);
    Check(broken, basicAndLimits, true);
    EXPECT_EQ(Saved(), repaired) << "a second repair changed the project";
}

std::string RowName(const ::testing::TestParamInfo<Row>& info) {
    std::string name;
    for (const char* c = info.param.what; *c; ++c)
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(OneFault, BaseCheckRows, ::testing::ValuesIn(rows), RowName);

} // namespace
