#include "support/project.h"
#include "vorl/cdesc.h"
#include "vorl/entity.h"
#include "vorl/messages.h"
#include "vorl/project.h"
#include "vorl/transaction.h"

#include <algorithm>

using namespace vorltest;
using KvTransaction::KvVariant;

namespace {

// A container with children of several kinds, searched through its entity form.
class Find : public ProjectTest {
protected:
    KvRoot box;

    void SetUp() override {
        ProjectTest::SetUp();
        box = Make<KvRoot>(KvVorl::cBase, "box");
    }

    KvRoot Child(const KvRoot& parent, JbSymbol kind, const std::string& name) {
        JbEntityPtr e = parent.GetEntityPtr()->AddEntity({kind, S(name.c_str())});
        if (!e)
            throw std::runtime_error("cannot make " + name);
        return KvRoot(e, true);
    }

    /// The names found, in the order handed out.
    std::vector<std::string> Names(const std::string& type, const std::string& name, bool recursive = false,
                                   bool ignoreCase = false, bool unusedOnly = false, bool displayNames = false) {
        std::vector<std::string> found;
        bool ok = KvTransaction::Find(box, type, name, displayNames, recursive, ignoreCase, unusedOnly,
                                      [&](KvRoot* e) { found.push_back(e->InstanceName().Str()); });
        if (!ok)
            found.push_back("<refused>");
        return found;
    }
    std::vector<std::string> Values(JbSymbol attribute, const std::string& pattern) {
        std::vector<std::string> found;
        EXPECT_TRUE(KvTransaction::FindEx(box, "*", "*", false, false, false, false, attribute, pattern,
                                          [&](KvRoot* e) { found.push_back(e->InstanceName().Str()); }));
        return found;
    }
};

using Found = std::vector<std::string>;

} // namespace

TEST_F(Find, NamePatterns) {
    for (const char* name : {"aaa", "baa", "aab", "ABC", "Abcd"})
        Child(box, KvVorl::cBase, name);
    struct Case {
        const char* pattern;
        bool ignoreCase;
        Found found;
    };
    for (const Case& c :
         {Case{"*", false, {"aaa", "baa", "aab", "ABC", "Abcd"}},
          Case{"**", false, {"aaa", "baa", "aab", "ABC", "Abcd"}}, Case{"*aa", false, {"aaa", "baa"}},
          Case{"aa*", false, {"aaa", "aab"}}, Case{"*b*", false, {"baa", "aab", "Abcd"}}, Case{"abc", true, {"ABC"}},
          Case{"abc", false, {}}, Case{"ab*", true, {"ABC", "Abcd"}}, Case{"ab*", false, {}},
          Case{"a*b", false, {"<refused>"}}, Case{"***", false, {"<refused>"}}, Case{"*a**", false, {"<refused>"}}}) {
        recorder.Clear();
        EXPECT_EQ(Names("*", c.pattern, false, c.ignoreCase), c.found) << c.pattern;
        bool refused = !c.found.empty() && c.found[0] == "<refused>";
        EXPECT_EQ(recorder.Ids(),
                  refused ? std::vector<std::uint32_t>{Msg::FindPatternInvalid} : std::vector<std::uint32_t>{})
            << c.pattern;
    }
    EXPECT_EQ(Names("c*", "*"), (Found{"aaa", "baa", "aab", "ABC", "Abcd"}));
    EXPECT_EQ(Names("x*", "*"), Found{});
    EXPECT_EQ(Names("c**x", "*"), Found{"<refused>"}) << "a faulty type pattern";
}

TEST_F(Find, RecursionAndDisplayNames) {
    KvRoot outer = Child(box, KvVorl::cBase, "outer");
    Child(outer, KvVorl::cBase, "inner");
    Child(box, KvVorl::integer, "number");
    KvEntity(Child(box, KvVorl::cFile, "file").GetEntityPtr()).SetDisplayName("Shown");
    EXPECT_EQ(Names("*", "*"), (Found{"file", "outer", "number"}));
    EXPECT_EQ(Names("*", "in*", true), Found{"inner"}) << "below a child that does not match";
    EXPECT_EQ(Names("*", "*", false, false, false, true), (Found{"file", "outer"})) << "ordinary entities only";
    EXPECT_EQ(Names("*", "Sh*", false, false, false, true), Found{"file"});
}

TEST_F(Find, TheStartIsNeverHandedOut) {
    std::vector<std::string> found;
    EXPECT_TRUE(KvTransaction::Find(&manager, "cBase", "*", false, false, false, false,
                                    [&](KvRoot* e) { found.push_back(e->InstanceName().Str()); }));
    EXPECT_NE(std::find(found.begin(), found.end(), "box"), found.end()) << "the project form walks the top level";
    EXPECT_EQ(Names("*", "box", true), Found{});
}

TEST_F(Find, ACallbackMaySearchAgainAndRemoveWhatItIsGiven) {
    for (const char* name : {"a1", "a2", "b1"})
        Child(box, KvVorl::cBase, name);
    std::vector<std::string> outer, inner;
    EXPECT_TRUE(KvTransaction::Find(box, "*", "a*", false, true, false, false, [&](KvRoot* e) {
        outer.push_back(e->InstanceName().Str());
        KvTransaction::Find(box, "*", "b*", false, false, false, false,
                            [&](KvRoot* f) { inner.push_back(f->InstanceName().Str()); });
        e->GetEntityPtr()->Parent()->RemoveEntity(e->GetEntityPtr()->Key());
    }));
    EXPECT_EQ(outer, (Found{"a1", "a2"})) << "the outer search keeps its own pattern";
    EXPECT_EQ(inner, (Found{"b1", "b1"}));
    EXPECT_EQ(Names("*", "*"), Found{"b1"});
}

TEST_F(Find, Unused) {
    KvRoot file = Child(box, KvVorl::cFile, "free");
    KvRoot used = Child(box, KvVorl::cFile, "used");
    KvRoot user = Make<KvRoot>(KvVorl::cFile, "user");
    user.AddEntity(KvVorl::includes, used.GetEntityPtr());
    Child(box, KvVorl::parameter, "p");
    Child(box, KvVorl::cTag, "t");
    KvRoot builtin = Child(box, KvVorl::numberType, "b");
    builtin.SetBoolean(KvVorl::builtin, true);
    Child(box, KvVorl::numberType, "n");
    EXPECT_EQ(Names("*", "*", false, false, true), (Found{"free", "n"}));
}

TEST_F(Find, Values) {
    KvRoot flag = Child(box, KvVorl::cBase, "flag");
    flag.SetBoolean(KvVorl::kv_typedef, false);
    KvRoot sized = Child(box, KvVorl::cBase, "sized");
    sized.SetInteger(KvVorl::byteSize, 12);
    KvRoot typed = Child(box, KvVorl::cBase, "typed");
    KvRoot outer = Make<KvRoot>(KvVorl::cBase, "outer");
    KvRoot inner = Child(outer, KvVorl::cBase, "inner");
    typed.SetEntity(KvVorl::type, inner.GetEntityPtr());
    Child(box, KvVorl::cBase, "empty");
    KvRoot derived = Child(box, KvVorl::cBase, "derived");
    derived.SetTemplate(outer);

    EXPECT_EQ(Values(KvVorl::kv_typedef, "false"), Found{"flag"});
    EXPECT_EQ(Values(KvVorl::kv_typedef, "*"), Found{"flag"}) << "only children with a value";
    EXPECT_EQ(Values(KvVorl::byteSize, "12"), Found{"sized"});
    EXPECT_EQ(Values(KvVorl::type, "outer.inner"), Found{"typed"});
    EXPECT_EQ(Values(S("@base"), "out*"), Found{"derived"});
    EXPECT_TRUE(recorder.Ids().empty()) << recorder.All();
}

TEST_F(Find, RealValues) {
    KvRoot settings = Child(box, KvVorl::projectSettings, "s");
    struct Case {
        double value;
        const char* text;
    };
    for (const Case& c : {Case{1, "1."}, Case{0.05, "5.e-002"}, Case{0.5, "0.5"}, Case{-2.25, "-2.25"},
                          Case{1e16, "1.e+016"}, Case{123456789012345.0, "123456789012345."}}) {
        settings.SetReal(S("increment"), c.value);
        EXPECT_EQ(Values(S("increment"), c.text), Found{"s"}) << c.text;
    }
    settings.SetReal(S("increment"), 1);
    EXPECT_EQ(Values(S("increment"), "1*"), Found{"s"});
}

TEST_F(Find, AnAttributeAChildLacksIsReportedOnIt) {
    Child(box, KvVorl::cFile, "f");
    Child(box, KvVorl::cBase, "b");
    EXPECT_EQ(Values(KvVorl::byteSize, "*"), Found{});
    EXPECT_EQ(recorder.Ids(), std::vector<std::uint32_t>{Msg::GetAttributeFailed});
}

TEST_F(Find, Print) {
    std::string text;
    KvRoot lonely = Make<KvRoot>(KvVorl::cFile, "lonely");
    KvTransaction::Print(lonely, text, false);
    std::string plain = text;
    ASSERT_FALSE(plain.empty());
    EXPECT_EQ(plain.find("\r\n"), plain.find('\n') - 1) << "every line ends with CRLF";
    KvTransaction::Print(lonely, text, true);
    ASSERT_EQ(text.substr(0, plain.size()), plain);
    std::string rest = text.substr(plain.size());
    EXPECT_EQ(rest.substr(0, 31), "// Reverse references <int(-1)-") << "no referrer: the count less one";
    EXPECT_EQ(rest.substr(rest.size() - 7), ">\r\n\r\n\r\n");

    KvRoot number = Make<KvRoot>(KvVorl::integer, "global");
    KvTransaction::Print(number, text, true);
    EXPECT_EQ(text.find("Reverse"), std::string::npos) << "no listing for a kind that is no ordinary entity";

    KvRoot used = Make<KvRoot>(KvVorl::cFile, "used");
    Child(used, KvVorl::cBase, "local");
    KvRoot user = Make<KvRoot>(KvVorl::cFile, "user");
    user.AddEntity(KvVorl::includes, used.GetEntityPtr());
    KvRoot failure = Make<KvRoot>(S("failureLocation"), "fl");
    KvBase base(Make<KvRoot>(KvVorl::cBase, "b").GetEntityPtr());
    failure.AddPathEntity(S("environment"), base);
    KvTransaction::Print(used, text, true);
    EXPECT_NE(text.find("// Reverse references <int(0)-ext("), std::string::npos) << "one referrer: " << text;
    EXPECT_NE(text.find("backRef<cFile user> attr<includes>\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("// Reverse references of local entity <"), std::string::npos) << text;
    KvTransaction::Print(base, text, true);
    EXPECT_NE(text.find("backRef<failureLocation fl> attr<environment>\t(backRef(direct)<path "), std::string::npos)
        << text;
    EXPECT_NE(text.find("> attr(direct) <entity>\r\n"), std::string::npos) << text;
}

TEST_F(Find, ATypeOrInstanceIsFoundByTheDisplayPathOfItsPosition) {
    KvProjectSettings settings;
    ASSERT_TRUE(manager.GetProjectSettings(settings));
    settings.SetDisplayFormat("shown_%n");
    KvEntity named(Make<KvRoot>(KvVorl::cBase, "named").GetEntityPtr());
    named.SetDisplayName("Speed");
    KvEntity file(Make<KvRoot>(KvVorl::cFile, "shown_file").GetEntityPtr());
    std::vector<std::string> found;
    auto collect = [&](KvRoot* e) { found.push_back(e->InstanceName().Str()); };
    ASSERT_TRUE(KvTransaction::Find(&manager, "c*", "shown_*", true, false, false, false, collect));
    // The file has no display name, and the format is only for positions in instances.
    EXPECT_EQ(found, (Found{"box"}));
    found.clear();
    ASSERT_TRUE(KvTransaction::Find(&manager, "cBase", "Speed", true, false, false, false, collect));
    EXPECT_EQ(found, Found{"named"});
}

TEST_F(Find, UnusedFunctionsAndSections) {
    KvRoot idle = Make<KvRoot>(KvVorl::calFunction, "idle");
    KvRoot local(idle.GetEntityPtr()->AddEntity({KvVorl::calFunction, S("local")}), true);
    idle.AddEntity(KvVorl::members, local.GetEntityPtr());
    Make<KvRoot>(KvVorl::calFunction, "used");
    Make<KvRoot>(KvVorl::parameter, "gain")
        .SetEntity(KvVorl::calFunction, manager.GetEntityPtr()->Entity({KvVorl::calFunction, S("used")}));
    Make<KvRoot>(KvVorl::sourceSection, "spare");
    Make<KvRoot>(KvVorl::sourceSection, "named");
    Make<KvRoot>(KvVorl::cFile, "main.c")
        .AddEntity(KvVorl::sourceSection, manager.GetEntityPtr()->Entity({KvVorl::sourceSection, S("named")}));
    std::vector<std::string> found;
    ASSERT_TRUE(KvTransaction::Find(&manager, "*", "*", false, true, false, true, [&](KvRoot* e) {
        if (e->TypeName() == KvVorl::calFunction || e->TypeName() == KvVorl::sourceSection)
            found.push_back(e->InstanceName().Str());
    }));
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (Found{"idle", "local", "spare"})) << recorder.All();
}
