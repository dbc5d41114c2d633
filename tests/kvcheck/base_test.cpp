/*
 * Runs the library's check on small projects, most of them given one fault, and compares the
 * reported ids, texts, blamed attribute names and verdict with what is expected. The fixture
 * builds on the project of NavigatorTest. Its Check helper refuses findings while it runs, so a
 * refusable finding turns the verdict to failed. The table of rows feeds a single parameterised
 * test, which also compares saved snapshots to show that a check alone writes nothing and that a
 * repair settles. The remaining tests cover what needs several entities, other levels or a repair
 * with its own outcome. They share the recorder, whose answer steers the verdict and has to go
 * back to jbInformation after use.
 */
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

using Outcome = CheckOutcome;

// The default level of Check. Some rules hang on just one of the two bits: the mapping scheme
// findings and the one for an enum tag's local enumerator vanish when a test passes kvCheckBasic
// alone.
constexpr std::int32_t basicAndLimits = kvCheckBasic | kvCheckLimits;

// A sound project of the navigator's types (struct S { int a; int grid[4][5]; T t; }, struct T { int x; }) with
// the instances inst, arr[3] and grid2[4][5] in a memory region, and the base check run on it.
class BaseCheck : public NavigatorTest {
public:
    using NavigatorTest::Make;
    // One region for the whole fixture, used by Placed and by the tests that build entities by
    // hand. An ordinary top-level instance without it adds NoMemoryRegion to the findings and
    // upsets the exact id comparisons.
    KvMemRegion region;

    // The base set-up comes first, because the manager and the instances used below belong to it.
    // Clearing the recorder afterwards keeps messages from building the project out of a test's
    // findings.
    void SetUp() override {
        NavigatorTest::SetUp();
        recorder.Clear();
        region = Make<KvMemRegion>(KvVorl::memRegion, "ram");
        // Pointers are used so that the region is set through the fixture's own handles.
        for (KvBase* instance : {&inst, &arr, &grid2})
            instance->SetMemoryRegion(region);
    }

    // Takes the entity as a handle by value; a repair made through the copy still shows in the
    // caller's handle, as QuietMembersAreMendedWithoutAWord relies on. Tests that need another
    // answer than jbError call CheckVirtual themselves, because this helper fixes the answer for
    // the length of the call.
    Outcome Check(KvBase entity, std::int32_t level = basicAndLimits, bool repair = false,
                  KvICheckOptions::CheckEnvironment environment = KvICheckOptions::standardEnvironment) {
        // Every finding is refused, so that each one decides the verdict.
        recorder.answer = jbError;
        // The set passed in collects the names of the blamed attributes, which the table later
        // looks up in the outcome's names.
        Outcome out = Checked(recorder, [&](KvINames& blamed) {
            return entity.CheckVirtual(level, blamed, KvICheckOptions(repair, environment), std::string());
        });
        // Back to accepting, so that later work on the manager, such as the save in Saved, does
        // not run under refusal.
        recorder.answer = jbInformation;
        return out;
    }
    /// An instance of `type` in the memory region.
    KvBase Placed(const KvBase& type, const std::string& name) {
        // Use this for an instance that should have no fault but the one under test; Instance
        // gives the same without a region, which is itself a finding.
        KvBase instance = InstanceOf(type, name);
        instance.SetMemoryRegion(region);
        return instance;
    }
    /// An element or member of `owner`, nested in it and listed, standing for `definition`.
    KvBase Listed(KvBase owner, const std::string& name, const KvBase& definition) {
        // Unlike Local, which only nests the entity, the result is also in the owner's member
        // list. The row with the stray entity depends on that difference.
        return Materialise(owner, name, definition);
    }
    // Saves first, so that the snapshot shows the state in memory and not that of an earlier save.
    // Two equal results mean that nothing stored changed in between. A failed save marks the test
    // as failed but still returns a snapshot.
    std::map<std::string, std::string> Saved() {
        EXPECT_TRUE(manager.Save()) << recorder.All();
        return Snapshot(path);
    }
    // The definition of a member inside S, such as a or grid, for use as the target of Listed.
    KvBase Def(const char* name) { return Definition(s, name); }
    KvBase Local(const KvBase& owner, JbSymbol kind, const std::string& name) { return Nested(owner, kind, name); }
    KvBase Global(const std::string& name) { return CBase(name); }
    // Makes an array type with one dimension; a caller adds further ones through GetArraySize, as
    // for Names with [3][10].
    KvBase Typedef(const std::string& name, const KvBase& type, std::int32_t size) {
        KvBase made = CBase(name);
        made.SetTypedef(true);
        made.SetType(type);
        made.GetArraySize().AddInteger(size);
        return made;
    }
    // The lambdas of the table stand outside the class, so they reach the fixture through these
    // public forwards. References are returned, so that an edit acts on the fixture's own handle.
    KvBase& Inst() { return inst; }
    KvBase& Arr() { return arr; }
    KvBase& Grid2() { return grid2; }
    KvBase& IntType() { return intType; }
    KvBase Instance(const KvBase& type, const std::string& name) { return InstanceOf(type, name); }
    KvBase TopOf(JbSymbol kind, const std::string& name) { return Top(kind, name); }
    /// One plain scheme for every axis.
    /// A source section, at the top level or local to `parent` and listed in its members.
    KvSourceSection Section(const std::string& name, KvSourceSection* parent = nullptr) {
        // Without a parent the section is a root of its own, which matters to the rule that two
        // sections around an entity must not share one.
        if (!parent)
            return Make<KvSourceSection>(KvVorl::sourceSection, name);
        // Nesting and listing are separate steps: AddEntity puts the section inside the parent,
        // Add enters it in the parent's members.
        KvSourceSection local(parent->GetEntityPtr()->AddEntity({KvVorl::sourceSection, S(name.c_str())}));
        KvAttributeArray<KvSourceSection>(parent->GetEntityPtr()->Attribute(KvVorl::members)).Add(local);
        return local;
    }
    KvMappingScheme AxisScheme() {
        // Looks the scheme up by its key and makes it only when the handle comes back empty. A
        // test may therefore call Axis4 several times, and the axes share one scheme.
        KvMappingScheme scheme(manager.GetJbManager().Entity({KvVorl::mappingSchemeAxis, S("plain")}), true);
        return scheme.GetEntityPtr() ? scheme : Make<KvMappingScheme>(KvVorl::mappingSchemeAxis, "plain");
    }
};

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The baseline for the rest: as these entities give no findings, whatever a later test reports
// comes from what that test changed.
TEST_F(BaseCheck, TheSoundProjectPasses) {
    for (KvBase entity : {inst, arr, grid2, s, t, intType}) {
        const Outcome out = Check(entity);
        EXPECT_TRUE(out.passed) << out.texts;
        EXPECT_EQ(out.ids, Ids{}) << out.texts;
    }
    // Adds the re-check of referrers and the repair flag. Only the verdict is compared here, not
    // the list of ids.
    const Outcome members = Check(inst, basicAndLimits | kvCheckDependents, true);
    EXPECT_TRUE(members.passed) << members.texts;
}

// One fault per row, on top of the sound project: what the check reports, the faulty attributes and the verdict;
// then that a check leaves the saved files as they were, and that a repair mends the fault for good.
struct Row {
    // Serves as the printed parameter and, through RowName, as the test's name, so two rows must
    // still differ once other characters have become underscores.
    const char* what;
    // Puts the fault into the fixture's project and returns the entity to check. It runs inside
    // the test, after SetUp; the table itself is built before any fixture exists.
    std::function<KvBase(BaseCheck&)> breakIt;
    // The exact ids in the order of reporting, with repeats: a finding made twice is listed twice.
    Ids ids;
    // Attributes that must be among the blamed ones. Further names are allowed, and an empty list
    // tests nothing.
    Names names;
    const char* text; // a piece of the report
    // When true, the test goes on to repair and expects a check without findings afterwards; when
    // false it ends once the check has proved to change nothing.
    bool repairable;
};

const Row rows[] = {
    {"four dimensions",
     [](BaseCheck& b) {
         auto& r = b;
         // grid2 is [4][5] already, so two more dimensions make four where three are allowed.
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
         // The type brings [3] and the instance adds its own [2]; it is the own dimension on top
         // of an array type that is refused.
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
         // arr has three elements, so the indices run from 0 to 2 and 3 is the first one past the
         // end. The bad index gives two findings: the index itself, then the member as
         // superfluous.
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
         // The minus sign is read as part of the index, so this gives the same two findings as an
         // index that is too high, and not the single one of a name without an index.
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
         // The name holds no index, so there is nothing to hold against the range and only the
         // superfluous member is reported.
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
         // An instance without dimensions has no elements, so even [0] is forbidden. A single one
         // gives this id; two or more give one collective finding, as
         // ElementsOfAScalarAreForbiddenAndDeletedTogether shows.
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
         // Nested and listed by hand instead of through Listed, so that the member has the right
         // name and place but stands for no definition.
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
         // The name fits member a of S while the definition is that of grid, so the name alone
         // does not satisfy the check.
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
         // The reverse of the row before: the definition belongs to S, but S has no member called
         // zz.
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
         // The entity is listed in inst without being nested in it. The same id comes twice, and
         // the exact comparison of ids holds both.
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
         // Nested in inst but never listed, the opposite of the global entity above.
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
         // The order matters: the entity is listed first and removed afterwards, so the list keeps
         // a reference to something that no longer exists. The report can still name it.
         KvBase gone = r.Global("gone");
         r.Arr().GetCompoundMembers().AddBase(gone);
         gone.GetEntityPtr()->GetManager()->RemoveEntity(gone.GetEntityPtr()->Key());
         return r.Arr();
     },
     {Msg::SuperfluousCompoundMember, Msg::SuperfluousCompoundMember},
     {},
     "gone",
     true},
    {"a removed entity among the members of a struct",
     [](BaseCheck& b) {
         // The same dangling reference as in the array row, but in a struct the first finding is
         // MemberNotLocal, and the text puts the lost entity under the instance as inst.gone.
         KvBase gone = b.Global("gone");
         b.Inst().GetCompoundMembers().AddBase(gone);
         gone.GetEntityPtr()->GetManager()->RemoveEntity(gone.GetEntityPtr()->Key());
         return b.Inst();
     },
     {Msg::MemberNotLocal, Msg::SuperfluousCompoundMember},
     {},
     "inst.gone is not local",
     true},
    {"a static type",
     [](BaseCheck& b) {
         auto& r = b;
         KvBase type = r.Typedef("A4", r.IntType(), 4);
         // An instance may be static, as the next row's use of the flag shows; on a type the
         // attribute must have no value.
         type.SetIsStatic(true);
         return type;
     },
     {Msg::MustNotHaveValue},
     {"isStatic"},
     "'isStatic' must not have a value",
     false},
    {"a static instance with a declaration file",
     [](BaseCheck& b) {
         // The instance has a region, so the clash between being static and having a declaration
         // file is the only finding, and both attributes are blamed for it.
         KvBase x = b.Placed(b.IntType(), "hidden");
         x.SetIsStatic(true);
         x.SetDeclFile(b.Make<KvCFile>(KvVorl::cFile, "hidden.h"));
         return x;
     },
     {Msg::StaticWithDeclFile},
     {"isStatic", "declFile"},
     "has a declaration file and is static",
     false},
    {"no memory region",
     [](BaseCheck& b) { return b.Instance(b.IntType(), "nowhere"); },
     {Msg::NoMemoryRegion},
     {"memoryRegion"},
     "has no memory region",
     false},
    {"two sections of one tree around the declaration",
     [](BaseCheck& b) {
         // inner is local to outer, so both lead to the root outer. The report therefore names the
         // second as outer.inner.
         KvSourceSection outer = b.Section("outer");
         KvSourceSection inner = b.Section("inner", &outer);
         KvAttributeArray<KvSourceSection> sides = b.Inst().GetSourceSections(KvVorl::declFile);
         sides.Add(outer);
         sides.Add(inner);
         return b.Inst();
     },
     {Msg::SectionsSameRoot},
     {"sourceSection"},
     "the sourceSections <outer> and <outer.inner> must not have the same root",
     false},
    {"a section variable that the instance cannot give",
     [](BaseCheck& b) {
         // The variable stands for the size of an axis, and inst is a struct instance. The blame
         // falls on the section's text as well as on the attribute that ties the section to inst.
         KvSourceSection sized = b.Section("sized");
         sized.SetBeginSection("/* $THIS.AXISSIZE$ points */");
         b.Inst().GetSourceSections(KvVorl::defFile).Add(sized);
         return b.Inst();
     },
     {Msg::SectionVariableUnresolved},
     {"beginSection", "sourceSection"},
     "can't be resolved (Only applicable for axes)",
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

// GoogleTest finds this by argument-dependent lookup and prints the row's description; without it
// a failure would show the raw bytes of the struct.
void PrintTo(const Row& row, std::ostream* out) { *out << row.what; }

// Joins the fixture with the parameter, so every row gets a fresh project and no fault carries
// over to the next.
class BaseCheckRows : public BaseCheck, public ::testing::WithParamInterface<Row> {};

TEST_P(BaseCheckRows, ReportedAndRepairedForGood) {
    const Row& row = GetParam();
    // The fault goes in before the first snapshot, otherwise it would itself count as a change
    // made by the check.
    KvBase broken = row.breakIt(*this);
    const auto before = Saved();

    const Outcome out = Check(broken);
    EXPECT_EQ(out.ids, row.ids) << out.texts;
    EXPECT_EQ(out.passed, row.ids.empty()) << out.texts;
    EXPECT_TRUE(Contains(out.texts, row.text)) << out.texts;
    // Looks for each expected name only, so that extra blamed attributes do not fail the row.
    for (const std::string& name : row.names)
        EXPECT_NE(std::find(out.names.begin(), out.names.end(), name), out.names.end()) << name;
    EXPECT_EQ(Saved(), before) << "a check without repair changed the project";
    if (!row.repairable)
        return;

    // The findings of the repair run are not compared, since what it reports differs from the
    // plain check; the state it leaves is judged below.
    Check(broken, basicAndLimits, true);
    const auto repaired = Saved();
    // Checked without the repair flag, so the project must be in order as it stands and not just
    // be mended again on the way.
    const Outcome after = Check(broken);
    EXPECT_EQ(after.ids, Ids{}) << after.texts;
    EXPECT_TRUE(after.passed);
    // A repair of a mended project must be without effect: the files have to equal those saved
    // after the first one.
    Check(broken, basicAndLimits, true);
    EXPECT_EQ(Saved(), repaired) << "a second repair changed the project";
}

// GoogleTest accepts only letters, digits and underscores in the name of a parameterised test.
// "not a C name" becomes not_a_C_name and "a bit-field width" begins a_bit_field_width.
std::string RowName(const ::testing::TestParamInfo<Row>& info) {
    std::string name;
    for (const char* c = info.param.what; *c; ++c)
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    // The cast in the loop above is needed because isalnum is undefined for negative values, which
    // a plain char can hold.
    return name;
}

INSTANTIATE_TEST_SUITE_P(OneFault, BaseCheckRows, ::testing::ValuesIn(rows), RowName);

// ---------------------------------------------------------------------------------------------------------------

TEST_F(BaseCheck, AStructThatHoldsItselfIsReportedAndNotEntered) {
    // The direct case: the struct has a member of its own type.
    KvBase self = Top(KvVorl::cTag, "Self");
    self.SetEnum(KvVorl::kind, KvVorl::cKind, KvVorl::kv_struct);
    AddMember(self, "me", self);
    // The three structs start with int members, because the types they need do not exist yet.
    // Setting the types afterwards closes the ring: A.b is a B, B.c is a C and C.a is an A again.
    KvBase a = Struct("A", "b", intType), b = Struct("B", "c", intType), c = Struct("C", "a", intType);
    Definition(a, "b").SetType(b);
    Definition(b, "c").SetType(c);
    Definition(c, "a").SetType(a);
    const KvBase selfInst = Placed(self, "selfInst"), aInst = Placed(a, "aInst");
    // With jbError the finding fails the check, with jbInformation it is accepted and the check
    // passes. In both cases the walk has to come to an end, so accepting the report must not lead
    // it back into the ring.
    for (int answer : {jbError, jbInformation}) {
        SCOPED_TRACE(answer);
        for (const auto& [instance, id] :
             {std::pair{selfInst, Msg::MemberOfItself}, {aInst, Msg::IndirectMemberOfItself}}) {
            recorder.Clear();
            recorder.answer = answer;
            KvINames names;
            // Called directly, because Check would force the answer to jbError. The copy gives a
            // handle that is not const, which the bound name is.
            const bool passed = KvBase(instance).CheckVirtual(basicAndLimits, names, KvICheckOptions(false), "");
            recorder.answer = jbInformation;
            const Ids ids = recorder.Ids();
            // Searched for and not compared as a whole list, so other findings along the ring do
            // not disturb the test.
            EXPECT_NE(std::find(ids.begin(), ids.end(), id), ids.end()) << recorder.All();
            EXPECT_EQ(passed, answer == jbInformation) << recorder.All();
        }
    }
    // The tags' own checks walk the same members.
    for (const auto& [tag, id] : {std::pair{self, Msg::MemberOfItself}, {a, Msg::IndirectMemberOfItself}}) {
        const Outcome out = Check(tag);
        EXPECT_NE(std::find(out.ids.begin(), out.ids.end(), id), out.ids.end()) << out.texts;
        EXPECT_FALSE(out.passed);
    }
    // Through a pointer the struct holds another object, not itself.
    KvBase list = Top(KvVorl::cTag, "List");
    list.SetEnum(KvVorl::kind, KvVorl::cKind, KvVorl::kv_struct);
    // The member is a cPointer typed by List. It refers to the struct without containing it, so
    // the check must have no findings.
    KvBase next = Nested(list, KvVorl::cPointer, "next");
    next.SetType(list);
    KvBaseMembers(list.GetEntityPtr()->Attribute(KvVorl::members)).AddBase(next);
    const Outcome out = Check(Placed(list, "head"));
    EXPECT_EQ(out.ids, Ids{}) << out.texts;
}

TEST_F(BaseCheck, ReferrersAreCheckedAgainThroughTheirTypes) {
    // Builds two levels of referrers: direct is typed by Number itself, while indirect is typed by
    // Pair, which is typed by Number.
    KvBase number = Typedef("Number", intType, 2);
    KvBase pair = CBase("Pair");
    pair.SetTypedef(true);
    pair.SetType(number);
    Instance(number, "direct"); // no memory region: 2102 when it is checked
    Instance(pair, "indirect"); // reached through Pair's own referrers
    KvBase pointer = Top(KvVorl::cPointer, "toNumber");
    pointer.SetPathEntity(KvVorl::init, number); // no re-check through init
    auto count = [](const Outcome& out, std::uint32_t id) { return std::count(out.ids.begin(), out.ids.end(), id); };

    // The dependents bit is missing, so the check stays with Number and neither instance is looked
    // at.
    EXPECT_EQ(count(Check(number, basicAndLimits), Msg::NoMemoryRegion), 0);
    const Outcome out = Check(number, basicAndLimits | kvCheckDependents);
    // One finding for direct and one for indirect, which shows that the re-check goes on through
    // Pair.
    EXPECT_EQ(count(out, Msg::NoMemoryRegion), 2) << out.texts;
    EXPECT_TRUE(Contains(out.texts, "direct has no memory region")) << out.texts;
    EXPECT_TRUE(Contains(out.texts, "indirect has no memory region")) << out.texts;
    EXPECT_FALSE(Contains(out.texts, "toNumber")) << out.texts;
    EXPECT_FALSE(out.passed);

    number.SetIsStatic(true); // a fault of its own: its referrers are not checked
    const Outcome failed = Check(number, basicAndLimits | kvCheckDependents);
    // The exact list proves the stop: had the referrers been visited, their two NoMemoryRegion
    // findings would follow.
    EXPECT_EQ(failed.ids, Ids{Msg::MustNotHaveValue}) << failed.texts;
}

TEST_F(BaseCheck, ElementsMatchTheValidCombinationsOfTheCriteria) {
    // Makes a criterion whose values are named after it with a running number, as gear0 and gear1.
    // Each value is nested in the criterion and also referenced under criterionValue, where the
    // test fetches it by position.
    auto criterion = [this](const std::string& name, std::int32_t values) {
        KvRoot c = Make<KvRoot>(KvVorl::varCriterion, name);
        for (std::int32_t v = 0; v < values; ++v)
            c.AddEntity(KvVorl::criterionValue, c.GetEntityPtr()->AddEntity({KvVorl::varCriterionValue,
                                                                             S((name + std::to_string(v)).c_str())}));
        return c;
    };
    const KvRoot gear = criterion("gear", 2), engine = criterion("engine", 3);
    KvBase x = Placed(intType, "x");
    // Without criteria there is nothing to match, so the check passes although x has no
    // dimensions; the null names argument is accepted here.
    EXPECT_TRUE(x.CheckVarCriterion(nullptr, nullptr)) << "no criteria";
    x.AddEntity(KvVorl::varCriterion, gear.GetEntityPtr());
    x.AddEntity(KvVorl::varCriterion, engine.GetEntityPtr());
    KvRoot gear0(gear.GetEntity(KvVorl::criterionValue, 0), true),
        engine2(engine.GetEntity(KvVorl::criterionValue, 2), true);
    // Two gears and three engines give 2 * 3 = 6 combinations. Forbidding gear0 with engine2 takes
    // one away and leaves 5.
    gear0.AddEntity(KvVorl::forbiddenComb, engine2.GetEntityPtr());
    recorder.answer = jbError;
    // The first number tells from how many sides the ban is stated. Stated by gear0 alone, 6 - 1 =
    // 5 elements are right; stated by engine2 as well, the expected size is 4.
    for (const auto& [stated, elements, ok] : {std::tuple{1, 5, true}, {1, 6, false}, {2, 4, true}, {2, 5, false}}) {
        // Runs in the third round only; the size test keeps the fourth from adding the ban again.
        // The ban then stays, so the rows with 1 have to come before those with 2.
        if (stated == 2 && engine2.GetSize(KvVorl::forbiddenComb) == 0)
            engine2.AddEntity(KvVorl::forbiddenComb, gear0.GetEntityPtr());
        // AddInteger appends, so the size of the round before must go first or x would get a
        // second dimension.
        x.RemoveValues(KvVorl::arraySize);
        x.GetArraySize().AddInteger(elements);
        recorder.Clear();
        KvINames names;
        EXPECT_EQ(x.CheckVarCriterion(nullptr, &names), ok) << stated << " " << elements;
        // The attribute is blamed exactly when the check fails.
        EXPECT_EQ(names.Find(KvVorl::varCriterion), !ok);
        if (!ok) {
            EXPECT_TRUE(Contains(recorder.All(), "Array size (" + std::to_string(elements) + ")")) << recorder.All();
        }
    }
    recorder.answer = jbInformation;
}

TEST_F(BaseCheck, MappingSchemesFitTheirUsers) {
    // The sizes of 2 and 4 bytes are the ones quoted in the expected texts.
    KvBase word = Number("word", 2, false), longWord = Number("longWord", 4, false);
    // An empty symbol or an empty handle leaves its attribute unset, so each case carries just the
    // one property it is about.
    auto scheme = [this](const std::string& name, JbSymbol flag, const KvBase& dataType) {
        KvMappingScheme m = Make<KvMappingScheme>(KvVorl::mappingSchemeCBase, name);
        if (flag)
            m.SetBoolean(flag, true);
        if (dataType.GetEntityPtr())
            m.SetEntity(KvVorl::dataType, dataType.GetEntityPtr());
        return m;
    };
    struct Case {
        KvMappingScheme scheme;
        KvBase type;
        Ids ids;
        const char* text;
    };
    // text on a single word breaks two rules at once: its elements have 2 bytes and it is no
    // array. narrow puts 2 bytes where 4 are needed, while wide, with 4 for 2, is allowed and
    // expects nothing.
    const Case cases[] = {
        {scheme("text", KvVorl::isAscii, {}),
         word,
         {Msg::AsciiElemSizeNotOne, Msg::SchemeNeedsArray},
         "elem size (2 byte)"},
        {scheme("block", KvVorl::isValBlk, {}), word, {Msg::SchemeNeedsArray}, "but is no array"},
        {scheme("narrow", {}, word), longWord, {Msg::DataTypeTooSmall}, "(2 byte instead of 4 byte)"},
        {scheme("wide", {}, longWord), word, {}, ""},
    };
    for (const Case& c : cases) {
        // Named after the scheme, as in user_text, so the users of the four cases do not collide.
        KvBase user = Placed(c.type, "user_" + c.scheme.InstanceName().Str());
        user.SetMappingScheme(c.scheme);
        const Outcome out = Check(user);
        EXPECT_EQ(out.ids, c.ids) << out.texts;
        EXPECT_TRUE(Contains(out.texts, c.text)) << out.texts;
        // The same user with the same scheme, checked without the limits bit, gives no findings.
        EXPECT_EQ(Check(user, kvCheckBasic).ids, Ids{}) << "the scheme is judged with the advanced rules";
    }
}

TEST_F(BaseCheck, AnAsciiArrayTypeCountsItsLengthOnBothSides) {
    KvBase character = Number("character", 1, false);
    KvMappingScheme text = Make<KvMappingScheme>(KvVorl::mappingSchemeCBase, "text");
    text.SetBoolean(KvVorl::isAscii, true);
    // The type is [3][10] with an ASCII scheme on characters of one byte, and the scheme is set on
    // the type, not on the instances.
    KvBase names = Typedef("Names", character, 3);
    names.GetArraySize().AddInteger(10);
    names.SetMappingScheme(text);
    EXPECT_EQ(Check(Placed(names, "labels")).ids, Ids{}) << recorder.All();
    // Repeating the text length of 10 does not excuse own dimensions: [2][10] on a type of [3][10]
    // is still reported as an array from an array type.
    KvBase fewer = Placed(names, "fewer");
    fewer.GetArraySize().AddInteger(2);
    fewer.GetArraySize().AddInteger(10);
    EXPECT_EQ(Check(fewer).ids, Ids{Msg::ArrayOfArrayType}) << recorder.All();
}

TEST_F(BaseCheck, CalibrationFunctionsAreUsedOnce) {
    const KvCalFunction f = Make<KvCalFunction>(KvVorl::calFunction, "F"),
                        g = Make<KvCalFunction>(KvVorl::calFunction, "G");
    // local gives x the function F as its local one. defining gives it a defined function: G
    // beside a local F, otherwise F.
    struct Case {
        bool local, defining;
        std::vector<KvCalFunction> references;
        Ids ids;
    };
    // x is no online entity, so the local cases begin with LocalFunctionNotOnline. With F defined
    // and F, G, F referenced, the two references to F give two findings and G none; a reference to
    // G alone is fine.
    const Case cases[] = {
        {true, false, {}, {Msg::LocalFunctionNotOnline}},
        {true, true, {}, {Msg::LocalFunctionNotOnline, Msg::LocalAndDefFunction}},
        {true, false, {g}, {Msg::LocalFunctionNotOnline, Msg::LocalFunctionReferenced}},
        {false, true, {f, g, f}, {Msg::FunctionDefAndRef, Msg::FunctionDefAndRef}},
        {false, true, {g}, {}},
    };
    int n = 0;
    for (const Case& c : cases) {
        // The running number keeps the instances apart, since all of them stay in the same
        // project.
        KvBase x = Placed(intType, "x" + std::to_string(n++));
        if (c.local)
            x.SetCalFunctionLocal(f);
        if (c.defining)
            x.SetCalFunction(c.local ? g : f);
        for (const KvCalFunction& r : c.references)
            x.AddCalFunctionRef(r);
        const Outcome out = Check(x);
        EXPECT_EQ(out.ids, c.ids) << out.texts;
    }
}

// An instance without functions of its own takes those of its type; its own hide the type's.
TEST_F(BaseCheck, CalibrationFunctionsComeAlongTheTypeChain) {
    const KvCalFunction f = Make<KvCalFunction>(KvVorl::calFunction, "F"),
                        g = Make<KvCalFunction>(KvVorl::calFunction, "G");
    // arrange receives the fresh type and an instance of it, and spreads the functions over the
    // two.
    struct Case {
        const char* what;
        std::function<void(KvBase& type, KvBase& x)> arrange;
        Ids ids;
    };
    // In the third case the type has G and x has F, and F is also referenced. The clash appears
    // only if x's own function counts and not the type's. In the last case the inherited F and the
    // referenced G differ, so nothing is reported.
    const Case cases[] = {
        {"the type's function, referenced again",
         [&](KvBase& type, KvBase& x) {
             type.SetCalFunction(f);
             x.AddCalFunctionRef(f);
         },
         {Msg::FunctionDefAndRef}},
        {"the type's local function",
         [&](KvBase& type, KvBase&) { type.SetCalFunctionLocal(f); },
         {Msg::LocalFunctionNotOnline}},
        {"the own function before the type's",
         [&](KvBase& type, KvBase& x) {
             type.SetCalFunction(g);
             x.SetCalFunction(f);
             x.AddCalFunctionRef(f);
         },
         {Msg::FunctionDefAndRef}},
        {"the type's function, another referenced",
         [&](KvBase& type, KvBase& x) {
             type.SetCalFunction(f);
             x.AddCalFunctionRef(g);
         },
         {}},
    };
    int n = 0;
    for (const Case& c : cases) {
        KvBase type = CBase("T" + std::to_string(n));
        type.SetTypedef(true);
        type.SetType(intType);
        // The type and its instance share a number, so the counter moves on only here.
        KvBase x = Placed(type, "x" + std::to_string(n++));
        c.arrange(type, x);
        const Outcome out = Check(x);
        EXPECT_EQ(out.ids, c.ids) << c.what << "\n" << out.texts;
    }
}

TEST_F(BaseCheck, QuietMembersAreMendedWithoutAWord) {
    // Two kinds of bad member: one without an index and one whose index 7 lies beyond the three
    // elements. In the standard environment the table's rows expect findings for such members;
    // here they vanish silently.
    Listed(arr, "loose", intType);
    Listed(arr, "[7]", arr);
    const Outcome out = Check(arr, basicAndLimits, true, KvICheckOptions::quietMembers);
    EXPECT_EQ(out.ids, Ids{}) << out.texts;
    EXPECT_TRUE(out.passed);
    // The empty list shows that the repair did its work even though nothing was reported.
    EXPECT_EQ(arr.GetCompoundMembers().Size(), 0u);
}

TEST_F(BaseCheck, ElementsOfAnArrayOfUnknownSizeStay) {
    // The define holds text and no number, so the size of the array cannot be told.
    KvCDefine text = Make<KvCDefine>(KvVorl::cDefine, "TEXT");
    text.SetStringValue("abc");
    KvBase unsized = Placed(intType, "unsized");
    unsized.GetArraySize().AddCDefine(text);
    // With the size unknown, the index 1 can be neither right nor wrong, and a repair must not
    // delete the element.
    Listed(unsized, "[1]", unsized);
    // The outcome is left aside; what counts is that the element can still be found afterwards.
    Check(unsized, basicAndLimits, true);
    KvBase element;
    EXPECT_TRUE(unsized.GetCompoundMember(element, KvVorl::cBase, S("[1]"))) << recorder.All();
}

TEST_F(BaseCheck, TagAndCalibrationMembersAreLocal) {
    // A member of S that belongs to T.
    KvBase stranger = Nested(t, KvVorl::cBase, "y");
    stranger.SetType(intType);
    KvBaseMembers(s.GetEntityPtr()->Attribute(KvVorl::members)).AddBase(stranger);
    // y is nested in T but listed in S, so it is local to another owner than the one that lists
    // it.
    Outcome out = Check(s);
    EXPECT_EQ(out.ids, Ids{Msg::MemberNotLocal}) << out.texts;
    EXPECT_TRUE(Contains(out.texts, "is not local to the struct/union/array \n")) << out.texts;

    KvBase colour = Top(KvVorl::cTag, "Colour");
    colour.SetEnum(KvVorl::kind, KvVorl::cKind, KvVorl::kv_enum);
    // The enumerator is nested in inst. Seen through an instance of the enum this gives
    // EnumeratorNotGlobal, whereas a check of such a tag itself gives MemberNotLocal, as the next
    // test shows.
    KvBase red = Nested(inst, KvVorl::cEnumerator, "red");
    KvBaseMembers(colour.GetEntityPtr()->Attribute(KvVorl::members)).AddBase(red);
    out = Check(Placed(colour, "paint"));
    EXPECT_EQ(out.ids, Ids{Msg::EnumeratorNotGlobal}) << out.texts;

    // Region, type and scheme are set so that the calibration member nested in inst is the only
    // thing left to report.
    KvBase measurement = Top(KvVorl::online, "m");
    measurement.SetMemoryRegion(region);
    measurement.SetType(intType);
    measurement.SetMappingScheme(Make<KvMappingScheme>(KvVorl::mappingSchemeOnline, "plain"));
    measurement.GetCalMembers().AddBase(Nested(inst, KvVorl::cBase, "elsewhere"));
    out = Check(measurement);
    EXPECT_EQ(out.ids, Ids{Msg::OnlineUnionMemberNotLocal}) << out.texts;
}

TEST_F(BaseCheck, AnEnumTagNamesOnlyGlobalEnumerators) {
    // The rule of a struct's own list reports a member that is local elsewhere; an enum has no such rule, and
    // the base check reports it, once.
    KvBase colour = Top(KvVorl::cTag, "Colour");
    colour.SetEnum(KvVorl::kind, KvVorl::cKind, KvVorl::kv_enum);
    KvBaseMembers(colour.GetEntityPtr()->Attribute(KvVorl::members)).AddBase(Nested(inst, KvVorl::cEnumerator, "red"));
    const Outcome out = Check(colour);
    EXPECT_EQ(out.ids, Ids{Msg::MemberNotLocal}) << out.texts;
    EXPECT_TRUE(Contains(out.texts, "struct/union or array member cEnumerator red is not local")) << out.texts;
    EXPECT_FALSE(out.passed);
    EXPECT_EQ(Check(colour, kvCheckBasic).ids, Ids{}) << "a rule of level bit 1";
}

TEST_F(BaseCheck, TheSectionsAroundAnEntityAreCheckedAtTheirLevels) {
    KvSourceSection outer = Section("outer");
    KvSourceSection inner = Section("inner", &outer);
    KvBase typed = Typedef("A2", intType, 2);
    // The rule is tried on an instance and on a type, and the range holds copies of the handles,
    // through which the sections reach the entities themselves.
    for (KvBase entity : {inst, typed}) {
        KvAttributeArray<KvSourceSection> sides = entity.GetSourceSections(KvVorl::declFile);
        sides.Add(outer);
        sides.Add(inner);
    }
    struct Case {
        std::int32_t level;
        bool reported;
    };
    // The pair of sections is reported at the basic and the dependents level, but not with the
    // limits bit alone or together with the member bit.
    for (const Case& c : {Case{kvCheckBasic, true}, Case{kvCheckDependents, true}, Case{kvCheckLimits, false},
                          Case{kvCheckMember | kvCheckLimits, false}}) {
        for (const KvBase& entity : {inst, typed}) {
            const Outcome out = Check(entity, c.level);
            // Compares two truth values: where a report is expected, the list must hold this one
            // id; where none is, the list must merely be something else.
            EXPECT_EQ(out.ids == Ids{Msg::SectionsSameRoot}, c.reported) << c.level << out.texts;
        }
    }
    // The rules after a failed one in the rules of instances do not run.
    inst.RemoveValues(KvVorl::memoryRegion);
    // The sections on inst are still in conflict, yet only the missing region is reported, because
    // it is found first.
    EXPECT_EQ(Check(inst, kvCheckBasic).ids, Ids{Msg::NoMemoryRegion});
}

TEST_F(BaseCheck, AnEmptySectionContainerIsANoticeThatARepairRemoves) {
    KvSourceSection plain = Section("plain");
    // Adding a section and removing it again leaves its container behind, which is the state under
    // test. The assertion below stops the test if that does not hold.
    inst.GetSourceSections(KvVorl::declFile).Add(plain);
    inst.GetSourceSections(KvVorl::declFile).Remove(0);
    ASSERT_EQ(inst.GetSize(KvVorl::sourceSection), 1u);
    Outcome out = Check(inst);
    EXPECT_EQ(out.ids, Ids{Msg::EmptySectionContainer}) << out.texts;
    // Check answers jbError, so the pass shows that the answer to this notice does not enter the
    // verdict.
    EXPECT_TRUE(out.passed) << "a notice does not fail the check";
    EXPECT_EQ(inst.GetSize(KvVorl::sourceSection), 1u);
    // The section rule is given the repair flag alone: the quiet environment of members does not reach it.
    out = Check(inst, basicAndLimits, true, KvICheckOptions::quietMembers);
    EXPECT_EQ(out.ids, Ids{Msg::EmptySectionContainer}) << out.texts;
    EXPECT_TRUE(Contains(out.texts, "sourceSection container -> container deleted!")) << out.texts;
    EXPECT_EQ(inst.GetSize(KvVorl::sourceSection), 0u);
    // With the container gone, a further repair has nothing to report.
    EXPECT_EQ(Check(inst, basicAndLimits, true).ids, Ids{});
}

// An axis of four points in the memory region.
KvBase Axis4(BaseCheck& b, const std::string& name) {
    // A free function, so it works through the fixture's public helpers. Size, region, type and
    // scheme are all set, so that the axis alone gives no findings and a test can add values to
    // it.
    KvBase axis = b.TopOf(KvVorl::axis, name);
    // The size is written straight through the attributes, as an embedded integer entity with the
    // value 4.
    axis.GetEntityPtr()
        ->Attribute(KvVorl::axisSize)
        ->SetEmbedded(0, {KvVorl::integer, KvVorl::null})
        ->Attribute(KvVorl::value)
        ->SetLong(0, 4);
    axis.SetMemoryRegion(b.region);
    axis.SetType(b.IntType());
    axis.SetMappingScheme(b.AxisScheme());
    return axis;
}

TEST_F(BaseCheck, ARepairStoresOnlyTheEntitysOwnNumbersInTheirShortestForm) {
    KvBase own = Axis4(*this, "own");
    KvValInt row = own.GetValue().AddVal(KvVorl::valInt).GetValInt();
    // Four values for four points. The last three are equal, so the shortest form is 5, 7, where
    // the final 7 stands for the rest.
    for (std::int32_t v : {5, 7, 7, 7})
        row.Add(v);
    KvBase shape = Axis4(*this, "shape");
    shape.SetTypedef(true);
    KvValInt shapeRow = shape.GetValue().AddVal(KvVorl::valInt).GetValInt();
    shapeRow.Add(1);
    shapeRow.Add(1);
    KvBase inherits = Axis4(*this, "inherits");
    // Replaces the int type from Axis4, so the axis now takes its values from shape and has none
    // of its own.
    inherits.SetType(shape);
    KvCDefine three = Make<KvCDefine>(KvVorl::cDefine, "THREE");
    three.SetIntValue(3);
    KvBase named = Axis4(*this, "named");
    named.GetValue().AddCDefine(three);

    const auto before = Saved();
    // A check without repair accepts the long form, the inherited value and the define, and leaves
    // the files alone.
    for (KvBase axis : {own, inherits, named})
        EXPECT_EQ(Check(axis).ids, Ids{}) << recorder.All();
    EXPECT_EQ(Saved(), before);

    for (KvBase axis : {own, inherits, named})
        Check(axis, basicAndLimits, true);
    EXPECT_EQ(own.GetValue().GetVal(0).GetValInt().Size(), 2u) << "trailing repeats are left out";
    // Asks for the axis's own attribute, since a lookup through the type would find the value of
    // shape and prove nothing.
    EXPECT_FALSE(inherits.GetEntityPtr()->ConstOwnAttribute(KvVorl::value)) << "an inherited value stays inherited";
    EXPECT_TRUE(named.GetValue().IsCDefine(0)) << "a define stays named";
    const auto repaired = Saved();
    // A second repair of the three axes has to leave the files of the first one unchanged.
    for (KvBase axis : {own, inherits, named})
        Check(axis, basicAndLimits, true);
    EXPECT_EQ(Saved(), repaired);
}

// The values that an instance takes from its type are judged as its own would be, and its own hide the type's.
TEST_F(BaseCheck, AnInheritedValueIsJudgedAndAnOwnOneHidesIt) {
    KvBase shape = Axis4(*this, "shape");
    shape.SetTypedef(true);
    // 1e20 is beyond the range of even a 64-bit integer, about 1.8e19 unsigned, so it cannot fit
    // the axis's int type.
    shape.GetValue().AddVal(KvVorl::valReal).GetValReal().Add(1e20);
    KvBase inherits = Axis4(*this, "inherits");
    inherits.SetType(shape);
    const Outcome inherited = Check(inherits);
    // Only asks that something is reported, without fixing which id it is.
    EXPECT_FALSE(inherited.ids.empty()) << inherited.texts;
    EXPECT_FALSE(inherited.passed);
    KvBase hides = Axis4(*this, "hides");
    hides.SetType(shape);
    KvValInt own = hides.GetValue().AddVal(KvVorl::valInt).GetValInt();
    // The own value 1 fits, so a clean result shows that the 1e20 of the type was not judged for
    // this axis.
    own.Add(1);
    const Outcome hidden = Check(hides);
    EXPECT_EQ(hidden.ids, Ids{}) << hidden.texts;
    EXPECT_TRUE(hidden.passed);
}

// A global entity named like an element, which lists itself, would be entered again and again as its own element.
TEST_F(BaseCheck, AGlobalUnderAnIndexNameIsNoElementOfTheArray) {
    // The name looks like the first element, and with a size of 2 the index 0 is in range. Only
    // its place as a global entity shows that it is no element.
    KvBase self = Global("[0]");
    self.SetType(intType);
    self.GetArraySize().AddInteger(2);
    self.GetCompoundMembers().AddBase(self);
    const Outcome out = Check(self);
    EXPECT_NE(std::find(out.ids.begin(), out.ids.end(), Msg::ArrayMemberNotLocal), out.ids.end()) << out.texts;
    EXPECT_FALSE(out.passed);
    // No repair was asked for, so the entry must still be in the list.
    EXPECT_EQ(self.GetCompoundMembers().Size(), 1u);
}

TEST_F(BaseCheck, ElementsOfAScalarAreForbiddenAndDeletedTogether) {
    KvBase scalar = Placed(intType, "scalar");
    Listed(scalar, "[0]", scalar);
    Listed(scalar, "[1]", scalar);
    Outcome out = Check(scalar);
    // Two elements give one finding with the count and one element as an example, instead of a
    // finding for each.
    EXPECT_EQ(out.ids, Ids{Msg::ForbiddenLocalInstances}) << out.texts;
    EXPECT_TRUE(Contains(out.texts, "2 forbidden local instances e. g. ")) << out.texts;
    EXPECT_TRUE(Contains(out.texts, "scalar[0]")) << out.texts;
    out = Check(scalar, basicAndLimits, true);
    // The repair also reports once, with the number of deleted members, and that report replaces
    // the one about forbidden instances.
    EXPECT_EQ(out.ids, Ids{Msg::SuperfluousMembersDeleted}) << out.texts;
    EXPECT_TRUE(Contains(out.texts, "2 invalid/superfluous compound member(s) deleted")) << out.texts;
    EXPECT_EQ(scalar.GetCompoundMembers().Size(), 0u);
}

TEST_F(BaseCheck, SomeTopLevelInstancesNeedNoMemory) {
    KvBase enumerator = Top(KvVorl::cEnumerator, "Red");
    KvBase axis = Top(KvVorl::axis, "virtualAxis");
    // A KvAxis is opened on the same entity just to set the flag, so the KvBase handle sees a
    // virtual axis.
    KvAxis(axis.GetEntityPtr(), true).SetIsVirtual(true);
    // Despite its name this is an ordinary instance of an array type; without own dimensions it is
    // checked at the end and gives no findings.
    KvBase pointer = Placed(Typedef("Three", intType, 3), "pointer");
    KvBase asPointer = Top(KvVorl::cPointer, "asPointer");
    asPointer.SetMemoryRegion(region);
    asPointer.SetType(Typedef("Four", intType, 4));
    // Own dimensions of [2] on a type of [4] would be refused for an ordinary instance, but on a
    // cPointer they count the pointers and not the arrays.
    asPointer.GetArraySize().AddInteger(2);
    for (KvBase entity : {enumerator, axis, asPointer}) {
        const Outcome out = Check(entity);
        // Only these two ids are ruled out; other findings on the three entities are not of
        // interest here.
        EXPECT_EQ(std::count(out.ids.begin(), out.ids.end(), Msg::NoMemoryRegion), 0) << out.texts;
        EXPECT_EQ(std::count(out.ids.begin(), out.ids.end(), Msg::ArrayOfArrayType), 0) << out.texts;
    }
    EXPECT_EQ(Check(pointer).ids, Ids{}) << "an array type without own dimensions";
}

TEST_F(BaseCheck, AnInterfaceDataTemplateIsUsedOnce) {
    KvBase measurement = Top(KvVorl::online, "speed");
    measurement.SetMemoryRegion(region);
    const KvRoot templ = Make<KvRoot>(KvVorl::ifDataTemplate, "XCP");
    const KvRoot other = Make<KvRoot>(KvVorl::ifDataTemplate, "CAN");
    // The third entry repeats the first template, and the one between shows that the repeat is
    // found without the two being neighbours.
    for (const KvRoot& used : {templ, other, templ})
        measurement.GetIfData().Add().SetEntity(KvVorl::kv_template, used.GetEntityPtr());
    const Outcome out = Check(measurement);
    EXPECT_EQ(std::count(out.ids.begin(), out.ids.end(), Msg::IfDataTemplateTwice), 1) << out.texts;
    EXPECT_TRUE(Contains(out.texts, "XCP' is used more than once")) << out.texts;
    // The first proxy of each template is checked against it (neither has a block), the second is not.
    EXPECT_EQ(std::count(out.ids.begin(), out.ids.end(), Msg::IfDataNoBlock), 2) << out.texts;
    EXPECT_NE(std::find(out.names.begin(), out.names.end(), "ifData"), out.names.end());
}

/// Raises an exception of the tool layer when the library reports `id`.
struct Raising : Recorder {
    // Has to be set before the object is installed as the notification.
    std::uint32_t id = 0;
    // Records the message before it throws, so the finding that caused the exception stays visible
    // in Ids. The exception is thrown as a pointer, so a handler has to catch it as one. Other
    // messages are accepted.
    int Message(int significance, int module, std::uint32_t message, const std::string& text, int help) override {
        Recorder::Message(significance, module, message, text, help);
        if (message == id)
            throw new JbException(76, 1, "raised while " + text);
        return jbInformation;
    }
};

TEST_F(BaseCheck, AnExceptionInTheCheckOfAReferrerIsReportedAndEndsTheRecheck) {
    KvBase number = Typedef("Number", intType, 2);
    // Both instances lack a region, so each would raise the exception if it were reached.
    Instance(number, "first");
    Instance(number, "second");
    Raising raising;
    raising.id = Msg::NoMemoryRegion;
    manager.SetNotification(&raising);
    KvINames names;
    const bool passed =
        number.CheckVirtual(kvCheckBasic | kvCheckLimits | kvCheckDependents, names, KvICheckOptions(false), "");
    // raising lives only in this test, so the manager must get the fixture's recorder back before
    // it goes out of scope.
    manager.SetNotification(&recorder);
    EXPECT_TRUE(passed) << "the report of the exception was accepted";
    // A single NoMemoryRegion followed by the caught exception shows that the second instance was
    // not checked any more.
    EXPECT_EQ(raising.Ids(), (Ids{Msg::NoMemoryRegion, Msg::ExceptionCaught})) << raising.All();
    EXPECT_TRUE(Contains(raising.All(), "Exception <raised while")) << raising.All();
    EXPECT_TRUE(Contains(raising.All(), "(inverse reference: cBase first)")) << raising.All();
}

TEST_F(BaseCheck, ATerminatingNotificationInTheCheckOfAReferrerIsNotSwallowed) {
    KvBase number = Typedef("Number", intType, 2);
    // The referrer's chain ends, but it lies deeper inside its enclosing entities than the walks may climb.
    KvBase enclosing = CBase("outer");
    // Nests a to e one inside the other, so the entity added next has six entities around it:
    // outer and these five.
    for (const char* name : {"a", "b", "c", "d", "e"})
        enclosing = Local(enclosing, KvVorl::cBase, name);
    KvBase looping = Local(enclosing, KvVorl::cBase, "looping");
    looping.SetType(number);
    // With the bound at 4, the six levels around looping are too many, and the walk up from it is
    // reported as CyclicTypeChain.
    TypeLevel bound(4);
    KvINames names;
    // A JbTerminate has to pass through the re-check to the caller, unlike the JbException in the
    // test before, which was caught there and turned into a report.
    EXPECT_THROW(
        number.CheckVirtual(kvCheckBasic | kvCheckLimits | kvCheckDependents, names, KvICheckOptions(false), ""),
        JbTerminate);
    // The finding was recorded before the exception left the check, so it can still be read here.
    const Ids ids = recorder.Ids();
    EXPECT_NE(std::find(ids.begin(), ids.end(), Msg::CyclicTypeChain), ids.end()) << recorder.All();
}

} // namespace
