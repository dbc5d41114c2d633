#include "kvbase/fixture.h"

#include <string>
#include <vector>

using namespace vorltest;

namespace {

class Files : public TypesTest {
protected:
    KvCFile File(const std::string& name, bool keepsOrder) {
        KvCFile file = Make<KvCFile>(KvVorl::cFile, name);
        file.SetKeepOrderInDatabase(keepsOrder);
        return file;
    }
    /// The instance names in the file's member list, in order.
    static std::vector<std::string> Members(const KvCFile& file) {
        std::vector<std::string> names;
        KvCFileMembers list = file.GetMemberList();
        for (std::uint32_t pos = 0; pos < list.Size(); ++pos)
            names.emplace_back(list.Get(pos).InstanceName().Text());
        return names;
    }
    static KvCFile DeclFile(const KvBase& e) {
        KvCFile file;
        e.GetDeclFile(file);
        return file;
    }
    static KvCFile DefFile(const KvBase& e) {
        KvCFile file;
        e.GetDefFile(file);
        return file;
    }
    using Names = std::vector<std::string>;
};

} // namespace

TEST_F(Files, AFileThatKeepsItsOrderTakesTheMemberAtItsPlace) {
    KvCFile file = File("main.c", true);
    KvBase a = CBase("a"), b = CBase("b"), c = CBase("c");
    a.SetSemDefFile(file);
    b.SetSemDefFile(file);
    c.SetSemDeclFile(file, 0);
    EXPECT_EQ(Members(file), (Names{"c", "a", "b"}));
    EXPECT_EQ(DefFile(a), file);
    EXPECT_EQ(DeclFile(c), file);
    EXPECT_FALSE(DefFile(c).IsValid()) << "only the side asked for is set";

    b.SetSemDefFile(file, 0);
    EXPECT_EQ(Members(file), (Names{"b", "c", "a"})) << "adding to the present file moves the entry";

    KvCDefine limit = Make<KvCDefine>(KvVorl::cDefine, "LIMIT");
    limit.SetSemDefFile(file, 1);
    EXPECT_EQ(Members(file), (Names{"b", "LIMIT", "c", "a"}));
    KvCFile defined;
    ASSERT_TRUE(limit.GetDefFile(defined));
    EXPECT_EQ(defined, file);
}

TEST_F(Files, AFileThatKeepsNoOrderGetsNoList) {
    for (bool flagged : {false, true}) {
        KvCFile file = Make<KvCFile>(KvVorl::cFile, flagged ? "flagged.c" : "plain.c");
        if (flagged)
            file.SetKeepOrderInDatabase(false);
        KvBase e = CBase(flagged ? "flagged" : "plain");
        e.SetSemDeclFile(file);
        EXPECT_EQ(DeclFile(e), file);
        EXPECT_FALSE(file.HasMemberList()) << "flag set to false: " << flagged;
    }
}

TEST_F(Files, TheOldFileKeepsTheEntityWhileTheOtherSideNamesIt) {
    KvCFile header = File("main.h", true), source = File("main.c", true), other = File("other.h", true);
    KvBase e = CBase("speed");
    e.SetSemDeclFile(header);
    e.SetSemDefFile(header);
    e.SetSemDeclFile(other);
    EXPECT_EQ(DeclFile(e), other);
    EXPECT_EQ(DefFile(e), header) << "a new declaration file does not erase the definition file";
    EXPECT_EQ(Members(header), Names{"speed"});
    EXPECT_EQ(Members(other), Names{"speed"});

    e.SetSemDefFile(source);
    EXPECT_EQ(DefFile(e), source);
    EXPECT_EQ(Members(header), Names{}) << "no side names the old file any more";
    EXPECT_EQ(Members(source), Names{"speed"});
}

TEST_F(Files, RemovingAMemberClearsItsLinksAndCreatesNothing) {
    KvCFile file = File("main.c", true), other = File("other.c", true);
    KvBase e = CBase("speed");
    e.SetSemDeclFile(file);
    e.SetSemDefFile(other);
    EXPECT_TRUE(file.RemoveMember(e));
    EXPECT_FALSE(DeclFile(e).IsValid());
    EXPECT_EQ(DefFile(e), other) << "a link to another file stays";
    EXPECT_EQ(Members(file), Names{});
    EXPECT_FALSE(file.RemoveMember(e)) << "nothing left to remove";

    KvCFile bare = Make<KvCFile>(KvVorl::cFile, "bare.c");
    KvBase loose = CBase("loose");
    EXPECT_FALSE(bare.RemoveMember(loose));
    EXPECT_FALSE(bare.HasMemberList());
    EXPECT_FALSE(loose.GetEntityPtr()->ConstOwnAttribute(KvVorl::declFile));
    EXPECT_FALSE(loose.GetEntityPtr()->ConstOwnAttribute(KvVorl::defFile));
}

TEST_F(Files, AMemberListSeenThroughTheTemplateIsCopiedBeforeAnEntryGoes) {
    KvCFile model = File("model.c", true);
    KvBase a = CBase("a"), b = CBase("b");
    a.SetSemDefFile(model);
    b.SetSemDefFile(model);
    KvCFile copy = Make<KvCFile>(KvVorl::cFile, "copy.c");
    copy.SetTemplate(model);
    EXPECT_TRUE(copy.RemoveMember(a));
    EXPECT_EQ(Members(copy), Names{"b"}) << "the other entries of the template's list stay";
    EXPECT_EQ(Members(model), (Names{"a", "b"})) << "the template's list is not changed through the copy";
    EXPECT_EQ(DefFile(a), model);
}
