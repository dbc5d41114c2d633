#include "support/project.h"
#include "vorl/project.h"
#include "vorl/values.h"

using namespace vorltest;

namespace {

class Comments : public ProjectTest {
protected:
    KvEntity Entity(const std::string& name) { return Make<KvEntity>(KvVorl::conversion, name); }
    static bool HasOwnList(const KvRoot& e) { return bool(e.GetEntityPtr()->ConstOwnAttribute(KvVorl::comments)); }

    /// The kinds and texts of the entity's own comments, in order.
    static std::vector<std::string> Listed(const KvRoot& e) {
        std::vector<std::string> out;
        JbConstAttributePtr list = e.GetEntityPtr()->ConstOwnAttribute(KvVorl::comments);
        for (std::uint32_t i = 0; list && i < list->Size(); ++i) {
            KvCommentVal c(list->GetEntity(i));
            out.push_back(c.GetKind().Str() + ":" + c.GetValue());
        }
        return out;
    }
};

/// Sets the language of multi-language texts for one test.
class Language {
public:
    explicit Language(std::uint32_t id) : saved_(KvManager::languageId) { KvManager::languageId = id; }
    ~Language() { KvManager::languageId = saved_; }
    Language(const Language&) = delete;
    Language& operator=(const Language&) = delete;

private:
    std::uint32_t saved_;
};

using Texts = std::vector<std::string>;

} // namespace

TEST_F(Comments, TheFirstCommentOfAKindIsAddressed) {
    KvEntity e = Entity("e");
    e.SetComment("a", KvVorl::internal);
    e.SetComment("b", KvVorl::declFileBegin);
    EXPECT_EQ(Listed(e), (Texts{"internal:a", "declFileBegin:b"})) << "a new kind is appended after the others";

    // A second comment of a kind exists only through the list itself.
    KvCommentVal second(
        e.GetEntityPtr()->Attribute(KvVorl::comments)->AddEmbedded(kvAppend, {KvVorl::commentVal, KvVorl::null}));
    second.SetKind(KvVorl::internal);
    EXPECT_TRUE(second.SetValue("c"));
    EXPECT_EQ(e.GetComment(KvVorl::internal), "a");
    e.SetComment("A", KvVorl::internal);
    EXPECT_EQ(Listed(e), (Texts{"internal:A", "declFileBegin:b", "internal:c"}));
    EXPECT_TRUE(e.RemoveComment(KvVorl::internal));
    EXPECT_EQ(e.GetComment(KvVorl::internal), "c");
    EXPECT_TRUE(e.RemoveComment(KvVorl::internal));
    EXPECT_FALSE(e.RemoveComment(KvVorl::internal));
    EXPECT_FALSE(e.HasComment(KvVorl::internal));
    EXPECT_EQ(e.GetComment(KvVorl::internal), "");
    EXPECT_EQ(Listed(e), (Texts{"declFileBegin:b"}));
}

TEST_F(Comments, TheTemplatesCommentsAreSeenAndCopiedBeforeARemoval) {
    KvEntity t = Entity("t");
    t.SetComment("from the template", KvVorl::internal);
    t.SetComment("kept", KvVorl::declFileEnd);
    KvEntity e = Entity("e");
    e.SetTemplate(t);
    EXPECT_TRUE(e.HasComment(KvVorl::internal));
    EXPECT_EQ(e.GetComment(KvVorl::internal), "from the template");
    EXPECT_FALSE(e.RemoveComment(KvVorl::defFileEnd));
    EXPECT_FALSE(HasOwnList(e)) << "a removal that finds nothing creates nothing";
    EXPECT_TRUE(e.RemoveComment(KvVorl::internal));
    EXPECT_EQ(Listed(e), (Texts{"declFileEnd:kept"}));
    EXPECT_TRUE(t.HasComment(KvVorl::internal)) << "the template keeps its comments";
}

// Setting writes the entity's own list, made a copy of the template's where it has none: the one comment
// changes, and the template's other comments stay.
TEST_F(Comments, SettingOneCommentKeepsTheTemplatesOthers) {
    KvEntity t = Entity("t");
    t.SetComment("from the template", KvVorl::internal);
    t.SetComment("kept", KvVorl::declFileEnd);
    KvEntity e = Entity("e");
    e.SetTemplate(t);
    e.SetComment("own", KvVorl::internal);
    EXPECT_EQ(Listed(e), (Texts{"internal:own", "declFileEnd:kept"}));
    KvEntity f = Entity("f");
    f.SetTemplate(t);
    f.SetComment("added", KvVorl::defFileEnd);
    EXPECT_EQ(Listed(f), (Texts{"internal:from the template", "declFileEnd:kept", "defFileEnd:added"}));
    EXPECT_EQ(Listed(t), (Texts{"internal:from the template", "declFileEnd:kept"})) << "the template is unchanged";
}

TEST_F(Comments, AnUnknownKindIsRefusedBeforeAnyChange) {
    KvEntity e = Entity("e");
    EXPECT_THROW_PTR(e.SetComment("x", S("nonsense")), JbTofaException);
    EXPECT_FALSE(HasOwnList(e));
    KvCommentVal c;
    EXPECT_FALSE(c.IsValid());
}

TEST_F(Comments, ANewCommentKeepsItsTextInAnyLanguage) {
    KvEntity e = Entity("e");
    {
        Language german(2);
        e.SetComment("Kommentar", KvVorl::internal);
        EXPECT_EQ(e.GetComment(KvVorl::internal), "Kommentar");
        e.SetComment("neu", KvVorl::internal);
        EXPECT_EQ(e.GetComment(KvVorl::internal), "neu");
    }
    KvCommentVal c(e.GetEntityPtr()->ConstOwnAttribute(KvVorl::comments)->GetEntity(0));
    std::string text;
    EXPECT_TRUE(c.GetMlString(KvVorl::value, text, 2));
    EXPECT_EQ(text, "neu");
    EXPECT_EQ(c.GetMlStringSize(KvVorl::value), 3u) << "languages 0 and 1 hold empty texts";
    EXPECT_EQ(c.GetValue(), "");

    // The comment's own setter keeps the multi-language rule: a first text starts in language 0.
    KvCommentVal bare(
        e.GetEntityPtr()->Attribute(KvVorl::comments)->AddEmbedded(kvAppend, {KvVorl::commentVal, KvVorl::null}));
    Language german(2);
    EXPECT_FALSE(bare.SetValue("x"));
    EXPECT_EQ(bare.GetValue(), "");
    EXPECT_EQ(bare.GetKind(), JbSymbol());
}

TEST_F(Comments, DescriptionsAndDisplayNames) {
    KvEntity e = Entity("e");
    std::string text = "unchanged";
    EXPECT_FALSE(e.GetDescription(text));
    EXPECT_EQ(text, "unchanged");
    EXPECT_TRUE(e.SetDescription("what it is"));
    EXPECT_TRUE(e.SetDisplayName("shown"));
    EXPECT_TRUE(e.GetDescription(text));
    EXPECT_EQ(text, "what it is");
    EXPECT_TRUE(e.GetDisplayName(text));
    EXPECT_EQ(text, "shown");
}

TEST_F(Comments, EntityTypeDefaults) {
    KvEntityTypeDefault d = Make<KvEntityTypeDefault>(KvVorl::entityTypeDefault, "parameter");
    EXPECT_FALSE(d.GetShow());
    bool show = true;
    EXPECT_FALSE(d.GetShow(show));
    KvIMode mode(KvIMode::valid | KvIMode::indirect);
    EXPECT_FALSE(d.GetSemShow(show, &mode));
    EXPECT_EQ(mode.Word(), KvIMode::indirect) << "the caller's other bits stay";
    d.SetShow(true);
    EXPECT_TRUE(d.GetShow());
    EXPECT_TRUE(d.GetSemShow(show, &mode));
    EXPECT_TRUE(show);
    EXPECT_EQ(mode.Word(), KvIMode::valid);

    JbSymbol kind;
    EXPECT_FALSE(d.GetDefaultKind(kind));
    d.SetDefaultKind(KvVorl::headerModule);
    EXPECT_TRUE(d.GetDefaultKind(kind));
    EXPECT_EQ(kind, KvVorl::headerModule);
    EXPECT_THROW_PTR(d.SetDefaultKind(S("nonsense")), JbTofaException);

    KvEntityTypeDefault derived = Make<KvEntityTypeDefault>(KvVorl::entityTypeDefault, "axis");
    derived.SetTemplate(d);
    mode = KvIMode();
    kind = JbSymbol();
    EXPECT_TRUE(derived.GetSemDefaultKind(kind, &mode));
    EXPECT_EQ(kind, KvVorl::headerModule);
    EXPECT_EQ(mode.Word(), KvIMode::valid | KvIMode::inTemplate);
}

TEST_F(Comments, TheViewsOfTheCommentList) {
    KvEntity t = Entity("t");
    KvEntity e = Entity("e");
    e.SetTemplate(t);
    KvAttributeArrayEmbedded<KvCommentVal> view;
    EXPECT_FALSE(KvVorl::GetComments(e, view));
    EXPECT_FALSE(view.IsValid());
    t.SetComment("template's", KvVorl::internal);
    ASSERT_TRUE(KvVorl::GetComments(e, view));
    EXPECT_TRUE(view.IsReadOnly());
    ASSERT_EQ(view.Size(), 1u);
    EXPECT_EQ(view.Get(0).GetValue(), "template's");
    EXPECT_FALSE(HasOwnList(e)) << "the read-only view creates nothing";

    KvAttributeArrayEmbedded<KvCommentVal> own = KvVorl::GetComments(e);
    EXPECT_FALSE(own.IsReadOnly());
    EXPECT_EQ(own.Size(), 1u) << "the own list, a copy of the template's";
    KvCommentVal added = own.Add();
    added.SetKind(KvVorl::defFileEnd);
    EXPECT_TRUE(added.SetValue("own"));
    EXPECT_EQ(e.GetComment(KvVorl::internal), "template's");
    EXPECT_EQ(e.GetComment(KvVorl::defFileEnd), "own");
    EXPECT_FALSE(t.HasComment(KvVorl::defFileEnd)) << "the template is unchanged";
    KvAttributeArrayEmbedded<KvCommentVal> kept = view;
    EXPECT_FALSE(KvVorl::GetComments(Entity("none"), view));
    EXPECT_TRUE(view.GetAttributePtr() == kept.GetAttributePtr()) << "the output stays as it was";
}
