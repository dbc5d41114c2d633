// Lists that an entity sees only through its template: an edit of one entry changes that entry alone, a view that a
// reading getter hands out over the template's list writes nothing, and a refused edit leaves no copy behind.

#include "support/project.h"
#include "vorl/cal.h"
#include "vorl/cdesc.h"
#include "vorl/conv.h"
#include "vorl/ifdata.h"
#include "vorl/navigator.h"
#include "vorl/project.h"
#include "vorl/rix.h"
#include "vorl/wrappers.h"

#include <functional>
#include <string>
#include <vector>

using namespace vorltest;

namespace {

using Values = std::vector<std::string>;

/// The member-list steps, open to the test as they are to a class that keeps a list.
class Lists : public KvEntity {
public:
    using KvEntity::_AddMember;
    using KvEntity::KvEntity;
};

// Declared ahead because the two overloads call each other: an embedded value is rendered through
// this one, which renders each value of its attributes through the other.
std::string Render(const JbEntity& entity);

/// One value as text: numbers and texts as they are, a reference by its target's name, an embedded entity by
/// everything it holds.
std::string Render(const JbAttribute& values, std::uint32_t pos) {
    // The tests compare lists by these texts alone, so two entries that differ must give different
    // texts. Value types without a branch all come out as "?", and an edit among such values would
    // go unnoticed; a new list of another type needs its own branch here.
    switch (values.TypeAt(pos)) {
    case JbValue::integer: {
        std::int32_t n = 0;
        values.GetLong(pos, n);
        return std::to_string(n);
    }
    case JbValue::real: {
        double x = 0;
        values.GetDouble(pos, x);
        return std::to_string(x);
    }
    // The quotes keep the text '1' apart from the integer 1.
    case JbValue::text:
        return "'" + std::string(values.StringAt(pos)) + "'";
    // Only the target's name is written and its content is not followed, so references that lead
    // round in a circle cannot make the rendering endless. Two targets of different kinds with the
    // same name look alike.
    case JbValue::reference:
        return "->" + values.EntityAt(pos)->Name().Str();
    // Follows the embedded entity to any depth, so a change deep inside one entry, such as a
    // further integer in a member path, changes the text of the whole entry.
    case JbValue::embedded:
        return Render(*values.EntityAt(pos));
    default:
        return "?";
    }
}

// For a kind K whose attribute a holds 1 and 2 the result is "K{a=1,2,;}". An attribute that is
// there without values gives "a=;", which keeps it apart from an attribute that is missing.
std::string Render(const JbEntity& entity) {
    std::string text = entity.Kind().Str() + "{";
    for (auto a = entity.AttributeBegin(); a != entity.AttributeEnd(); ++a) {
        text += (*a)->Name().Str() + "=";
        for (std::uint32_t i = 0; i < (*a)->Size(); ++i)
            text += Render(**a, i) + ",";
        text += ";";
    }
    return text + "}";
}

/// The list `attr` as `entity` sees it, one text per entry.
Values Seen(const KvRoot& entity, JbSymbol attr) {
    // ConstAttribute falls back to the template where the entity has no attribute of its own. With
    // neither, the pointer is null, the loop does not start and the result is empty, just as for a
    // list without entries; HasOwn tells whose list it is.
    Values out;
    JbConstAttributePtr list = entity.GetEntityPtr()->ConstAttribute(attr);
    for (std::uint32_t i = 0; list && i < list->Size(); ++i)
        out.push_back(Render(*list, i));
    return out;
}

// Asks for the entity's own attribute and leaves the template out. Seen cannot replace this check,
// because an untouched copy of the template's list renders exactly like the list itself.
bool HasOwn(const KvRoot& entity, JbSymbol attr) {
    return static_cast<bool>(entity.GetEntityPtr()->ConstOwnAttribute(attr));
}

/// Whether `part` stands in `whole` in the same order, perhaps with other entries between.
bool InOrder(const Values& part, const Values& whole) {
    // One pass, with `at` as the index of the next entry still to be found. For part {a, b} and
    // whole {a, x, b} it goes 0, 1, 1, 2 and ends at part.size(). An empty part is found in any
    // list, and an entry that occurs twice in part must occur twice in whole.
    std::size_t at = 0;
    for (const std::string& v : whole)
        if (at < part.size() && v == part[at])
            ++at;
    return at == part.size();
}

/// One edit of a list at a position; `n` chooses the value, so that different calls write different values.
using Edit = std::function<void(KvRoot& holder, std::uint32_t pos, int n)>;

// One row of the table: `kind` is the kind of both the template and the entities made from it,
// `attr` the list that is read back after an edit. At least one of the two edits must be set,
// since the template is filled through `add` or, failing that, `set`, and calling an empty
// std::function throws an exception that the row's handler does not catch.
struct Accessor {
    std::string name;
    JbSymbol kind;
    JbSymbol attr;
    Edit add; // inserts before the position; may be empty
    Edit set; // replaces the entry at the position (beyond the end: appends); may be empty
};

// Entities are told apart by name. Target returns the same entity for the same name, so an edit
// can be repeated with equal values, while New takes a fresh name on each call.
class TemplateLists : public ProjectTest {
protected:
    /// A top-level entity of `kind` named `name`, made on first use.
    KvRoot Target(JbSymbol kind, const std::string& name) {
        // Looks the entity up first and makes it only when the lookup fails, so that a row can
        // name "r0" although an earlier row has already made it.
        KvRoot found;
        if (manager.GetDefinition(found, kind, JbSymbol::Intern(name)))
            return found;
        return Make<KvRoot>(kind, name);
    }
    // Instances are named by number: 0 gives the cBase "i0", which rows with different lists
    // share.
    KvBase Instance(int n) { return Target(KvVorl::cBase, "i" + std::to_string(n)).As<KvBase>(); }

    // Counts across all kinds, so no two entities from New share a name. GoogleTest builds a new
    // fixture for each test, which starts the count at 0 again.
    int count = 0;
    KvRoot New(JbSymbol kind) { return Make<KvRoot>(kind, kind.Str() + std::to_string(count++)); }
    /// A new entity of the template's kind made from it.
    template <class T> T Inheriting(const KvRoot& templ) {
        // The entity gets a template and nothing else, so every list it shows at this point is the
        // template's and HasOwn is false for it.
        KvRoot e = New(templ.TypeName());
        e.SetTemplate(templ);
        return e.As<T>();
    }
};

} // namespace

// Every kind of list accessor, each with a list of two entries seen through the template: inserting keeps both
// inherited entries in their order, setting one keeps the other, and the template stays as it was.
TEST_F(TemplateLists, AnEditOfOneEntryKeepsTheInheritedOthers) {
    // Indexed by the value number of an edit. The walk below uses 0 and 1 for the template, 2 for
    // adding and 3 for setting, so four different kinds are needed; a further value number needs a
    // further entry.
    const JbSymbol blockKinds[] = {KvVorl::global, KvVorl::memRegion, KvVorl::online, KvVorl::parameter};
    // A comment is addressed by its kind and not by a position. The adding edit takes the kind
    // from `n`, so each call brings a new comment; the setting edit takes it from `pos`, so
    // position 1 meets the comment that value 1 created. That edit must not be given kvAppend,
    // which is no index into this array.
    const JbSymbol commentKinds[] = {KvVorl::internal, KvVorl::declFileEnd, KvVorl::defFileEnd, KvVorl::defFileBegin};
    // Joins a stem and a number, so that "r" and 2 give "r2". The edits that use it capture it by
    // reference, as they do the arrays above; all of them live until the test ends.
    auto name = [](const char* stem, int n) { return stem + std::to_string(n); };
    const std::vector<Accessor> accessors = {
        {"KvCcp::AddOptionalCommand, SetOptionalCommand", KvVorl::ccp, KvVorl::optionalCommands,
         [](KvRoot& h, std::uint32_t pos, int n) { h.As<KvCcp>().AddOptionalCommand(n, pos); },
         [](KvRoot& h, std::uint32_t pos, int n) { h.As<KvCcp>().SetOptionalCommand(n, pos); }},
        {"KvCcp::AddDaqList, SetDaqList", KvVorl::ccp, KvVorl::daqLists,
         [&](KvRoot& h, std::uint32_t pos, int n) {
             h.As<KvCcp>().AddDaqList(Target(KvVorl::raster, name("r", n)).As<KvRaster>(), pos);
         },
         [&](KvRoot& h, std::uint32_t pos, int n) {
             h.As<KvCcp>().SetDaqList(Target(KvVorl::raster, name("r", n)).As<KvRaster>(), pos);
         }},
        {"KvCcpEventGroup::AddRaster, SetRaster", KvVorl::ccpEventGroup, KvVorl::raster,
         [&](KvRoot& h, std::uint32_t pos, int n) {
             h.As<KvCcpEventGroup>().AddRaster(Target(KvVorl::raster, name("r", n)).As<KvRaster>(), pos);
         },
         [&](KvRoot& h, std::uint32_t pos, int n) {
             h.As<KvCcpEventGroup>().SetRaster(Target(KvVorl::raster, name("r", n)).As<KvRaster>(), pos);
         }},
        {"KvRixProtocol::AddChecks, SetChecks", KvVorl::rixProtocol, KvVorl::checks,
         [&](KvRoot& h, std::uint32_t pos, int n) {
             h.As<KvRixProtocol>().AddChecks(Target(KvVorl::rixCheck, name("c", n)).As<KvRixCheck>(), pos);
         },
         [&](KvRoot& h, std::uint32_t pos, int n) {
             h.As<KvRixProtocol>().SetChecks(Target(KvVorl::rixCheck, name("c", n)).As<KvRixCheck>(), pos);
         }},
        {"KvRixRegionProtocol::AddChecks, SetChecks", KvVorl::rixRegionProtocol, KvVorl::checks,
         [&](KvRoot& h, std::uint32_t pos, int n) {
             h.As<KvRixRegionProtocol>().AddChecks(Target(KvVorl::rixCheck, name("c", n)).As<KvRixCheck>(), pos);
         },
         [&](KvRoot& h, std::uint32_t pos, int n) {
             h.As<KvRixRegionProtocol>().SetChecks(Target(KvVorl::rixCheck, name("c", n)).As<KvRixCheck>(), pos);
         }},
        {"KvIfDataTemplate::AddBlock, SetBlock", KvVorl::ifDataTemplate, KvVorl::blocks,
         [&](KvRoot& h, std::uint32_t pos, int n) {
             h.As<KvIfDataTemplate>().AddBlock(Target(KvVorl::ifDataBlock, name("b", n)).As<KvIfDataBlock>(), pos);
         },
         [&](KvRoot& h, std::uint32_t pos, int n) {
             h.As<KvIfDataTemplate>().SetBlock(Target(KvVorl::ifDataBlock, name("b", n)).As<KvIfDataBlock>(), pos);
         }},
        {"KvIfDataBlock::SetKind", KvVorl::ifDataBlock, KvVorl::kind, nullptr,
         [&](KvRoot& h, std::uint32_t pos, int n) { h.As<KvIfDataBlock>().SetKind(blockKinds[n], pos); }},
        {"KvRoot::AddEnum, SetEnum", KvVorl::ifDataBlock, KvVorl::kind,
         [&](KvRoot& h, std::uint32_t pos, int n) {
             // Writes the same list as the row before, but through the general enum functions,
             // which are told the attribute and the enum type by the caller.
             h.AddEnum(KvVorl::kind, KvVorl::ifDataBlockKind, blockKinds[n], pos);
         },
         [&](KvRoot& h, std::uint32_t pos, int n) {
             h.SetEnum(KvVorl::kind, KvVorl::ifDataBlockKind, blockKinds[n], pos);
         }},
        {"KvRoot::SetComment", KvVorl::conversion, KvVorl::comments,
         [&](KvRoot& h, std::uint32_t, int n) { h.SetComment("added " + std::to_string(n), commentKinds[n]); },
         [&](KvRoot& h, std::uint32_t pos, int n) { h.SetComment("set " + std::to_string(n), commentKinds[pos]); }},
        {"KvEntity::_AddMember, a reference", KvVorl::cFile, KvVorl::memberList,
         [&](KvRoot& h, std::uint32_t pos, int n) {
             KvEntity member = Target(KvVorl::cBase, name("m", n)).As<KvEntity>();
             // A failed ASSERT_TRUE leaves only this lambda. The walk goes on, and the size checks
             // after it then report the missing entry as well.
             ASSERT_TRUE(h.As<Lists>()._AddMember(KvEntity::ReferencedMember, member, KvVorl::memberList, pos));
         },
         nullptr},
        {"KvEntity::_AddMember, a path", KvVorl::muxGroup, KvVorl::memberList,
         [&](KvRoot& h, std::uint32_t pos, int n) {
             // The instance is a top-level entity, but with EmbeddedMember the list gets an
             // embedded entry for it, where the row before stores a plain reference.
             KvEntity member = Instance(n);
             ASSERT_TRUE(h.As<Lists>()._AddMember(KvEntity::EmbeddedMember, member, KvVorl::memberList, pos));
         },
         nullptr},
        {"KvEntity::_AddMember, a navigator", KvVorl::muxGroup, KvVorl::memberList,
         [&](KvRoot& h, std::uint32_t pos, int n) {
             ASSERT_TRUE(h.As<Lists>()._AddMember(KvNavigator(Instance(n)), KvVorl::memberList, pos));
         },
         nullptr},
        {"KvRoot::AddPathEntity, SetPathEntity", KvVorl::muxGroup, KvVorl::memberList,
         [&](KvRoot& h, std::uint32_t pos, int n) { h.AddPathEntity(KvVorl::memberList, Instance(n), pos); },
         [&](KvRoot& h, std::uint32_t pos, int n) { h.SetPathEntity(KvVorl::memberList, Instance(n), pos); }},
        {"KvMuxGroup::GetMemberList", KvVorl::muxGroup, KvVorl::memberList,
         [&](KvRoot& h, std::uint32_t pos, int n) { h.As<KvMuxGroup>().GetMemberList().AddBase(Instance(n), pos); },
         [&](KvRoot& h, std::uint32_t pos, int n) { h.As<KvMuxGroup>().GetMemberList().SetBase(Instance(n), pos); }},
        {"KvCFile::GetIncludes", KvVorl::cFile, KvVorl::includes,
         [&](KvRoot& h, std::uint32_t pos, int n) {
             h.As<KvCFile>().GetIncludes().Add(Target(KvVorl::cFile, name("h", n)).As<KvCFile>(), pos);
         },
         nullptr},
        {"KvBase::GetArraySize", KvVorl::cBase, KvVorl::arraySize,
         [](KvRoot& h, std::uint32_t pos, int n) { h.As<KvBase>().GetArraySize().AddInteger(n + 2, pos); },
         [](KvRoot& h, std::uint32_t pos, int n) { h.As<KvBase>().GetArraySize().SetInteger(n + 2, pos); }},
        {"KvConversion::GetIntRealTable", KvVorl::conversion, KvVorl::intRealTable,
         [](KvRoot& h, std::uint32_t pos, int n) { h.As<KvConversion>().GetIntRealTable().Add(n, n, pos); },
         [](KvRoot& h, std::uint32_t pos, int n) { h.As<KvConversion>().GetIntRealTable().Set(n, n, pos); }},
        {"KvCdf::GetRef", KvVorl::cdf, KvVorl::ref,
         [](KvRoot& h, std::uint32_t pos, int n) { h.As<KvCdf>().GetRef().Add(std::to_string(n), pos); },
         [](KvRoot& h, std::uint32_t pos, int n) { h.As<KvCdf>().GetRef().Set(std::to_string(n), pos); }},
        {"KvCdf::GetAttr", KvVorl::cdf, KvVorl::attr,
         [](KvRoot& h, std::uint32_t pos, int n) { h.As<KvCdf>().GetAttr().Add("k", std::to_string(n), pos); },
         [](KvRoot& h, std::uint32_t pos, int n) { h.As<KvCdf>().GetAttr().Set("k", std::to_string(n), pos); }},
        {"KvCdf::GetInit", KvVorl::cdf, KvVorl::init,
         [](KvRoot& h, std::uint32_t pos, int n) { h.As<KvCdf>().GetInit().Add(n, pos); },
         [](KvRoot& h, std::uint32_t pos, int n) { h.As<KvCdf>().GetInit().Set(n, pos); }},
        {"KvCdf::GetDim", KvVorl::cdf, KvVorl::dim,
         [](KvRoot& h, std::uint32_t pos, int n) { h.As<KvCdf>().GetDim().Add(n + 1, pos); },
         [](KvRoot& h, std::uint32_t pos, int n) { h.As<KvCdf>().GetDim().Set(n + 1, pos); }},
        {"KvCdf::GetSConv", KvVorl::cdf, KvVorl::sConv,
         [](KvRoot& h, std::uint32_t pos, int n) { h.As<KvCdf>().GetSConv().Add(n, n, std::to_string(n), pos); },
         [](KvRoot& h, std::uint32_t pos, int n) { h.As<KvCdf>().GetSConv().Set(n, n, std::to_string(n), pos); }},
        {"KvCdf::GetPConv", KvVorl::cdf, KvVorl::pConv,
         [](KvRoot& h, std::uint32_t pos, int n) { h.As<KvCdf>().GetPConv().Add(n, n, pos); },
         [](KvRoot& h, std::uint32_t pos, int n) { h.As<KvCdf>().GetPConv().Set(n, n, pos); }},
    };
    // An accessor that raises fails its row, and the walk goes on with the next.
    auto run = [](const Edit& edit, KvRoot& holder, std::uint32_t pos, int n) {
        // The library throws pointers, so the handler has to name JbException*; catching by
        // reference would miss them. The pointer goes straight into a holder, and the failure
        // recorded is not fatal, so later rows still run.
        try {
            edit(holder, pos, n);
        } catch (JbException* raised) {
            JbExceptionHolder owned(raised);
            ADD_FAILURE() << owned->Describe();
        }
    };
    for (const Accessor& a : accessors) {
        // Puts the accessor's name into every failure message of this round; without it a failed
        // check would not tell which row it belongs to.
        SCOPED_TRACE(a.name);
        // A row without an adding edit fills its template with the setting one, which appends when
        // the position lies beyond the end, as kvAppend does.
        const Edit& seed = a.add ? a.add : a.set;
        KvRoot templ = New(a.kind);
        run(seed, templ, kvAppend, 0);
        run(seed, templ, kvAppend, 1);
        // Taken before any entity is made from the template, so it can serve both as the expected
        // inherited entries and, at the end of the round, as proof that the template did not
        // change.
        const Values inherited = Seen(templ, a.attr);
        EXPECT_EQ(inherited.size(), 2u);
        // The checks below read entries 0 and 1, so a template that was not filled properly ends
        // the round here. An ASSERT would end the whole test and hide the remaining rows.
        if (inherited.size() != 2u)
            continue;
        if (a.add) {
            KvRoot e = New(a.kind);
            e.SetTemplate(templ);
            // Inserts value 2 between the inherited values 0 and 1, so the list should read 0, 2,
            // 1. Only the number of entries and the order of the inherited ones are checked,
            // because the comment row ignores the position.
            run(a.add, e, 1, 2);
            const Values own = Seen(e, a.attr);
            EXPECT_EQ(own.size(), 3u);
            EXPECT_TRUE(InOrder(inherited, own)) << "the inherited entries stay";
        }
        if (a.set) {
            // A second entity, since the first one has a list of its own by now and an edit of it
            // would no longer start from the template's list.
            KvRoot e = New(a.kind);
            e.SetTemplate(templ);
            // Replaces the second entry with value 3, which no earlier step used, so the changed
            // entry cannot happen to equal the inherited one.
            run(a.set, e, 1, 3);
            const Values own = Seen(e, a.attr);
            EXPECT_EQ(own.size(), 2u);
            // EXPECT_EQ does not stop the test, so the size is asked again before the entries are
            // read.
            if (own.size() == 2u) {
                EXPECT_EQ(own[0], inherited[0]) << "the entry not set stays";
                EXPECT_NE(own[1], inherited[1]);
            }
        }
        EXPECT_EQ(Seen(templ, a.attr), inherited) << "the template stays as it was";
    }
}

// A view that a reading getter hands out over the template's list refuses every write before anything changes,
// whatever the wrapper; the template and every entity made from it stay as they were.
TEST_F(TemplateLists, AViewOfTheTemplatesListRefusesWrites) {
    KvMuxGroup group = Make<KvMuxGroup>(KvVorl::muxGroup, "g");
    KvCFile file = Make<KvCFile>(KvVorl::cFile, "f.c");
    KvConversion conversion = Make<KvConversion>(KvVorl::conversion, "conv");
    KvCdf cdf = Make<KvCdf>(KvVorl::cdf, "cdf");
    KvBase base = Make<KvBase>(KvVorl::cBase, "b");
    // Pairs each holder with one of its lists. The order matters: `before` and `inheriting`
    // further down are matched to these pairs by index.
    const std::vector<std::pair<KvRoot, JbSymbol>> lists = {{group, KvVorl::memberList},
                                                            {file, KvVorl::includes},
                                                            {conversion, KvVorl::intRealTable},
                                                            {cdf, KvVorl::ref},
                                                            {cdf, KvVorl::dim},
                                                            {cdf, KvVorl::attr},
                                                            {base, KvVorl::arraySize},
                                                            {conversion, KvVorl::comments}};
    // The first entry gets a member path with a value in it, so that the write to "a member path
    // inside" reaches an existing entry and tests a view nested in another view. The second entry
    // gives Move(0, 1) two places to work with.
    group.GetMemberList().AddBaseAndMemberPath(Instance(0)).AddInteger(1);
    group.GetMemberList().AddBase(Instance(1));
    file.GetIncludes().Add(Target(KvVorl::cFile, "h.h").As<KvCFile>());
    conversion.GetIntRealTable().Add(0, 0);
    conversion.SetComment("kept", KvVorl::internal);
    cdf.GetRef().Add("r");
    cdf.GetDim().Add(2);
    cdf.GetAttr().Add("k", "v");
    base.GetArraySize().AddInteger(4);
    // Filled once all lists have their entries; anything added to a template after this point
    // would look like a write that got through.
    std::vector<Values> before;
    for (const auto& [holder, attr] : lists)
        before.push_back(Seen(holder, attr));

    // Being const, these handles can call only the reading getters. The same call on a handle that
    // is not const gives the entity a list of its own, and the writes below would then succeed.
    const KvMuxGroup g = Inheriting<KvMuxGroup>(group);
    const KvCFile f = Inheriting<KvCFile>(file);
    const KvConversion c = Inheriting<KvConversion>(conversion);
    const KvCdf d = Inheriting<KvCdf>(cdf);
    const KvBase b = Inheriting<KvBase>(base);
    // These two views come through getters that fill an array of the caller. They are fetched once
    // and used later from inside the lambdas, so the refusal must also hold for a view that is
    // kept.
    KvPathArray members;
    ASSERT_TRUE(g.GetMemberList(members));
    KvAttributeArrayEmbedded<KvCommentVal> comments;
    ASSERT_TRUE(KvVorl::GetComments(c, comments));

    // Positions and values are chosen so that a write which got through would show: Set on the
    // table writes 1, 1 over 0, 0, and Set on the dimension writes 3 over 2.
    const std::vector<std::pair<std::string, std::function<void()>>> writes = {
        {"AddBase", [&] { g.GetMemberList().AddBase(Instance(2)); }},
        {"SetBase", [&] { g.GetMemberList().SetBase(Instance(2), 0); }},
        {"AddBaseAndMemberPath", [&] { g.GetMemberList().AddBaseAndMemberPath(Instance(2), 0); }},
        {"SetBaseAndMemberPath", [&] { g.GetMemberList().SetBaseAndMemberPath(Instance(2), 0); }},
        {"a member path inside", [&] { g.GetMemberList().GetMemberPath(0).AddInteger(2); }},
        {"Remove", [&] { g.GetMemberList().Remove(0); }},
        {"RemoveAll", [&] { g.GetMemberList().RemoveAll(); }},
        {"Move", [&] { g.GetMemberList().Move(0, 1); }},
        {"the output form", [&] { members.AddBase(Instance(2)); }},
        {"KvAttributeArray::Add", [&] { f.GetIncludes().Add(Target(KvVorl::cFile, "x.h").As<KvCFile>()); }},
        {"Remove of an entity", [&] { f.GetIncludes().Remove(Target(KvVorl::cFile, "h.h").As<KvEntity>()); }},
        {"KvIntRealTable::Set", [&] { c.GetIntRealTable().Set(1, 1, 0); }},
        {"KvIntRealTable::Add", [&] { c.GetIntRealTable().Add(1, 1); }},
        {"KvAttributeArrayEmbedded::Add", [&] { comments.Add(); }},
        {"KvCdfRef::Set", [&] { d.GetRef().Set("x", 0); }},
        {"KvCdfDim::Set", [&] { d.GetDim().Set(3, 0); }},
        {"KvCdfAttr::Set", [&] { d.GetAttr().Set("k", "x"); }},
        {"KvBaseArraySize::AddInteger", [&] { b.GetArraySize().AddInteger(5); }},
        {"KvBaseArraySize::SetInteger", [&] { b.GetArraySize().SetInteger(5, 0); }},
    };
    for (const auto& [name, write] : writes) {
        // Stays "nothing" when a write returns normally, so the comparison fails with a readable
        // text. Module and code are joined into one text so that a different exception fails the
        // check too, and the message shows which one came.
        std::string raised = "nothing";
        try {
            write();
        } catch (JbException* e) {
            JbExceptionHolder owned(e);
            raised = std::to_string(owned->Module()) + "/" + std::to_string(owned->Code());
        }
        EXPECT_EQ(raised, "76/1010") << name;
    }

    // One entity for each pair in `lists`, in the same order; cdf has three lists and conversion
    // two, so d and c are repeated. A new pair above needs its partner here at the same index.
    const std::vector<KvRoot> inheriting = {g, f, c, d, d, d, b, c};
    for (std::size_t i = 0; i < lists.size(); ++i) {
        EXPECT_EQ(Seen(lists[i].first, lists[i].second), before[i]) << lists[i].second.Str();
        // Comparing texts would not reveal a copy made just before the refusal, so the entity is
        // also asked whether it has gained a list of its own.
        EXPECT_FALSE(HasOwn(inheriting[i], lists[i].second)) << lists[i].second.Str();
    }
}

// A view of the entity's own list writes, from whichever getter it came.
TEST_F(TemplateLists, AViewOfTheOwnListWrites) {
    KvCFile templ = Make<KvCFile>(KvVorl::cFile, "t.c");
    templ.GetIncludes().Add(Target(KvVorl::cFile, "a.h").As<KvCFile>());
    KvCFile file = Make<KvCFile>(KvVorl::cFile, "f.c");
    file.SetTemplate(templ);
    // Called for its effect alone: the getter on a handle that is not const gives the file its own
    // copy of the template's list. Without this step the view below would lie over the template's
    // list and refuse to add.
    file.GetIncludes();
    const KvCFile& seen = file;
    KvAttributeArray<KvCFile> view = seen.GetIncludes();
    // The view counts as read-only because a reading getter made it, yet the next line adds
    // through it. The flag therefore does not tell whether a write is refused; that depends on
    // whose list lies underneath.
    EXPECT_TRUE(view.IsReadOnly());
    view.Add(Target(KvVorl::cFile, "b.h").As<KvCFile>());
    // The entry "a.h" comes from the copy made earlier and "b.h" from the view, while the template
    // still has "a.h" alone.
    EXPECT_EQ(Seen(file, KvVorl::includes), (Values{"->a.h", "->b.h"}));
    EXPECT_EQ(Seen(templ, KvVorl::includes), (Values{"->a.h"}));
    // This file has no template, so even the reading getter finds its own list and the removal
    // goes through.
    const KvCFile& templateItself = templ;
    templateItself.GetIncludes().Remove(0);
    EXPECT_EQ(Seen(templ, KvVorl::includes), Values{}) << "the template's view is its own";
}

// An edit that the database refuses leaves the entity seeing its template's list, with no copy of its own.
TEST_F(TemplateLists, ARefusedEditLeavesNoCopyBehind) {
    KvRixProtocol templ = Make<KvRixProtocol>(KvVorl::rixProtocol, "t");
    templ.AddChecks(Target(KvVorl::rixCheck, "c0").As<KvRixCheck>());
    KvRixProtocol protocol = Make<KvRixProtocol>(KvVorl::rixProtocol, "p");
    protocol.SetTemplate(templ);
    // The handle outlives the entity: it still points to the removed object, which is what the
    // database has to refuse as an entry.
    KvRixCheck gone = Target(KvVorl::rixCheck, "gone").As<KvRixCheck>();
    ASSERT_TRUE(manager.GetJbManager().RemoveEntity(gone.GetEntityPtr()->Key()));
    // Adding and setting are both tried, as each could make its copy of the inherited list before
    // the new entry is turned down. The third call fails on the value instead of on a removed
    // entity.
    EXPECT_THROW_PTR(protocol.AddChecks(gone, 0), JbDeletedObjectException);
    EXPECT_THROW_PTR(protocol.SetChecks(gone, 0), JbDeletedObjectException);
    EXPECT_THROW_PTR(protocol.SetEnum(KvVorl::checks, KvVorl::boolean, S("nonsense"), 0), JbTofaException);
    // All three refusals hit the same entity, so one check at the end covers them. It is needed
    // beside the next line, because a copy left behind would show the same single entry "c0".
    EXPECT_FALSE(HasOwn(protocol, KvVorl::checks));
    EXPECT_EQ(Seen(protocol, KvVorl::checks), (Values{"->c0"}));
}
