/*
 * Checks the getters that look in a file and then in its template, reporting the origin through a
 * KvIMode, and the kinds reported for file members. Values are set on one side only, so the answer
 * and the mode together show where each came from.
 */
#include "kvbase/fixture.h"

using namespace vorltest;

TEST_F(TypesTest, AFilesFlagsComeFromItselfOrItsTemplate) {
    KvCFile templ = Make<KvCFile>(KvVorl::cFile, "templ.h");
    templ.SetStandard(true);
    templ.SetNoExport(true);
    KvCFile file = Make<KvCFile>(KvVorl::cFile, "f.h");
    bool on = false;
    KvIMode mode;
    using Getter = bool (KvCFile::*)(bool&, KvIMode*) const;
    // The template already has two of these flags set, but it is not linked yet, so all three
    // getters must answer false.
    for (Getter get : {&KvCFile::GetSemStandard, &KvCFile::GetSemNoExport, &KvCFile::GetSemKeepOrderInDatabase})
        EXPECT_FALSE((file.*get)(on, &mode));
    file.SetKeepOrderInDatabase(true);
    EXPECT_TRUE(file.GetSemKeepOrderInDatabase(on, &mode));
    EXPECT_TRUE(on);
    EXPECT_EQ(mode.Word(), V);
    file.SetTemplate(templ);
    // Reset because the previous check left it true; otherwise a getter that wrote nothing would
    // pass.
    on = false;
    EXPECT_TRUE(file.GetSemStandard(on, &mode));
    EXPECT_TRUE(on);
    EXPECT_TRUE(mode.IsInTemplate()) << mode.Word();
    EXPECT_TRUE(file.GetSemNoExport(on, &mode));
}

TEST_F(TypesTest, SubFilesCountOnlyWhenTheListHoldsFiles) {
    KvCFile file = Make<KvCFile>(KvVorl::cFile, "f.c");
    KvCFile top = Make<KvCFile>(KvVorl::cFile, "top.h");
    KvAttributeArray<KvCFile> files;
    EXPECT_FALSE(file.GetSemTopSubFiles(files));
    EXPECT_FALSE(file.GetEntityPtr()->ConstAttribute(KvVorl::topSubFiles)) << "reading creates no list";
    // Called only to create the empty list, which still counts as no files.
    file.GetTopSubFiles();
    EXPECT_FALSE(file.GetSemTopSubFiles(files)) << "an empty list";
    file.GetTopSubFiles().Add(top);
    KvIMode mode;
    ASSERT_TRUE(file.GetSemTopSubFiles(files, &mode));
    EXPECT_EQ(files.Size(), 1u);
    EXPECT_EQ(mode.Word(), V);
    EXPECT_FALSE(file.GetSemBottomSubFiles(files));
}

TEST_F(TypesTest, TheKindOfAFileMemberIsThatOfItsEntity) {
    KvCFile file = Make<KvCFile>(KvVorl::cFile, "f.c");
    file.SetKeepOrderInDatabase(true);
    KvBase base = CBase("x");
    KvCDefine define = Make<KvCDefine>(KvVorl::cDefine, "D");
    KvCFileMembers members = file.GetMemberList();
    members.AddBase(base);
    members.AddCDefine(define);
    JbSymbol kind;
    // Positions follow the order of adding: 0 is the base, 1 the define, and 2 lies past the end.
    ASSERT_TRUE(members.TypeOfValue(kind, 0));
    EXPECT_EQ(kind, KvVorl::cBase);
    ASSERT_TRUE(members.TypeOfValue(kind, 1));
    EXPECT_EQ(kind, KvVorl::cDefine);
    EXPECT_FALSE(members.TypeOfValue(kind, 2));
    EXPECT_EQ(kind, KvVorl::cDefine) << "unchanged beyond the end";
}
