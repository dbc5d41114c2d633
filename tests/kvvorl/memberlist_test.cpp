/*
 * Exercises the protected list steps of KvEntity: looking up, reading, adding, moving and removing
 * members, and the two synchronising passes that compare a list with the entities referring to its
 * owner. Small subclasses open these steps and supply the hooks which say who belongs and how a
 * member points back. Entities are made in the fixture's project, changed through the steps and
 * read back as instance names, while the recorder holds the messages reported. Two rules run
 * through the tests: a call that changes nothing must not create a list, and a change to a list
 * inherited from a template must go to the entity's own copy.
 */
#include "support/project.h"
#include "vorl/entity.h"
#include "vorl/messages.h"
#include "vorl/values.h"

using namespace vorltest;

namespace {

/// The member-list steps, open to the test as they are to a class that keeps a list.
class Lists : public KvEntity {
public:
    using KvEntity::_AddMember;
    using KvEntity::_GetMember;
    using KvEntity::_ListSize;
    using KvEntity::_LookUpMember;
    using KvEntity::_MoveMember;
    using KvEntity::_RemoveMember;
    using KvEntity::_UpdateMemberList_AddMembersPointing2List;
    using KvEntity::_UpdateMemberList_RemoveMembersNotPointing2List;
    using KvEntity::KvEntity;
};

/// A list with the rule of a registry of editor lists: editor lists belong, held as references, and each names
/// its registry in its `editorList`.
class Registry : public Lists {
public:
    using Lists::Lists;

protected:
    // Decides for the adding pass whether a referrer belongs. The form in which it is to be held
    // is written to `how` on acceptance alone; a refusal leaves `how` as it was.
    bool _IsOfRightType(KvEntity& referrer, EmbeddEntity& how) const override {
        if (!referrer.IsKindOf(KvVorl::editorList))
            return false;
        how = ReferencedMember;
        return true;
    }
    // The elements of this list are the members themselves, held as references, so the element at
    // a position is handed out directly with no path to resolve.
    JbEntityPtr _GetEntityPtrOfMember(JbConstAttributePtr list, std::uint32_t pos) override {
        return list->GetEntity(pos);
    }
    // Gives the attribute in which a member names its list, which the removing pass uses to see
    // whether the member points back. The deletion test comes before the attribute is read. Null
    // means that nothing points back, so a deleted editor list is treated as no valid member, as
    // ARemovedMemberIsRepairedAway expects.
    JbConstAttributePtr _GetAttrPtrOfMember(JbEntityPtr member) override {
        return member->IsDeleted() ? nullptr : member->ConstAttribute(KvVorl::editorList);
    }
};

/// A list to which every referrer belongs.
class Greedy : public Lists {
public:
    using Lists::Lists;

protected:
    // Accepts without looking at the referrer. Whatever the adding pass still leaves out with this
    // class was therefore filtered before this hook had a say.
    bool _IsOfRightType(KvEntity&, EmbeddEntity& how) const override {
        how = ReferencedMember;
        return true;
    }
};

using Names = std::vector<std::string>;

// Fixture whose helpers turn lists and messages into plain strings, so that an expectation can
// compare order, duplicates and wording in one step.
class MemberLists : public ProjectTest {
protected:
    // Asks for the entity's own attribute and leaves out what a template supplies. Together with
    // `Listed`, which does see inherited lists, it tells an inherited list from a copy.
    static bool HasOwn(const KvRoot& e, JbSymbol attr) { return bool(e.GetEntityPtr()->ConstOwnAttribute(attr)); }

    /// The instance names of the list's elements as the entity sees it; a path is named "path:" and its target.
    static Names Listed(const KvRoot& e, JbSymbol attr = KvVorl::memberList) {
        Names out;
        // This read includes a list inherited from a template. A missing list gives a null
        // pointer, which the loop condition turns into an empty result.
        JbConstAttributePtr list = e.GetEntityPtr()->ConstAttribute(attr);
        for (std::uint32_t i = 0; list && i < list->Size(); ++i) {
            const JbEntity* element = list->EntityAt(i);
            if (element->IsKindOf(KvVorl::path)) {
                // A path without an entity attribute, or with an empty one, is listed as a bare
                // "path:", so an incomplete path still shows up in a comparison.
                JbConstAttributePtr target = element->ConstAttribute(KvVorl::entity);
                out.push_back("path:" + (target && target->EntityAt(0) ? target->EntityAt(0)->Name().Str() : ""));
            } else {
                out.push_back(element->Name().Str());
            }
        }
        return out;
    }

    // Makes an editor list that names `registry` as its owner but does not enter it in the
    // registry's list. With null it names nobody. The tests create both kinds of mismatch by doing
    // just one half of the link.
    KvEntity EditorList(const std::string& name, const KvRoot* registry) {
        KvEntity list = Make<KvEntity>(KvVorl::editorList, name);
        if (registry)
            list.SetEntity(KvVorl::editorList, registry->GetEntityPtr());
        return list;
    }

    /// The texts of the messages reported, without their location.
    Names Texts() const {
        // Cuts each text after its first ": ", which ends the location. "rixEditorList <|reg|>:
        // rixEditorList reg: Member ..." becomes "rixEditorList reg: Member ...", and the second
        // colon stays. The text must contain such a separator.
        Names out;
        for (const auto& m : recorder.messages)
            out.push_back(m.text.substr(m.text.find(": ") + 2));
        return out;
    }
};

} // namespace

TEST_F(MemberLists, AnEmbeddedMemberIsAPathToIt) {
    Lists group = Make<Lists>(KvVorl::muxGroup, "g");
    KvEntity m = Make<KvEntity>(KvVorl::online, "m");
    // The list does not exist yet; a lookup answers false instead of failing.
    EXPECT_FALSE(group._LookUpMember(KvEntity::EmbeddedMember, m, KvVorl::memberList));
    ASSERT_TRUE(group._AddMember(KvEntity::EmbeddedMember, m, KvVorl::memberList, 0));
    EXPECT_EQ(Listed(group), (Names{"path:m"}));
    // The element is the path that was created for the member, not the member itself, so it is
    // embedded in the group's list.
    JbEntityPtr element = group.GetEntityPtr()->ConstOwnAttribute(KvVorl::memberList)->GetEntity(0);
    EXPECT_TRUE(element->IsEmbedded());
    EXPECT_FALSE(element->ConstAttribute(KvVorl::memberPath)) << "no member path below the member";

    // `how` starts with the opposite form, so the expectation below proves that _GetMember wrote
    // it.
    KvEntity::EmbeddEntity how = KvEntity::ReferencedMember;
    KvEntity out;
    ASSERT_TRUE(group._GetMember(how, out, KvVorl::memberList, 0));
    EXPECT_EQ(how, KvEntity::EmbeddedMember);
    EXPECT_EQ(out, m);
    EXPECT_TRUE(group._LookUpMember(KvEntity::EmbeddedMember, m, KvVorl::memberList));
    // The form is part of the match: the same member held by a path is not found as a reference,
    // and the removal after this refuses for the same reason and leaves the element in place.
    EXPECT_FALSE(group._LookUpMember(KvEntity::ReferencedMember, m, KvVorl::memberList));
    EXPECT_FALSE(group._RemoveMember(KvEntity::ReferencedMember, m, KvVorl::memberList));
    EXPECT_TRUE(group._RemoveMember(KvEntity::EmbeddedMember, m, KvVorl::memberList));
    EXPECT_EQ(Listed(group), Names{});

    // A define cannot be the target of a path. Looking one up in that form throws, whereas adding
    // it in the next test merely returns false, so callers have to expect different outcomes from
    // the two steps.
    KvEntity define = Make<KvEntity>(KvVorl::cDefine, "D");
    EXPECT_THROW_PTR(group._LookUpMember(KvEntity::EmbeddedMember, define, KvVorl::memberList), JbSchemaException);
}

TEST_F(MemberLists, ARefusedAddCreatesNothing) {
    KvEntity m = Make<KvEntity>(KvVorl::online, "m");
    KvEntity define = Make<KvEntity>(KvVorl::cDefine, "D");
    KvEntity conversion = Make<KvEntity>(KvVorl::conversion, "c");
    Lists group = Make<Lists>(KvVorl::muxGroup, "g");
    Lists file = Make<Lists>(KvVorl::cFile, "f.c");
    // Each row pairs a list with a form or a member that it must refuse. The entries hold
    // references to the entities above, which have to outlive the table.
    const struct {
        const char* name;
        Lists& list;
        KvEntity::EmbeddEntity how;
        KvEntity& member;
    } cases[] = {
        {"unknown form", group, static_cast<KvEntity::EmbeddEntity>(7), m},
        {"a path must name a type or instance", group, KvEntity::EmbeddedMember, define},
        {"the group holds paths only", group, KvEntity::ReferencedMember, m},
        {"a file lists types, instances and defines", file, KvEntity::ReferencedMember, conversion},
        {"a file holds no paths", file, KvEntity::EmbeddedMember, m},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(c.list._AddMember(c.how, c.member, KvVorl::memberList, kvAppend)) << c.name;
        // The refusal has to come before the list is created. An empty list of its own would
        // otherwise remain and hide one that a template supplies.
        EXPECT_FALSE(HasOwn(c.list, KvVorl::memberList)) << c.name;
    }
    // An attribute that does not suit the entity's kind is an error of the caller and throws,
    // unlike an unsuitable member, which gives false.
    EXPECT_THROW_PTR(group._AddMember(KvEntity::EmbeddedMember, m, KvVorl::sourceSection, 0), JbSchemaException);
}

TEST_F(MemberLists, ReferencedMembers) {
    Lists file = Make<Lists>(KvVorl::cFile, "f.c");
    KvEntity a = Make<KvEntity>(KvVorl::cBase, "a");
    KvEntity b = Make<KvEntity>(KvVorl::cBase, "b");
    KvEntity d = Make<KvEntity>(KvVorl::cDefine, "d");
    // The positions build the list step by step: [a], then b at 0 gives [b, a], d at 1 gives [b,
    // d, a], and 99 lies beyond the end and appends a second b. Duplicates are accepted.
    EXPECT_TRUE(file._AddMember(KvEntity::ReferencedMember, a, KvVorl::memberList, kvAppend));
    EXPECT_TRUE(file._AddMember(KvEntity::ReferencedMember, b, KvVorl::memberList, 0));
    EXPECT_TRUE(file._AddMember(KvEntity::ReferencedMember, d, KvVorl::memberList, 1));
    EXPECT_TRUE(file._AddMember(KvEntity::ReferencedMember, b, KvVorl::memberList, 99)) << "beyond the end appends";
    EXPECT_EQ(Listed(file), (Names{"b", "d", "a", "b"}));

    KvEntity::EmbeddEntity how = KvEntity::EmbeddedMember;
    KvEntity out;
    ASSERT_TRUE(file._GetMember(how, out, KvVorl::memberList, 1));
    EXPECT_EQ(how, KvEntity::ReferencedMember);
    EXPECT_EQ(out, d);
    // The list has four elements, so 4 is the first position beyond it. An existing list throws
    // here, while a missing one returns false in TheSizeOfAMissingList.
    EXPECT_THROW_PTR(file._GetMember(how, out, KvVorl::memberList, 4), JbNullPointerException);

    // Removal by member takes out one occurrence: [b, d, a, b] becomes [d, a, b], and the lookup
    // below still finds the second b.
    EXPECT_TRUE(file._RemoveMember(KvEntity::ReferencedMember, b, KvVorl::memberList));
    EXPECT_EQ(Listed(file), (Names{"d", "a", "b"})) << "only the first is removed";
    EXPECT_TRUE(file._LookUpMember(KvEntity::ReferencedMember, b, KvVorl::memberList));
    // An empty entity matches no element and is no error.
    EXPECT_FALSE(file._LookUpMember(KvEntity::ReferencedMember, KvEntity(), KvVorl::memberList));

    // The arguments are the old and the new position. Moving 0 to the end turns [d, a, b] into [a,
    // b, d], and moving 2 to 0 afterwards restores [d, a, b].
    file._MoveMember(KvVorl::memberList, 0, kvAppend);
    EXPECT_EQ(Listed(file), (Names{"a", "b", "d"}));
    file._MoveMember(KvVorl::memberList, 2, 0);
    EXPECT_EQ(Listed(file), (Names{"d", "a", "b"}));
    file._MoveMember(KvVorl::memberList, 1, 1);
    EXPECT_EQ(Listed(file), (Names{"d", "a", "b"}));

    // Three elements occupy 0 to 2. Removal by position answers false beyond the end, where
    // reading a member throws.
    EXPECT_FALSE(file._RemoveMember(3, KvVorl::memberList)) << "beyond the end";
    EXPECT_TRUE(file._RemoveMember(2, KvVorl::memberList));
    EXPECT_EQ(Listed(file), (Names{"d", "a"}));
    EXPECT_FALSE(file._RemoveMember(KvEntity::ReferencedMember, b, KvVorl::memberList));
}

TEST_F(MemberLists, AnInheritedListIsCopiedBeforeItChanges) {
    Lists templ = Make<Lists>(KvVorl::cFile, "t.c");
    KvEntity a = Make<KvEntity>(KvVorl::cBase, "a");
    KvEntity b = Make<KvEntity>(KvVorl::cBase, "b");
    KvEntity c = Make<KvEntity>(KvVorl::cBase, "c");
    // The members go into the template's list alone; the files made below see them by inheritance.
    for (KvEntity* m : {&a, &b, &c})
        templ._AddMember(KvEntity::ReferencedMember, *m, KvVorl::memberList, kvAppend);
    int n = 0;
    // Gives a fresh file that still inherits [a, b, c]. A new one is needed for each change,
    // because the first change gives a file its own list. The counter keeps the instance names
    // distinct.
    auto inheriting = [&] {
        Lists file = Make<Lists>(KvVorl::cFile, "f" + std::to_string(n++) + ".c");
        file.SetTemplate(templ);
        return file;
    };

    Lists file = inheriting();
    KvIMode mode;
    EXPECT_EQ(file._ListSize(KvVorl::memberList, &mode), 3u);
    // The mode tells the caller that the size 3 was read from the template's list and not from one
    // of the file's own.
    EXPECT_EQ(mode.Word(), KvIMode::valid | KvIMode::inTemplate);
    KvEntity::EmbeddEntity how = KvEntity::EmbeddedMember;
    KvEntity out;
    EXPECT_TRUE(file._GetMember(how, out, KvVorl::memberList, 1));
    EXPECT_EQ(out, b);
    EXPECT_TRUE(file._LookUpMember(KvEntity::ReferencedMember, a, KvVorl::memberList));

    // What changes nothing creates nothing.
    EXPECT_FALSE(file._RemoveMember(3, KvVorl::memberList));
    EXPECT_FALSE(file._RemoveMember(KvEntity::ReferencedMember, file, KvVorl::memberList));
    file._MoveMember(KvVorl::memberList, 0, 3);
    file._MoveMember(KvVorl::memberList, 2, kvAppend);
    file._MoveMember(KvVorl::memberList, 1, 1);
    EXPECT_FALSE(HasOwn(file, KvVorl::memberList));

    // The first real change copies the inherited list and then removes b from the copy, leaving
    // [a, c]. The same order is checked below for removal by member, for a move and for an
    // insertion.
    EXPECT_TRUE(file._RemoveMember(1, KvVorl::memberList));
    EXPECT_EQ(Listed(file), (Names{"a", "c"}));
    Lists second = inheriting();
    EXPECT_TRUE(second._RemoveMember(KvEntity::ReferencedMember, a, KvVorl::memberList));
    EXPECT_EQ(Listed(second), (Names{"b", "c"}));
    Lists third = inheriting();
    third._MoveMember(KvVorl::memberList, 0, kvAppend);
    EXPECT_EQ(Listed(third), (Names{"b", "c", "a"}));
    EXPECT_EQ(Listed(templ), (Names{"a", "b", "c"})) << "the template stays as it was";

    Lists fourth = inheriting();
    // Inserting a at position 1 works on a copy of [a, b, c] and gives [a, a, b, c]. Starting from
    // an empty list would lose the inherited members.
    EXPECT_TRUE(fourth._AddMember(KvEntity::ReferencedMember, a, KvVorl::memberList, 1));
    EXPECT_EQ(Listed(fourth), (Names{"a", "a", "b", "c"})) << "an insertion keeps the inherited members";
    EXPECT_EQ(Listed(templ), (Names{"a", "b", "c"}));
}

TEST_F(MemberLists, TheSizeOfAMissingList) {
    Lists file = Make<Lists>(KvVorl::cFile, "f.c");
    // The mode goes in with `valid` set and one other bit. For a missing list `valid` is cleared
    // and `indirect` is kept, so _ListSize does not simply overwrite the whole word.
    KvIMode mode(KvIMode::valid | KvIMode::indirect);
    EXPECT_EQ(file._ListSize(KvVorl::memberList, &mode), 0u);
    EXPECT_EQ(mode.Word(), KvIMode::indirect);
    // The mode is optional; a caller that needs just the size passes null.
    EXPECT_EQ(file._ListSize(KvVorl::memberList, nullptr), 0u);
    EXPECT_FALSE(HasOwn(file, KvVorl::memberList)) << "reading never writes";
    KvEntity::EmbeddEntity how = KvEntity::EmbeddedMember;
    KvEntity out;
    EXPECT_FALSE(file._GetMember(how, out, KvVorl::memberList, 0));
    EXPECT_FALSE(file._RemoveMember(0, KvVorl::memberList));
    EXPECT_FALSE(HasOwn(file, KvVorl::memberList));
}

TEST_F(MemberLists, APathThatNamesNoEntityHoldsNoMember) {
    Lists group = Make<Lists>(KvVorl::muxGroup, "g");
    JbAttributePtr list = group.GetEntityPtr()->Attribute(KvVorl::memberList);
    // Two incomplete paths are built below the member-list steps: the first has no entity
    // attribute, the second has one that holds nothing. Both must read as no member.
    list->AddEmbedded(kvAppend, {KvVorl::path, KvVorl::null});
    list->AddEmbedded(kvAppend, {KvVorl::path, KvVorl::null})->Attribute(KvVorl::entity);
    for (std::uint32_t pos : {0u, 1u}) {
        KvEntity::EmbeddEntity how = KvEntity::ReferencedMember;
        KvEntity out;
        EXPECT_FALSE(group._GetMember(how, out, KvVorl::memberList, pos)) << pos;
        // `how` is set although the call returns false, since the form of the element is known
        // even when its target is not. A caller must therefore go by the result and not by `how`.
        EXPECT_EQ(how, KvEntity::EmbeddedMember) << pos;
        EXPECT_FALSE(out.GetEntityPtr()) << pos;
    }
}

TEST_F(MemberLists, ARemovedMemberIsHandedOutAndCanBeRemoved) {
    Lists file = Make<Lists>(KvVorl::cFile, "f.c");
    KvEntity x = Make<KvEntity>(KvVorl::cBase, "x");
    file._AddMember(KvEntity::ReferencedMember, x, KvVorl::memberList, kvAppend);
    // The entity is removed through the database manager, which leaves the file's list alone. The
    // list still refers to x, and `x` remains usable as a handle for comparing.
    ASSERT_TRUE(manager.GetJbManager().RemoveEntity({KvVorl::cBase, S("x")}));
    KvEntity::EmbeddEntity how = KvEntity::EmbeddedMember;
    KvEntity out;
    ASSERT_TRUE(file._GetMember(how, out, KvVorl::memberList, 0));
    // The removed entity is handed out and compares equal to x, but it is not valid. A caller that
    // wants a living member has to test this itself.
    EXPECT_FALSE(out.IsValid());
    EXPECT_EQ(out, x);
    // Adding demands a living entity and throws, while removing accepts a deleted one. Without
    // this difference a stale element could not be taken out of the list.
    EXPECT_THROW_PTR(file._AddMember(KvEntity::ReferencedMember, x, KvVorl::memberList, 0), JbDeletedObjectException);
    EXPECT_TRUE(file._RemoveMember(KvEntity::ReferencedMember, x, KvVorl::memberList));
    EXPECT_EQ(Listed(file), Names{});
}

// ---------------------------------------------------------------------------------------------------------------
// Synchronisation

TEST_F(MemberLists, MembersThatDoNotPointBack) {
    // The registry lists three editor lists: a names no registry, b names another one and c names
    // this one, so c alone is a valid member.
    Registry registry = Make<Registry>(KvVorl::rixEditorList, "reg");
    KvEntity other = Make<KvEntity>(KvVorl::rixEditorList, "other");
    KvEntity a = EditorList("a", nullptr);
    KvEntity b = EditorList("b", &other);
    KvEntity c = EditorList("c", &registry);
    for (KvEntity* m : {&a, &b, &c})
        registry._AddMember(KvEntity::ReferencedMember, *m, KvVorl::memberList, kvAppend);

    // The second argument selects the mode. With a flag the pass checks, reports and clears the
    // flag on a finding; with null it repairs. The tests preset the flag to true and rely on
    // nothing but its being cleared.
    bool consistent = true;
    registry._UpdateMemberList_RemoveMembersNotPointing2List(KvVorl::memberList, &consistent);
    EXPECT_FALSE(consistent);
    EXPECT_EQ(Listed(registry), (Names{"a", "b", "c"})) << "checking changes nothing";
    ASSERT_EQ(recorder.Ids(), (std::vector<std::uint32_t>{Msg::MemberNotValid, Msg::MemberNotValid}));
    // This text is compared with its location. The blank at its end stays in checking mode; a
    // repair puts "-> member removed!" after it.
    EXPECT_EQ(recorder.messages[0].text, "rixEditorList <|reg|>: rixEditorList reg: Member editor list a in "
                                         "member-list is no valid member ");

    recorder.Clear();
    // The repair takes out a and b, which are neighbours. A loop that steps on after removing
    // position 0 would skip b, which has then moved to 0.
    registry._UpdateMemberList_RemoveMembersNotPointing2List(KvVorl::memberList, nullptr);
    EXPECT_EQ(Listed(registry), (Names{"c"}));
    EXPECT_EQ(Texts(), (Names{"rixEditorList reg: Member editor list a in member-list is no valid member -> member "
                              "removed!",
                              "rixEditorList reg: Member editor list b in member-list is no valid member -> member "
                              "removed!"}));

    recorder.Clear();
    // A second look after the repair has to find nothing, neither a cleared flag nor a message.
    consistent = true;
    registry._UpdateMemberList_RemoveMembersNotPointing2List(KvVorl::memberList, &consistent);
    EXPECT_TRUE(consistent);
    EXPECT_TRUE(recorder.messages.empty());
    registry._UpdateMemberList_RemoveMembersNotPointing2List(KvVorl::onlineMemberList, nullptr);
    EXPECT_FALSE(HasOwn(registry, KvVorl::onlineMemberList)) << "no list, nothing to do";
}

TEST_F(MemberLists, ARemovedMemberIsRepairedAway) {
    Registry registry = Make<Registry>(KvVorl::rixEditorList, "reg");
    KvEntity gone = EditorList("gone", &registry);
    registry._AddMember(KvEntity::ReferencedMember, gone, KvVorl::memberList, kvAppend);
    ASSERT_TRUE(manager.GetJbManager().RemoveEntity({KvVorl::editorList, S("gone")}));
    // The adding pass runs while the removed editor list is still an element. It reports nothing,
    // so cleaning up is left to the removing pass below.
    registry._UpdateMemberList_AddMembersPointing2List(KvVorl::memberList, nullptr);
    EXPECT_TRUE(recorder.messages.empty()) << "a removed referrer is never added";
    registry._UpdateMemberList_RemoveMembersNotPointing2List(KvVorl::memberList, nullptr);
    EXPECT_EQ(Listed(registry), Names{});
    // The message names the deleted member with a marker in place of its kind, so the name is
    // still reported after the removal.
    EXPECT_EQ(Texts(), (Names{"rixEditorList reg: Member **Entity is not valid** gone in member-list is no valid "
                              "member -> member removed!"}));
}

TEST_F(MemberLists, ReferrersThatAreNotListed) {
    Registry registry = Make<Registry>(KvVorl::rixEditorList, "reg");
    KvEntity listed = EditorList("listed", &registry);
    registry._AddMember(KvEntity::ReferencedMember, listed, KvVorl::memberList, kvAppend);
    // The returned handles are dropped on purpose. The entities stay in the project, and the pass
    // finds them through their reference to the registry.
    EditorList("d", &registry);
    EditorList("e", &registry);

    bool consistent = true;
    registry._UpdateMemberList_AddMembersPointing2List(KvVorl::memberList, &consistent);
    EXPECT_FALSE(consistent);
    EXPECT_EQ(Listed(registry), (Names{"listed"}));
    EXPECT_EQ(Texts(), (Names{"rixEditorList reg: Member editor list d is not in member-list ",
                              "rixEditorList reg: Member editor list e is not in member-list "}));

    recorder.Clear();
    // The repair appends the missing referrers after the existing member, giving [listed, d, e].
    // The pass that follows must recognise them as listed and add no duplicates.
    registry._UpdateMemberList_AddMembersPointing2List(KvVorl::memberList, nullptr);
    EXPECT_EQ(Listed(registry), (Names{"listed", "d", "e"}));
    EXPECT_EQ(Texts(), (Names{"rixEditorList reg: Member editor list d is not in member-list -> member added!",
                              "rixEditorList reg: Member editor list e is not in member-list -> member added!"}));
    recorder.Clear();
    consistent = true;
    registry._UpdateMemberList_AddMembersPointing2List(KvVorl::memberList, &consistent);
    EXPECT_TRUE(consistent);
    EXPECT_TRUE(recorder.messages.empty());
}

TEST_F(MemberLists, ARepairOfAnInheritedListChangesACopy) {
    Registry templ = Make<Registry>(KvVorl::rixEditorList, "templ");
    Registry registry = Make<Registry>(KvVorl::rixEditorList, "reg");
    // The template lists `stale`, which names nobody, and `kept`, which names the inheriting
    // registry and not the template. Members are thus judged against the entity being repaired,
    // wherever its list comes from.
    KvEntity stale = EditorList("stale", nullptr);
    KvEntity kept = EditorList("kept", &registry);
    templ._AddMember(KvEntity::ReferencedMember, stale, KvVorl::memberList, kvAppend);
    templ._AddMember(KvEntity::ReferencedMember, kept, KvVorl::memberList, kvAppend);
    registry.SetTemplate(templ);

    registry._UpdateMemberList_RemoveMembersNotPointing2List(KvVorl::memberList, nullptr);
    EXPECT_EQ(Listed(registry), (Names{"kept"}));
    EXPECT_TRUE(HasOwn(registry, KvVorl::memberList));
    EXPECT_EQ(Listed(templ), (Names{"stale", "kept"})) << "the template stays as it was";

    Registry second = Make<Registry>(KvVorl::rixEditorList, "second");
    Registry secondTempl = Make<Registry>(KvVorl::rixEditorList, "secondTempl");
    KvEntity member = EditorList("member", &second);
    secondTempl._AddMember(KvEntity::ReferencedMember, member, KvVorl::memberList, kvAppend);
    second.SetTemplate(secondTempl);
    EditorList("missing", &second);
    recorder.Clear();
    // The adding pass has to count inherited members as listed: `member` is not reported, and the
    // copy becomes [member, missing]. The single message expected at the end confirms this.
    second._UpdateMemberList_AddMembersPointing2List(KvVorl::memberList, nullptr);
    EXPECT_EQ(Listed(second), (Names{"member", "missing"})) << "the inherited members stay in view";
    EXPECT_EQ(Listed(secondTempl), (Names{"member"}));
    EXPECT_EQ(recorder.Ids(), std::vector<std::uint32_t>{Msg::MemberNotListed});
}

TEST_F(MemberLists, AReferrerThatIsNoEntityIsPassedOver) {
    Greedy holder = Make<Greedy>(KvVorl::online, "o");
    Lists group = Make<Lists>(KvVorl::muxGroup, "g");
    // This gives the holder a referrer that is no entity: the path embedded in the group's list
    // refers to it, not the group itself. The variable `typed` refers to it directly. As Greedy
    // accepts everything, the pass itself has to drop the path.
    group._AddMember(KvEntity::EmbeddedMember, holder, KvVorl::memberList, kvAppend);
    KvEntity typed = Make<KvEntity>(KvVorl::cBase, "typed");
    typed.SetEntity(KvVorl::type, holder.GetEntityPtr());

    bool consistent = true;
    // The message says "member-list" although the attribute passed here is another one, so the
    // wording does not tell which list was examined.
    holder._UpdateMemberList_AddMembersPointing2List(KvVorl::editorList, &consistent);
    EXPECT_FALSE(consistent);
    EXPECT_EQ(Texts(), (Names{"online data o: Member cBase variable typed is not in member-list "}))
        << "the embedded path of the group is passed over";
}

TEST_F(MemberLists, TheBaseRulesSuitNoList) {
    KvEntity m = Make<KvEntity>(KvVorl::online, "m");
    Lists list = Make<Lists>(KvVorl::editorList, "el");
    m.SetEntity(KvVorl::editorList, list.GetEntityPtr());
    // The member is in the list and also refers back to it, so nothing but the hooks of KvEntity
    // can make it unsuitable.
    list._AddMember(KvEntity::EmbeddedMember, m, KvVorl::memberList, kvAppend);
    bool consistent = true;
    list._UpdateMemberList_AddMembersPointing2List(KvVorl::memberList, &consistent);
    EXPECT_TRUE(consistent) << "no referrer belongs";
    EXPECT_TRUE(recorder.messages.empty());
    // The flag is still true from the pass before, so its change comes from this call. Without an
    // override of the hooks, the adding pass accepts nobody and the removing pass finds no member
    // valid; a class that synchronises its list must supply both rules.
    list._UpdateMemberList_RemoveMembersNotPointing2List(KvVorl::memberList, &consistent);
    EXPECT_FALSE(consistent) << "no element has a member that points back";
    EXPECT_EQ(recorder.Ids(), std::vector<std::uint32_t>{Msg::MemberNotValid});
}
