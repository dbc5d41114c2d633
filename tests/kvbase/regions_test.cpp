/*
 * Exercises KvMemRegion, the handle through which a memory region is read and written, on regions
 * that the tests create, nest and link to templates. Getters with Sem in their names also fill a
 * mode word that tells where the value was found. Byte order, alignment, bit addressing and the
 * access checks go on to the parents when a region has no answer itself, while start, size, order
 * and type do not. The last tests cover the setters that refuse a range outside the parent,
 * parents that form a cycle, reads that must leave no trace, and handles without a living entity.
 */
#include "support/project.h"
#include "vorl/cdesc.h"
#include "vorl/ifdata.h"
#include "vorl/layout.h"
#include "vorl/messages.h"
#include "vorl/rix.h"

#include <functional>
#include <optional>

using namespace vorltest;

namespace {

class Regions : public ProjectTest {
protected:
    KvMemRegion Region(const std::string& name) { return Make<KvMemRegion>(KvVorl::memRegion, name); }
    /// A region inside `parent`, which starts at `start` and is `size` bytes long.
    KvMemRegion Placed(const std::string& name, std::uint32_t start, std::uint32_t size) {
        // No parent is set here: start and size alone do not nest a region, so a test that wants
        // nesting calls SetParent afterwards.
        KvMemRegion r = Region(name);
        r.SetStartAddress(start);
        r.SetByteSize(size);
        return r;
    }
    /// A chain of regions, the first the innermost.
    std::vector<KvMemRegion> Chain(std::initializer_list<const char*> names) {
        // Each new region becomes the parent of the one before it: {"Inner", "Middle", "Outer"}
        // gives chain[0] the parent chain[1] and chain[1] the parent chain[2]. The last one is
        // left without a parent.
        std::vector<KvMemRegion> chain;
        for (const char* name : names) {
            chain.push_back(Region(name));
            if (chain.size() > 1)
                chain[chain.size() - 2].SetParent(chain.back());
        }
        return chain;
    }
    // Counts what is stored at the entity itself. Values seen through a template do not count, nor
    // does the link to it: a region that has a template and nothing else gives 0.
    std::uint32_t OwnAttributes(const KvRoot& e) { return e.GetEntityPtr()->AttributeCount(); }
};

// The bits of a mode word, joined with |. In the tests below, indirect marks a value that came
// from a parent and inTemplate one that came from the template; valid is missing when the search
// found no value.
constexpr std::int32_t valid = KvIMode::valid, indirect = KvIMode::indirect, inTemplate = KvIMode::inTemplate;

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Plain accessors

TEST_F(Regions, StartAndSizeReadAsUnsigned) {
    KvMemRegion r = Region("R");
    // 77 is a marker: the getters with an out parameter leave it alone when there is no value. The
    // forms that return by value give 0 then, so only the bool result tells an unset start from a
    // start of 0.
    std::uint32_t out = 77;
    EXPECT_FALSE(r.GetStartAddress(out));
    EXPECT_FALSE(r.GetByteSize(out));
    EXPECT_EQ(out, 77u);
    EXPECT_EQ(r.GetStartAddress(), 0u);
    EXPECT_EQ(r.GetByteSize(), 0u);

    // The values lie on both sides of the sign bit. 0x7FFFFFFF is the largest signed 32-bit
    // number, and from 0x80000000 on a signed reading would be negative, so the last two show that
    // the top bit survives storing and reading.
    for (std::uint32_t value : {0u, 0x1000u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu}) {
        EXPECT_TRUE(r.SetStartAddress(value));
        EXPECT_TRUE(r.SetByteSize(value));
        EXPECT_EQ(r.GetStartAddress(), value);
        EXPECT_EQ(r.GetByteSize(), value);
        ASSERT_TRUE(r.GetStartAddress(out));
        EXPECT_EQ(out, value);
        ASSERT_TRUE(r.GetByteSize(out));
        EXPECT_EQ(out, value);
    }
    // A file that holds -1 means the top address.
    r.SetInteger(KvVorl::startAddress, -1);
    EXPECT_EQ(r.GetStartAddress(), 4294967295u);
    KvIMode mode;
    ASSERT_TRUE(r.GetSemStartAddress(out, &mode));
    EXPECT_EQ(out, 4294967295u);
    EXPECT_EQ(mode.Word(), valid);
}

TEST_F(Regions, IntegersAndEnumerations) {
    KvMemRegion r = Region("R");
    // One row for each integer attribute: its getter, its setter and the symbol under which the
    // value is stored, so that the same loops check them all.
    struct Integer {
        bool (KvMemRegion::*get)(std::int32_t&) const;
        void (KvMemRegion::*set)(std::int32_t);
        JbSymbol attr;
    };
    const Integer integers[] = {
        {&KvMemRegion::GetAddressOffset, &KvMemRegion::SetAddressOffset, KvVorl::addressOffset},
        {&KvMemRegion::GetAddressOffsetMapping, &KvMemRegion::SetAddressOffsetMapping, KvVorl::addressOffsetMapping},
        {&KvMemRegion::GetAddressOffsetRSW, &KvMemRegion::SetAddressOffsetRSW, KvVorl::addressOffsetRSW},
        {&KvMemRegion::GetAddressExtension, &KvMemRegion::SetAddressExtension, KvVorl::addressExtension},
        {&KvMemRegion::GetOrder, &KvMemRegion::SetOrder, KvVorl::order},
    };
    std::int32_t n = 5;
    for (const Integer& i : integers) {
        EXPECT_FALSE((r.*i.get)(n)) << i.attr.Str();
        EXPECT_EQ(n, 5);
    }
    // Counting down gives the five attributes the distinct values -3 to -7, so a getter tied to
    // the wrong attribute would return another row's number.
    std::int32_t value = -3;
    for (const Integer& i : integers)
        (r.*i.set)(value--);
    value = -3;
    for (const Integer& i : integers) {
        ASSERT_TRUE((r.*i.get)(n)) << i.attr.Str();
        EXPECT_EQ(n, value) << i.attr.Str();
        // The step to the next value has to stay in the row's last check, since the check before
        // it compares with the same value.
        EXPECT_EQ(r.GetInteger(i.attr), value--) << "stored in " << i.attr.Str();
    }

    JbSymbol s;
    EXPECT_FALSE(r.GetDataFormat(s));
    EXPECT_FALSE(r.GetRegionType(s));
    r.SetDataFormat(KvVorl::motorola);
    r.SetRegionType(KvVorl::ramData);
    ASSERT_TRUE(r.GetDataFormat(s));
    EXPECT_EQ(s, KvVorl::motorola);
    ASSERT_TRUE(r.GetRegionType(s));
    EXPECT_EQ(s, KvVorl::ramData);
    // The segment kinds have no predefined enumerators: a name is refused until its enumerator exists.
    EXPECT_THROW_PTR(r.SetSegmentPrgType(S("code")), JbTofaException);
    // A refused name leaves the stored type as it was, so ramData still reads back below.
    EXPECT_THROW_PTR(r.SetRegionType(S("flashRom")), JbTofaException);
    EXPECT_FALSE(r.GetSegmentPrgType(s));
    ASSERT_TRUE(r.GetRegionType(s));
    EXPECT_EQ(s, KvVorl::ramData);
    // An enumerator is an entity of its own: its type is the enumeration and its name is the value
    // that the setter then accepts.
    Make<KvRoot>(KvVorl::memSegmentPrgType, "code");
    Make<KvRoot>(KvVorl::memSegmentMemoryType, "flash");
    Make<KvRoot>(KvVorl::memSegmentAttribute, "intern");
    r.SetSegmentPrgType(S("code"));
    r.SetSegmentMemoryType(S("flash"));
    r.SetSegmentAttribute(S("intern"));
    ASSERT_TRUE(r.GetSegmentPrgType(s));
    EXPECT_EQ(s, S("code"));
    ASSERT_TRUE(r.GetSegmentMemoryType(s));
    EXPECT_EQ(s, S("flash"));
    ASSERT_TRUE(r.GetSegmentAttribute(s));
    EXPECT_EQ(s, S("intern"));
}

TEST_F(Regions, ReferencesAndTheTemplate) {
    KvMemRegion templ = Region("T");
    KvMemRegion outer = Region("Outer");
    KvRixRegionProtocol protocol = Make<KvRixRegionProtocol>(KvVorl::rixRegionProtocol, "P");
    // Parent, protocol and order go to the template alone, so whatever r returns for them at first
    // has come through the template.
    templ.SetParent(outer);
    templ.SetRegionProtocol(protocol);
    templ.SetOrder(4);
    KvMemRegion r = Region("R");
    r.SetTemplate(templ);

    KvMemRegion parent;
    KvRixRegionProtocol found;
    ASSERT_TRUE(r.GetParent(parent));
    EXPECT_EQ(parent, outer);
    ASSERT_TRUE(r.GetRegionProtocol(found));
    EXPECT_EQ(found, protocol);
    KvIMode mode;
    ASSERT_TRUE(r.GetSemParent(parent, &mode));
    EXPECT_EQ(mode.Word(), valid | inTemplate);
    std::int32_t order = 0;
    ASSERT_TRUE(r.GetSemOrder(order, &mode));
    EXPECT_EQ(order, 4);
    EXPECT_EQ(mode.Word(), valid | inTemplate);

    // An empty handle removes the own value; the template's stays and shows through once the own is gone.
    r.SetRegionProtocol(protocol);
    ASSERT_TRUE(r.GetSemRegionProtocol(found, &mode));
    EXPECT_EQ(mode.Word(), valid);
    // By now r has a protocol of its own, so it keeps that one when the template's is cleared. It
    // never had a parent of its own, so the search for the parent now fails.
    templ.SetRegionProtocol(KvRixRegionProtocol());
    templ.SetParent(KvMemRegion());
    EXPECT_FALSE(r.GetSemParent(parent, &mode));
    EXPECT_EQ(mode.Word(), inTemplate) << "the template's emptied attribute";
    ASSERT_TRUE(r.GetRegionProtocol(found));
}

TEST_F(Regions, AccessLists) {
    KvMemRegion r = Region("R");
    EXPECT_EQ(r.GetReadAccessSize(), 0u);
    EXPECT_EQ(r.GetReadAccess(0), JbSymbol());
    r.SetReadAccess(KvVorl::lum, kvAppend);
    // An index past the end appends: the list holds one name, so 7 puts can at index 1 and leaves
    // no gap. An index inside the list replaces the name there, as diag does with lum at 0 below.
    r.SetReadAccess(KvVorl::can, 7);
    EXPECT_EQ(r.GetReadAccessSize(), 2u);
    EXPECT_EQ(r.GetReadAccess(0), KvVorl::lum);
    EXPECT_EQ(r.GetReadAccess(1), KvVorl::can);
    EXPECT_EQ(r.GetReadAccess(5), JbSymbol());
    r.SetReadAccess(KvVorl::diag, 0);
    EXPECT_EQ(r.GetReadAccess(0), KvVorl::diag);
    // lum was overwritten by diag, so there is nothing to remove and the size stays 2.
    EXPECT_FALSE(r.RemoveReadAccess(KvVorl::lum));
    EXPECT_EQ(r.GetReadAccessSize(), 2u);
    // Removing closes the gap: can moves from index 1 to index 0.
    EXPECT_TRUE(r.RemoveReadAccess(KvVorl::diag));
    EXPECT_EQ(r.GetReadAccessSize(), 1u);
    EXPECT_EQ(r.GetReadAccess(0), KvVorl::can);
    EXPECT_THROW_PTR(r.SetReadAccess(S("usb"), 0), JbTofaException);
    EXPECT_EQ(r.GetReadAccessSize(), 1u);

    r.SetWriteAccess(KvVorl::diag, 0);
    r.SetFlash(KvVorl::can, 0);
    r.SetFlash(KvVorl::lum, 1);
    EXPECT_EQ(r.GetWriteAccessSize(), 1u);
    EXPECT_EQ(r.GetWriteAccess(0), KvVorl::diag);
    EXPECT_EQ(r.GetFlashSize(), 2u);
    EXPECT_EQ(r.GetFlash(1), KvVorl::lum);
    EXPECT_TRUE(r.RemoveWriteAccess(KvVorl::diag));
    EXPECT_TRUE(r.RemoveFlash(KvVorl::can));
    EXPECT_EQ(r.GetWriteAccessSize(), 0u);
    EXPECT_EQ(r.GetFlash(0), KvVorl::lum);

    r.SetInvisibleTo(S("GUI"), 0);
    EXPECT_EQ(r.GetInvisibleToSize(), 1u);
    EXPECT_EQ(r.GetInvisibleTo(0), S("GUI"));
    // This list has its own set of names: lum, which the access lists above take, is refused here.
    EXPECT_THROW_PTR(r.SetInvisibleTo(KvVorl::lum, 1), JbTofaException);
}

TEST_F(Regions, PathValues) {
    KvMemRegion r = Region("R");
    KvBase ident = Make<KvBase>(KvVorl::cBase, "ident");
    // The member is an entity inside ident, which lets a path lead from the whole down to this
    // part.
    KvBase member = KvBase(ident.GetEntityPtr()->AddEntity({KvVorl::cBase, S("version")}));
    using Get = bool (KvMemRegion::*)(KvBase&) const;
    using GetPath = bool (KvMemRegion::*)(KvMemberPath&) const;
    using GetSem = bool (KvMemRegion::*)(KvBase&, KvIMode*) const;
    using GetSemPath = bool (KvMemRegion::*)(KvMemberPath&, KvIMode*) const;
    // One row for each path value. The getters are overloaded on their out parameter, and the
    // aliases above choose which overload each member pointer takes.
    struct Path {
        Get get;
        GetPath getPath;
        GetSem getSem;
        GetSemPath getSemPath;
        void (KvMemRegion::*set)(const KvBase&);
        KvMemberPath (KvMemRegion::*setAndGet)(const KvBase&);
        JbSymbol attr;
    };
    const Path paths[] = {
        {&KvMemRegion::GetIdentName, &KvMemRegion::GetIdentName, &KvMemRegion::GetSemIdentName,
         &KvMemRegion::GetSemIdentName, &KvMemRegion::SetIdentName, &KvMemRegion::SetIdentNameAndGetMemberPath,
         KvVorl::identName},
        {&KvMemRegion::GetIdentVersion, &KvMemRegion::GetIdentVersion, &KvMemRegion::GetSemIdentVersion,
         &KvMemRegion::GetSemIdentVersion, &KvMemRegion::SetIdentVersion, &KvMemRegion::SetIdentVersionAndGetMemberPath,
         KvVorl::identVersion},
        {&KvMemRegion::GetFlashVersion, &KvMemRegion::GetFlashVersion, &KvMemRegion::GetSemFlashVersion,
         &KvMemRegion::GetSemFlashVersion, &KvMemRegion::SetFlashVersion, &KvMemRegion::SetFlashVersionAndGetMemberPath,
         KvVorl::flashVersion},
    };
    for (const Path& p : paths) {
        KvBase base;
        KvMemberPath memberPath;
        EXPECT_FALSE((r.*p.get)(base)) << p.attr.Str();
        EXPECT_FALSE((r.*p.getPath)(memberPath)) << p.attr.Str();
        (r.*p.set)(ident);
        ASSERT_TRUE((r.*p.get)(base)) << p.attr.Str();
        EXPECT_EQ(base, ident);
        KvIMode mode;
        ASSERT_TRUE((r.*p.getSem)(base, &mode));
        EXPECT_EQ(mode.Word(), valid);
        EXPECT_FALSE((r.*p.getSemPath)(memberPath, &mode)) << "a path to the whole has no member path";

        // The returned path stays tied to the value in the region: the member added to it appears
        // at the next read without another set call. A path that a getter fills is read-only
        // instead.
        KvMemberPath filled = (r.*p.setAndGet)(ident);
        filled.AddBase(member);
        ASSERT_TRUE((r.*p.getPath)(memberPath));
        ASSERT_EQ(memberPath.Size(), 1u);
        EXPECT_EQ(memberPath.GetBase(0), member);
        EXPECT_TRUE(memberPath.IsReadOnly());
        KvMemberPath semantic;
        ASSERT_TRUE((r.*p.getSemPath)(semantic, &mode));
        EXPECT_EQ(mode.Word(), valid);
        ASSERT_EQ(semantic.Size(), 1u);
        EXPECT_EQ(semantic.GetBase(0), member);
        (r.*p.set)(KvBase());
        // Setting an empty handle, as just above, removes the whole value, member path included,
        // so r carries nothing over into the checks after the loop.
        EXPECT_FALSE((r.*p.get)(base)) << p.attr.Str();
    }

    // Path values are never taken from the parent.
    KvMemRegion child = Region("Child");
    child.SetParent(r);
    r.SetIdentNameAndGetMemberPath(ident).AddBase(member);
    KvMemberPath memberPath;
    KvBase base;
    // The mode pointer may be null, or left out as in the next call, when the origin is of no
    // interest.
    EXPECT_FALSE(child.GetSemIdentName(memberPath, nullptr));
    EXPECT_FALSE(child.GetSemIdentName(base));
}

TEST_F(Regions, InterfaceData) {
    KvMemRegion r = Region("R");
    KvAttributeArrayEmbedded<KvIfDataProxy> list;
    EXPECT_FALSE(r.GetIfData(list));
    EXPECT_EQ(OwnAttributes(r), 0u) << "reading creates nothing";
    // The getter without an argument gives a valid list to edit even though none existed. The one
    // with an out parameter only looks, and it goes on returning false until the list has an
    // entry.
    KvAttributeArrayEmbedded<KvIfDataProxy> own = r.GetIfData();
    EXPECT_TRUE(own.IsValid());
    EXPECT_FALSE(own.IsReadOnly());
    EXPECT_FALSE(r.GetIfData(list)) << "an empty list";
    KvIfDataProxy proxy = own.Add();
    ASSERT_TRUE(proxy.GetEntityPtr());
    EXPECT_EQ(proxy.TypeName(), KvVorl::ifDataProxy);
    ASSERT_TRUE(r.GetIfData(list));
    EXPECT_TRUE(list.IsReadOnly());
    EXPECT_EQ(list.Size(), 1u);
    EXPECT_EQ(list.Get(0), proxy);
}

TEST_F(Regions, TheIteratorAndTheListWrapper) {
    EXPECT_TRUE(manager.MemRegionBegin() == manager.MemRegionEnd());
    KvMemRegion a = Region("A");
    KvMemRegion b = Region("B");
    std::vector<KvMemRegion> seen;
    for (auto it = manager.MemRegionBegin(); it != manager.MemRegionEnd(); it.Next())
        seen.push_back(it.Get());
    EXPECT_EQ(seen, (std::vector<KvMemRegion>{a, b}));

    KvRoot check = Make<KvRoot>(KvVorl::rixCheck, "C");
    // The wrapper works on the attribute of another entity, so the regions a and b are only
    // referred to here and can stand in the list more than once.
    KvMemRegionArray regions(check.GetEntityPtr()->Attribute(KvVorl::regions));
    regions.AddMemRegion(a);
    // The list goes from [a] to [b, a], because adding at 0 pushes a back. Setting index 1
    // replaces and gives [b, b]; setting index 2, which equals the size, appends and gives [b, b,
    // a]. Reading at 3, past the end, returns an empty handle.
    regions.AddMemRegion(b, 0);
    EXPECT_EQ(regions.GetMemRegion(0), b);
    EXPECT_EQ(regions.GetMemRegion(1), a);
    regions.SetMemRegion(b, 1);
    EXPECT_EQ(regions.GetMemRegion(1), b);
    regions.SetMemRegion(a, 2);
    EXPECT_EQ(regions.Size(), 3u);
    EXPECT_FALSE(regions.GetMemRegion(3).GetEntityPtr());
}

// ---------------------------------------------------------------------------------------------------------------
// Semantics

TEST_F(Regions, TheByteOrderComesFromTheParents) {
    auto chain = Chain({"Inner", "Middle", "Outer"});
    JbSymbol format;
    KvIMode mode(0x100);
    EXPECT_FALSE(chain[0].GetSemDataFormat(format, &mode));
    EXPECT_EQ(mode.Word(), 0) << "a search starts its word afresh";
    EXPECT_EQ(chain[0].GetDataFormat(), JbSymbol());

    chain[2].SetDataFormat(KvVorl::motorola);
    ASSERT_TRUE(chain[0].GetSemDataFormat(format, &mode));
    EXPECT_EQ(format, KvVorl::motorola);
    // Outer is two steps up, yet the word has the one indirect bit: it tells that a parent gave
    // the value, not how far away that parent is.
    EXPECT_EQ(mode.Word(), valid | indirect);
    // The form that returns by value climbs to the parents as well, so it cannot tell whether a
    // region has a byte order of its own.
    EXPECT_EQ(chain[0].GetDataFormat(), KvVorl::motorola);

    chain[1].SetDataFormat(KvVorl::intel);
    EXPECT_EQ(chain[0].GetDataFormat(), KvVorl::intel) << "the nearest region decides";
    chain[0].SetDataFormat(KvVorl::motorola);
    ASSERT_TRUE(chain[0].GetSemDataFormat(format, &mode));
    EXPECT_EQ(mode.Word(), valid);

    // A template's value is the region's own.
    KvMemRegion made = Region("Made");
    made.SetTemplate(chain[1]);
    ASSERT_TRUE(made.GetSemDataFormat(format, &mode));
    EXPECT_EQ(format, KvVorl::intel);
    EXPECT_EQ(mode.Word(), valid | inTemplate);
}

TEST_F(Regions, EachAlignmentFieldComesFromTheNearestRegionThatHasIt) {
    auto chain = Chain({"Inner", "Outer"});
    // Inner's own mode does not hide the one of Outer, because the search runs separately for each
    // field. For Inner, word gives its own 2, long gives 4 from Outer with indirect set, and byte
    // is found nowhere.
    chain[1].SetAlignment(4, KvVorl::alignmentLong);
    chain[1].SetIsBitAddressable(true);
    chain[0].SetAlignment(2, KvVorl::alignmentWord);

    struct Case {
        JbSymbol which;
        // Without a value here the search must fail and leave bytes at its marker -1.
        std::optional<std::int32_t> bytes;
        std::int32_t mode;
    };
    for (const Case& c : {Case{KvVorl::alignmentWord, 2, valid}, Case{KvVorl::alignmentLong, 4, valid | indirect},
                          Case{KvVorl::alignmentByte, std::nullopt, 0}}) {
        std::int32_t bytes = -1;
        KvIMode mode;
        EXPECT_EQ(chain[0].GetSemAlignment(bytes, c.which, &mode), c.bytes.has_value()) << c.which.Str();
        EXPECT_EQ(bytes, c.bytes.value_or(-1)) << c.which.Str();
        EXPECT_EQ(mode.Word(), c.mode) << c.which.Str();
    }
    // The plain getters read the region's own mode alone.
    std::int32_t bytes = -1;
    EXPECT_FALSE(chain[0].GetAlignment(bytes, KvVorl::alignmentLong));
    EXPECT_TRUE(chain[0].GetAlignment(bytes, KvVorl::alignmentWord));
    EXPECT_EQ(bytes, 2);
    bool on = false;
    EXPECT_FALSE(chain[0].GetIsBitAddressable(on));
    KvIMode mode;
    ASSERT_TRUE(chain[0].GetSemIsBitAddressable(on, &mode));
    EXPECT_TRUE(on);
    EXPECT_EQ(mode.Word(), valid | indirect);

    chain[0].RemoveAlignmentModeAttribute(KvVorl::alignmentWord);
    EXPECT_FALSE(chain[0].GetAlignment(bytes, KvVorl::alignmentWord));
    // A stored false is a value like any other and ends the search, so Inner reads false although
    // Outer holds true.
    chain[0].SetIsBitAddressable(false);
    ASSERT_TRUE(chain[0].GetSemIsBitAddressable(on, &mode));
    EXPECT_FALSE(on);
    EXPECT_EQ(mode.Word(), valid);
}

TEST_F(Regions, SettingAnAlignmentMakesTheMode) {
    KvMemRegion r = Region("R");
    r.SetAlignment(4, KvVorl::alignmentLong);
    std::int32_t bytes = 0;
    KvIMode mode;
    ASSERT_TRUE(r.GetSemAlignment(bytes, KvVorl::alignmentLong, &mode));
    EXPECT_EQ(bytes, 4);
    EXPECT_EQ(mode.Word(), valid);
    r.SetAlignment(8, KvVorl::alignmentDouble);
    // The second setter call adds its field to the mode that the first one made, so the value for
    // long is still there afterwards.
    EXPECT_EQ(r.GetSize(KvVorl::alignmentMode), 1u) << "one mode holds every field";
    EXPECT_TRUE(r.GetAlignment(bytes, KvVorl::alignmentDouble));
    EXPECT_EQ(bytes, 8);
    EXPECT_TRUE(r.GetAlignment(bytes, KvVorl::alignmentLong));
    EXPECT_EQ(bytes, 4);
}

TEST_F(Regions, WritingAModeSeenThroughTheTemplateCopiesItFirst) {
    KvMemRegion templ = Region("T");
    templ.SetAlignment(2, KvVorl::alignmentWord);
    templ.SetMemoryPage(Make<KvRoot>(KvVorl::ccpMemoryPageType, "paged"), KvVorl::memoryPageType);
    KvMemRegion a = Region("A");
    KvMemRegion b = Region("B");
    a.SetTemplate(templ);
    b.SetTemplate(templ);

    std::int32_t bytes = 0;
    ASSERT_TRUE(a.GetAlignment(bytes, KvVorl::alignmentWord));
    EXPECT_EQ(bytes, 2);
    // Up to here a and b both see the template's mode. This write first gives a its own copy,
    // which holds word 2, and then adds long 4 to it. Writing straight into the mode that was
    // found would change the template and with it b.
    a.SetAlignment(4, KvVorl::alignmentLong);
    // An empty handle clears the field in a's own page only. That page now hides the template's,
    // so a finds no page type while b still reads paged.
    a.SetMemoryPage(KvRoot(), KvVorl::memoryPageType);

    EXPECT_FALSE(templ.GetAlignment(bytes, KvVorl::alignmentLong)) << "the template is unchanged";
    EXPECT_FALSE(b.GetAlignment(bytes, KvVorl::alignmentLong));
    ASSERT_TRUE(a.GetAlignment(bytes, KvVorl::alignmentWord)) << "the copy keeps the template's fields";
    EXPECT_EQ(bytes, 2);
    ASSERT_TRUE(a.GetAlignment(bytes, KvVorl::alignmentLong));
    EXPECT_EQ(bytes, 4);
    KvRoot page;
    EXPECT_FALSE(a.GetMemoryPage(page, KvVorl::memoryPageType));
    ASSERT_TRUE(b.GetMemoryPage(page, KvVorl::memoryPageType));
    EXPECT_EQ(page.InstanceName(), S("paged"));

    // A removal touches only a mode of the region's own.
    b.RemoveAlignmentModeAttribute(KvVorl::alignmentWord);
    b.RemoveMemoryPage(KvVorl::memoryPageType);
    // Unlike a write, a removal makes no copy first: b still has no attribute of its own, and both
    // fields remain in the template.
    EXPECT_EQ(OwnAttributes(b), 0u);
    EXPECT_TRUE(templ.GetAlignment(bytes, KvVorl::alignmentWord));
    EXPECT_TRUE(templ.GetMemoryPage(page, KvVorl::memoryPageType));
}

TEST_F(Regions, TheMemoryPage) {
    KvMemRegion r = Region("R");
    KvRoot type = Make<KvRoot>(KvVorl::ccpMemoryPageType, "paged");
    KvRoot up = Make<KvRoot>(KvVorl::ccpMemoryPagePowerUp, "keep");
    KvRoot page;
    EXPECT_FALSE(r.GetMemoryPage(page, KvVorl::memoryPageType));
    r.SetMemoryPage(type, KvVorl::memoryPageType);
    r.SetMemoryPage(up, KvVorl::memoryPagePowerUp);
    // Both fields share one page entry, so the second call adds to it, and removing the page type
    // below must leave the power-up field in place.
    EXPECT_EQ(r.GetSize(KvVorl::memoryPage), 1u);
    ASSERT_TRUE(r.GetMemoryPage(page, KvVorl::memoryPageType));
    EXPECT_EQ(page, type);
    ASSERT_TRUE(r.GetMemoryPage(page, KvVorl::memoryPagePowerUp));
    EXPECT_EQ(page, up);
    r.RemoveMemoryPage(KvVorl::memoryPageType);
    EXPECT_FALSE(r.GetMemoryPage(page, KvVorl::memoryPageType));
    EXPECT_TRUE(r.GetMemoryPage(page, KvVorl::memoryPagePowerUp));
    // The page is the region's own: a child does not see it.
    KvMemRegion child = Region("Child");
    child.SetParent(r);
    EXPECT_FALSE(child.GetMemoryPage(page, KvVorl::memoryPagePowerUp));
}

TEST_F(Regions, TheFirstRegionWithAnAccessListDecides) {
    auto chain = Chain({"Inner", "Outer"});
    KvMemRegion& inner = chain[0];
    KvMemRegion& outer = chain[1];
    outer.SetReadAccess(KvVorl::lum, 0);
    outer.SetWriteAccess(KvVorl::can, 0);
    outer.SetFlash(KvVorl::diag, 0);
    EXPECT_TRUE(inner.HasReadAccess(KvVorl::lum)) << "without a list the parent decides";
    EXPECT_TRUE(inner.HasWriteAccess(KvVorl::can));
    EXPECT_TRUE(inner.HasFlash(KvVorl::diag));
    EXPECT_FALSE(inner.HasReadAccess(KvVorl::can));
    // The word starts as valid so that the 0 expected below shows that the size query resets it.
    KvIMode mode(valid);
    // A size of 0 does not mean that access is denied: HasReadAccess has just found lum in the
    // parent's list, while the size looks at Inner alone.
    EXPECT_EQ(inner.GetSemReadAccessSize(&mode), 0u) << "sizes count the own list";
    EXPECT_EQ(mode.Word(), 0);
    EXPECT_EQ(outer.GetSemReadAccessSize(&mode), 1u);
    EXPECT_EQ(mode.Word(), valid);

    inner.SetReadAccess(KvVorl::diag, 0);
    EXPECT_FALSE(inner.HasReadAccess(KvVorl::lum)) << "an own list that lacks the name";
    EXPECT_TRUE(inner.HasReadAccess(KvVorl::diag));
    // Taking out the last name leaves an empty list, which is not the same as no list: the check
    // still stops at Inner and does not go on to Outer, where lum is allowed.
    inner.RemoveReadAccess(KvVorl::diag);
    EXPECT_EQ(inner.GetReadAccessSize(), 0u);
    EXPECT_FALSE(inner.HasReadAccess(KvVorl::lum)) << "an empty own list still decides";

    inner.SetWriteAccess(KvVorl::lum, 0);
    inner.SetFlash(KvVorl::can, 0);
    inner.SetFlash(KvVorl::lum, 1);
    EXPECT_EQ(inner.GetSemWriteAccessSize(&mode), 1u);
    EXPECT_EQ(inner.GetSemFlashSize(&mode), 2u);
    EXPECT_FALSE(inner.HasWriteAccess(KvVorl::can));
    EXPECT_TRUE(inner.HasFlash(KvVorl::lum));

    KvMemRegion lone = Region("Lone");
    // When neither the region nor a parent has a list, the answer is no.
    EXPECT_FALSE(lone.HasReadAccess(KvVorl::lum));
}

TEST_F(Regions, InvisibilityIsTheRegionsOwn) {
    auto chain = Chain({"Inner", "Outer"});
    chain[1].SetInvisibleTo(S("GUI"), 0);
    EXPECT_TRUE(chain[1].HasInvisibleTo(S("GUI")));
    EXPECT_FALSE(chain[0].HasInvisibleTo(S("GUI")));
    KvMemRegion made = Region("Made");
    // The list passes through a template but not through a parent: Made sees the name through its
    // template, while Inner, a child of the same region, does not.
    made.SetTemplate(chain[1]);
    EXPECT_TRUE(made.HasInvisibleTo(S("GUI")));
}

TEST_F(Regions, OwnValuesOnly) {
    auto chain = Chain({"Inner", "Outer"});
    KvMemRegion& outer = chain[1];
    outer.SetRegionType(KvVorl::romData);
    outer.SetStartAddress(0x100);
    outer.SetByteSize(0x10);
    outer.SetOrder(1);
    JbSymbol type;
    std::uint32_t n = 0;
    std::int32_t order = 0;
    KvIMode mode;
    EXPECT_FALSE(chain[0].GetSemRegionType(type, &mode));
    EXPECT_FALSE(chain[0].GetSemStartAddress(n, &mode));
    EXPECT_FALSE(chain[0].GetSemByteSize(n, &mode));
    EXPECT_FALSE(chain[0].GetSemOrder(order, &mode));
    // Each search resets the word, so this check speaks for the last one, the order.
    EXPECT_EQ(mode.Word(), 0);
    ASSERT_TRUE(outer.GetSemByteSize(n, &mode));
    EXPECT_EQ(n, 0x10u);
    ASSERT_TRUE(outer.GetSemRegionType(type, &mode));
    EXPECT_EQ(type, KvVorl::romData);
    KvMemRegion parent;
    ASSERT_TRUE(chain[0].GetSemParent(parent, &mode));
    EXPECT_EQ(parent, outer);
    // The link to the parent is the region's own attribute, hence valid without indirect.
    EXPECT_EQ(mode.Word(), valid);
}

TEST_F(Regions, ValidRegionsHoldData) {
    KvMemRegion r = Region("R");
    // A region without a type does not count as valid.
    EXPECT_FALSE(r.IsValidMemoryRegion());
    // The same region gets a new type on each pass, so the answer has to follow the type now set
    // and not one seen earlier.
    for (const auto& [type, isValid] : {std::pair{KvVorl::romData, true},
                                        {KvVorl::ramData, true},
                                        {KvVorl::intRamData, true},
                                        {KvVorl::romCode, false},
                                        {KvVorl::bootSW, false},
                                        {KvVorl::reprogrammingSW, false},
                                        {KvVorl::auxRam, false}}) {
        r.SetRegionType(type);
        EXPECT_EQ(r.IsValidMemoryRegion(), isValid) << type.Str();
    }
    // The parent's type does not count.
    auto chain = Chain({"Inner", "Outer"});
    chain[1].SetRegionType(KvVorl::ramData);
    EXPECT_FALSE(chain[0].IsValidMemoryRegion());
}

TEST_F(Regions, TheStartStaysInsideTheParent) {
    KvMemRegion parent = Placed("Parent", 0x1000, 0x100);
    KvMemRegion r = Placed("R", 0x2000, 0x10);
    r.SetParent(parent);
    // Only the parent's start limits this setter. 0xFFF lies one below 0x1000 and is refused, but
    // 0xFFFFFFFF is taken although the parent ends at 0x1100; the end is a matter for
    // SetSemByteSize.
    for (const auto& [start, accepted] :
         {std::pair{0xFFFu, false}, {0x1000u, true}, {0x10FFu, true}, {0x0u, false}, {0xFFFFFFFFu, true}}) {
        // The plain setter does not look at the parent, so it can put back a start that lies
        // outside. A refusal then shows as 0x2000 still being there.
        r.SetStartAddress(0x2000);
        EXPECT_EQ(r.SetSemStartAddress(start), accepted) << std::hex << start;
        EXPECT_EQ(r.GetStartAddress(), accepted ? start : 0x2000u) << std::hex << start;
    }
    // Without a parent, or with a parent without a start, every start is taken.
    KvMemRegion lone = Region("Lone");
    EXPECT_TRUE(lone.SetSemStartAddress(0));
    KvMemRegion open = Region("Open");
    r.SetParent(open);
    EXPECT_TRUE(r.SetSemStartAddress(0));
}

TEST_F(Regions, TheEndStaysInsideTheParentAndTheAddressSpace) {
    // The end may reach the parent's end but not pass it: a parent at 0x1000 with size 0x100 ends
    // at 0x1100, so from 0x1080 a size of 0x80 fits and 0x81 does not.
    struct Case {
        std::uint32_t parentStart, parentSize, start, size;
        bool accepted;
    };
    // The sums must not be compared after wrapping at 32 bits: 0x1080 + 0xFFFFFFFF would come out
    // as 0x107F and seem to lie below 0x1100. In the case that just fits, 0x10 + 0xFFFFFFEF gives
    // exactly 0xFFFFFFFF, the parent's end, and one byte more is refused.
    const Case cases[] = {
        {0x1000, 0x100, 0x1080, 0x80, true},
        {0x1000, 0x100, 0x1080, 0x81, false},
        {0x1000, 0x100, 0x1000, 0x100, true},
        {0x1000, 0x100, 0x1000, 0, true},
        // A parent that ends at the top of the address space, and one inside it.
        {0xFFFFFF00, 0x100, 0xFFFFFF80, 0x80, true},
        {0xFFFFFF00, 0x100, 0xFFFFFF80, 0x81, false},
        // Sizes whose end would wrap round to a small number.
        {0x1000, 0x100, 0x1080, 0xFFFFFFFF, false},
        {0x0, 0xFFFFFFFF, 0x10, 0xFFFFFFF0, false},
        {0x0, 0xFFFFFFFF, 0x10, 0xFFFFFFEF, true},
        // A parent whose own end lies beyond the address space gives no more room.
        {0xFFFFFF00, 0x200, 0xFFFFFF80, 0x81, false},
    };
    KvMemRegion parent = Region("Parent");
    KvMemRegion r = Region("R");
    r.SetParent(parent);
    for (const Case& c : cases) {
        parent.SetStartAddress(c.parentStart);
        parent.SetByteSize(c.parentSize);
        r.SetStartAddress(c.start);
        // 7 is a marker: a refused size must leave it in place. The plain setters used here check
        // nothing, so the loop can also build a parent that reaches past the address space.
        r.SetByteSize(7);
        EXPECT_EQ(r.SetSemByteSize(c.size), c.accepted) << std::hex << c.start << " + " << c.size;
        EXPECT_EQ(r.GetByteSize(), c.accepted ? c.size : 7u) << std::hex << c.start << " + " << c.size;
    }

    KvMemRegion lone = Placed("Lone", 0xFFFFFF00, 1);
    // Without a parent the address space is the only limit. 0xFFFFFF00 + 0x100 ends just behind
    // the last address, 0xFFFFFFFF, so 0x100 is the largest size from this start.
    EXPECT_TRUE(lone.SetSemByteSize(0x100)) << "ends at the top";
    EXPECT_FALSE(lone.SetSemByteSize(0x101)) << "would pass the top";
    EXPECT_EQ(lone.GetByteSize(), 0x100u);
    KvMemRegion fromZero = Region("FromZero");
    // FromZero has no start set, which counts as 0, so even the largest 32-bit size stays within
    // the address space.
    EXPECT_TRUE(fromZero.SetSemByteSize(0xFFFFFFFF));
}

TEST_F(Regions, ACycleOfParentsEndsWithMessage1003) {
    auto chain = Chain({"A", "B", "C"});
    // Closes the ring: A leads to B, B to C and C back to A. None of them holds a value that the
    // walks look for, so only the bound set next can stop a climb.
    chain[2].SetParent(chain[0]);
    TypeLevel bound(10);
    JbSymbol format;
    bool on = false;
    std::int32_t bytes = 0;
    // The calls whose answer may come from a parent; each has to stop at the bound by itself.
    const std::function<void()> walks[] = {
        [&] { chain[0].GetSemDataFormat(format); },   [&] { chain[0].GetDataFormat(); },
        [&] { chain[0].GetSemIsBitAddressable(on); }, [&] { chain[0].GetSemAlignment(bytes, KvVorl::alignmentByte); },
        [&] { chain[0].HasReadAccess(KvVorl::lum); }, [&] { chain[0].HasWriteAccess(KvVorl::lum); },
        [&] { chain[0].HasFlash(KvVorl::lum); },
    };
    for (const auto& walk : walks) {
        // Clearing before each walk means that the single id expected afterwards belongs to this
        // walk and that it reported just once.
        recorder.Clear();
        EXPECT_THROW(walk(), JbTerminate);
        EXPECT_EQ(recorder.Ids(), std::vector<std::uint32_t>{Msg::CyclicTypeChain});
    }
    // A value found on the way ends the walk before the bound.
    chain[2].SetDataFormat(KvVorl::intel);
    // Drops the message of the last walk, since the list has to be empty after a climb that finds
    // intel at C, two steps from A.
    recorder.Clear();
    EXPECT_EQ(chain[0].GetDataFormat(), KvVorl::intel);
    EXPECT_TRUE(recorder.messages.empty());
}

TEST_F(Regions, ReadingCreatesNothing) {
    auto chain = Chain({"Inner", "Outer"});
    KvMemRegion& r = chain[0];
    chain[1].SetStartAddress(0x10);
    // Taken once the chain is built, so a difference at the end can only come from the calls in
    // between.
    std::uint32_t before = OwnAttributes(r);
    JbSymbol s;
    std::int32_t n = 0;
    std::uint32_t u = 0;
    bool on = false;
    KvRoot page;
    KvBase base;
    KvMemberPath memberPath;
    // The results of these calls are ignored; what counts is the number of attributes at the end.
    // The two removals belong here too, since they find nothing to remove and must not create a
    // mode or a page to do so.
    r.GetSemDataFormat(s);
    r.GetSemAlignment(n, KvVorl::alignmentByte);
    r.GetSemIsBitAddressable(on);
    r.GetAlignment(n, KvVorl::alignmentWord);
    r.GetMemoryPage(page, KvVorl::memoryPageType);
    r.GetSemStartAddress(u);
    r.GetSemIdentName(base);
    r.GetSemIdentName(memberPath);
    r.HasReadAccess(KvVorl::lum);
    r.HasInvisibleTo(S("GUI"));
    r.GetSemReadAccessSize();
    r.RemoveAlignmentModeAttribute(KvVorl::alignmentByte);
    r.RemoveMemoryPage(KvVorl::memoryPageType);
    EXPECT_FALSE(r.SetSemStartAddress(0)) << "refused: the parent starts at 0x10";
    EXPECT_EQ(OwnAttributes(r), before);
}

TEST_F(Regions, RemovingFromAListSeenThroughTheTemplateKeepsTheRest) {
    KvMemRegion templ = Region("T");
    templ.SetReadAccess(KvVorl::lum, 0);
    templ.SetReadAccess(KvVorl::can, 1);
    KvMemRegion r = Region("R");
    r.SetTemplate(templ);
    // The list belongs to the template, and yet the removal works: r gets its own list with only
    // can left in it, and the template keeps both names. This differs from
    // RemoveAlignmentModeAttribute, which leaves a mode seen through a template alone.
    EXPECT_TRUE(r.RemoveReadAccess(KvVorl::lum));
    ASSERT_EQ(r.GetReadAccessSize(), 1u);
    EXPECT_EQ(r.GetReadAccess(0), KvVorl::can);
    EXPECT_EQ(templ.GetReadAccessSize(), 2u);
}

TEST_F(Regions, AnEmptyOrRemovedHandleRaises) {
    // The handle is taken before the entity is removed, which leaves a handle that once was good
    // and no longer leads to a living entity.
    KvMemRegion removed = Region("Gone");
    manager.GetJbManager().RemoveEntity({KvVorl::memRegion, S("Gone")});
    bool on = false;
    std::int32_t n = 0;
    for (const KvMemRegion& r : {KvMemRegion(), removed}) {
        // GetEntityPtr can be asked on both handles without raising, and it is null only for the
        // one that never had an entity.
        bool empty = !r.GetEntityPtr();
        // Takes the call as a function so that it runs inside the macro that catches the
        // exception. An empty handle has to raise JbNullPointerException, a removed one
        // JbDeletedObjectException.
        auto raises = [&](const std::function<void()>& use) {
            if (empty)
                EXPECT_THROW_PTR(use(), JbNullPointerException);
            else
                EXPECT_THROW_PTR(use(), JbDeletedObjectException);
        };
        raises([&] { r.GetIsBitAddressable(on); });
        raises([&] { r.GetSemAlignment(n, KvVorl::alignmentByte); });
        raises([&] { r.HasReadAccess(KvVorl::lum); });
        raises([&] { r.HasInvisibleTo(S("GUI")); });
        raises([&] { r.GetStartAddress(); });
    }
}
