/*
 * Exercises deletion through KvTransaction on a real project kept in a temporary directory. A
 * typical case builds a small graph of entities that refer to each other, saves it, attempts a
 * delete and then compares the saved files, the live handles and the recorded message ids. The
 * recorder is both log and scripted user: its answer to a message can turn a question into a
 * refusal. Plain deletes, semantic deletes and test-only runs are held to one rule, that an
 * operation takes effect whole or leaves no trace. Later cases cover removing one attribute from
 * many entities and the queries for unused functions and sections, and a seeded random run closes
 * the file.
 */
#include "kestrin/filesystem.h"
#include "kvedit/fixture.h"
#include "support/files.h"
#include "support/project.h"
#include "vorl/transaction.h"
#include "vorl/vorl.h"

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

using namespace vorltest;

namespace {

using Ids = std::vector<std::uint32_t>;

/// A recorder that refuses the messages it is told to, and can throw at one of them.
struct Refusing : Recorder {
    // Holds message ids of module 76 only; the same id from another module still gets the ordinary
    // answer.
    std::set<std::uint32_t> refused;
    // Zero is the resting value. A test that sets it must put it back before it saves again, or a
    // message raised by the save could throw as well.
    std::uint32_t throwAt = 0;
    int Message(int significance, int module, std::uint32_t id, const std::string& text, int n) override {
        // Recording comes before the throw and the refusal, so a test can still read the text of
        // the message that stopped the operation.
        Recorder::Message(significance, module, id, text, n);
        if (module == 76 && id == throwAt)
            throw std::runtime_error("refused at " + std::to_string(id));
        // An id in the refused set wins over `answer`, which the random test switches between
        // error and warning to refuse or accept everything at once.
        return module == 76 && refused.count(id) ? jbError : answer;
    }
};

// Member order matters here: path is initialised from temp, and manager takes the address of
// recorder. Destruction runs in reverse, so the manager goes while its recorder and the directory
// still exist.
class Deletion : public ::testing::Test {
protected:
    kestrintest::TempDir temp;
    std::string path = temp.Path() + "/project";
    Refusing recorder;
    KvManager manager{&recorder};

    void SetUp() override { ASSERT_TRUE(manager.New(path, false, false, true)) << recorder.All(); }

    // Adds the entity at the top level of the project and wraps it in T, so a test picks the
    // wrapper whose methods it needs, such as KvCFile or KvCalFunction.
    template <class T = KvRoot> T Make(JbSymbol kind, const std::string& name) {
        return T(manager.GetJbManager().AddEntity({kind, JbSymbol::Intern(name)}));
    }
    // Nests the entity below the parent but enters it in no member list. Tests that need the
    // parent to name the child as a member add that reference themselves.
    template <class T = KvRoot> T Child(const KvRoot& parent, JbSymbol kind, const std::string& name) {
        return T(parent.GetEntityPtr()->AddEntity({kind, JbSymbol::Intern(name)}));
    }
    // Writes the project out and returns the content on disk, so comparing two results shows any
    // change that would be saved. State held only in memory, such as an open undo record, does not
    // show here, which is why tests check IsUndoEnabled separately.
    std::map<std::string, std::string> Saved() {
        EXPECT_TRUE(manager.Save()) << recorder.All();
        return Snapshot(path);
    }
    // Reading also clears, so each call yields just the messages since the last one. A test that
    // wants the text afterwards has to use recorder.Ids() instead, because Text searches the same
    // list.
    Ids Reported() {
        Ids ids = recorder.Ids();
        recorder.Clear();
        return ids;
    }
    /// The text of the first message `id`; empty when there was none.
    std::string Text(std::uint32_t id) const {
        for (const auto& m : recorder.messages)
            if (m.id == id)
                return m.text;
        return "";
    }
    /// A conversion used by a parameter.
    std::pair<KvRoot, KvRoot> UsedConversion(const char* conversionName = "c", const char* parameterName = "p") {
        KvRoot conversion = Make(KvVorl::conversion, conversionName);
        KvRoot parameter = Make(KvVorl::parameter, parameterName);
        parameter.SetEntity(KvVorl::conversion, conversion.GetEntityPtr());
        return {conversion, parameter};
    }
    /// A protocol that needs the define it names: without it the protocol is incomplete.
    KvRoot ProtocolCounting(const KvRoot& define, const char* name = "rix") {
        KvRoot protocol = Make(KvVorl::rixProtocol, name);
        protocol.AddEntity(KvVorl::cylinderCount, define.GetEntityPtr());
        return protocol;
    }
};

TEST_F(Deletion, TheProjectAndItsUnitsAreNeverDeleted) {
    KvRoot project = Make(KvVorl::project, "engine");
    KvRoot unit(*manager.GetJbManager().EntityBegin(KvVorl::configurationUnit), true);
    ASSERT_TRUE(project.IsValid() && unit.IsValid());
    // Two entities, two kinds of delete and two modes make eight calls. Each must report 4011
    // exactly once, so a test-only run is as outspoken as a real one.
    for (KvRoot entity : {project, unit})
        for (bool semantic : {false, true})
            for (bool testOnly : {true, false}) {
                EXPECT_FALSE(semantic ? KvTransaction::SemDelete(entity, testOnly)
                                      : KvTransaction::Delete(entity, testOnly));
                EXPECT_EQ(Reported(), Ids{4011});
                EXPECT_TRUE(entity.IsValid());
            }
}

// Contrasts the two deletes on one reference: the plain one reports 1911 and stops, the semantic
// one removes the reference from the parameter and then the conversion.
TEST_F(Deletion, APlainDeleteRefusesAUsedConversionAndASemanticOneTakesItsUsersAlong) {
    auto [conversion, parameter] = UsedConversion();
    const auto before = Saved();
    EXPECT_FALSE(KvTransaction::Delete(conversion, true));
    EXPECT_EQ(Reported(), Ids{1911});
    EXPECT_FALSE(KvTransaction::Delete(conversion, false));
    EXPECT_EQ(Reported(), Ids{1911});

    EXPECT_TRUE(KvTransaction::SemDelete(conversion, true)) << recorder.All();
    EXPECT_EQ(parameter.GetEntity(KvVorl::conversion), conversion.GetEntityPtr()) << "test only: the reference is back";
    // A semantic delete changes the referrers under undo. The record has to be closed again even
    // in a test-only run, or the next delete touching this parameter would find it in undo mode
    // and fail with 4001.
    EXPECT_FALSE(parameter.GetEntityPtr()->IsUndoEnabled());
    EXPECT_EQ(Saved(), before);

    EXPECT_TRUE(KvTransaction::SemDelete(conversion, false)) << recorder.All();
    // The handle was obtained before the delete and now reports itself invalid, so callers holding
    // one can find out that the entity is gone.
    EXPECT_FALSE(conversion.IsValid());
    EXPECT_FALSE(parameter.HasAttribute(KvVorl::conversion));
    EXPECT_FALSE(parameter.GetEntityPtr()->IsUndoEnabled());
    // The second manager reads from disk, so the deletion has to be saved before it opens the
    // project.
    Saved();
    KvManager reopened(&recorder);
    ASSERT_TRUE(reopened.Open(path, false, false, true)) << recorder.All();
    EXPECT_FALSE(reopened.GetJbManager().AnyEntity({KvVorl::conversion, S("c")}));
}

// Inheritance through Base is a use that even the semantic delete does not dissolve, unlike an
// ordinary reference: both forms report 1911.
TEST_F(Deletion, AnEntityWhoseValuesOthersInheritStays) {
    KvRoot templ = Make(KvVorl::parameter, "t");
    templ.SetReal(KvVorl::upperLimit, 5.0);
    KvRoot user = Make(KvVorl::parameter, "u");
    // The user has no upper limit of its own; the 5.0 read from it further down comes from the
    // template, so that check also proves the link survived the refused deletes.
    user.GetEntityPtr()->Base(templ.GetEntityPtr().get());
    // A function holding an entity that serves as a template is in use as well.
    KvRoot function = Make(KvVorl::calFunction, "f");
    KvRoot local = Child(function, KvVorl::calFunction, "local");
    KvRoot localUser = Make(KvVorl::calFunction, "g");
    localUser.GetEntityPtr()->Base(local.GetEntityPtr().get());
    for (KvRoot entity : {templ, function})
        for (bool semantic : {false, true})
            for (bool testOnly : {true, false}) {
                EXPECT_FALSE(semantic ? KvTransaction::SemDelete(entity, testOnly)
                                      : KvTransaction::Delete(entity, testOnly));
                EXPECT_EQ(Reported(), Ids{1911}) << entity.GetRepName() << (semantic ? " semantic" : " plain");
                EXPECT_TRUE(entity.IsValid());
            }
    EXPECT_EQ(user.GetReal(KvVorl::upperLimit), 5.0);

    user.GetEntityPtr()->Base(nullptr);
    EXPECT_TRUE(KvTransaction::Delete(templ, false)) << recorder.All();
    // A template used only inside what goes with it does not hold it back.
    localUser.GetEntityPtr()->Base(nullptr);
    // Here "inner" inherits from "local" and both lie below the function, so the link disappears
    // together with its two ends.
    Child(function, KvVorl::calFunction, "inner").GetEntityPtr()->Base(local.GetEntityPtr().get());
    EXPECT_TRUE(KvTransaction::Delete(function, false)) << recorder.All();
}

TEST_F(Deletion, AFileStillNamedAsTheFileOfAnInstanceGoesOnlySemantically) {
    KvCFile file = Make<KvCFile>(KvVorl::cFile, "a.c");
    KvBase instance = Make<KvBase>(KvVorl::cBase, "x");
    instance.SetDefFile(file);
    // The set-up may have left messages, and the check after the plain delete demands a completely
    // empty list.
    recorder.Clear();
    EXPECT_FALSE(KvTransaction::Delete(file, false));
    EXPECT_TRUE(recorder.Ids().empty()) << "only named as a file, which says nothing to report: " << recorder.All();
    // The semantic delete clears the file reference from the instance, which itself stays.
    EXPECT_TRUE(KvTransaction::SemDelete(file, false)) << recorder.All();
    EXPECT_FALSE(file.IsValid());
    EXPECT_FALSE(instance.HasAttribute(KvVorl::defFile));
}

TEST_F(Deletion, AReadOnlyReferrerStopsTheSemanticDeleteWhenTheUserRefuses) {
    auto [conversion, parameter] = UsedConversion();
    // The read-only flag sits on the unit and not on the parameter, so the parameter must first be
    // placed in a unit of its own choosing to become read-only through it.
    parameter.SetDefaultConfUnit();
    const auto before = Saved();
    // The first argument names flags to set, the second flags to clear; the call after the delete
    // swaps them to make the unit writable again before the closing save.
    parameter.GetEntityPtr()->DefaultUnit()->SetFlags(JbUnit::flagReadOnly, 0);
    // Message 1912 asks about a read-only entity. Answering it with an error stands for a user who
    // declines, and one declined referrer is enough to stop the whole delete.
    recorder.refused = {1912};
    recorder.Clear();
    EXPECT_FALSE(KvTransaction::SemDelete(conversion, false));
    EXPECT_NE(Text(1912).find("BackReference parameter"), std::string::npos) << recorder.All();
    EXPECT_NE(Text(1912).find("p is read-only"), std::string::npos) << recorder.All();
    parameter.GetEntityPtr()->DefaultUnit()->SetFlags(0, JbUnit::flagReadOnly);
    EXPECT_EQ(parameter.GetEntity(KvVorl::conversion), conversion.GetEntityPtr());
    EXPECT_EQ(Saved(), before);
}

// The define has two users. The array size can do without it, but the protocol is incomplete
// without its count, so a failure at the protocol must also bring back what was taken out of the
// array size.
TEST_F(Deletion, AReferrerThatFailsItsCheckRestoresEveryReference) {
    KvRoot define = Make(KvVorl::cDefine, "CYLINDERS");
    KvRoot first = Make(KvVorl::cBase, "size");
    first.GetEntityPtr()->Attribute(KvVorl::arraySize)->AddEntity(JbAttribute::append, define.GetEntityPtr().get());
    KvRoot protocol = ProtocolCounting(define);
    const auto before = Saved();
    recorder.refused = {2042};
    recorder.Clear();
    for (bool testOnly : {true, false}) {
        EXPECT_FALSE(KvTransaction::SemDelete(define, testOnly));
        const std::string text = Text(4007);
        ASSERT_FALSE(text.empty()) << recorder.All();
        // Searching backwards from position 0 can match only at the very start, so this is a test
        // for a prefix: nothing may stand before the "#define".
        EXPECT_EQ(text.rfind("#define CYLINDERS can't", 0), 0u) << "reported without a location: " << text;
        EXPECT_NE(text.find("Definition is used from rixProtocol"), std::string::npos) << text;
        // Text returns the first match in the list. Without this the second round would find the
        // 4007 of the first and prove nothing.
        recorder.Clear();
    }
    EXPECT_TRUE(define.IsValid());
    EXPECT_EQ(first.GetSize(KvVorl::arraySize), 1u);
    EXPECT_EQ(protocol.GetSize(KvVorl::cylinderCount), 1u);
    EXPECT_FALSE(first.GetEntityPtr()->IsUndoEnabled());
    EXPECT_EQ(Saved(), before);
}

// Same graph as the failing check, but the recorder throws in the middle of it. The exception must
// reach the caller, and the references and undo records must be put right on the way out.
TEST_F(Deletion, AnExceptionInAReCheckLeavesEveryReferrerAsItWas) {
    KvRoot define = Make(KvVorl::cDefine, "N");
    KvRoot first = Make(KvVorl::cBase, "size");
    first.GetEntityPtr()->Attribute(KvVorl::arraySize)->AddEntity(JbAttribute::append, define.GetEntityPtr().get());
    KvRoot protocol = ProtocolCounting(define);
    const auto before = Saved();
    recorder.throwAt = 2042;
    EXPECT_THROW(KvTransaction::SemDelete(define, false), std::runtime_error);
    recorder.throwAt = 0;
    // Both referrers are checked, since an undo record left open on either would not show in the
    // saved files.
    EXPECT_FALSE(first.GetEntityPtr()->IsUndoEnabled());
    EXPECT_FALSE(protocol.GetEntityPtr()->IsUndoEnabled());
    EXPECT_EQ(Saved(), before);
}

TEST_F(Deletion, PendingChangesOfTheEntityOrAReferrerAreNeitherKeptNorDiscarded) {
    auto [conversion, parameter] = UsedConversion();
    KvRoot format = Make(KvVorl::numFormat, "%6.2");
    recorder.Clear();

    // The entity itself has an open undo record here; in the second half it is the referrer.
    // Either one blocks the delete with 4001, even when it is only a test.
    conversion.GetEntityPtr()->EnableUndo();
    EXPECT_FALSE(KvTransaction::SemDelete(conversion, true));
    EXPECT_EQ(Reported(), Ids{4001});
    conversion.GetEntityPtr()->Commit();

    parameter.GetEntityPtr()->EnableUndo();
    parameter.SetEntity(KvVorl::numFormat, format.GetEntityPtr());
    recorder.Clear();
    EXPECT_FALSE(KvTransaction::SemDelete(conversion, false));
    EXPECT_EQ(recorder.Ids(), Ids{4001});
    EXPECT_NE(Text(4001).find("Operation <Delete> failed"), std::string::npos) << recorder.All();
    // Fatal on failure because the Undo that follows needs the record the caller opened.
    ASSERT_TRUE(parameter.GetEntityPtr()->IsUndoEnabled()) << "the caller's record is still open";
    // Undo takes back the number format, which was set after EnableUndo, and keeps the conversion,
    // which was set before it. A delete that had committed or discarded the record would break one
    // of these two checks.
    parameter.GetEntityPtr()->Undo();
    EXPECT_FALSE(parameter.HasAttribute(KvVorl::numFormat));
    EXPECT_EQ(parameter.GetEntity(KvVorl::conversion), conversion.GetEntityPtr());
}

TEST_F(Deletion, TheEntityInUndoModeIsNamed) {
    KvRoot format = Make(KvVorl::numFormat, "%6.2");
    format.GetEntityPtr()->EnableUndo();
    // Nothing refers to the format, so undo mode is the sole obstacle: the same call succeeds once
    // the record is committed.
    EXPECT_FALSE(KvTransaction::SemDelete(format, false));
    EXPECT_NE(Text(4001).find("Operation <Delete> failed (Definition is in undo mode)"), std::string::npos)
        << recorder.All();
    format.GetEntityPtr()->Commit();
    EXPECT_TRUE(KvTransaction::SemDelete(format, false)) << recorder.All();
}

TEST_F(Deletion, APathValueThatNamesTheEntityLeavesItsList) {
    KvRoot online = Make(KvVorl::online, "speed");
    KvRoot other = Make(KvVorl::online, "load");
    KvRoot group = Make(KvVorl::muxGroup, "mux");
    // The list is [load, speed]. Deleting speed must shorten it to [load] and not leave an empty
    // slot, hence the later size of 1 with load at index 0.
    group.AddPathEntity(KvVorl::memberList, KvBase(other.GetEntityPtr()));
    group.AddPathEntity(KvVorl::memberList, KvBase(online.GetEntityPtr()));
    const auto before = Saved();
    EXPECT_FALSE(KvTransaction::Delete(online, false));
    EXPECT_TRUE(KvTransaction::SemDelete(online, true)) << recorder.All();
    EXPECT_EQ(group.GetSize(KvVorl::memberList), 2u);
    EXPECT_EQ(Saved(), before);

    EXPECT_TRUE(KvTransaction::SemDelete(online, false)) << recorder.All();
    EXPECT_FALSE(online.IsValid());
    ASSERT_EQ(group.GetSize(KvVorl::memberList), 1u);
    KvBase kept;
    EXPECT_TRUE(group.GetPathEntity(KvVorl::memberList, kept, 0));
    EXPECT_EQ(kept, other);
}

// Whether the delete goes through depends on the order in which the references were made: child
// before owner is refused, owner before child succeeds.
TEST_F(Deletion, AParentAndItsChildThatBothReferToTheEntityStopTheDelete) {
    KvRoot region = Make(KvVorl::memRegion, "ram");
    KvRoot owner = Make(KvVorl::cBase, "obj");
    KvRoot child = Child(owner, KvVorl::cBase, "inner");
    child.SetEntity(KvVorl::memoryRegion, region.GetEntityPtr());
    owner.SetEntity(KvVorl::memoryRegion, region.GetEntityPtr());
    const auto before = Saved();
    EXPECT_FALSE(KvTransaction::SemDelete(region, false));
    EXPECT_NE(Text(4007).find("Definition is used from both parent and child entity"), std::string::npos)
        << recorder.All();
    EXPECT_EQ(Saved(), before);

    // The other way round, the child is still as it was when its turn comes.
    KvRoot second = Make(KvVorl::memRegion, "rom");
    // Each entity holds one memory region, so these calls replace the reference to the first
    // region. They run in the opposite order to the calls above.
    owner.SetEntity(KvVorl::memoryRegion, second.GetEntityPtr());
    child.SetEntity(KvVorl::memoryRegion, second.GetEntityPtr());
    EXPECT_TRUE(KvTransaction::SemDelete(second, false)) << recorder.All();
    EXPECT_FALSE(owner.HasAttribute(KvVorl::memoryRegion) || child.HasAttribute(KvVorl::memoryRegion));
}

TEST_F(Deletion, AFunctionWhoseLocalFunctionsCannotGoIsRefused) {
    KvCalFunction function = Make<KvCalFunction>(KvVorl::calFunction, "engine");
    KvCalFunction local = Child<KvCalFunction>(function, KvVorl::calFunction, "idle");
    // The function now names its local function as a member as well as containing it. That
    // reference must vanish too when the local function is deleted by itself.
    function.GetMembers().Add(local);
    KvRoot parameter = Make(KvVorl::parameter, "p");
    // The parameter refers to the local function, not to the outer one. Deleting the outer one
    // would take the local along and leave this reference dangling, so it is refused.
    parameter.SetEntity(KvVorl::calFunction, local.GetEntityPtr());
    const auto before = Saved();
    recorder.Clear();
    EXPECT_FALSE(KvTransaction::SemDelete(function, false));
    EXPECT_NE(Text(4007).find("Definition is used from local entities (delete local entities first)"),
              std::string::npos)
        << recorder.All();
    EXPECT_EQ(Saved(), before);

    // Deleting the local function first takes it out of the parameter, then the function goes.
    EXPECT_TRUE(KvTransaction::SemDelete(local, false)) << recorder.All();
    EXPECT_EQ(function.GetMembers().Size(), 0u);
    EXPECT_TRUE(KvTransaction::SemDelete(function, false)) << recorder.All();
}

// The difficulty lies one level down: the tag's own user could give up its type, but the pointer's
// path to member "a" keeps the tag in place, so the user's type has to be restored.
TEST_F(Deletion, AnEntityThatCannotGoOnceItsReferencesAreGoneKeepsThem) {
    // The tag's member is used from outside; the tag's own user could be dropped, but the tag would stay.
    KvRoot tag = Make(KvVorl::cTag, "S");
    tag.SetEnum(KvVorl::kind, KvVorl::cKind, KvVorl::kv_struct);
    KvRoot member = Child(tag, KvVorl::cBase, "a");
    KvBaseMembers(tag.GetEntityPtr()->Attribute(KvVorl::members)).AddBase(KvBase(member.GetEntityPtr()));
    KvRoot user = Make(KvVorl::cBase, "user");
    user.SetEntity(KvVorl::type, tag.GetEntityPtr());
    KvRoot pointer = Make(KvVorl::cPointer, "toA");
    pointer.SetPathEntity(KvVorl::init, KvBase(member.GetEntityPtr()));
    const auto before = Saved();
    EXPECT_FALSE(KvTransaction::SemDelete(tag, false));
    EXPECT_EQ(user.GetEntity(KvVorl::type), tag.GetEntityPtr()) << recorder.All();
    EXPECT_EQ(Saved(), before);
}

TEST_F(Deletion, TheNavigatorFormsDeleteOnlyWhatExists) {
    // The type is looked up and not made, because a new project already has an "int".
    KvRoot type(manager.GetJbManager().Entity({KvVorl::numberType, S("int")}), true);
    KvBase tag = Make<KvBase>(KvVorl::cTag, "S");
    tag.SetEnum(KvVorl::kind, KvVorl::cKind, KvVorl::kv_struct);
    KvBase a = Child<KvBase>(tag, KvVorl::cBase, "a");
    a.SetType(KvBase(type.GetEntityPtr()));
    KvBaseMembers(tag.GetEntityPtr()->Attribute(KvVorl::members)).AddBase(a);
    KvBase instance = Make<KvBase>(KvVorl::cBase, "obj");
    instance.SetType(tag);

    KvNavigator virtualMember(instance);
    // "obj" has no child of its own named "a"; the navigator reaches it through the type. There is
    // no entity to delete, and the member definition in the tag must not be deleted in its stead.
    ASSERT_TRUE(virtualMember.GoMember(KvVorl::cBase, S("a")));
    ASSERT_TRUE(virtualMember.IsVirtual());
    for (bool semantic : {false, true}) {
        recorder.Clear();
        EXPECT_FALSE(semantic ? KvTransaction::SemDelete(virtualMember, false)
                              : KvTransaction::Delete(virtualMember, false));
        EXPECT_EQ(recorder.Ids(), Ids{1910});
        EXPECT_TRUE(a.IsValid()) << "the member's definition stays";
    }
    KvNavigator root(instance);
    // A navigator standing on a real entity works like a handle to it. The test-only run leaves
    // the instance in place for the semantic delete after it.
    EXPECT_TRUE(KvTransaction::Delete(root, true));
    EXPECT_TRUE(KvTransaction::SemDelete(root, false)) << recorder.All();
    EXPECT_FALSE(instance.IsValid());
}

// ---------------------------------------------------------------------------------------------------------------
// One attribute out of many entities

class DeleteAll : public Deletion {
protected:
    // DeleteAttributeAll has a form taking a manager, which walks the project, and one taking an
    // entity; passing this pointer selects the first.
    KvManager* Manager() { return &manager; }
    static std::int32_t Offset(const KvRoot& e) {
        // Serves as the mark for "no offset": it survives when the attribute is missing. Tests
        // therefore store only offsets of zero or more.
        std::int32_t value = -1;
        e.GetInteger(KvVorl::byteOffset, value);
        return value;
    }
};

TEST_F(DeleteAll, RefusalsChangeNothing) {
    KvRoot parameter = Make(KvVorl::parameter, "p");
    parameter.SetInteger(KvVorl::byteOffset, 4);
    parameter.SetDefaultConfUnit();
    const auto before = Saved();
    struct Case {
        const char* what;
        JbSymbol kind, attribute;
        std::string unit;
        Ids ids;
    };
    // Only 4010 is refused below. The unknown unit in the second row is reported with 1909 and not
    // refused by the recorder, yet the call still has to return false.
    const Case cases[] = {
        {"unknown kind", S("noSuchKind"), KvVorl::byteOffset, "", {4012}},
        {"an unknown unit, accepted", KvVorl::parameter, KvVorl::byteOffset, "noSuchUnit", {1909}},
        {"a dangerous attribute, refused", KvVorl::parameter, KvVorl::conversion, "", {4010}},
        {"value without a kind, refused", JbSymbol(), KvVorl::value, "", {4010}},
    };
    recorder.refused = {4010};
    for (const Case& c : cases) {
        recorder.Clear();
        EXPECT_FALSE(KvTransaction::DeleteAttributeAll(Manager(), c.kind, c.attribute, c.unit)) << c.what;
        EXPECT_EQ(recorder.Ids(), c.ids) << c.what;
    }
    // The list is cleared before each case, so this reads the message of the last one, the value
    // without a kind.
    EXPECT_NE(Text(4010).find("Deletion of attribute <value> not allowed"), std::string::npos) << recorder.All();
    EXPECT_EQ(Offset(parameter), 4);
    EXPECT_EQ(Saved(), before);
}

TEST_F(DeleteAll, SizesGoWhereTheyMayAndStayWhereTheyDescribeTheEntity) {
    KvRoot parameter = Make(KvVorl::parameter, "p");
    KvRoot tag = Make(KvVorl::cTag, "t");
    KvRoot base = Make(KvVorl::cBase, "b");
    KvRoot pointer = Make(KvVorl::cPointer, "ptr");
    KvRoot number = Make(KvVorl::numberType, "myInt");
    KvRoot local = Child(base, KvVorl::parameter, "inner");
    // Six entities get the same size. Five may lose it; the number type keeps its own because the
    // size is part of what it describes.
    for (KvRoot e : {parameter, tag, base, pointer, number, local})
        e.SetInteger(KvVorl::byteSize, 2);

    recorder.Clear();
    // An empty kind means all kinds. The result is true although one entity kept its size: an
    // entity that is passed over does not count as a failure.
    EXPECT_TRUE(KvTransaction::DeleteAttributeAll(Manager(), JbSymbol(), KvVorl::byteSize, ""));
    EXPECT_EQ(recorder.Ids().front(), 4010u);
    EXPECT_NE(recorder.messages.front().text.find(" Deletion of attribute <byteSize>"), std::string::npos)
        << "an empty first insert: " << recorder.messages.front().text;
    for (KvRoot e : {parameter, tag, base, pointer, local}) {
        // The two checks differ on purpose: the entity still has its own attribute object, but
        // that object no longer holds a value.
        EXPECT_TRUE(e.GetEntityPtr()->ConstOwnAttribute(KvVorl::byteSize)) << e.GetRepName();
        EXPECT_FALSE(e.HasAttribute(KvVorl::byteSize)) << e.GetRepName();
    }
    EXPECT_TRUE(number.HasAttribute(KvVorl::byteSize));
    // The opening question is a 4010 too, so the warning is picked out by its significance and by
    // the name of the number type in its text.
    bool named = false;
    for (const auto& m : recorder.messages)
        named = named || (m.id == 4010 && m.significance == jbWarning && m.text.find("myInt") != std::string::npos);
    EXPECT_TRUE(named) << recorder.All();
}

TEST_F(DeleteAll, AKindAndAUnitNarrowTheWalk) {
    KvRoot inUnit = Make(KvVorl::parameter, "placed");
    KvRoot elsewhere = Make(KvVorl::parameter, "stray");
    KvRoot base = Make(KvVorl::cBase, "b");
    KvRoot nested = Child(inUnit, KvVorl::parameter, "nested");
    for (KvRoot e : {inUnit, elsewhere, base, nested})
        e.SetInteger(KvVorl::byteOffset, 1);
    // The nested parameter is not placed itself; it must be reached through its parent. The base
    // shares the unit, so only its kind can spare it.
    inUnit.SetDefaultConfUnit();
    base.SetDefaultConfUnit();
    KvConfigurationUnit unit = inUnit.GetCurrentConfUnit();
    ASSERT_TRUE(unit.IsValid());
    ASSERT_NE(elsewhere.GetCurrentConfUnit(), unit);
    std::string name(unit.InstanceName().Text());
    // Swaps the case of ASCII letters and keeps everything else, so "Ab1" becomes "aB1". The walk
    // must still find the unit, which shows that unit names match without regard to case.
    for (char& c : name)
        c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : (c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c));

    EXPECT_TRUE(KvTransaction::DeleteAttributeAll(Manager(), KvVorl::parameter, KvVorl::byteOffset, name))
        << recorder.All();
    EXPECT_EQ(Offset(inUnit), -1);
    EXPECT_EQ(Offset(nested), -1);
    EXPECT_EQ(Offset(elsewhere), 1);
    EXPECT_EQ(Offset(base), 1) << "not a parameter";

    // The entity form walks below the entity alone.
    KvRoot other = Make(KvVorl::parameter, "other");
    KvRoot below = Child(other, KvVorl::cBase, "below");
    other.SetInteger(KvVorl::byteOffset, 3);
    below.SetInteger(KvVorl::byteOffset, 3);
    EXPECT_TRUE(KvTransaction::DeleteAttributeAll(other, JbSymbol(), KvVorl::byteOffset, ""));
    // The entity passed in is the starting point and keeps its offset of 3; only what lies below
    // it loses the attribute.
    EXPECT_EQ(Offset(other), 3);
    EXPECT_EQ(Offset(below), -1);
    EXPECT_EQ(Offset(elsewhere), 1);
}

TEST_F(DeleteAll, ValuesOutsideInstrumentationAndRefusedReadOnlyEntitiesStay) {
    KvCDefine define = Make<KvCDefine>(KvVorl::cDefine, "N");
    define.SetIntValue(3);
    recorder.Clear();
    // Naming the kind does not make the define's value removable. The single message is a warning,
    // and the call still returns true with the value left at 3.
    EXPECT_TRUE(KvTransaction::DeleteAttributeAll(Manager(), KvVorl::cDefine, KvVorl::value, ""));
    EXPECT_EQ(recorder.Ids(), Ids{4010});
    EXPECT_EQ(recorder.messages.front().significance, jbWarning);
    std::int32_t value = 0;
    EXPECT_TRUE(define.GetIntValue(value) && value == 3);

    KvRoot parameter = Make(KvVorl::parameter, "p");
    parameter.SetInteger(KvVorl::byteOffset, 4);
    parameter.SetDefaultConfUnit();
    parameter.GetEntityPtr()->DefaultUnit()->SetFlags(JbUnit::flagReadOnly, 0);
    recorder.refused = {1912};
    recorder.Clear();
    // A refused read-only entity is skipped and the walk reports success, in contrast to
    // SemDelete, where the same refusal of 1912 fails the whole operation.
    EXPECT_TRUE(KvTransaction::DeleteAttributeAll(Manager(), KvVorl::parameter, KvVorl::byteOffset, ""));
    EXPECT_EQ(recorder.Ids(), Ids{1912});
    EXPECT_EQ(Offset(parameter), 4);
}

// ---------------------------------------------------------------------------------------------------------------
// Unused functions and sections

TEST_F(Deletion, AnUnusedSectionIsNamedOnlyByItsParent) {
    KvSourceSection top = Make<KvSourceSection>(KvVorl::sourceSection, "code");
    KvSourceSection local = Child<KvSourceSection>(top, KvVorl::sourceSection, "fast");
    // Listing a section among its parent's members is a reference too, but one that must not make
    // it count as used. The three levels are code, fast and inner.
    top.GetMembers().Add(local);
    KvSourceSection deeper = Child<KvSourceSection>(local, KvVorl::sourceSection, "inner");
    local.GetMembers().Add(deeper);
    EXPECT_TRUE(KvTransaction::_IsSourceSectionUnused(top));
    EXPECT_TRUE(KvTransaction::_IsSourceSectionUnused(local));

    KvRoot define = Make(KvVorl::cDefine, "N");
    // The reference sits in an embedded entity inside an attribute of the define, not directly on
    // the define, so the search for users has to see those as well.
    KvRoot container(define.GetEntityPtr()
                         ->Attribute(KvVorl::sourceSection)
                         ->AddEmbedded(JbAttribute::append, {KvVorl::sourceSectionRef, JbSymbol()}));
    container.AddEntity(KvVorl::defFile, deeper.GetEntityPtr());
    EXPECT_FALSE(KvTransaction::_IsSourceSectionUnused(deeper));
    // The use is two levels down, at "inner", and must count for "code" through "fast".
    EXPECT_FALSE(KvTransaction::_IsSourceSectionUnused(top)) << "a local section is used";
    const auto before = Saved();
    // Asked again between two saves to show that the query itself changes nothing in the project.
    EXPECT_FALSE(KvTransaction::_IsSourceSectionUnused(top));
    EXPECT_EQ(Saved(), before);
}

TEST_F(Deletion, AFunctionIsUnusedWhenNothingButItsParentNamesIt) {
    KvCalFunction top = Make<KvCalFunction>(KvVorl::calFunction, "engine");
    KvCalFunction local = Child<KvCalFunction>(top, KvVorl::calFunction, "idle");
    top.GetMembers().Add(local);
    EXPECT_TRUE(KvTransaction::_IsCalFunctionUnused(top));
    KvRoot parameter = Make(KvVorl::parameter, "p");
    parameter.SetEntity(KvVorl::calFunction, top.GetEntityPtr());
    EXPECT_FALSE(KvTransaction::_IsCalFunctionUnused(top));
    // Use does not pass downwards: the parameter names "engine", and "idle" remains unused.
    EXPECT_TRUE(KvTransaction::_IsCalFunctionUnused(local));

    // A local function named by anything but its parent is used, and so is its parent.
    KvCalFunction other = Make<KvCalFunction>(KvVorl::calFunction, "other");
    KvCalFunction child = Child<KvCalFunction>(other, KvVorl::calFunction, "child");
    other.GetMembers().Add(child);
    EXPECT_TRUE(KvTransaction::_IsCalFunctionUnused(other));
    // "child" lies below "other" but is now listed by "engine" as well. That second listing does
    // not come from its parent, so it counts as a use and makes "other" used too.
    top.GetMembers().Add(child);
    EXPECT_FALSE(KvTransaction::_IsCalFunctionUnused(child));
    EXPECT_FALSE(KvTransaction::_IsCalFunctionUnused(other));
}

// ---------------------------------------------------------------------------------------------------------------
// Random deletes

TEST_F(Deletion, RandomDeletesChangeWholeOrNotAtAll) {
    KvRoot intType(manager.GetJbManager().Entity({KvVorl::numberType, S("int")}), true);
    KvBase tag = Make<KvBase>(KvVorl::cTag, "rec");
    tag.SetEnum(KvVorl::kind, KvVorl::cKind, KvVorl::kv_struct);
    std::vector<KvBase> members;
    for (const char* name : {"a", "b"}) {
        KvBase m = Child<KvBase>(tag, KvVorl::cBase, name);
        m.SetType(KvBase(intType.GetEntityPtr()));
        KvBaseMembers(tag.GetEntityPtr()->Attribute(KvVorl::members)).AddBase(m);
        members.push_back(m);
    }
    KvCFile file = Make<KvCFile>(KvVorl::cFile, "main.c");
    KvRoot region = Make(KvVorl::memRegion, "ram");
    KvRoot define = Make(KvVorl::cDefine, "N");
    KvRoot protocol = ProtocolCounting(define);
    KvCalFunction function = Make<KvCalFunction>(KvVorl::calFunction, "engine");
    KvCalFunction local = Child<KvCalFunction>(function, KvVorl::calFunction, "idle");
    function.GetMembers().Add(local);
    KvRoot group = Make(KvVorl::muxGroup, "mux");
    // Builds four similar clusters that share the tag, file, region, define and functions, so most
    // deletes meet several referrers. Odd rounds point their parameter at the local function, even
    // ones at the outer function.
    for (int i = 0; i < 4; ++i) {
        const std::string n = std::to_string(i);
        KvBase instance = Make<KvBase>(KvVorl::cBase, "obj" + n);
        instance.SetType(tag);
        instance.SetEntity(KvVorl::memoryRegion, region.GetEntityPtr());
        KvBase member = Child<KvBase>(instance, KvVorl::cBase, i % 2 ? "a" : "b");
        instance.GetCompoundMembers().AddBase(member);
        member.SetInstanceOf(members[static_cast<std::size_t>(i % 2)]);
        member.SetByteOffset(i);
        if (i < 2)
            file.GetMemberList().AddBase(instance);
        auto [conversion, parameter] = UsedConversion(("c" + n).c_str(), ("p" + n).c_str());
        parameter.SetEntity(KvVorl::calFunction, (i % 2 ? KvRoot(local) : KvRoot(function)).GetEntityPtr());
        parameter.GetEntityPtr()
            ->Attribute(KvVorl::arraySize)
            ->AddEntity(JbAttribute::append, define.GetEntityPtr().get());
        KvRoot online = Make(KvVorl::online, "m" + n);
        group.AddPathEntity(KvVorl::memberList, KvBase(online.GetEntityPtr()));
        instance.SetDeclFile(file);
    }
    (void)protocol;

    // The fixed seed makes a failure repeatable: the same draws follow in the same order, so
    // adding or moving a draw changes every later step.
    std::mt19937 random(20261229);
    // Yields 0 to n - 1, so n must not be zero; the entity list below therefore has to contain
    // something at every step.
    auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
    auto saved = Saved();
    int deletes = 0, refusals = 0;
    for (int step = 0; step < 120; ++step) {
        // Rebuilt at each step, because a successful delete invalidates the handles of what it
        // removed.
        std::vector<KvRoot> entities;
        for (auto it = manager.OrderedBegin(); it != manager.OrderedEnd(); it.Next()) {
            KvRoot e = *it;
            if (!e.IsDefined() || e.ReadOnly() || !e.IsKindOf(KvVorl::entity))
                continue;
            entities.push_back(e);
            for (auto c = e.GetRootIterator(KvVorl::root, true); !c.bEndOfList(); c.Next(true))
                entities.push_back(c.Get());
        }
        KvRoot entity = entities[pick(entities.size())];
        // Taken before the delete, while the entity is still there to give its name for the trace.
        const std::string what = entity.GetRepName();
        // Two draws in three are semantic and one in three is test-only. One in three also has
        // every message answered with an error, which stands for a user who refuses everything.
        const bool semantic = pick(3) != 0;
        const bool testOnly = pick(3) == 0;
        recorder.answer = pick(3) == 0 ? jbError : jbWarning;
        const bool done =
            semantic ? KvTransaction::SemDelete(entity, testOnly) : KvTransaction::Delete(entity, testOnly);
        // Put back before saving, so that the save is not answered with the error meant for the
        // delete.
        recorder.answer = jbInformation;
        const auto now = Saved();
        const std::string trace = std::to_string(step) + (semantic ? " semantic" : " plain") +
                                  (testOnly ? " test of " : " delete of ") + what + "\n" + recorder.All();
        if (!done || testOnly) {
            // Adds one only when the call returned false. A test-only run that succeeds counts
            // neither as a refusal nor as a delete, yet it must leave the files unchanged as well.
            refusals += !done;
            EXPECT_EQ(now, saved) << trace;
            EXPECT_TRUE(entity.IsValid()) << trace;
        } else {
            ++deletes;
            EXPECT_FALSE(entity.IsValid()) << trace;
        }
        recorder.Clear();
        // The state after this step becomes the baseline for the next, so a difference is pinned
        // to the step that caused it.
        saved = now;
    }
    // Guards the test itself: if nearly all 120 steps went one way, the checks above would hold
    // without having shown much.
    EXPECT_GT(deletes, 10);
    EXPECT_GT(refusals, 10);

    KvManager reopened(&recorder);
    ASSERT_TRUE(reopened.Open(path, false, false, true)) << recorder.All();
    // The qualifier is needed because the fixture has a Text of its own that hides this one. The
    // last step saved the project, so the reopened copy must match the manager that lived through
    // all the deletes.
    EXPECT_EQ(vorltest::Text(reopened), vorltest::Text(manager));
}

} // namespace
