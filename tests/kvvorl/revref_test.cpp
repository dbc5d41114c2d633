/*
 * Checks the walk over everything that refers to one entity, which goes from the target back to
 * its referrers. The fixture makes one target; each test lets other entities refer to it through
 * various attributes, then steps a RevRefIterator from RevRefBegin to RevRefEnd. The walk can be
 * narrowed to one kind of owner and one attribute. The later tests cover what happens when
 * referrers or the target itself are removed while iterators exist.
 */
#include "support/project.h"
#include "vorl/vorl.h"

using namespace vorltest;

namespace {

using Names = std::vector<std::string>;

// Turns a walk into strings such as "cTag s.members", so that one comparison covers the owner's
// kind, its name, the attribute and the order.
class ReverseReferences : public ProjectTest {
protected:
    KvEntity target;

    void SetUp() override {
        // The base class has to set up the project first, since the target is made in it.
        ProjectTest::SetUp();
        target = Make<KvEntity>(KvVorl::cBase, "target");
    }

    /// "kind name.attribute" of the owner of every reference that the walk reaches.
    static Names Owners(KvEntity::RevRefIterator it, const KvEntity::RevRefIterator& end, JbSymbol kind = JbSymbol(),
                        JbSymbol attribute = JbSymbol(), bool filtered = false) {
        Names owners;
        // The iterator does not keep the filter, so each step must be given the same kind and
        // attribute as RevRefBegin; a plain Next would go on to references that the filter
        // excludes.
        for (; it != end; filtered ? it.Next(kind, attribute) : it.Next())
            owners.push_back(it.Get().TypeName().Str() + " " + it.Get().InstanceName().Str() + "." +
                             it.ConstAttribute()->Name().Str());
        return owners;
    }
    Names Filtered(JbSymbol kind, JbSymbol attribute) const {
        return Owners(target.RevRefBegin(kind, attribute), target.RevRefEnd(), kind, attribute, true);
    }

    /// An embedded path value {entity: target} appended to the list `attribute` of `holder`.
    JbEntityPtr AddPath(const KvRoot& holder, JbSymbol attribute) {
        // Puts a nameless entity between holder and target: the holder's list contains the path
        // value, and only the path value's `entity` attribute refers to the target.
        JbEntityPtr value =
            holder.GetEntityPtr()->Attribute(attribute)->AddEmbedded(JbAttribute::append, {KvVorl::path, JbSymbol()});
        value->Attribute(KvVorl::entity)->AddEntity(JbAttribute::append, target.GetEntityPtr().get());
        return value;
    }
    void Remove(const KvRoot& entity) {
        ASSERT_TRUE(manager.GetJbManager().RemoveEntity(entity.GetEntityPtr()->Key()));
    }
};

TEST_F(ReverseReferences, NobodyRefersToIt) {
    EXPECT_TRUE(target.RevRefBegin() == target.RevRefEnd());
    EXPECT_TRUE(target.RevRefBegin(KvVorl::cTag, JbSymbol()) == target.RevRefEnd());
}

// The reference is shown to exist first, so that the empty walk after the removal is an effect of
// the removal.
TEST_F(ReverseReferences, ReferencesOfRemovedReferrersAreGone) {
    KvEntity user = Make<KvEntity>(KvVorl::cBase, "user");
    user.SetEntity(KvVorl::type, target.GetEntityPtr());
    ASSERT_TRUE(target.RevRefBegin() != target.RevRefEnd());
    Remove(user);
    EXPECT_TRUE(target.RevRefBegin() == target.RevRefEnd());
}

// There is one entry for each reference, not for each referrer: the tag s appears twice, and its
// entries are not grouped, because a.type was set between them.
TEST_F(ReverseReferences, AllReferencesInTheOrderTheyWereMade) {
    KvEntity a = Make<KvEntity>(KvVorl::cBase, "a");
    KvEntity tag = Make<KvEntity>(KvVorl::cTag, "s");
    KvEntity b = Make<KvEntity>(KvVorl::parameter, "b");
    b.SetEntity(KvVorl::elemType, target.GetEntityPtr());
    tag.AddEntity(KvVorl::members, target.GetEntityPtr());
    a.SetEntity(KvVorl::type, target.GetEntityPtr());
    tag.SetEntity(KvVorl::type, target.GetEntityPtr());
    EXPECT_EQ(Owners(target.RevRefBegin(), target.RevRefEnd()),
              (Names{"parameter b.elemType", "cTag s.members", "cBase a.type", "cTag s.type"}));
}

// Both parts of the filter are compared exactly. A parameter is not found under instrEntity,
// although queries by kind count it there. An empty attribute admits every attribute, but an empty
// kind matches no owner. The cBase "user" refers through compoundMembers, so asking for its `type`
// gives nothing.
TEST_F(ReverseReferences, FilteredByTheExactKindOfTheOwnerAndItsAttribute) {
    KvEntity tag = Make<KvEntity>(KvVorl::cTag, "s");
    KvEntity other = Make<KvEntity>(KvVorl::cTag, "u");
    KvEntity user = Make<KvEntity>(KvVorl::cBase, "user");
    KvEntity param = Make<KvEntity>(KvVorl::parameter, "p");
    user.AddEntity(KvVorl::compoundMembers, target.GetEntityPtr());
    tag.SetEntity(KvVorl::type, target.GetEntityPtr());
    param.SetEntity(KvVorl::type, target.GetEntityPtr());
    tag.AddEntity(KvVorl::members, target.GetEntityPtr());
    other.AddEntity(KvVorl::members, target.GetEntityPtr());
    struct Case {
        JbSymbol kind, attribute;
        Names owners;
    };
    for (const Case& c : {
             Case{KvVorl::cTag, KvVorl::members, {"cTag s.members", "cTag u.members"}},
             Case{KvVorl::cTag, JbSymbol(), {"cTag s.type", "cTag s.members", "cTag u.members"}},
             Case{KvVorl::base, JbSymbol(), {}},
             Case{KvVorl::instrEntity, KvVorl::type, {}},
             Case{KvVorl::parameter, KvVorl::type, {"parameter p.type"}},
             Case{KvVorl::cBase, KvVorl::type, {}},
             Case{JbSymbol(), JbSymbol(), {}},
         })
        EXPECT_EQ(Filtered(c.kind, c.attribute), c.owners) << c.kind.Str() << "." << c.attribute.Str();
}

// The iterator offers two views of one reference. Get, Entity and Attribute go up to the named
// entity and to its list that holds the path value; the Direct calls stay at the path value and
// its `entity` attribute.
TEST_F(ReverseReferences, AnEmbeddedReferrerIsSeenOnItsOwner) {
    KvEntity list = Make<KvEntity>(KvVorl::editorList, "list");
    JbEntityPtr pathValue = AddPath(list, KvVorl::onlineMemberList);
    AddPath(list, KvVorl::memberList);
    KvEntity::RevRefIterator it = target.RevRefBegin();
    ASSERT_TRUE(it != target.RevRefEnd());
    EXPECT_EQ(it.Get(), list);
    EXPECT_EQ(it.Entity(), list.GetEntityPtr());
    EXPECT_EQ(it.ConstAttribute()->Name(), KvVorl::onlineMemberList);
    EXPECT_EQ(it.Attribute()->Parent(), list.GetEntityPtr().get());
    EXPECT_EQ(it.DirectEntity(), pathValue);
    EXPECT_EQ(it.DirectConstAttribute()->Name(), KvVorl::entity);
    EXPECT_EQ(it.DirectAttribute()->Parent(), pathValue.get());
    // The filter works on the view of the owner, so it picks one of the two lists of the same
    // entity by name.
    EXPECT_EQ(Filtered(KvVorl::editorList, KvVorl::memberList), (Names{"editorList list.memberList"}));
    EXPECT_EQ(Filtered(KvVorl::path, KvVorl::entity), Names{}) << "an embedded referrer is never the owner";
}

// A loop may delete each referrer as it goes: Next has to find its way from an entry that has just
// vanished, and still reach b and c after a is gone.
TEST_F(ReverseReferences, RemovingTheReferrerJustVisitedDisturbsNothing) {
    for (const char* name : {"a", "b", "c"})
        Make<KvEntity>(KvVorl::cBase, name).SetEntity(KvVorl::type, target.GetEntityPtr());
    Names seen;
    for (auto it = target.RevRefBegin(); it != target.RevRefEnd(); it.Next()) {
        // The handle is taken before the removal, as the iterator's current reference goes away
        // with the referrer.
        KvEntity referrer = it.Get();
        seen.push_back(referrer.InstanceName().Str());
        Remove(referrer);
    }
    EXPECT_EQ(seen, (Names{"a", "b", "c"}));
    EXPECT_TRUE(target.RevRefBegin() == target.RevRefEnd());
}

// Stepping the copy leaves the original on a. After the assignment both stand on b, and one more
// step of `first` reaches the end.
TEST_F(ReverseReferences, CopiesWalkOnTheirOwn) {
    for (const char* name : {"a", "b"})
        Make<KvEntity>(KvVorl::cBase, name).SetEntity(KvVorl::type, target.GetEntityPtr());
    KvEntity::RevRefIterator first = target.RevRefBegin();
    KvEntity::RevRefIterator second = first;
    second.Next();
    EXPECT_EQ(first.Get().InstanceName(), S("a"));
    EXPECT_EQ(second.Get().InstanceName(), S("b"));
    first = second;
    EXPECT_TRUE(first == second);
    EXPECT_TRUE(first.Next() == target.RevRefEnd());
}

// A removed target is reported as deleted both to a handle, when it starts a new walk, and to an
// iterator that was already under way. An empty handle gives a null pointer exception instead, so
// the two cases can be told apart.
TEST_F(ReverseReferences, ARemovedTargetThrows) {
    Make<KvEntity>(KvVorl::cBase, "a").SetEntity(KvVorl::type, target.GetEntityPtr());
    KvEntity::RevRefIterator it = target.RevRefBegin();
    KvEntity kept = target;
    Remove(target);
    EXPECT_THROW_PTR(kept.RevRefBegin(), JbDeletedObjectException);
    EXPECT_THROW_PTR(it.Next(), JbDeletedObjectException);
    EXPECT_THROW_PTR(it.Get(), JbDeletedObjectException);
    EXPECT_THROW_PTR(KvEntity().RevRefBegin(), JbNullPointerException);
}

} // namespace
