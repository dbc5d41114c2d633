/*
 * Checks what KvRoot::SemRemoveDefinition removes, refuses and reports, both as a dry check and as
 * the real removal. A test builds a small project, calls Remove or RemoveTop, and compares the
 * returned flag, reason and message ids before looking at which handles are still valid. Where a
 * call must leave the project alone, the saved files from before and after it are compared. Remove
 * empties the shared recorder when it starts, so an Outcome holds the messages of one call, and
 * recorder.All() shows them until something else reports or clears.
 */
#include "kvbase/fixture.h"
#include "support/files.h"
#include "vorl/vorl.h"

#include <map>
#include <string>
#include <vector>

using namespace vorltest;

namespace {

using Ids = std::vector<std::uint32_t>;

class Removal : public TypesTest {
protected:
    // The scope that RemoveTop passes for entities lying directly in the database.
    KvRoot database;

    void SetUp() override {
        TypesTest::SetUp();
        // Set only after the base has run its SetUp, because the handle is taken from the
        // manager's own entity.
        database = KvRoot(manager.GetEntityPtr(), true);
    }

    // What one call gave back: its return value, the reason it wrote and the ids reported while it
    // ran.
    struct Outcome {
        bool removed;
        std::int32_t reason;
        Ids ids;
    };
    /// Removes (or tests) `entity` from `scope` and tells what happened.
    Outcome Remove(KvRoot scope, const KvRoot& entity, bool checkOnly, std::int32_t verbosity = 1) {
        // Without this the ids would also hold messages from building the project or from an
        // earlier save.
        recorder.Clear();
        // A preset that shows up in the Outcome if the call leaves the reason unwritten.
        std::int32_t reason = -1;
        const bool removed = scope.SemRemoveDefinition(entity.GetEntityPtr(), checkOnly, &reason, verbosity);
        return {removed, reason, recorder.Ids()};
    }
    Outcome RemoveTop(const KvRoot& entity, bool checkOnly, std::int32_t verbosity = 1) {
        return Remove(database, entity, checkOnly, verbosity);
    }
    // The save is itself an expectation, so a project that cannot be saved fails the test here and
    // not only in the later comparison.
    std::map<std::string, std::string> Saved() {
        EXPECT_TRUE(manager.Save()) << recorder.All();
        return Snapshot(path);
    }
    // The enumerators are made as top-level entities and merely listed in the tag's members. They
    // are therefore no children of the tag, and the tests look them up in the database by kind and
    // name.
    KvBase Enum(const std::string& name, std::initializer_list<const char*> enumerators) {
        KvBase tag = Top(KvVorl::cTag, name);
        tag.SetEnum(KvVorl::kind, KvVorl::cKind, KvVorl::kv_enum);
        for (const char* e : enumerators)
            KvBaseMembers(tag.GetEntityPtr()->Attribute(KvVorl::members)).AddBase(Top(KvVorl::cEnumerator, e));
        return tag;
    }
    /// The member `name` of a tag made by Struct.
    KvBase Definition(const KvBase& tag, const char* name) {
        // A name that is not found fails the test but does not end it; the caller then goes on
        // with whatever handle GetDefinition left.
        KvBase member;
        EXPECT_TRUE(tag.GetDefinition(member, KvVorl::cBase, S(name)));
        return member;
    }
    static std::uint32_t MemberCount(const KvBase& tag) { return KvCTag(tag.GetEntityPtr()).GetMembers().Size(); }
    // Looks only at the top level, which is where Enum puts its enumerators.
    bool Exists(JbSymbol kind, const char* name) const { return bool(manager.GetJbManager().Entity({kind, S(name)})); }
};

// Runs each refusal at verbosity 0, 1 and 2, as a check and as a removal: four cases give 24
// calls, none of which may remove anything. Verbosity 0 is silent throughout, while at 2 only the
// message about a used entity falls away.
TEST_F(Removal, OutcomesAndMessagesFollowTheVerbosity) {
    KvRoot conversion = Make<KvRoot>(KvVorl::conversion, "c");
    KvRoot parameter = Make<KvRoot>(KvVorl::parameter, "p");
    parameter.SetEntity(KvVorl::conversion, conversion.GetEntityPtr());
    KvBase tag = Struct("S", "m", Builtin("int"));
    KvBase member = Definition(tag, "m");
    KvRoot locked = Make<KvRoot>(KvVorl::physUnit, "km");
    locked.SetDefaultConfUnit();
    JbUnit* lockedUnit = locked.GetEntityPtr()->DefaultUnit();
    // The read-only flag below is set on a unit, not on the entity, so `locked` must have left the
    // unknown unit first.
    ASSERT_NE(lockedUnit, manager.GetJbManager().UnknownUnit());
    const auto before = Saved();
    // The first argument names the flags to set and the second those to clear; the call near the
    // end of the test swaps them to undo this.
    lockedUnit->SetFlags(JbUnit::flagReadOnly, 0);
    ASSERT_TRUE(locked.ReadOnly());

    struct Case {
        const char* what;
        KvRoot scope, entity;
        std::int32_t reason;
        // The verbosity is used directly as the index, so the order of the three lists matters.
        Ids ids[3]; // for verbosity 0, 1 and 2
    };
    const Case cases[] = {
        {"used conversion", database, conversion, KvRoot::removeStillReferenced, {{}, {1911}, {}}},
        {"member outside its scope", database, member, KvRoot::removeNotInScope, {{}, {1913}, {1913}}},
        {"read-only unit", database, locked, KvRoot::removeReadOnly, {{}, {1912}, {1912}}},
        // Read-only and outside the scope at once: the scope is tested first.
        {"read-only, outside its scope", tag, locked, KvRoot::removeNotInScope, {{}, {1913}, {1913}}},
    };
    for (const Case& c : cases)
        for (std::int32_t verbosity : {0, 1, 2})
            for (bool checkOnly : {true, false}) {
                const Outcome out = Remove(c.scope, c.entity, checkOnly, verbosity);
                EXPECT_FALSE(out.removed) << c.what;
                EXPECT_EQ(out.reason, c.reason) << c.what;
                EXPECT_EQ(out.ids, c.ids[verbosity]) << c.what << " verbosity " << verbosity;
            }
    EXPECT_TRUE(conversion.IsValid());
    EXPECT_EQ(parameter.GetEntity(KvVorl::conversion), conversion.GetEntityPtr());
    // Lifted before the second save, so that both snapshots are taken with the unit in the same
    // state.
    lockedUnit->SetFlags(0, JbUnit::flagReadOnly);
    EXPECT_EQ(Saved(), before);
}

// The check has to come first: it must answer as the removal will and leave the saved files equal,
// and after the real removal there is nothing left to check.
TEST_F(Removal, AnUnusedEntityGoesAndCheckingOnlyChangesNothing) {
    KvRoot format = Make<KvRoot>(KvVorl::numFormat, "%8.3");
    const auto before = Saved();
    EXPECT_TRUE(RemoveTop(format, true).removed);
    EXPECT_EQ(Saved(), before);
    const Outcome out = RemoveTop(format, false);
    EXPECT_TRUE(out.removed);
    EXPECT_EQ(out.reason, KvRoot::removeDone);
    EXPECT_TRUE(out.ids.empty()) << recorder.All();
    // The handle is still held here, yet it turns invalid because its entity is gone.
    EXPECT_FALSE(format.IsValid());
}

TEST_F(Removal, AStructTagTakesItsMembersAndTheirCompoundMembersInInstances) {
    KvBase intType = Builtin("int");
    KvBase inner = Struct("Inner", "x", intType);
    KvBase outer = Struct("Outer", "in", inner);
    KvBase in = Definition(outer, "in");
    KvBase x = Definition(inner, "x");
    KvBase instance = InstanceOf(outer, "obj");
    // obj.in.x is materialised; obj.in holds nothing but its link, so it goes with obj.in.x.
    KvBase objIn = Nested(instance, KvVorl::cBase, "in");
    instance.GetCompoundMembers().AddBase(objIn);
    objIn.SetInstanceOf(in);
    KvBase objInX = Nested(objIn, KvVorl::cBase, "x");
    objIn.GetCompoundMembers().AddBase(objInX);
    objInX.SetInstanceOf(x);
    // Gives obj.in.x a value of its own besides its link; it must go with x all the same.
    objInX.SetByteOffset(2);

    const auto before = Saved();
    EXPECT_TRUE(Remove(inner, x, true).removed);
    EXPECT_EQ(Saved(), before);

    const Outcome out = Remove(inner, x, false);
    EXPECT_TRUE(out.removed) << recorder.All();
    EXPECT_FALSE(x.IsValid());
    EXPECT_FALSE(objInX.IsValid());
    EXPECT_FALSE(objIn.IsValid()) << "left holding nothing but its link";
    EXPECT_TRUE(instance.IsValid());
    EXPECT_EQ(instance.GetCompoundMembers().Size(), 0u);
    EXPECT_EQ(MemberCount(inner), 0u);
}

// The tag itself is referred to by nobody. The pointer's init path names its member `a`, and that
// alone must stop the tag, with the reason and message the member would give.
TEST_F(Removal, AMemberUsedFromOutsideStopsItsTagWithTheMembersOutcome) {
    KvBase tag = Struct("S", "a", Builtin("int"));
    KvBase a = Definition(tag, "a");
    KvBase pointer = Top(KvVorl::cPointer, "toA");
    pointer.SetPathEntity(KvVorl::init, a);
    const auto before = Saved();
    for (bool checkOnly : {true, false}) {
        const Outcome out = RemoveTop(tag, checkOnly);
        EXPECT_FALSE(out.removed);
        EXPECT_EQ(out.reason, KvRoot::removeStillReferenced);
        EXPECT_EQ(out.ids, Ids{1911});
    }
    // Reads the messages of the last RemoveTop, which are still in the recorder because only the
    // start of a Remove clears it there.
    EXPECT_NE(recorder.All().find("S.a"), std::string::npos) << "the member is named: " << recorder.All();
    EXPECT_EQ(Saved(), before);
}

TEST_F(Removal, AnInstanceThatIsNoMemberIsRemovedAloneNotItsParent) {
    KvBase tag = Struct("S", "a", Builtin("int"));
    KvBase a = Definition(tag, "a");
    KvBase holder = InstanceOf(tag, "holder");
    holder.SetByteOffset(16);
    // A local instance made from the member, listed nowhere: a navigator on it stops at its parent.
    KvBase local = Nested(holder, KvVorl::cBase, "loose");
    local.SetInstanceOf(a);
    KvNavigator navigator(local);
    // Pins the situation the test is about: a removal that went by the navigator's current entity
    // would take `holder` instead of `local`.
    ASSERT_EQ(navigator.GetCurrent(), holder);

    EXPECT_TRUE(Remove(tag, a, false).removed) << recorder.All();
    EXPECT_FALSE(local.IsValid());
    EXPECT_TRUE(holder.IsValid());
    std::int32_t offset = 0;
    // The offset set above must survive, so the parent keeps its content and not just its
    // existence.
    EXPECT_TRUE(holder.GetByteOffset(offset) && offset == 16);
}

TEST_F(Removal, AnInstanceThatEnclosesTheEntityItIsMadeFromKeepsItsOtherContent) {
    // An instance made from a type defined inside it: removing the type must not take the instance, and with it
    // everything else it holds, as an instance made from the type.
    KvBase holder = CBase("holder");
    KvBase local = Nested(holder, KvVorl::cBase, "local");
    KvBase sibling = Nested(holder, KvVorl::cBase, "sibling");
    // Turns the usual nesting round: the parent is now an instance of its own child.
    holder.SetInstanceOf(local);

    Outcome out = Remove(holder, local, false);
    EXPECT_TRUE(out.removed) << recorder.All();
    EXPECT_FALSE(local.IsValid());
    EXPECT_TRUE(holder.IsValid());
    EXPECT_TRUE(sibling.IsValid());
    KvBase type;
    // Either answer will do, no link at all or a link to nothing valid, as long as the removed
    // type is not handed out.
    EXPECT_FALSE(holder.GetInstanceOf(type) && type.IsValid());
}

TEST_F(Removal, AnEntityMadeFromItselfGoesOnce) {
    // Its link to itself goes with it; the walk over its referrers must not remove it a second time.
    KvBase self = Top(KvVorl::numberType, "self");
    // Its only referrer is itself, and that must not count as a use that keeps it.
    self.SetInstanceOf(self);

    Outcome out = RemoveTop(self, false);
    EXPECT_TRUE(out.removed) << recorder.All();
    EXPECT_FALSE(self.IsValid());
}

// Separates two refusals. Being named as the file of an entity gives removeFileInUse without a
// message, even at verbosity 1, while another kind of reference, here an include, gives
// removeStillReferenced with 1911.
TEST_F(Removal, AFileStillNamedOnlyAsAFileOfItsEntitiesTellsSoQuietly) {
    KvRoot file = Make<KvRoot>(KvVorl::cFile, "a.c");
    KvBase instance = CBase("x");
    instance.SetDefFile(KvCFile(file.GetEntityPtr()));
    KvRoot define = Make<KvRoot>(KvVorl::cDefine, "N");
    define.SetEntity(KvVorl::defFile, file.GetEntityPtr());

    Outcome out = RemoveTop(file, false);
    EXPECT_FALSE(out.removed);
    EXPECT_EQ(out.reason, KvRoot::removeFileInUse);
    EXPECT_TRUE(out.ids.empty()) << recorder.All();

    KvRoot other = Make<KvRoot>(KvVorl::cFile, "b.c");
    // The two defFile references are still there; the include on top of them turns the quiet
    // refusal into a reported one.
    other.AddEntity(KvVorl::includes, file.GetEntityPtr());
    out = RemoveTop(file, false);
    EXPECT_EQ(out.reason, KvRoot::removeStillReferenced);
    EXPECT_EQ(out.ids, Ids{1911});

    KvRoot subsystem = Make<KvRoot>(KvVorl::subsystem, "engine");
    // A subsystem named by a file is refused with the same reason as a file named by its entities.
    KvCFile(other.GetEntityPtr()).SetSubsystem(KvSubsystem(subsystem.GetEntityPtr()));
    out = RemoveTop(subsystem, false);
    EXPECT_EQ(out.reason, KvRoot::removeFileInUse);
    EXPECT_TRUE(file.IsValid() && subsystem.IsValid());
}

// Being listed by a file does not keep an entity: taking x shrinks the list from two to one and y
// moves up to position 0.
TEST_F(Removal, AFileListsItsMembersAndLetsThemGo) {
    KvCFile file = Make<KvCFile>(KvVorl::cFile, "a.c");
    KvBase x = CBase("x");
    KvBase y = CBase("y");
    file.GetMemberList().AddBase(x);
    file.GetMemberList().AddBase(y);
    EXPECT_TRUE(RemoveTop(x, false).removed) << recorder.All();
    ASSERT_EQ(file.GetMemberList().Size(), 1u);
    EXPECT_EQ(file.GetMemberList().Get(0), y);

    // A file that may not be changed keeps its members.
    file.SetDefaultConfUnit();
    JbUnit* unit = file.GetEntityPtr()->DefaultUnit();
    // With a shared unit y would be read-only itself and the refusal would have another cause.
    // Here only the file's list cannot be changed, so its entry for y counts as a reference.
    ASSERT_NE(unit, y.GetEntityPtr()->DefaultUnit());
    unit->SetFlags(JbUnit::flagReadOnly, 0);
    const Outcome out = RemoveTop(y, false);
    EXPECT_FALSE(out.removed);
    EXPECT_EQ(out.reason, KvRoot::removeStillReferenced);
    EXPECT_EQ(out.ids, Ids{1911});
    unit->SetFlags(0, JbUnit::flagReadOnly);
    EXPECT_TRUE(y.IsValid());
}

TEST_F(Removal, AnEnumTestsItsEnumeratorsAndTakesThemSilently) {
    KvBase colours = Enum("colour", {"red", "green"});
    KvBase user = CBase("paint");
    user.SetType(colours);
    KvRoot red(manager.GetJbManager().Entity({KvVorl::cEnumerator, S("red")}), true);

    // An enumerator named elsewhere keeps the enum.
    KvRoot size = Make<KvRoot>(KvVorl::cBase, "sized");
    // Puts the enumerator itself into the array size of `sized`, a use from outside the enum.
    size.GetEntityPtr()->Attribute(KvVorl::arraySize)->AddEntity(JbAttribute::append, red.GetEntityPtr().get());
    Outcome out = RemoveTop(colours, true, 0);
    EXPECT_FALSE(out.removed);
    EXPECT_TRUE(out.ids.empty());
    // Frees `red` again, so that the next refusal can only come from the type of `paint`.
    size.RemoveValues(KvVorl::arraySize);

    // The type of `paint` is not taken along.
    out = RemoveTop(colours, true);
    EXPECT_FALSE(out.removed);
    EXPECT_EQ(out.ids, Ids{1911});
    // An empty handle takes the type away, the last use of the enum from outside.
    user.SetType(KvBase());

    out = RemoveTop(colours, false);
    EXPECT_TRUE(out.removed) << recorder.All();
    EXPECT_TRUE(out.ids.empty()) << recorder.All();
    // The enumerators are top-level entities, so their going shows that the removal followed the
    // member list and not just the children.
    EXPECT_FALSE(Exists(KvVorl::cEnumerator, "red"));
    EXPECT_FALSE(Exists(KvVorl::cEnumerator, "green"));

    // An enumerator alone leaves its enum's list.
    KvBase levels = Enum("level", {"low", "high"});
    KvRoot low(manager.GetJbManager().Entity({KvVorl::cEnumerator, S("low")}), true);
    // Starting from low and high, the list must be left with high alone at position 0.
    EXPECT_TRUE(RemoveTop(low, false).removed) << recorder.All();
    const KvCTag levelTag(levels.GetEntityPtr());
    ASSERT_EQ(levelTag.GetMembers().Size(), 1u);
    EXPECT_EQ(levelTag.GetMembers().GetBase(0).InstanceName(), S("high"));
}

TEST_F(Removal, AnEnumThatListsItselfEnds) {
    KvBase tag = Enum("loop", {"one"});
    // Closes a cycle: a walk through the members that went into each listed entity would come back
    // to the tag without end.
    KvBaseMembers(tag.GetEntityPtr()->Attribute(KvVorl::members)).AddBase(tag);
    const Outcome out = RemoveTop(tag, true, 0);
    EXPECT_FALSE(out.removed);
    EXPECT_EQ(out.reason, KvRoot::removeStillReferenced);
    EXPECT_TRUE(tag.IsValid());
}

// The registry's member list and the editor lists of a parameter both name `list`, yet neither
// stops its removal; the entries are taken out instead.
TEST_F(Removal, EditorListsLeaveTheRegistryAndTheirEntities) {
    KvRoot registry = Make<KvRoot>(KvVorl::rixEditorList, "lists");
    KvRoot list = Make<KvRoot>(KvVorl::editorList, "view");
    list.SetEntity(KvVorl::editorList, registry.GetEntityPtr());
    registry.AddEntity(KvVorl::memberList, list.GetEntityPtr());
    KvRoot parameter = Make<KvRoot>(KvVorl::parameter, "p");
    parameter.AddEntity(KvVorl::editorList, list.GetEntityPtr());

    const auto before = Saved();
    EXPECT_TRUE(RemoveTop(list, true).removed) << recorder.All();
    EXPECT_EQ(Saved(), before);

    // Pending changes of a referrer are not kept by the removal, but its change to the list is.
    parameter.GetEntityPtr()->EnableUndo();
    parameter.SetInteger(KvVorl::byteOffset, 8);
    EXPECT_TRUE(RemoveTop(list, false).removed) << recorder.All();
    // Takes back the pending offset but not the removal's own change: the parameter has no
    // byteOffset afterwards, and its editor list stays empty.
    parameter.GetEntityPtr()->Undo();
    EXPECT_FALSE(parameter.HasAttribute(KvVorl::byteOffset));
    EXPECT_EQ(registry.GetSize(KvVorl::memberList), 0u);
    EXPECT_EQ(parameter.GetSize(KvVorl::editorList), 0u);
    EXPECT_FALSE(list.IsValid());

    // Any other referrer keeps it.
    KvRoot kept = Make<KvRoot>(KvVorl::editorList, "kept");
    KvRoot group = Make<KvRoot>(KvVorl::corrGroup, "g");
    group.AddEntity(KvVorl::editorList, kept.GetEntityPtr());
    // Checked while the group is the only referrer, which shows that the group is not what causes
    // the refusal below.
    EXPECT_TRUE(RemoveTop(kept, true).removed);
    KvRoot other = Make<KvRoot>(KvVorl::editorList, "other");
    // A member list of an ordinary editor list is a real use, unlike that of the registry.
    other.AddEntity(KvVorl::memberList, kept.GetEntityPtr());
    const Outcome out = RemoveTop(kept, false);
    EXPECT_FALSE(out.removed);
    EXPECT_EQ(out.reason, KvRoot::removeStillReferenced);
    EXPECT_EQ(group.GetSize(KvVorl::editorList), 1u) << "nothing was taken away before the refusal";
}

// The child is listed by its parent under an attribute that depends on the kind, and removing the
// child must empty that list without the entry counting as a use.
TEST_F(Removal, LocalsLeaveTheListsOfTheirParents) {
    struct Case {
        JbSymbol parent, local, list;
    };
    for (const Case& c : {Case{KvVorl::calFunction, KvVorl::calFunction, KvVorl::members},
                          Case{KvVorl::calGroup, KvVorl::calGroup, KvVorl::members},
                          Case{KvVorl::sourceSection, KvVorl::sourceSection, KvVorl::members},
                          Case{KvVorl::varCriterion, KvVorl::varCriterionValue, KvVorl::criterionValue}}) {
        KvRoot parent = Make<KvRoot>(c.parent, "of " + c.parent.Str());
        // Creating the child does not list it, so the entry is added separately on the next line.
        KvRoot local(parent.GetEntityPtr()->AddEntity({c.local, S("local")}), true);
        parent.AddEntity(c.list, local.GetEntityPtr());
        EXPECT_TRUE(Remove(parent, local, false).removed) << c.parent.Str() << "\n" << recorder.All();
        EXPECT_EQ(parent.GetSize(c.list), 0u) << c.parent.Str();
    }

    KvCalFunction top = Make<KvCalFunction>(KvVorl::calFunction, "engine");
    // A function takes its local functions along.
    KvCalFunction second(top.GetEntityPtr()->AddEntity({KvVorl::calFunction, S("load")}));
    top.GetMembers().Add(second);
    EXPECT_TRUE(RemoveTop(top, false).removed) << recorder.All();
    EXPECT_FALSE(second.IsValid());
}

// A later member that could go must not replace the refusal of an earlier one with its own
// success.
TEST_F(Removal, TheFirstRefusalAmongMembersIsTheOutcome) {
    KvBase tag = Struct("S", "a", Builtin("int"));
    KvBase a = Definition(tag, "a");
    KvBase b = Nested(tag, KvVorl::cBase, "b");
    KvBaseMembers(tag.GetEntityPtr()->Attribute(KvVorl::members)).AddBase(b);
    // The members are tried from the last: `b` is used and refused, then `a` would go.
    Top(KvVorl::cPointer, "toB").SetPathEntity(KvVorl::init, b);
    // Makes sure that `a` alone is removable, so the refusal of the tag can only stem from `b`.
    ASSERT_TRUE(Remove(tag, a, true).removed);
    const Outcome out = RemoveTop(tag, true, 0);
    EXPECT_FALSE(out.removed);
    EXPECT_EQ(out.reason, KvRoot::removeStillReferenced);
}

TEST_F(Removal, OnlyAChildOfTheScopeCanGo) {
    KvRoot parameter = Make<KvRoot>(KvVorl::parameter, "p");
    parameter.SetComment("why", KvVorl::internal);
    // The comment is reached through an attribute of the parameter and is not one of its children.
    KvRoot comment(parameter.GetEntityPtr()->ConstAttribute(KvVorl::comments)->GetEntity(0), true);
    ASSERT_TRUE(comment.IsValid());
    for (bool checkOnly : {true, false}) {
        const Outcome out = Remove(parameter, comment, checkOnly);
        EXPECT_FALSE(out.removed) << "an embedded entity is no child";
        EXPECT_EQ(out.reason, KvRoot::removeNotInScope);
        EXPECT_EQ(out.ids, Ids{1913});
    }
    EXPECT_EQ(parameter.GetComment(KvVorl::internal), "why");

    // A null entity, and below an already deleted one, is answered by an exception and not by a
    // reason.
    EXPECT_THROW_PTR(database.SemRemoveDefinition(JbEntityPtr(), true, nullptr, 1), JbNullPointerException);
    KvRoot gone = Make<KvRoot>(KvVorl::numFormat, "%d");
    ASSERT_TRUE(RemoveTop(gone, false).removed);
    EXPECT_THROW_PTR(database.SemRemoveDefinition(gone.GetEntityPtr(), true, nullptr, 1), JbDeletedObjectException);
}

} // namespace
