/*
 * Tests the typed accessors of the rix entities: protocols, region protocols, generic protocols,
 * checks, triggers, RAM cells and transfers. The getters share a contract: answer whether a value
 * exists, leave the output alone if not, and in the GetSem form also report through KvIMode
 * whether the value is valid and whether a template supplied it. Const list getters make nothing,
 * while the writable ones make the list. The fixture provides one protocol, one region protocol
 * and a measurement, and its derived fixture adds a transfer embedded in the region's read list.
 * The final test counts on there being just one entity of each kind it visits.
 */
#include "support/project.h"
#include "vorl/check.h"
#include "vorl/manager.h"
#include "vorl/rix.h"

#include <cstdint>
#include <string>

using namespace vorltest;

namespace {

class Rix : public ProjectTest {
protected:
    KvRixProtocol protocol;
    KvRixRegionProtocol region;
    KvOnline speed;

    void SetUp() override {
        // The base has to run first, since the Make calls below work on the project it provides.
        ProjectTest::SetUp();
        protocol = Make<KvRixProtocol>(KvVorl::rixProtocol, "engine");
        region = Make<KvRixRegionProtocol>(KvVorl::rixRegionProtocol, "flash");
        speed = Make<KvOnline>(KvVorl::online, "speed");
    }

    // An enumerator becomes part of the tag only through the second call. The order in which a
    // test calls this sets the positions, and implicit values follow from those.
    KvCEnumerator Enumerator(KvCTag& tag, const std::string& name) {
        KvCEnumerator e = Make<KvCEnumerator>(KvVorl::cEnumerator, name);
        tag.AddEntity(KvVorl::members, e.GetEntityPtr());
        return e;
    }

    // Looks only at the entity's own attributes. A value that comes from a template does not
    // count, which lets tests tell a supplied value from a copied one.
    static bool Owns(const KvRoot& e, JbSymbol attr) { return !e.GetEntityPtr()->ConstOwnAttribute(attr).IsNull(); }
};

// A transfer embedded in a new region protocol's read list.
class Transfers : public Rix {
protected:
    KvRixLumTransfer transfer;
    KvMemRegion ram;

    void SetUp() override {
        Rix::SetUp();
        // The transfer is made inside the region's list, so the list already has one entry when a
        // test of this fixture begins.
        transfer = region.GetLumRead().AddLumTransfer();
        ram = Make<KvMemRegion>(KvVorl::memRegion, "ram");
    }
};

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Cylinder count

TEST_F(Rix, TheCylinderCountResolvesEachOfItsThreeForms) {
    std::int32_t count = -1;
    protocol.SetCylinderCount(4);
    ASSERT_TRUE(protocol.GetCylinderCount(count));
    EXPECT_EQ(count, 4);

    KvCDefine define = Make<KvCDefine>(KvVorl::cDefine, "CYLINDERS");
    define.SetIntValue(6);
    protocol.SetCylinderCount(define);
    ASSERT_TRUE(protocol.GetCylinderCount(count));
    EXPECT_EQ(count, 6);
    // This overload hands out the stored entity itself, here the define, where the integer
    // overload resolves it to 6.
    KvRoot stored;
    ASSERT_TRUE(protocol.GetCylinderCount(stored));
    EXPECT_EQ(stored, define);

    // The define stays in place but now holds 6.5. It is not rounded: the getter answers false and
    // count keeps its -1.
    define.SetRealValue(6.5);
    count = -1;
    EXPECT_FALSE(protocol.GetCylinderCount(count)) << "a define without an integer value gives no number";
    EXPECT_EQ(count, -1);

    KvCTag tag = Make<KvCTag>(KvVorl::cTag, "layout");
    tag.SetKind(KvVorl::kv_enum);
    Enumerator(tag, "ONE");
    Enumerator(tag, "TWO");
    KvCEnumerator third = Enumerator(tag, "THREE");
    // Stored through the general setter at position 0, in place of the define. ONE, TWO and THREE
    // have no explicit values and count 0, 1 and 2, so the result is 2.
    protocol.SetEntity(KvVorl::cylinderCount, third.GetEntityPtr(), 0);
    ASSERT_TRUE(protocol.GetCylinderCount(count));
    EXPECT_EQ(count, 2) << "the implicit value from the enumerator's position";
}

TEST_F(Rix, AnAbsentOrAmbiguousCylinderCountIsNotResolved) {
    std::int32_t count = 9;
    KvRoot stored;
    EXPECT_FALSE(protocol.GetCylinderCount(count));
    EXPECT_FALSE(protocol.GetCylinderCount(stored));
    EXPECT_FALSE(Owns(protocol, KvVorl::cylinderCount)) << "a read created the attribute";

    protocol.SetCylinderCount(4);
    KvCDefine define = Make<KvCDefine>(KvVorl::cDefine, "CYLINDERS");
    define.SetIntValue(6);
    // Adds the define beside the integer instead of replacing it. With 4 and 6 both stored there
    // is no single answer, so both getters refuse and leave their outputs as they were.
    protocol.AddEntity(KvVorl::cylinderCount, define.GetEntityPtr());
    EXPECT_FALSE(protocol.GetCylinderCount(count));
    EXPECT_FALSE(protocol.GetCylinderCount(stored));
    EXPECT_EQ(count, 9);
    EXPECT_FALSE(stored.IsValid());
}

TEST_F(Rix, SettingTheCountReplacesTheStoredFormByOneInteger) {
    KvCDefine define = Make<KvCDefine>(KvVorl::cDefine, "CYLINDERS");
    protocol.SetCylinderCount(define);
    // The attribute holds a reference to the define at this point. The setter has to put a new
    // integer in its place, leaving one value in the attribute and one number, 7, in that integer.
    protocol.SetCylinderCount(7);
    ASSERT_EQ(protocol.GetSize(KvVorl::cylinderCount), 1u);
    KvRoot stored;
    ASSERT_TRUE(protocol.GetCylinderCount(stored));
    EXPECT_EQ(stored.TypeName(), KvVorl::integer);
    EXPECT_EQ(stored.GetSize(KvVorl::value), 1u);
    EXPECT_EQ(stored.GetInteger(KvVorl::value), 7);
}

TEST_F(Rix, TheSemanticCountKeepsTheCallersWordAndSetsValid) {
    std::int32_t count = 0;
    // 0x100 stands for whatever else the caller keeps in the word. The failed read has to clear
    // the valid bit only, and the later successful one has to set it again beside 0x100.
    KvIMode mode(0x100 | KvIMode::valid);
    EXPECT_FALSE(protocol.GetSemCylinderCount(count, &mode));
    EXPECT_EQ(mode.Word(), 0x100);
    protocol.SetCylinderCount(3);
    EXPECT_TRUE(protocol.GetSemCylinderCount(count, &mode));
    EXPECT_EQ(count, 3);
    EXPECT_EQ(mode.Word(), 0x100 | KvIMode::valid);
    KvRoot stored;
    KvIMode word;
    EXPECT_TRUE(protocol.GetSemCylinderCount(stored, &word));
    EXPECT_EQ(stored.TypeName(), KvVorl::integer);
    EXPECT_TRUE(word.IsValid());
}

TEST_F(Rix, TheTemplateSuppliesTheCount) {
    KvRixProtocol templ = Make<KvRixProtocol>(KvVorl::rixProtocol, "base");
    templ.SetCylinderCount(8);
    // The protocol has no count of its own. The 8 is read through the template and marked as such,
    // and nothing is copied into the protocol.
    protocol.SetTemplate(templ);
    std::int32_t count = 0;
    KvIMode mode;
    ASSERT_TRUE(protocol.GetSemCylinderCount(count, &mode));
    EXPECT_EQ(count, 8);
    EXPECT_TRUE(mode.IsInTemplate());
    EXPECT_FALSE(Owns(protocol, KvVorl::cylinderCount));
}

// ---------------------------------------------------------------------------------------------------------------
// Checks and references

TEST_F(Rix, ChecksAreSetAddedAndReadByPosition) {
    KvRixCheck a = Make<KvRixCheck>(KvVorl::rixCheck, "a"), b = Make<KvRixCheck>(KvVorl::rixCheck, "b"),
               c = Make<KvRixCheck>(KvVorl::rixCheck, "c");
    EXPECT_EQ(protocol.GetChecksSize(), 0u);
    EXPECT_FALSE(protocol.GetChecks(0).IsValid());
    EXPECT_FALSE(Owns(protocol, KvVorl::checks));
    // The list grows step by step: a, then a b, then c a b. Setting position 2 finally replaces b,
    // which gives c a a. The first call also shows that setting position 0 of an empty list adds
    // an entry.
    protocol.SetChecks(a, 0);
    protocol.AddChecks(b);
    protocol.AddChecks(c, 0);
    protocol.SetChecks(a, 2);
    ASSERT_EQ(protocol.GetChecksSize(), 3u);
    EXPECT_EQ(protocol.GetChecks(0), c);
    EXPECT_EQ(protocol.GetChecks(1), a);
    EXPECT_EQ(protocol.GetChecks(2), a);
    EXPECT_FALSE(protocol.GetChecks(3).IsValid());

    region.AddChecks(a);
    region.SetChecks(b, 0);
    EXPECT_EQ(region.GetChecksSize(), 1u);
    EXPECT_EQ(region.GetChecks(0), b) << "the region's setter replaces too";
    // Removing the target makes the entry read as absent, although the region itself was not
    // changed.
    ASSERT_TRUE(manager.GetJbManager().RemoveEntity({KvVorl::rixCheck, S("b")}));
    EXPECT_FALSE(region.GetChecks(0).IsValid()) << "a removed check is absent";
}

TEST_F(Rix, TheSemanticSizeOfTheRegionChecksIsValidOnlyWhenNotZero) {
    // Starts out valid, so a size of zero has to clear the bit actively. Zero is the answer for
    // "nothing there" and never counts as valid.
    KvIMode mode(KvIMode::valid);
    EXPECT_EQ(region.GetSemChecksSize(&mode), 0u);
    EXPECT_FALSE(mode.IsValid());
    EXPECT_FALSE(Owns(region, KvVorl::checks));
    region.AddChecks(Make<KvRixCheck>(KvVorl::rixCheck, "a"));
    EXPECT_EQ(region.GetSemChecksSize(&mode), 1u);
    EXPECT_TRUE(mode.IsValid());
}

TEST_F(Rix, ReferenceGettersAnswerFalseForAbsentRemovedOrUndefinedTargets) {
    KvRixGenericProtocol generic;
    EXPECT_FALSE(region.GetGenericProtocol(generic));
    KvRixGenericProtocol table = Make<KvRixGenericProtocol>(KvVorl::rixGenericProtocol, "table");
    region.SetGenericProtocol(table);
    ASSERT_TRUE(region.GetGenericProtocol(generic));
    EXPECT_EQ(generic, table);

    KvRixRamCells cells = Make<KvRixRamCells>(KvVorl::rixRamCells, "cells"), seen;
    region.SetRamCells(cells);
    ASSERT_TRUE(region.GetRamCells(seen));
    KvIMode mode;
    EXPECT_TRUE(region.GetSemRamCells(seen, &mode));
    EXPECT_TRUE(mode.IsValid());
    ASSERT_TRUE(manager.GetJbManager().RemoveEntity({KvVorl::rixRamCells, S("cells")}));
    // Reset because the handle still refers to the removed cells from the earlier read. Only then
    // does its staying invalid show that the failed getters wrote nothing.
    seen = KvRixRamCells();
    EXPECT_FALSE(region.GetRamCells(seen));
    EXPECT_FALSE(region.GetSemRamCells(seen, &mode));
    EXPECT_FALSE(mode.IsValid());
    EXPECT_FALSE(seen.IsValid());

    KvRixEditorList registry = Make<KvRixEditorList>(KvVorl::rixEditorList, "lists"), list;
    region.SetEditList(registry);
    ASSERT_TRUE(region.GetEditList(list));
    EXPECT_EQ(list, registry);
}

TEST_F(Rix, IntegersOfTheRegionAndGenericProtocols) {
    std::int32_t value = 5;
    EXPECT_FALSE(region.GetLumEmulationOffset(value));
    EXPECT_EQ(value, 5);
    // A negative offset has to come back with its sign.
    region.SetLumEmulationOffset(-16);
    region.SetLumByteProtocol(2);
    EXPECT_TRUE(region.GetLumEmulationOffset(value));
    EXPECT_EQ(value, -16);
    KvIMode mode;
    EXPECT_TRUE(region.GetSemLumByteProtocol(value, &mode));
    EXPECT_EQ(value, 2);
    EXPECT_TRUE(mode.IsValid());

    KvRixGenericProtocol generic = Make<KvRixGenericProtocol>(KvVorl::rixGenericProtocol, "table");
    // The word is still valid from the read before, so this also covers a getter that must clear
    // an old bit.
    EXPECT_FALSE(generic.GetSemTableReadOffset(value, &mode));
    EXPECT_FALSE(mode.IsValid());
    generic.SetTableReadOffset(64);
    EXPECT_TRUE(generic.GetTableReadOffset(value));
    EXPECT_EQ(value, 64);
}

// ---------------------------------------------------------------------------------------------------------------
// Paths

TEST_F(Rix, APathSetterReplacesThePathAndAnEmptyHandleRemovesIt) {
    protocol.SetCurrentCylinder(speed);
    KvBase seen;
    ASSERT_TRUE(protocol.GetCurrentCylinder(seen));
    EXPECT_EQ(seen, speed);
    // Replaces the stored path by a new one without steps and returns that path for writing.
    KvMemberPath fresh = protocol.SetCurrentCylinderAndGetMemberPath(speed);
    EXPECT_TRUE(fresh.IsValid());
    EXPECT_FALSE(fresh.IsReadOnly());
    EXPECT_EQ(fresh.Size(), 0u);
    // The returned path is the stored one, not a copy: the step added here is seen by the read
    // below.
    fresh.AddInteger(3);
    KvMemberPath read;
    ASSERT_TRUE(protocol.GetCurrentCylinder(read));
    EXPECT_EQ(read.Size(), 1u);

    // An empty handle removes the value altogether, so afterwards the attribute has size 0 rather
    // than a path to nothing.
    protocol.SetCurrentCylinder(KvBase());
    EXPECT_EQ(protocol.GetSize(KvVorl::currentCylinder), 0u);
    KvIMode mode(KvIMode::valid);
    EXPECT_FALSE(protocol.GetSemCurrentCylinder(seen, &mode));
    EXPECT_FALSE(mode.IsValid());
}

TEST_F(Rix, EachPathAttributeKeepsItsOwnValue) {
    // Two different targets are used so that mixed-up attributes show. If the current cylinder and
    // the mux id shared one, the later call would overwrite speed with gear.
    KvOnline gear = Make<KvOnline>(KvVorl::online, "gear");
    KvRixGenericProtocol generic = Make<KvRixGenericProtocol>(KvVorl::rixGenericProtocol, "table");
    protocol.SetCurrentCylinder(speed);
    protocol.SetMuxIdAndGetMemberPath(gear);
    generic.SetSegmentTableAndGetMemberPath(gear);
    KvBase current, mux, segment;
    KvIMode mode;
    ASSERT_TRUE(protocol.GetSemCurrentCylinder(current, &mode));
    ASSERT_TRUE(protocol.GetSemMuxId(mux, &mode));
    ASSERT_TRUE(generic.GetSemSegmentTable(segment, &mode));
    EXPECT_EQ(current, speed);
    EXPECT_EQ(mux, gear);
    EXPECT_EQ(segment, gear);
    // Paths from a reading getter are read-only, while those returned by the
    // Set...AndGetMemberPath calls can be written.
    KvMemberPath members;
    ASSERT_TRUE(generic.GetSegmentTable(members));
    EXPECT_TRUE(members.IsReadOnly());
    generic.SetSegmentTable(speed);
    EXPECT_TRUE(generic.GetSegmentTable(segment));
    EXPECT_EQ(segment, speed);
    EXPECT_EQ(generic.GetSize(KvVorl::segmentTable), 1u) << "the path is replaced, not added";
}

// ---------------------------------------------------------------------------------------------------------------
// Lists

TEST_F(Rix, ConstListGettersCreateNothingAndAnswerFalseWhenEmpty) {
    // Going through a const reference selects the overloads that only read. On region itself,
    // GetUdkTriggers() would make the list.
    const KvRixRegionProtocol& seen = region;
    EXPECT_FALSE(seen.GetUdkTriggers().IsValid());
    EXPECT_FALSE(seen.GetLumChecksumExclude().IsValid());
    KvMemRegionArray regions;
    KvRixLumTransferArray transfers;
    KvRixUDKTriggerArray triggers;
    KvPathArray paths;
    EXPECT_FALSE(seen.GetLumChecksum(regions));
    EXPECT_FALSE(seen.GetLumRead(transfers));
    EXPECT_FALSE(seen.GetLumWrite(transfers));
    EXPECT_FALSE(seen.GetUdkTriggers(triggers));
    EXPECT_FALSE(seen.GetLumChecksumExclude(paths));
    EXPECT_FALSE(seen.HasLumChecksum() || seen.HasLumRead() || seen.HasLumWrite() || seen.HasUdkTriggers() ||
                 seen.HasLumChecksumExclude());
    for (JbSymbol attr :
         {KvVorl::lumChecksum, KvVorl::lumRead, KvVorl::lumWrite, KvVorl::udkTriggers, KvVorl::lumChecksumExclude})
        EXPECT_FALSE(Owns(region, attr)) << attr.Str();

    // Called for its side effect alone. The list then exists but is empty, which the Get and Has
    // forms still treat as not found.
    region.GetUdkTriggers();
    EXPECT_TRUE(Owns(region, KvVorl::udkTriggers)) << "the writable getter makes the list";
    EXPECT_FALSE(seen.GetUdkTriggers(triggers)) << "an empty list is not found";
    EXPECT_FALSE(region.HasUdkTriggers());
    EXPECT_FALSE(triggers.IsValid());
}

TEST_F(Rix, TriggersAreListedByReference) {
    KvRixUDKTrigger a = Make<KvRixUDKTrigger>(KvVorl::rixUDKTrigger, "a"),
                    b = Make<KvRixUDKTrigger>(KvVorl::rixUDKTrigger, "b");
    KvRixUDKTriggerArray list = region.GetUdkTriggers();
    // The list goes from a to b a. Setting position 2, just past the end, appends and gives b a a.
    // The same trigger may be listed twice, since the entries are references.
    list.AddUdkTrigger(a);
    list.AddUdkTrigger(b, 0);
    list.SetUdkTrigger(a, 2);
    KvRixUDKTriggerArray seen;
    KvIMode mode;
    ASSERT_TRUE(region.GetSemUdkTriggers(seen, &mode));
    EXPECT_TRUE(mode.IsValid());
    EXPECT_TRUE(seen.IsReadOnly());
    ASSERT_EQ(seen.Size(), 3u);
    EXPECT_EQ(seen.GetUdkTrigger(0), b);
    EXPECT_EQ(seen.GetUdkTrigger(1), a);
    EXPECT_EQ(seen.GetUdkTrigger(2), a);
    EXPECT_FALSE(seen.GetUdkTrigger(3).IsValid());
    EXPECT_TRUE(region.HasUdkTriggers());
}

TEST_F(Transfers, AreEmbeddedInTheirList) {
    KvRixLumTransferArray reads = region.GetLumRead();
    ASSERT_EQ(reads.Size(), 1u) << "the fixture's transfer";
    EXPECT_EQ(transfer.TypeName(), KvVorl::rixLumTransfer);
    EXPECT_EQ(reads.GetLumTransfer(0), transfer);
    // Inserted at the front, so the fixture's transfer moves to position 1.
    KvRixLumTransfer second = reads.AddLumTransfer(0);
    EXPECT_EQ(reads.GetLumTransfer(0), second);
    // Setting without a given transfer puts a new one at position 1. The fixture's handle then no
    // longer stands for an entry of this list.
    KvRixLumTransfer replaced = reads.SetLumTransfer(1);
    EXPECT_NE(replaced, transfer);
    KvRixLumTransfer seen;
    ASSERT_TRUE(reads.GetLumTransfer(seen, 1));
    EXPECT_EQ(seen, replaced);
    // Position 2 is past the end: the getter answers false, and seen keeps the transfer from the
    // read before.
    EXPECT_FALSE(reads.GetLumTransfer(seen, 2));
    EXPECT_EQ(seen, replaced);
    KvRixLumTransferArray read;
    ASSERT_TRUE(static_cast<const KvRixRegionProtocol&>(region).GetLumRead(read));
    EXPECT_EQ(read.Size(), 2u);
    EXPECT_FALSE(region.HasLumWrite());
}

TEST_F(Rix, PathListsAndRegionListsReadThroughTheirWrappers) {
    KvRixGenericProtocol generic = Make<KvRixGenericProtocol>(KvVorl::rixGenericProtocol, "table");
    KvPathArray tables;
    KvIMode mode;
    EXPECT_FALSE(generic.GetSemTimeTables(tables, &mode));
    EXPECT_FALSE(mode.IsValid());
    generic.GetTimeTables().AddBase(speed);
    ASSERT_TRUE(generic.GetTimeTables(tables));
    EXPECT_EQ(tables.GetBase(0), speed);
    EXPECT_TRUE(generic.HasTimeTables());

    KvMemRegion ram = Make<KvMemRegion>(KvVorl::memRegion, "ram");
    region.GetLumChecksum().AddMemRegion(ram);
    KvMemRegionArray regions;
    ASSERT_TRUE(region.GetSemLumChecksum(regions, &mode));
    EXPECT_EQ(regions.GetMemRegion(0), ram);

    KvRixCheck check = Make<KvRixCheck>(KvVorl::rixCheck, "sum");
    EXPECT_FALSE(check.HasRegions());
    // Rules out one answer only, namely that a missing list is reported as found yet empty.
    EXPECT_FALSE(check.GetRegions(regions) && regions.Size() == 0);
    check.GetRegions().AddMemRegion(ram);
    KvMemRegionArray checked;
    ASSERT_TRUE(check.GetSemRegions(checked, &mode));
    EXPECT_EQ(checked.GetMemRegion(0), ram);
    EXPECT_TRUE(check.HasRegions());
}

TEST_F(Rix, TheRegionProtocolTakesWhatItLacksFromItsTemplate) {
    KvRixRegionProtocol templ = Make<KvRixRegionProtocol>(KvVorl::rixRegionProtocol, "template");
    region.SetTemplate(templ);
    // Takes an editor list the project already has, without making one. The last test leaves that
    // kind out of its count for this reason.
    KvRixEditorList registry = manager.RixEditorListBegin().Get();
    KvRixGenericProtocol generic = Make<KvRixGenericProtocol>(KvVorl::rixGenericProtocol, "table");
    KvMemRegion ram = Make<KvMemRegion>(KvVorl::memRegion, "ram");
    std::int32_t offset = 0;
    KvRixEditorList editList;
    KvRixGenericProtocol foundGeneric;
    KvRixLumTransferArray reads, writes;
    KvPathArray excluded;
    // Each getter gets a word of its own, so one that forgets to set its bits cannot pass on those
    // left by another.
    KvIMode a, b, c, d, e, f;
    // First with neither the region nor its template holding a value: having a template is not
    // enough to be found.
    EXPECT_FALSE(region.GetSemLumEmulationOffset(offset, &a));
    EXPECT_FALSE(region.GetSemEditList(editList, &b));
    EXPECT_FALSE(region.GetSemGenericProtocol(foundGeneric, &c));
    EXPECT_FALSE(region.GetSemLumRead(reads, &d));
    EXPECT_FALSE(region.GetSemLumWrite(writes, &e));
    EXPECT_FALSE(region.GetSemLumChecksumExclude(excluded, &f));

    templ.SetLumEmulationOffset(64);
    templ.SetEditList(registry);
    templ.SetGenericProtocol(generic);
    templ.GetLumRead().AddLumTransfer().SetSource(ram);
    // Two write transfers against one read transfer, so the sizes show which attribute each getter
    // went to.
    templ.GetLumWrite().AddLumTransfer();
    templ.GetLumWrite().AddLumTransfer();
    templ.GetLumChecksumExclude().AddBase(speed);
    ASSERT_TRUE(region.GetSemLumEmulationOffset(offset, &a));
    ASSERT_TRUE(region.GetSemEditList(editList, &b));
    ASSERT_TRUE(region.GetSemGenericProtocol(foundGeneric, &c));
    ASSERT_TRUE(region.GetSemLumRead(reads, &d));
    ASSERT_TRUE(region.GetSemLumWrite(writes, &e));
    ASSERT_TRUE(region.GetSemLumChecksumExclude(excluded, &f));
    EXPECT_EQ(offset, 64);
    EXPECT_EQ(editList, registry);
    EXPECT_EQ(foundGeneric, generic);
    EXPECT_EQ(reads.Size(), 1u);
    EXPECT_EQ(writes.Size(), 2u) << "each list is read from its own attribute";
    EXPECT_EQ(excluded.GetBase(0), speed);
    // The whole word is compared, which also rules out bits beyond valid and inTemplate.
    for (const KvIMode& mode : {a, b, c, d, e, f})
        EXPECT_EQ(mode.Word(), KvIMode::valid | KvIMode::inTemplate);

    // The region's own 8 now goes before the template's 64, and the inTemplate bit left in the
    // word by the earlier call has to disappear.
    region.SetLumEmulationOffset(8);
    ASSERT_TRUE(region.GetSemLumEmulationOffset(offset, &a));
    EXPECT_EQ(offset, 8);
    EXPECT_EQ(a.Word(), KvIMode::valid);
}

// ---------------------------------------------------------------------------------------------------------------
// Transfers

TEST_F(Transfers, TheFormTestsTellTheEndPointsApart) {
    EXPECT_FALSE(transfer.IsSourcePath() || transfer.IsSourceMemRegion());
    transfer.SetSource(ram);
    // The cast selects the overload for an instance, which stores a path. The source above is
    // stored as a plain reference to the region.
    transfer.SetTarget(static_cast<const KvBase&>(speed));
    EXPECT_TRUE(transfer.IsSourceMemRegion());
    EXPECT_FALSE(transfer.IsSourcePath());
    EXPECT_TRUE(transfer.IsTargetPath());
    EXPECT_FALSE(transfer.IsTargetMemRegion());

    KvBase instance;
    EXPECT_FALSE(transfer.GetSource(instance)) << "a region reference is no path";
    KvMemRegion source;
    ASSERT_TRUE(transfer.GetSource(source));
    EXPECT_EQ(source, ram);
    ASSERT_TRUE(transfer.GetTarget(instance));
    EXPECT_EQ(instance, speed);
    // The two getters are not symmetric: asking for an instance refuses a region, but asking for a
    // region does not test the kind of what it finds.
    KvMemRegion targetEntity;
    ASSERT_TRUE(transfer.GetTarget(targetEntity)) << "the region form hands out whatever position 0 holds";
    EXPECT_EQ(targetEntity.TypeName(), KvVorl::path);
}

TEST_F(Transfers, TwoValuesAreNeitherForm) {
    transfer.SetSource(ram);
    // A second region is added beside the first. Both are of the right kind, yet the form tests
    // want exactly one value and so answer false.
    transfer.AddEntity(KvVorl::source, ram.GetEntityPtr());
    EXPECT_FALSE(transfer.IsSourceMemRegion());
    EXPECT_FALSE(transfer.IsSourcePath());
}

TEST_F(Transfers, APathReplacesARegionReference) {
    transfer.SetSource(ram);
    // The path takes the place of the region reference instead of joining it, which the size of 1
    // confirms. Without steps it means the whole of speed.
    KvMemberPath fresh = transfer.SetSourceAndGetMemberPath(speed);
    EXPECT_EQ(fresh.Size(), 0u);
    EXPECT_EQ(transfer.GetSize(KvVorl::source), 1u);
    EXPECT_TRUE(transfer.IsSourcePath());
    KvMemberPath read;
    ASSERT_TRUE(transfer.GetSource(read));
    EXPECT_EQ(read.Size(), 0u);
    // An empty instance removes the source, whichever form it had.
    transfer.SetSource(KvBase());
    EXPECT_EQ(transfer.GetSize(KvVorl::source), 0u);

    KvMemberPath targetPath = transfer.SetTargetAndGetMemberPath(speed);
    targetPath.AddInteger(1);
    ASSERT_TRUE(transfer.GetTarget(read));
    EXPECT_EQ(read.Size(), 1u);
}

TEST_F(Transfers, AddingAGivenTransferInsertsACopyOfIt) {
    transfer.SetSource(ram);
    transfer.SetTargetAndGetMemberPath(speed).AddInteger(2);
    KvRixLumTransferArray writes = region.GetLumWrite();
    // This empty transfer stands first until the copy is inserted at 0 and pushes it to position
    // 1.
    writes.AddLumTransfer();
    writes.AddLumTransfer(transfer, 0);
    ASSERT_EQ(writes.Size(), 2u);
    KvRixLumTransfer copy = writes.GetLumTransfer(0);
    EXPECT_NE(copy, transfer);
    EXPECT_TRUE(copy.IsSourceMemRegion());
    EXPECT_TRUE(copy.IsTargetPath());
    KvMemRegion source;
    ASSERT_TRUE(copy.GetSource(source));
    // The copy refers to the same region, because the source is a reference. The target path
    // belongs to each transfer and is copied with its one step.
    EXPECT_EQ(source, ram);
    KvMemberPath members;
    ASSERT_TRUE(copy.GetTarget(members));
    EXPECT_EQ(members.Size(), 1u);
    EXPECT_FALSE(writes.GetLumTransfer(1).HasAttribute(KvVorl::source)) << "the new transfer moved down";

    // Clearing the copy's source must not touch the original, and the original must still stand in
    // the read list: adding copies and does not move.
    copy.SetSource(KvBase());
    EXPECT_TRUE(transfer.IsSourceMemRegion()) << "the original is not shared";
    EXPECT_EQ(region.GetLumRead().Size(), 1u);
    // An empty handle has nothing to copy. The call throws before anything is inserted, so the
    // list still has two entries afterwards.
    EXPECT_THROW_PTR(writes.AddLumTransfer(KvRixLumTransfer()), JbNullPointerException);
    EXPECT_EQ(writes.Size(), 2u);
}

TEST_F(Rix, AnEmptyDefineRemovesTheCount) {
    protocol.SetCylinderCount(4);
    // With an empty define the setter removes the stored 4 and puts nothing in its place.
    protocol.SetCylinderCount(KvCDefine());
    EXPECT_EQ(protocol.GetSize(KvVorl::cylinderCount), 0u);
}

// ---------------------------------------------------------------------------------------------------------------
// Triggers and RAM cells

TEST_F(Rix, TriggerTextsAndTable) {
    KvRixUDKTrigger trigger = Make<KvRixUDKTrigger>(KvVorl::rixUDKTrigger, "t");
    // The text is there to see that a getter without a value leaves its output as it was.
    std::string text = "kept";
    KvIMode mode(KvIMode::valid);
    EXPECT_FALSE(trigger.GetSemSyncTriggerByte(text, &mode));
    EXPECT_FALSE(mode.IsValid());
    EXPECT_EQ(text, "kept");
    // Both values are kept as written, so "0x55" and "10ms" come back as the same text and not as
    // numbers.
    trigger.SetSyncTriggerByte("0x55");
    trigger.SetUpdateInterval("10ms");
    EXPECT_TRUE(trigger.GetSyncTriggerByte(text));
    EXPECT_EQ(text, "0x55");
    EXPECT_TRUE(trigger.GetSemUpdateInterval(text, &mode));
    EXPECT_EQ(text, "10ms");
    EXPECT_TRUE(mode.IsValid());

    EXPECT_FALSE(trigger.GetUpdateText(text));
    EXPECT_TRUE(trigger.SetUpdateText("refresh"));
    ASSERT_TRUE(trigger.GetSemUpdateText(text, &mode));
    EXPECT_EQ(text, "refresh");

    KvOnlineUpdate table = Make<KvOnlineUpdate>(KvVorl::onlineUpdate, "fast"), seen;
    EXPECT_FALSE(trigger.GetGenericTable(seen));
    trigger.SetGenericTable(table);
    ASSERT_TRUE(trigger.GetSemGenericTable(seen, &mode));
    EXPECT_EQ(seen, table);
}

TEST_F(Rix, RamCellsReadTheBitsOfTheirIntegersAsUnsigned) {
    KvRixRamCells cells = Make<KvRixRamCells>(KvVorl::rixRamCells, "cells");
    using Get = bool (KvRixRamCells::*)(std::uint32_t&) const;
    using Set = void (KvRixRamCells::*)(std::uint32_t);
    using GetSem = bool (KvRixRamCells::*)(std::uint32_t&, KvIMode*) const;
    // One row for each attribute, with member pointers to its three accessors, so the same steps
    // run for all of them. The pointer types above also fix the signature each accessor has to
    // have.
    struct Field {
        JbSymbol attr;
        Get get;
        Set set;
        GetSem getSem;
    };
    const Field fields[] = {
        {KvVorl::minAddress, &KvRixRamCells::GetMinAddress, &KvRixRamCells::SetMinAddress,
         &KvRixRamCells::GetSemMinAddress},
        {KvVorl::maxAddress, &KvRixRamCells::GetMaxAddress, &KvRixRamCells::SetMaxAddress,
         &KvRixRamCells::GetSemMaxAddress},
        {KvVorl::number, &KvRixRamCells::GetNumber, &KvRixRamCells::SetNumber, &KvRixRamCells::GetSemNumber},
        {KvVorl::bytes, &KvRixRamCells::GetBytes, &KvRixRamCells::SetBytes, &KvRixRamCells::GetSemBytes},
        {KvVorl::baseAddress, &KvRixRamCells::GetBaseAddress, &KvRixRamCells::SetBaseAddress,
         &KvRixRamCells::GetSemBaseAddress},
    };
    for (const Field& f : fields) {
        std::uint32_t value = 17;
        KvIMode mode(KvIMode::valid);
        EXPECT_FALSE((cells.*f.get)(value)) << f.attr.Str();
        EXPECT_FALSE((cells.*f.getSem)(value, &mode));
        EXPECT_EQ(value, 17u) << "the output keeps its content without a value";
        EXPECT_FALSE(mode.IsValid());
        // Written as a signed integer past the typed setter. The bits of -1 read as unsigned give
        // 4294967295, so addresses in the upper half survive.
        cells.SetInteger(f.attr, -1);
        ASSERT_TRUE((cells.*f.get)(value));
        EXPECT_EQ(value, 4294967295u) << f.attr.Str();
        (cells.*f.set)(0x80000000u);
        // The opposite direction: 0x80000000 does not fit a positive 32-bit integer, so the
        // attribute shows INT32_MIN. Reading it back restores the unsigned value.
        EXPECT_EQ(cells.GetInteger(f.attr), INT32_MIN) << "stored as the bits of an integer";
        ASSERT_TRUE((cells.*f.getSem)(value, &mode));
        EXPECT_EQ(value, 0x80000000u);
        EXPECT_TRUE(mode.IsValid());
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Iteration and checks

TEST_F(Rix, EveryKindIsIteratedAndCheckedGenerically) {
    // Together with the fixture's protocol and region protocol these make six entities, one for
    // each iterator below.
    Make<KvRixCheck>(KvVorl::rixCheck, "sum");
    Make<KvRixUDKTrigger>(KvVorl::rixUDKTrigger, "t");
    Make<KvRixRamCells>(KvVorl::rixRamCells, "cells");
    Make<KvRixGenericProtocol>(KvVorl::rixGenericProtocol, "table");
    std::uint32_t n = 0;
    for (auto it = manager.RixProtocolBegin(); it != manager.RixProtocolEnd(); it.Next())
        n += (*it == protocol);
    for (auto it = manager.RixRegionProtocolBegin(); it != manager.RixRegionProtocolEnd(); it.Next())
        n += (*it == region);
    for (auto it = manager.RixCheckBegin(); it != manager.RixCheckEnd(); it.Next())
        ++n;
    for (auto it = manager.RixUDKTriggerBegin(); it != manager.RixUDKTriggerEnd(); it.Next())
        ++n;
    for (auto it = manager.RixRamCellsBegin(); it != manager.RixRamCellsEnd(); it.Next())
        ++n;
    for (auto it = manager.RixGenericProtocolBegin(); it != manager.RixGenericProtocolEnd(); it.Next())
        ++n;
    EXPECT_EQ(n, 6u);

    protocol.SetCylinderCount(4);
    // Gives the checks a protocol with content and a region with an embedded transfer, so that
    // they do not run on bare entities only.
    region.GetLumRead().AddLumTransfer().SetSource(speed);
    KvINames names;
    KvICheckOptions options;
    // Cleared ahead of the checks, because the test ends by expecting no message at all.
    recorder.Clear();
    std::uint32_t checked = 0;
    for (auto it = manager.RootBegin(); it != manager.RootEnd(); it.Next()) {
        KvEntity e((*it).GetEntityPtr(), true);
        // Selects by type name, so the loop needs no list of kinds. The count of six after it
        // guards against a filter that matches nothing and would let the loop pass without a
        // check.
        if (e.TypeName().Str().starts_with("rix") && e.TypeName() != KvVorl::rixEditorList) {
            EXPECT_TRUE(e.CheckVirtual(0, names, options, "")) << e.GetRepName() << recorder.All();
            ++checked;
        }
    }
    EXPECT_EQ(checked, 6u);
    // The transfer lives in the region's list and not among the roots, so the loop above does not
    // reach it and it is checked on its own.
    KvEntity embedded(region.GetLumRead().GetLumTransfer(0).GetEntityPtr(), true);
    EXPECT_TRUE(embedded.CheckVirtual(0, names, options, "")) << recorder.All();
    EXPECT_EQ(names.Size(), 0u);
    EXPECT_TRUE(recorder.messages.empty()) << recorder.All();
}
