/*
 * Checks KvTransaction::Rename and KvTransaction::Copy: which names are refused, what follows an
 * entity under its new name, and which lists a copy joins. Both take a handle by reference; a
 * successful Copy makes it name the copy, and a refusal leaves it as it was. The recorder's
 * `answer` plays the user, with jbError declining and jbWarning agreeing to go on. Reported()
 * returns the message ids and empties the recorder, so LastText() and recorder.All() have to be
 * read before it. Several tests open an undo record with EnableUndo to see whether the operation
 * closes it or joins it.
 */
#include "kvedit/fixture.h"
#include "support/files.h"
#include "support/project.h"
#include "vorl/navigator.h"
#include "vorl/transaction.h"
#include "vorl/vorl.h"

#include <algorithm>
#include <map>
#include <random>

using namespace vorltest;

namespace {

// Makes entities at the top level or inside a parent and finds them again by kind and name.
class RenameTest : public EditingTest<ProjectTest> {
protected:
    /// A child of `parent`.
    static KvRoot Child(const KvRoot& parent, JbSymbol kind, const char* name) {
        // The new entity lies inside `parent` but is in none of its lists; a test that needs it
        // listed adds the entry itself.
        return KvRoot(parent.GetEntityPtr()->AddEntity({kind, S(name)}), true);
    }
    KvRoot Top(JbSymbol kind, const char* name) { return Make<KvRoot>(kind, name); }
    // Gives an invalid handle if there is no such top-level entity, which the tests use to show
    // that a name is free.
    KvRoot Find(JbSymbol kind, const char* name) {
        return KvRoot(manager.GetJbManager().Entity({kind, S(name)}), true);
    }
};

using Ids = std::vector<std::uint32_t>;

// Seven names that must be refused for a rename and for a copy alike, with the same message.
// Handle, name and saved files have to come out unchanged from all 14 calls.
TEST_F(RenameTest, RefusedNamesReportWhyAndChangeNothing) {
    KvRoot base = Top(KvVorl::cBase, "speed");
    Top(KvVorl::cBase, "rpm");
    Top(KvVorl::kv_map, "curve");
    KvRoot tag = Top(KvVorl::cTag, "rec");
    KvRoot member = Child(tag, KvVorl::cBase, "a");
    Child(tag, KvVorl::cBase, "b");
    KvRoot file = Top(KvVorl::cFile, "main.c");
    // Takes whichever configuration unit the project already has; renaming or copying one is
    // refused whatever the new name.
    KvRoot unit(*manager.GetJbManager().EntityBegin(KvVorl::configurationUnit), true);
    ASSERT_TRUE(unit.IsValid());
    struct Case {
        KvRoot entity;
        const char* name;
        Ids ids;
        const char* text;
    };
    // A name held by the same kind gives 4003, one held by another kind in the same C scope gives
    // 4004: `speed` and `rpm` are both cBase, `curve` is a kv_map. For `member` the clash is
    // looked for among the children of its tag.
    const Case cases[] = {
        {base, "curve", {4004}, "(C-language scope!)"},
        {base, "rpm", {4003}, "already a  definition"},
        {member, "b", {4003}, "already a local definition"},
        {base, "9lives", {2096}, "'9'(0x39)"},
        {base, "a-b", {2096}, "'-'(0x2d)"},
        {file, "ma*in.c", {2153}, "main.c the file name 'ma*in.c'"},
        {unit, "other", {4011}, "Operation <Rename/Copy> not allowed -> too dangerous"},
    };
    const auto before = Saved();
    recorder.answer = jbError; // the answers to the C-name faults decide; the others end the operation anyway
    for (const Case& c : cases)
        for (bool rename : {true, false}) {
            // A separate handle, since the operation may redirect the one it is given and the
            // table is const.
            KvRoot handle = c.entity;
            const JbSymbol old = handle.InstanceName();
            EXPECT_FALSE(rename ? KvTransaction::Rename(handle, S(c.name)) : KvTransaction::Copy(handle, S(c.name)))
                << c.name;
            EXPECT_EQ(handle, c.entity);
            EXPECT_EQ(handle.InstanceName(), old);
            // Has to precede the check of the ids, because Reported() empties the recorder that
            // LastText() reads.
            EXPECT_NE(LastText().find(c.text), std::string::npos) << c.name << ": " << recorder.All();
            EXPECT_EQ(Reported(), c.ids) << c.name << (rename ? " rename" : " copy");
        }
    EXPECT_EQ(Saved(), before);
}

TEST_F(RenameTest, RenameMovesTheNameAndKeepsTheReferrers) {
    KvRoot type = Top(KvVorl::cBase, "t_speed");
    KvRoot user = Top(KvVorl::cBase, "speed");
    user.SetEntity(KvVorl::type, type.GetEntityPtr());
    ASSERT_TRUE(KvTransaction::Rename(type, S("t_velocity"))) << recorder.All();
    EXPECT_EQ(type.InstanceName(), S("t_velocity"));
    EXPECT_FALSE(Find(KvVorl::cBase, "t_speed").IsValid());
    EXPECT_EQ(Find(KvVorl::cBase, "t_velocity"), type);
    // The referrer was not touched, so its reference must lead to the same entity under the new
    // name.
    EXPECT_EQ(user.GetEntity(KvVorl::type), type.GetEntityPtr());
    EXPECT_FALSE(type.GetEntityPtr()->IsUndoEnabled()) << "the rename is committed";
    std::string saved;
    // Joins the text of the saved files, so the names are searched wherever they are written.
    for (const auto& [file, text] : Saved())
        saved += text;
    EXPECT_NE(saved.find("t_velocity"), std::string::npos);
    // The referrer's own name `speed` does not contain `t_speed`, so a hit would be a leftover of
    // the old name.
    EXPECT_EQ(saved.find("t_speed"), std::string::npos);
}

// Counts as success although nothing is done: both operations return true with message 4002, and a
// copy hands back the source and makes no second entity.
TEST_F(RenameTest, TheSameNameIsReportedAndTouchesNothing) {
    KvRoot base = Top(KvVorl::cBase, "speed");
    const auto before = Saved();
    for (bool rename : {true, false}) {
        KvRoot handle = base;
        EXPECT_TRUE(rename ? KvTransaction::Rename(handle, S("speed")) : KvTransaction::Copy(handle, S("speed")));
        EXPECT_EQ(handle, base);
        EXPECT_EQ(Reported(), Ids{4002});
        EXPECT_EQ(recorder.messages.size(), 0u);
    }
    EXPECT_EQ(Saved(), before);
}

TEST_F(RenameTest, CopyLeavesTheSourceAndHandsBackTheCopy) {
    KvRoot tag = Top(KvVorl::cTag, "rec");
    tag.SetEnum(KvVorl::kind, KvVorl::cKind, KvVorl::kv_struct);
    KvRoot field = Child(tag, KvVorl::cBase, "x");
    tag.AddEntity(KvVorl::members, field.GetEntityPtr());
    field.SetEntity(KvVorl::type, Top(KvVorl::cBase, "t").GetEntityPtr());

    // A second handle, because Copy redirects the one it gets; `tag` goes on naming the source for
    // the comparisons below.
    KvRoot handle = tag;
    ASSERT_TRUE(KvTransaction::Copy(handle, S("rec2"))) << recorder.All();
    EXPECT_EQ(handle.InstanceName(), S("rec2"));
    EXPECT_EQ(handle, Find(KvVorl::cTag, "rec2"));
    EXPECT_EQ(tag.InstanceName(), S("rec"));
    EXPECT_FALSE(tag.GetEntityPtr()->IsUndoEnabled());
    // The member list of the copy names the copy's own member, which stays inside it.
    JbEntityPtr copiedField = handle.GetEntityPtr()->Entity({KvVorl::cBase, S("x")});
    ASSERT_TRUE(copiedField);
    // If the entry were copied as it stands, the copy would list the member of the source.
    EXPECT_EQ(handle.GetEntity(KvVorl::members), copiedField);
    EXPECT_EQ(tag.GetEntity(KvVorl::members), field.GetEntityPtr());
    EXPECT_EQ(tag.GetSize(KvVorl::members), 1u);
}

// A copied child must be entered in its owner's list, whose attribute depends on the kinds of
// owner and child.
TEST_F(RenameTest, ALocalCopyJoinsTheListOfItsOwner) {
    KvRoot tag = Top(KvVorl::cTag, "rec");
    KvRoot field = Child(tag, KvVorl::cBase, "x");
    // The only child that is listed beforehand. Its list therefore grows to 2, while the other
    // three owners end with the copy alone and a size of 1.
    tag.AddEntity(KvVorl::members, field.GetEntityPtr());
    KvRoot online = Top(KvVorl::online, "o");
    KvRoot calMember = Child(online, KvVorl::cBase, "c");
    KvRoot function = Top(KvVorl::calFunction, "f");
    KvRoot local = Child(function, KvVorl::calFunction, "g");
    KvRoot criterion = Top(KvVorl::varCriterion, "v");
    KvRoot value = Child(criterion, KvVorl::varCriterionValue, "one");
    struct Case {
        KvRoot scope, entity;
        JbSymbol list;
        std::uint32_t size;
    };
    for (const Case& c :
         {Case{tag, field, KvVorl::members, 2}, Case{online, calMember, KvVorl::calMembers, 1},
          Case{function, local, KvVorl::members, 1}, Case{criterion, value, KvVorl::criterionValue, 1}}) {
        KvRoot copy = c.entity;
        ASSERT_TRUE(KvTransaction::Copy(copy, S("copied"))) << c.scope.GetRepName() << recorder.All();
        EXPECT_EQ(copy.GetEntityPtr()->Parent(), c.scope.GetEntityPtr().get());
        EXPECT_EQ(c.scope.GetSize(c.list), c.size) << c.scope.GetRepName();
        // The copy is expected at the end of the list, after what was there before.
        EXPECT_EQ(c.scope.GetEntity(c.list, c.size - 1), copy.GetEntityPtr()) << c.scope.GetRepName();
    }
}

// The tag has no member list of its own and sees that of its template. Adding the copy gives it an
// own list, which must take over the inherited entry: x and y, not y alone.
TEST_F(RenameTest, AnInheritedOwnerListKeepsItsMembersWhenACopyJoins) {
    KvRoot templ = Top(KvVorl::cTag, "templ");
    KvRoot tag = Top(KvVorl::cTag, "rec");
    KvRoot field = Child(tag, KvVorl::cBase, "x");
    templ.AddEntity(KvVorl::members, field.GetEntityPtr());
    tag.SetTemplate(templ);
    KvRoot copy = field;
    ASSERT_TRUE(KvTransaction::Copy(copy, S("y"))) << recorder.All();
    ASSERT_EQ(tag.GetSize(KvVorl::members), 2u);
    EXPECT_EQ(tag.GetEntity(KvVorl::members, 0), field.GetEntityPtr());
    EXPECT_EQ(tag.GetEntity(KvVorl::members, 1), copy.GetEntityPtr());
    // The new entry belongs to the tag only, so the template must still list one member.
    EXPECT_EQ(templ.GetSize(KvVorl::members), 1u);
}

// The copy is refused because enumerators are global and a second enum cannot have its own of the
// same names. A rename raises no such clash and is allowed.
TEST_F(RenameTest, AnEnumIsRenamedButNotCopied) {
    KvRoot tag = Top(KvVorl::cTag, "colour");
    tag.SetEnum(KvVorl::kind, KvVorl::cKind, KvVorl::kv_enum);
    KvRoot handle = tag;
    EXPECT_FALSE(KvTransaction::Copy(handle, S("hue")));
    EXPECT_NE(LastText().find("cEnumerators must be global"), std::string::npos) << recorder.All();
    EXPECT_EQ(Reported(), Ids{4011});
    EXPECT_FALSE(Find(KvVorl::cTag, "hue").IsValid());
    // Goes on with the handle from the refused copy, which still names the enum.
    EXPECT_TRUE(KvTransaction::Rename(handle, S("hue"))) << recorder.All();
    EXPECT_EQ(tag.InstanceName(), S("hue"));
}

// The enum a copied enumerator belongs to is found through the member lists that name its source.
// `red` is in one list and its copy joins it; `blue` is in two and `green` in none, so there is no
// single enum to choose and their copies stay unlisted.
TEST_F(RenameTest, ACopiedEnumeratorJoinsTheOneEnumThatListsIt) {
    KvRoot one = Top(KvVorl::cTag, "one");
    KvRoot other = Top(KvVorl::cTag, "other");
    KvRoot red = Top(KvVorl::cEnumerator, "red");
    KvRoot blue = Top(KvVorl::cEnumerator, "blue");
    Top(KvVorl::cEnumerator, "green");
    one.AddEntity(KvVorl::members, red.GetEntityPtr());
    one.AddEntity(KvVorl::members, blue.GetEntityPtr());
    other.AddEntity(KvVorl::members, blue.GetEntityPtr());

    KvRoot copy = red;
    ASSERT_TRUE(KvTransaction::Copy(copy, S("crimson"))) << recorder.All();
    // An enumerator has no enum as its parent, so the copy has to be marked global like any other.
    EXPECT_TRUE(copy.GetEntityPtr()->Flags() & JbEntity::flagGlobal);
    ASSERT_EQ(one.GetSize(KvVorl::members), 3u);
    EXPECT_EQ(one.GetEntity(KvVorl::members, 2), copy.GetEntityPtr());
    for (const char* source : {"blue", "green"}) {
        KvRoot c = Find(KvVorl::cEnumerator, source);
        ASSERT_TRUE(KvTransaction::Copy(c, S((std::string(source) + "2").c_str()))) << recorder.All();
        // No references at all means that neither of the two enums, nor anything else, lists the
        // copy.
        EXPECT_EQ(c.GetEntityPtr()->ReferenceCount(), 0u) << source << " is filed nowhere";
    }
    EXPECT_EQ(one.GetSize(KvVorl::members), 3u);
    EXPECT_EQ(other.GetSize(KvVorl::members), 1u);
}

// The copied list would name entities that belong to the source file. A file with
// keepOrderInDatabase set therefore starts with an empty list, whereas without the flag the one
// entry is copied.
TEST_F(RenameTest, ACopiedFileThatKeepsItsOrderListsNoMembers) {
    for (bool keepOrder : {true, false}) {
        const std::string name = keepOrder ? "kept.c" : "free.c";
        KvRoot file = Top(KvVorl::cFile, name.c_str());
        file.SetBoolean(KvVorl::keepOrderInDatabase, keepOrder);
        // Both rounds run in the same project, so the member needs a different name in each.
        KvRoot member = Top(KvVorl::cBase, keepOrder ? "m1" : "m2");
        member.SetEntity(KvVorl::declFile, file.GetEntityPtr());
        file.AddEntity(KvVorl::memberList, member.GetEntityPtr());
        KvRoot copy = file;
        ASSERT_TRUE(KvTransaction::Copy(copy, S(("copy_" + name).c_str()))) << recorder.All();
        EXPECT_EQ(copy.GetSize(KvVorl::memberList), keepOrder ? 0u : 1u) << name;
        EXPECT_EQ(file.GetSize(KvVorl::memberList), 1u) << name;
    }
}

// `inst` is declared in the header and defined in the source file, and both list it. Its copy must
// join both lists, while the copy of `LIMIT` joins only that of the header.
TEST_F(RenameTest, ACopyJoinsTheOrderedListsOfItsFiles) {
    KvRoot header = Top(KvVorl::cFile, "decl.h");
    KvRoot source = Top(KvVorl::cFile, "def.c");
    for (KvRoot* file : {&header, &source})
        file->SetBoolean(KvVorl::keepOrderInDatabase, true);
    KvRoot base = Top(KvVorl::cBase, "inst");
    KvRoot define = Top(KvVorl::cDefine, "LIMIT");
    base.SetEntity(KvVorl::declFile, header.GetEntityPtr());
    base.SetEntity(KvVorl::defFile, source.GetEntityPtr());
    define.SetEntity(KvVorl::defFile, header.GetEntityPtr());
    header.AddEntity(KvVorl::memberList, base.GetEntityPtr());
    header.AddEntity(KvVorl::memberList, define.GetEntityPtr());
    source.AddEntity(KvVorl::memberList, base.GetEntityPtr());

    KvRoot baseCopy = base;
    ASSERT_TRUE(KvTransaction::Copy(baseCopy, S("inst2"))) << recorder.All();
    KvRoot defineCopy = define;
    ASSERT_TRUE(KvTransaction::Copy(defineCopy, S("LIMIT2"))) << recorder.All();
    // Reads the names straight from the attribute in their stored order; a file without the
    // attribute gives an empty list.
    auto listed = [](const KvRoot& file) {
        std::vector<std::string> names;
        JbConstAttributePtr list = file.GetEntityPtr()->ConstAttribute(KvVorl::memberList);
        for (std::uint32_t pos = 0; list && pos < list->Size(); ++pos)
            names.emplace_back(list->EntityAt(pos)->Name().Text());
        return names;
    };
    // The copies are appended in the order they were made, so inst2 stands after LIMIT and not
    // next to its source.
    EXPECT_EQ(listed(header), (std::vector<std::string>{"inst", "LIMIT", "inst2", "LIMIT2"}));
    EXPECT_EQ(listed(source), (std::vector<std::string>{"inst", "inst2"}));
    // A rename keeps the entry, which follows the entity under its new name.
    ASSERT_TRUE(KvTransaction::Rename(baseCopy, S("inst3"))) << recorder.All();
    EXPECT_EQ(listed(source), (std::vector<std::string>{"inst", "inst3"}));
}

// A copy leaves the source alone and goes through without a question. A rename changes the
// read-only entity and asks with 1912, and the answer decides.
TEST_F(RenameTest, AReadOnlyEntityIsCopiedAndRenamedOnlyWhenTheUserAgrees) {
    KvRoot base = Top(KvVorl::cBase, "fixed");
    // An int typedef: it has the type its check asks for and needs no memory region.
    base.SetEntity(KvVorl::type, Find(KvVorl::numberType, "int").GetEntityPtr());
    base.SetBoolean(KvVorl::kv_typedef, true);
    // The flag is set on the unit, and the entity becomes read-only through it.
    base.GetEntityPtr()->DefaultUnit()->SetFlags(JbUnit::flagReadOnly, 0);
    ASSERT_TRUE(base.ReadOnly());
    KvRoot copy = base;
    ASSERT_TRUE(KvTransaction::Copy(copy, S("loose"))) << recorder.All();
    EXPECT_EQ(Reported(), Ids{});
    EXPECT_EQ(base.InstanceName(), S("fixed"));

    // Declining ends the rename, and the entity keeps its name.
    recorder.answer = jbError;
    KvRoot handle = base;
    EXPECT_FALSE(KvTransaction::Rename(handle, S("moved")));
    EXPECT_EQ(Reported(), Ids{1912});
    EXPECT_EQ(base.InstanceName(), S("fixed"));
    // The same message comes again for the same request; only the answer differs, and now the
    // rename is done.
    recorder.answer = jbWarning;
    EXPECT_TRUE(KvTransaction::Rename(handle, S("moved")));
    EXPECT_EQ(Reported(), Ids{1912});
    EXPECT_EQ(base.InstanceName(), S("moved"));
}

TEST_F(RenameTest, TheBooleanEnumeratorsKeepTheirNamesWhateverTheUserAgreesTo) {
    KvRoot base = Top(KvVorl::cBase, "flagged");
    base.SetBoolean(KvVorl::kv_typedef, true);
    recorder.answer = jbWarning; // accepts that a read-only entity changes
    for (const char* value : {"true", "false"}) {
        KvRoot enumerator = Find(KvVorl::boolean, value);
        ASSERT_TRUE(enumerator.IsValid()) << value;
        KvRoot handle = enumerator;
        // The answer set above would allow a change to a read-only entity. The rename is refused
        // with 4011 all the same, so this refusal is not open to the user.
        EXPECT_FALSE(KvTransaction::Rename(handle, S("yes"))) << value;
        EXPECT_NE(LastText().find("too dangerous"), std::string::npos) << LastText();
        EXPECT_EQ(Reported(), Ids{4011}) << value;
        EXPECT_EQ(enumerator.InstanceName(), S(value));
    }
    // A copy is a value of its own, which changes none of the values stored.
    KvRoot copy = Find(KvVorl::boolean, "true");
    EXPECT_TRUE(KvTransaction::Copy(copy, S("yes"))) << recorder.All();
    EXPECT_EQ(copy.InstanceName(), S("yes"));
    EXPECT_TRUE(Find(KvVorl::boolean, "true").IsValid());
    EXPECT_TRUE(base.GetBoolean(KvVorl::kv_typedef));
    // Sets the value anew after the copy, since reading back the one stored earlier would not show
    // that storing a boolean still works.
    base.SetBoolean(KvVorl::kv_typedef, false);
    base.SetBoolean(KvVorl::kv_typedef, true);
    EXPECT_TRUE(base.GetBoolean(KvVorl::kv_typedef));
}

/// Refuses the messages named in `refused`, accepts the others.
struct Selective : Recorder {
    // The ids to decline; the test changes them between two calls to tell which answer matters.
    std::vector<std::uint32_t> refused;
    int Message(int significance, int module, std::uint32_t id, const std::string& text, int help) override {
        // Records first, so a declined message shows up in Ids() just like an accepted one.
        Recorder::Message(significance, module, id, text, help);
        return std::find(refused.begin(), refused.end(), id) == refused.end() ? jbInformation : jbError;
    }
};

// The entity's present name is already at fault, and a rename reports that with 2080 before it
// asks with 4005 whether to go on. Declining 4005 stops the rename, while declining 2080 alone
// does not.
TEST_F(RenameTest, AFaultyEntityGoesOnOnlyWhenTheUserAgrees) {
    KvProjectSettings settings;
    ASSERT_TRUE(manager.GetProjectSettings(settings));
    // The seven letters of `toolong` exceed this length; the new name `ok` fits.
    settings.SetEntityNameLen(4);
    KvRoot base = Top(KvVorl::cBase, "toolong");
    base.SetEntity(KvVorl::type,
                   Find(KvVorl::numberType, "int").GetEntityPtr()); // a C base without type fails its check
    Selective selective;
    manager.SetNotification(&selective);
    // The declined round has to come first, because it needs the entity still under its old name.
    for (const auto& [refused, renamed] : {std::pair{Ids{2080, 4005}, false}, std::pair{Ids{2080}, true}}) {
        selective.refused = refused;
        selective.Clear();
        KvRoot handle = base;
        EXPECT_EQ(KvTransaction::Rename(handle, S("ok")), renamed);
        EXPECT_EQ(selective.Ids(), (Ids{2080, 4005}));
        EXPECT_EQ(base.InstanceName(), S(renamed ? "ok" : "toolong"));
    }
    // `selective` lives on the stack and ends with this test, while the manager lives on, so the
    // fixture's recorder has to be put back.
    manager.SetNotification(&recorder);
}

// Removing an entity that is still referred to leaves, after saving and opening again, an
// undefined placeholder under its name. That name is not free: a rename or copy onto it is refused
// with 4003 and the placeholder stays.
TEST_F(RenameTest, ANameHeldByAPlaceholderIsRefusedByTheDatabase) {
    KvRoot gone = Top(KvVorl::cBase, "gone");
    Top(KvVorl::cBase, "user").SetEntity(KvVorl::type, gone.GetEntityPtr());
    KvRoot other = Top(KvVorl::cBase, "other");
    other.SetEntity(KvVorl::type, Find(KvVorl::numberType, "int").GetEntityPtr());
    other.SetBoolean(KvVorl::kv_typedef, true);
    ASSERT_TRUE(manager.GetJbManager().RemoveEntity(gone.GetEntityPtr()->Key()));
    ASSERT_TRUE(manager.Save()) << recorder.All();
    // A second manager over the same files, since the placeholder is looked for in the project as
    // it is read back.
    KvManager reopened(&recorder);
    ASSERT_TRUE(reopened.Open(path, false, false, true)) << recorder.All();
    // AnyEntity also finds undefined entities, which is needed to see the placeholder.
    JbEntityPtr placeholder = reopened.GetJbManager().AnyEntity({KvVorl::cBase, S("gone")});
    ASSERT_TRUE(placeholder && placeholder->IsUndefined());
    recorder.Clear();
    for (bool rename : {true, false}) {
        KvRoot handle(reopened.GetJbManager().Entity({KvVorl::cBase, S("other")}), true);
        EXPECT_FALSE(rename ? KvTransaction::Rename(handle, S("gone")) : KvTransaction::Copy(handle, S("gone")));
        EXPECT_EQ(Reported(), Ids{4003});
        EXPECT_EQ(handle.InstanceName(), S("other"));
        // The refusal must not leave behind an undo record that the operation opened itself.
        EXPECT_FALSE(handle.GetEntityPtr()->IsUndoEnabled());
        EXPECT_TRUE(reopened.GetJbManager().AnyEntity({KvVorl::cBase, S("gone")})->IsUndefined());
    }
}

// If the caller already has an undo record open, the rename becomes part of it and neither commits
// nor undoes it. The caller's later decision covers the rename and the earlier changes together.
TEST_F(RenameTest, ARecordOfTheCallerIsJoinedNotDecided) {
    KvRoot base = Top(KvVorl::cBase, "speed");
    base.GetEntityPtr()->EnableUndo();
    base.SetBoolean(KvVorl::kv_typedef, true);
    ASSERT_TRUE(KvTransaction::Rename(base, S("velocity"))) << recorder.All();
    EXPECT_TRUE(base.GetEntityPtr()->IsUndoEnabled()) << "the caller's record is still open";
    // Takes back both at once: the name returns to `speed` and the typedef flag disappears.
    base.GetEntityPtr()->Undo();
    EXPECT_EQ(base.InstanceName(), S("speed"));
    EXPECT_FALSE(base.HasAttribute(KvVorl::kv_typedef));

    Top(KvVorl::cBase, "taken");
    base.GetEntityPtr()->EnableUndo();
    base.SetBoolean(KvVorl::kv_typedef, true);
    EXPECT_FALSE(KvTransaction::Rename(base, S("taken")));
    EXPECT_TRUE(base.GetEntityPtr()->IsUndoEnabled()) << "a refusal leaves the caller's changes pending";
    EXPECT_TRUE(base.GetBoolean(KvVorl::kv_typedef));
    // Closes the record that the refused rename left open.
    base.GetEntityPtr()->Commit();
}

// Names such as `anon 2-x` break the rules for C names, yet an anonymous tag and a builtin type
// may take them. An ordinary tag may not.
TEST_F(RenameTest, AnAnonymousTagOrABuiltinTypeTakesAnyName) {
    KvRoot tag = Top(KvVorl::cTag, "anon");
    tag.SetBoolean(KvVorl::anonymous, true);
    KvRoot number = Top(KvVorl::numberType, "uint8");
    number.SetBoolean(KvVorl::builtin, true);
    number.SetInteger(KvVorl::byteSize, 1); // a number type without size fails its check
    KvRoot plain = Top(KvVorl::cTag, "plain");
    for (KvRoot t : {tag, plain})
        t.SetEnum(KvVorl::kind, KvVorl::cKind, KvVorl::kv_struct); // a tag without kind fails its check
    recorder.answer = jbError;
    for (KvRoot entity : {tag, number})
        EXPECT_TRUE(KvTransaction::Rename(entity, S((entity.InstanceName().Str() + " 2-x").c_str()))) << recorder.All();
    EXPECT_FALSE(KvTransaction::Rename(plain, S("plain 2-x")));
    // The recorder has not been emptied since the two renames above, so the exact list also shows
    // that those reported nothing.
    EXPECT_EQ(Reported(), (Ids{2096, 2096})) << "the minus sign, then the blank";
}

// Runs 150 random operations and holds each to the same rule: a refusal leaves the saved files and
// the handle as they were, and a success leaves the handle with the new name. At the end the
// project read back from disk must equal the one in memory.
TEST_F(RenameTest, RandomRenamesAndCopiesChangeWholeOrNotAtAll) {
    KvRoot tag = Top(KvVorl::cTag, "rec");
    for (const char* name : {"a", "b"})
        tag.AddEntity(KvVorl::members, Child(tag, KvVorl::cBase, name).GetEntityPtr());
    KvRoot colours = Top(KvVorl::cTag, "colours");
    colours.SetEnum(KvVorl::kind, KvVorl::cKind, KvVorl::kv_enum);
    colours.AddEntity(KvVorl::members, Top(KvVorl::cEnumerator, "red").GetEntityPtr());
    Top(KvVorl::cBase, "speed").SetEntity(KvVorl::type, tag.GetEntityPtr());
    Top(KvVorl::kv_map, "curve");
    Top(KvVorl::cFile, "main.c");
    Top(KvVorl::parameter, "limit");

    // A mix of names already taken, names still free and names that break the rules for C or file
    // names.
    const char* const names[] = {"a", "b", "rec", "speed", "curve", "red", "x", "y", "9z", "q-r", "f*.c", "limit"};
    // The fixed seed makes a failing step repeatable.
    std::mt19937 random(20261229);
    // A plain remainder instead of a standard distribution, whose results may differ between
    // library implementations.
    auto pick = [&](std::uint32_t n) { return static_cast<std::uint32_t>(random() % n); };
    auto saved = Saved();
    int changes = 0, refusals = 0;
    for (int step = 0; step < 150; ++step) {
        // Any entity that the project may change, top-level or a member of a tag.
        std::vector<KvRoot> entities;
        // Collected anew in each step, because copies add entities as the run goes on.
        for (auto it = manager.OrderedBegin(); it != manager.OrderedEnd(); it.Next()) {
            KvRoot e = *it;
            // Placeholders and read-only entities are left out, so those two grounds for refusal
            // do not come up here.
            if (!e.IsDefined() || e.ReadOnly())
                continue;
            entities.push_back(e);
            // The members of a tag are not met by the walk over the top level and have to be added
            // from the tag itself.
            if (e.TypeName() == KvVorl::cTag)
                for (auto c = e.GetRootIterator(KvVorl::root, true); !c.bEndOfList(); c.Next(true))
                    entities.push_back(c.Get());
        }
        KvRoot entity = entities[pick(static_cast<std::uint32_t>(entities.size()))];
        const KvRoot before = entity;
        // Taken before the operation, which may change the name, so the trace tells what was
        // started from.
        const std::string what = entity.GetRepName();
        const JbSymbol name = S(names[pick(std::size(names))]);
        const bool rename = pick(2) == 0;
        // About one step in three declines what is asked; the others agree.
        recorder.answer = pick(3) == 0 ? jbError : jbWarning;
        const bool done = rename ? KvTransaction::Rename(entity, name) : KvTransaction::Copy(entity, name);
        const auto now = Saved();
        const std::string trace = std::to_string(step) + (rename ? " rename " : " copy ") + what + " to " + name.Str() +
                                  "\n" + recorder.All();
        if (!done) {
            ++refusals;
            EXPECT_EQ(now, saved) << trace;
            EXPECT_EQ(entity, before) << trace;
        } else {
            // A success need not change anything, as when an entity is given the name it has, so
            // only steps that alter the saved files are counted.
            changes += now != saved;
            EXPECT_EQ(entity.InstanceName(), name) << trace;
        }
        recorder.Clear();
        // Each step is compared with the state just before it, not with the start.
        saved = now;
    }
    // Guards the test itself: a run in which almost nothing changed, or almost nothing was
    // refused, would prove little.
    EXPECT_GT(changes, 10);
    EXPECT_GT(refusals, 10);

    KvManager reopened(&recorder);
    ASSERT_TRUE(reopened.Open(path, false, false, true)) << recorder.All();
    // Text() sorts its entries, because a project that was read back may hold them in another
    // order.
    EXPECT_EQ(Text(reopened), Text(manager));
}

// With changes pending on the source, the copy is made from the changed state and keeps them. The
// source goes back to its state before the record, and the record is closed.
TEST_F(RenameTest, ACopyTakesTheChangesRecordedByTheCaller) {
    KvRoot base = Top(KvVorl::cBase, "speed");
    base.GetEntityPtr()->EnableUndo();
    base.SetBoolean(KvVorl::kv_typedef, true);
    KvRoot copy = base;
    ASSERT_TRUE(KvTransaction::Copy(copy, S("velocity"))) << recorder.All();
    EXPECT_TRUE(copy.GetBoolean(KvVorl::kv_typedef));
    EXPECT_FALSE(base.HasAttribute(KvVorl::kv_typedef)) << "the source is as it was before the record";
    EXPECT_FALSE(base.GetEntityPtr()->IsUndoEnabled());

    // A refused copy leaves the caller's record and its changes alone.
    base.GetEntityPtr()->EnableUndo();
    base.SetBoolean(KvVorl::kv_typedef, true);
    KvRoot refused = base;
    // The name was taken by the copy made above, so this one is refused, and the caller's record
    // stays open with its change.
    EXPECT_FALSE(KvTransaction::Copy(refused, S("velocity")));
    EXPECT_EQ(refused, base);
    EXPECT_TRUE(base.GetEntityPtr()->IsUndoEnabled());
    EXPECT_TRUE(base.GetBoolean(KvVorl::kv_typedef));
    base.GetEntityPtr()->Commit();
}

TEST_F(RenameTest, TheNavigatorFormsRefuseElementsAndMembers) {
    KvBase grid(Top(KvVorl::cBase, "grid").GetEntityPtr());
    grid.SetType(KvBase(manager.GetJbManager().Entity({KvVorl::numberType, S("int")})));
    grid.GetArraySize().AddInteger(4);
    KvNavigator element(grid);
    // Moves from the array itself to its element 1, which is no entity that could be named on its
    // own.
    element.GoArrayElem(1);
    for (bool rename : {true, false}) {
        EXPECT_FALSE(rename ? KvTransaction::Rename(element, S("other")) : KvTransaction::Copy(element, S("other")));
        EXPECT_NE(LastText().find(std::string(": the operation '") + (rename ? "rename" : "copy") +
                                  "' is not possible in this scope"),
                  std::string::npos)
            << recorder.All();
        EXPECT_EQ(Reported(), Ids{4006});
    }

    KvNavigator onGrid(grid);
    // Unlike the forms that take a handle, this one does not move to the copy.
    ASSERT_TRUE(KvTransaction::Copy(onGrid, S("grid2"))) << recorder.All();
    EXPECT_EQ(onGrid.GetCurrent(), grid) << "the navigator stays";
    EXPECT_TRUE(Find(KvVorl::cBase, "grid2").IsValid());
    // As the navigator still stands on the source, the rename changes `grid` and not `grid2`.
    ASSERT_TRUE(KvTransaction::Rename(onGrid, S("matrix"))) << recorder.All();
    EXPECT_EQ(grid.InstanceName(), S("matrix"));
}

TEST_F(RenameTest, ACopiedEditorListJoinsItsRegistry) {
    // Looked up and not made, since the project already has a registry, as the next line asserts.
    KvRoot registry = Find(KvVorl::rixEditorList, "");
    ASSERT_TRUE(registry.IsValid());
    KvRoot list = Top(KvVorl::editorList, "mine");
    list.SetEntity(KvVorl::editorList, registry.GetEntityPtr());
    // The list names its registry and the registry lists it; the copy takes over the first link,
    // and the entry in the registry has to be added for it.
    registry.AddEntity(KvVorl::memberList, list.GetEntityPtr());
    KvRoot copy = list;
    ASSERT_TRUE(KvTransaction::Copy(copy, S("yours"))) << recorder.All();
    JbConstAttributePtr members = registry.GetEntityPtr()->ConstAttribute(KvVorl::memberList);
    ASSERT_EQ(members->Size(), 2u);
    EXPECT_EQ(members->EntityAt(1), copy.GetEntityPtr().get());
}

// The copy of a parameter must become a member of each editor list that its source is in; here
// there is one, and it grows from one member to two.
TEST_F(RenameTest, ACopyJoinsTheEditorListsOfItsSource) {
    KvEditorList list(Top(KvVorl::editorList, "mine").GetEntityPtr());
    KvEntity speed(Top(KvVorl::parameter, "speed").GetEntityPtr());
    ASSERT_TRUE(list.AddSemMember(speed, kvAppend)) << recorder.All();
    KvRoot copy = speed;
    ASSERT_TRUE(KvTransaction::Copy(copy, S("speed2"))) << recorder.All();
    EXPECT_EQ(list.GetEntityPtr()->ConstAttribute(KvVorl::memberList)->Size(), 2u) << recorder.All();
    recorder.Clear();
    bool consistent = true;
    // Sets the flag to false if the two sides of the membership disagree, so the size alone is not
    // taken as proof that the copy was entered properly.
    list.SynchronizeMemberList(&consistent);
    EXPECT_TRUE(consistent) << recorder.All();
}

} // namespace
