/*
 * Checks how a C file entity stores and answers its flags, texts, references, member list and
 * lists of other files. The fixture builds entities that are not yet linked to each other, and
 * each test links or fills what it needs through KvCFile. Getters that answer bool fill their
 * argument when there is something to report, and the tests check that a refusal leaves earlier
 * values alone. Constness decides what a list getter does: on a const file it only looks, on a
 * writable one it creates the list. Values of a template show through until the file has its own.
 */
#include "support/project.h"
#include "vorl/cdesc.h"
#include "vorl/values.h"

#include <string>
#include <tuple>
#include <vector>

using namespace vorltest;

namespace {

using Names = std::vector<std::string>;

// Reduces a member list to names in list order, so that one comparison covers size, order and
// content. Types, instances and defines are mixed here, so equal names do not prove equal kinds.
Names MemberNames(const KvCFileMembers& members) {
    Names names;
    for (std::uint32_t i = 0; i < members.Size(); ++i)
        names.push_back(members.Get(i).InstanceName().Str());
    return names;
}

// The file and templ start without a connection; a test that needs inheritance calls SetTemplate
// itself.
class CFile : public ProjectTest {
protected:
    KvCFile file, templ;
    KvCBase variable;
    KvCTag tag;
    KvCDefine define;

    void SetUp() override {
        ProjectTest::SetUp();
        file = Make<KvCFile>(KvVorl::cFile, "main.c");
        templ = Make<KvCFile>(KvVorl::cFile, "model.c");
        variable = Make<KvCBase>(KvVorl::cBase, "speed");
        tag = Make<KvCTag>(KvVorl::cTag, "engine");
        define = Make<KvCDefine>(KvVorl::cDefine, "CYLINDERS");
    }

    // Looks only at what the entity stores itself. A list that shows through from the template
    // does not count, which lets a test tell reading from creating or copying.
    bool Owns(const KvRoot& e, JbSymbol attr) const { return !e.GetEntityPtr()->ConstOwnAttribute(attr).IsNull(); }
};

} // namespace

TEST_F(CFile, BooleansAnswerFalseWhenAbsentAndLeaveTheOutput) {
    using Getter = bool (KvCFile::*)(bool&) const;
    using Value = bool (KvCFile::*)() const;
    using Setter = void (KvCFile::*)(bool);
    // The getters are overloaded, and the type of each field selects the overload. That is why the
    // same name can initialise both value and get.
    struct Case {
        const char* name;
        Value value;
        Getter get;
        Setter set;
    };
    for (const Case& c : {Case{"isHeader", &KvCFile::GetIsHeader, &KvCFile::GetIsHeader, &KvCFile::SetIsHeader},
                          Case{"standard", &KvCFile::GetStandard, &KvCFile::GetStandard, &KvCFile::SetStandard},
                          Case{"noExport", &KvCFile::GetNoExport, &KvCFile::GetNoExport, &KvCFile::SetNoExport}}) {
        // Each case has its own file, such as isHeader.h, so that no flag set by an earlier case
        // can show up in a later one.
        KvCFile f = Make<KvCFile>(KvVorl::cFile, std::string(c.name) + ".h");
        // Starts as the opposite of the absent answer, so a getter that wrote false for a missing
        // flag would be noticed.
        bool out = true;
        EXPECT_FALSE((f.*c.value)()) << c.name;
        EXPECT_FALSE((f.*c.get)(out)) << c.name;
        EXPECT_TRUE(out) << c.name;
        (f.*c.set)(true);
        EXPECT_TRUE((f.*c.value)()) << c.name;
        (f.*c.set)(false);
        EXPECT_FALSE((f.*c.value)()) << c.name;
        // Here the answer means that the flag is present, while its value goes to the argument. A
        // stored false therefore gives true and sets out to false.
        EXPECT_TRUE((f.*c.get)(out)) << c.name;
        EXPECT_FALSE(out) << c.name;
    }
}

TEST_F(CFile, KeepOrderInDatabaseIsTheSchemasDisableOptimisation) {
    bool keep = false;
    EXPECT_FALSE(file.GetKeepOrderInDatabase(keep));
    file.SetKeepOrderInDatabase(true);
    // Reads the attribute by its schema name to prove where the setter stored the value; the
    // paired getter alone could not show that.
    EXPECT_TRUE(file.GetBoolean(S("disableOptimisation")));
    EXPECT_TRUE(file.GetKeepOrderInDatabase(keep));
    EXPECT_TRUE(keep);
}

TEST_F(CFile, ModifierPragmaAndSubsystem) {
    JbSymbol modifier;
    EXPECT_FALSE(file.GetModifier(modifier));
    file.SetModifier(S("far"));
    ASSERT_TRUE(file.GetModifier(modifier));
    EXPECT_EQ(modifier, S("far"));
    // The modifier is restricted to certain symbols. A refused one throws, and the earlier
    // modifier must survive, as the next read checks.
    EXPECT_THROW_PTR(file.SetModifier(S("faraway")), JbTofaException);
    ASSERT_TRUE(file.GetModifier(modifier));
    EXPECT_EQ(modifier, S("far"));

    std::string pragma = "untouched";
    EXPECT_FALSE(file.GetPragma(pragma));
    EXPECT_EQ(pragma, "untouched");
    file.SetPragma("#pragma section data");
    ASSERT_TRUE(file.GetPragma(pragma));
    EXPECT_EQ(pragma, "#pragma section data");

    KvSubsystem subsystem = Make<KvSubsystem>(KvVorl::subsystem, "powertrain");
    KvSubsystem found;
    EXPECT_FALSE(file.GetSubsystem(found));
    file.SetSubsystem(subsystem);
    ASSERT_TRUE(file.GetSubsystem(found));
    EXPECT_EQ(found, subsystem);
    // Setting an invalid handle clears the reference, so the getter answers false again.
    file.SetSubsystem(KvSubsystem());
    EXPECT_FALSE(file.GetSubsystem(found));
}

TEST_F(CFile, TheValuesOfTheTemplateShowAndWritesGoToTheFile) {
    file.SetTemplate(templ);
    templ.SetIsHeader(true);
    templ.SetPragma("inherited");
    EXPECT_TRUE(file.GetIsHeader());
    std::string pragma;
    ASSERT_TRUE(file.GetPragma(pragma));
    EXPECT_EQ(pragma, "inherited");
    // A false stored in the file is a value of its own and hides the true of the template.
    // Treating false as absent would let the inherited true show again.
    file.SetIsHeader(false);
    EXPECT_FALSE(file.GetIsHeader());
    EXPECT_TRUE(templ.GetIsHeader());
}

TEST_F(CFile, AMemberListExistsEvenEmptyOrInTheTemplate) {
    // The const reference selects the reading overload. Calling GetMemberList on file itself would
    // create the list and spoil the checks that follow.
    const KvCFile& reader = file;
    EXPECT_FALSE(reader.HasMemberList());
    KvCFileMembers none = reader.GetMemberList();
    EXPECT_FALSE(none.IsValid());
    EXPECT_EQ(none.Size(), 0u);
    EXPECT_FALSE(Owns(file, KvVorl::memberList)) << "reading created the list";

    KvCFileMembers writable = file.GetMemberList();
    EXPECT_TRUE(writable.IsValid());
    EXPECT_FALSE(writable.IsReadOnly());
    EXPECT_TRUE(reader.HasMemberList()) << "an empty list counts";

    KvCFile other = Make<KvCFile>(KvVorl::cFile, "other.c");
    other.SetTemplate(templ);
    EXPECT_FALSE(other.HasMemberList());
    // Since templ is writable, this call creates its list before adding. From then on the other
    // file reports a member list without owning one.
    templ.GetMemberList().AddBase(variable);
    EXPECT_TRUE(other.HasMemberList());
    const KvCFile& otherReader = other;
    KvCFileMembers seen = otherReader.GetMemberList();
    // A list reached through a const file cannot be used to change the template it comes from.
    EXPECT_TRUE(seen.IsReadOnly());
    EXPECT_EQ(MemberNames(seen), Names{"speed"});
    EXPECT_FALSE(Owns(other, KvVorl::memberList));
}

TEST_F(CFile, MembersAreTypesAndInstancesOrDefines) {
    KvCFileMembers members = file.GetMemberList();
    members.AddBase(variable);
    // The position 0 inserts in front, while the calls without a position append. Adding speed,
    // then CYLINDERS at 0, then engine gives CYLINDERS, speed, engine.
    members.AddCDefine(define, 0);
    members.AddBase(tag);
    EXPECT_EQ(MemberNames(members), (Names{"CYLINDERS", "speed", "engine"}));

    struct Case {
        std::uint32_t pos;
        bool isBase, isDefine;
    };
    for (const Case& c : {Case{0, false, true}, Case{1, true, false}, Case{2, true, false}}) {
        EXPECT_EQ(members.IsBase(c.pos), c.isBase) << c.pos;
        EXPECT_EQ(members.IsCDefine(c.pos), c.isDefine) << c.pos;
    }
    // No kind check: a define read as a base is still the define.
    EXPECT_EQ(members.GetBase(0).GetEntityPtr(), define.GetEntityPtr());
    EXPECT_EQ(members.GetCDefine(0), define);
    EXPECT_EQ(members.GetBase(2), tag);
    // A position past the end gives an invalid entity and no exception.
    EXPECT_FALSE(members.Get(3).IsValid());

    KvCBase other = Make<KvCBase>(KvVorl::cBase, "torque");
    members.SetBase(other, 1);
    EXPECT_EQ(MemberNames(members), (Names{"CYLINDERS", "torque", "engine"}));
    // Position 3 equals the size, so this set appends where the one at position 1 replaced. It
    // also shows that the same define may stand in the list twice.
    members.SetCDefine(define, 3);
    EXPECT_EQ(MemberNames(members), (Names{"CYLINDERS", "torque", "engine", "CYLINDERS"}));
}

TEST_F(CFile, MembersAreFoundAndRemovedByKey) {
    KvCFileMembers members = file.GetMemberList();
    members.AddBase(variable);
    members.AddCDefine(define);

    KvEntity found;
    ASSERT_TRUE(members.Get(found, KvVorl::cDefine, S("CYLINDERS")));
    EXPECT_EQ(found, define);
    // Holds a known entity so that the failed lookups below can be seen to leave the argument
    // unchanged.
    KvEntity kept = variable;
    EXPECT_FALSE(members.Get(kept, KvVorl::cBase, S("CYLINDERS"))) << "the kind is part of the key";
    EXPECT_EQ(kept, variable);
    EXPECT_FALSE(members.Get(kept, KvVorl::cBase, S("nothing")));

    // Removal uses the same key of kind and name: speed exists, but as a base, so nothing is
    // removed.
    EXPECT_FALSE(members.Remove(KvVorl::cDefine, S("speed")));
    EXPECT_TRUE(members.Remove(KvVorl::cBase, S("speed")));
    EXPECT_EQ(MemberNames(members), Names{"CYLINDERS"});
    members.Remove(0u);
    EXPECT_EQ(members.Size(), 0u);
}

TEST_F(CFile, MemberListSizeAndMove) {
    KvIMode mode;
    EXPECT_EQ(file.MemberListSize(&mode), 0u);
    // Without a list the size is 0 and the mode is not valid, which separates a missing list from
    // a result that was found.
    EXPECT_FALSE(mode.IsValid());
    KvCFileMembers members = file.GetMemberList();
    members.AddBase(variable);
    members.AddBase(tag);
    members.AddCDefine(define);
    EXPECT_EQ(file.MemberListSize(&mode), 3u);
    EXPECT_TRUE(mode.IsValid());
    // The target index counts in the list after the member was taken out. From speed, engine,
    // CYLINDERS, moving 0 to 2 puts speed last.
    file.MoveSemMember(0, 2);
    EXPECT_EQ(MemberNames(file.GetMemberList()), (Names{"engine", "CYLINDERS", "speed"}));
    // A target beyond the end does no harm. As speed is already last, the expected order fits both
    // a move limited to the end and one that is ignored.
    file.MoveSemMember(2, 7);
    EXPECT_EQ(MemberNames(file.GetMemberList()), (Names{"engine", "CYLINDERS", "speed"}));
}

TEST_F(CFile, FileListsAreReadOnlyOnAConstFileAndWritableOtherwise) {
    using Reader = KvAttributeArray<KvCFile> (KvCFile::*)() const;
    using Writer = KvAttributeArray<KvCFile> (KvCFile::*)();
    struct Case {
        JbSymbol attr;
        Reader read;
        Writer write;
    };
    KvCFile header = Make<KvCFile>(KvVorl::cFile, "main.h");
    for (const Case& c : {Case{KvVorl::includes, &KvCFile::GetIncludes, &KvCFile::GetIncludes},
                          Case{KvVorl::topSubFiles, &KvCFile::GetTopSubFiles, &KvCFile::GetTopSubFiles},
                          Case{KvVorl::bottomSubFiles, &KvCFile::GetBottomSubFiles, &KvCFile::GetBottomSubFiles}}) {
        KvCFile f = Make<KvCFile>(KvVorl::cFile, c.attr.Str() + ".c");
        // The stored pointer is the const overload, so it only reads although f itself is
        // writable.
        EXPECT_FALSE((f.*c.read)().IsValid()) << c.attr.Str();
        EXPECT_FALSE(Owns(f, c.attr)) << c.attr.Str();
        // The call alone creates the list, which is why ownership is checked before anything is
        // added.
        KvAttributeArray<KvCFile> list = (f.*c.write)();
        EXPECT_TRUE(Owns(f, c.attr)) << c.attr.Str();
        list.Add(header);
        KvAttributeArray<KvCFile> seen = (f.*c.read)();
        EXPECT_TRUE(seen.IsReadOnly());
        ASSERT_EQ(seen.Size(), 1u);
        EXPECT_EQ(seen.Get(0), header) << c.attr.Str();
    }
    EXPECT_FALSE(file.HasIncludes());
    // Called for its side effect: an empty list is enough for HasIncludes to answer true.
    file.GetIncludes();
    EXPECT_TRUE(file.HasIncludes());
}

// The bool getters treat a missing and an empty list alike, unlike HasIncludes and HasMemberList,
// which count an empty list as present.
TEST_F(CFile, TheAnsweringListGettersSayNoToAnEmptyList) {
    using Files = KvAttributeArray<KvCFile>;
    using Reader = bool (KvCFile::*)(Files&) const;
    using Writer = Files (KvCFile::*)();
    KvCFile header = Make<KvCFile>(KvVorl::cFile, "main.h");
    for (const auto& [name, read, write] :
         {std::tuple<const char*, Reader, Writer>{"includes", &KvCFile::GetIncludes, &KvCFile::GetIncludes},
          std::tuple<const char*, Reader, Writer>{"topSubFiles", &KvCFile::GetTopSubFiles, &KvCFile::GetTopSubFiles},
          std::tuple<const char*, Reader, Writer>{"bottomSubFiles", &KvCFile::GetBottomSubFiles,
                                                  &KvCFile::GetBottomSubFiles}}) {
        KvCFile f = Make<KvCFile>(KvVorl::cFile, std::string(name) + ".c");
        Files seen;
        EXPECT_FALSE((f.*read)(seen)) << name;
        (f.*write)();
        EXPECT_FALSE((f.*read)(seen)) << name << ": an empty list holds no file";
        (f.*write)().Add(header);
        ASSERT_TRUE((f.*read)(seen)) << name;
        EXPECT_EQ(seen.Get(0), header) << name;
    }
    KvCFileMembers members;
    const KvCFile& reader = file;
    EXPECT_FALSE(reader.GetMemberList(members));
    file.GetMemberList().AddBase(variable);
    ASSERT_TRUE(reader.GetMemberList(members));
    EXPECT_EQ(MemberNames(members), Names{"speed"});
}

TEST_F(CFile, TheSemanticIncludesAndModifierComeFromTheTemplate) {
    file.SetTemplate(templ);
    KvCFile header = Make<KvCFile>(KvVorl::cFile, "main.h");
    KvAttributeArray<KvCFile> includes;
    JbSymbol modifier;
    KvIMode mode;
    EXPECT_FALSE(file.GetSemIncludes(includes, &mode));
    EXPECT_FALSE(file.GetSemModifier(modifier, &mode));
    templ.GetIncludes().Add(header);
    templ.SetModifier(S("near"));
    ASSERT_TRUE(file.GetSemIncludes(includes, &mode));
    EXPECT_EQ(includes.Get(0), header);
    // The mode tells where the value was found: both bits are set while it comes from the
    // template.
    EXPECT_EQ(mode.Word(), KvIMode::valid | KvIMode::inTemplate);
    ASSERT_TRUE(file.GetSemModifier(modifier, &mode));
    EXPECT_EQ(modifier, S("near"));
    EXPECT_EQ(mode.Word(), KvIMode::valid | KvIMode::inTemplate);
    file.SetModifier(S("far"));
    ASSERT_TRUE(file.GetSemModifier(modifier, &mode));
    EXPECT_EQ(modifier, S("far"));
    // The file's own modifier now wins over near, and the inTemplate bit is gone.
    EXPECT_EQ(mode.Word(), KvIMode::valid);
}
