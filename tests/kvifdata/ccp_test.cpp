// CCP descriptions: every setting through its accessors, across a save and a reopen, and the lists by position.

#include "support/project.h"
#include "vorl/check.h"
#include "vorl/vorl.h"

#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vorltest {
namespace {

// Each row names the schema word that the accessors must use, so that two accessors sharing a word, or one
// writing its neighbour's, fail here.
template <class K> struct Integer {
    // The attribute's word as text: S turns it into a symbol for the generic read, and failure
    // messages print it to name the row.
    const char* word;
    // Setter and getter are pointers to members, so one loop can drive the accessors of different
    // classes K.
    void (K::*set)(std::int32_t);
    bool (K::*get)(std::int32_t&) const;
    std::int32_t value;
};
template <class K> struct Boolean {
    const char* word;
    void (K::*set)(bool);
    bool (K::*get)(bool&) const;
    bool value;
};
template <class K> struct Text {
    const char* word;
    void (K::*set)(const std::string&);
    bool (K::*get)(std::string&) const;
    // A C string, converted to std::string at the setter's call and compared by content with what
    // is read back.
    const char* value;
};

// The two ends of the signed 32-bit range, used as row values to show that nothing is cut off or
// changes sign on the way through the file.
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

// The values differ from row to row, so a getter that reads a neighbour's attribute gives a wrong
// number. The row with 0 shows that a stored zero is not taken for a missing value: its getter
// must still answer true.
const std::vector<Integer<KvCcp>> ccpIntegers = {
    {"majorCCPVersion", &KvCcp::SetMajorCCPVersion, &KvCcp::GetMajorCCPVersion, 2},
    {"minorCCPVersion", &KvCcp::SetMinorCCPVersion, &KvCcp::GetMinorCCPVersion, 1},
    {"majorBlobVersion", &KvCcp::SetMajorBlobVersion, &KvCcp::GetMajorBlobVersion, 3},
    {"minorBlobVersion", &KvCcp::SetMinorBlobVersion, &KvCcp::GetMinorBlobVersion, 0},
    {"canIdCro", &KvCcp::SetCanIdCro, &KvCcp::GetCanIdCro, 0x7E0},
    {"canIdDto", &KvCcp::SetCanIdDto, &KvCcp::GetCanIdDto, 0x7E8},
    {"stationAddress", &KvCcp::SetStationAddress, &KvCcp::GetStationAddress, 0x39},
    {"daqMode", &KvCcp::SetDaqMode, &KvCcp::GetDaqMode, -1},
    {"consistency", &KvCcp::SetConsistency, &KvCcp::GetConsistency, kMax},
    {"addressExtension", &KvCcp::SetAddressExtension, &KvCcp::GetAddressExtension, kMin},
};
// Here too no two rows share a value, and syncEdge covers a stored zero for this class.
const std::vector<Integer<KvCcpCanParam>> canIntegers = {
    {"quarzFrequency", &KvCcpCanParam::SetQuarzFrequency, &KvCcpCanParam::GetQuarzFrequency, 16000000},
    {"bitTimingReg0", &KvCcpCanParam::SetBitTimingReg0, &KvCcpCanParam::GetBitTimingReg0, 0x41},
    {"bitTimingReg1", &KvCcpCanParam::SetBitTimingReg1, &KvCcpCanParam::GetBitTimingReg1, 0x1C},
    {"baudRate", &KvCcpCanParam::SetBaudRate, &KvCcpCanParam::GetBaudRate, 500000},
    {"samplePoint", &KvCcpCanParam::SetSamplePoint, &KvCcpCanParam::GetSamplePoint, 75},
    {"sampleRate", &KvCcpCanParam::SetSampleRate, &KvCcpCanParam::GetSampleRate, 1},
    {"btlCycles", &KvCcpCanParam::SetBtlCycles, &KvCcpCanParam::GetBtlCycles, 16},
    {"sjw", &KvCcpCanParam::SetSjw, &KvCcpCanParam::GetSjw, 4},
    {"syncEdge", &KvCcpCanParam::SetSyncEdge, &KvCcpCanParam::GetSyncEdge, 0},
};
// 0x10000 is one more than 16 bits can hold, so a narrowing to 16 bits would read back as 0.
const std::vector<Integer<KvCcpChecksum>> checksumIntegers = {
    {"checksumProcedure", &KvCcpChecksum::SetChecksumProcedure, &KvCcpChecksum::GetChecksumProcedure, 5},
    {"maxChecksumRange", &KvCcpChecksum::SetMaxChecksumRange, &KvCcpChecksum::GetMaxChecksumRange, 0x10000},
    {"checksumCalculation", &KvCcpChecksum::SetChecksumCalculation, &KvCcpChecksum::GetChecksumCalculation, 7},
};
// Two of the three rows have to share a value, so the value alone cannot tell them apart; the
// generic read by word in ExpectFilled does. The row with false shows that a stored false still
// counts as a value.
const std::vector<Boolean<KvCcp>> ccpBooleans = {
    {"bytesOnly", &KvCcp::SetBytesOnly, &KvCcp::GetBytesOnly, true},
    {"resumeSupported", &KvCcp::SetResumeSupported, &KvCcp::GetResumeSupported, false},
    {"storeSupported", &KvCcp::SetStoreSupported, &KvCcp::GetStoreSupported, true},
};
// Backslashes and a byte outside ASCII have to survive being written as text and read again. The
// last literal is split because a hexadecimal escape takes in as many hex digits as follow:
// joined, the f after \xfc would become part of the escape.
const std::vector<Text<KvCcp>> ccpTexts = {
    {"keyDllCal", &KvCcp::SetKeyDllCal, &KvCcp::GetKeyDllCal, "SeedCal.dll"},
    {"keyDllDaq", &KvCcp::SetKeyDllDaq, &KvCcp::GetKeyDllDaq, "C:\\keys\\SeedDaq.dll"},
    {"keyDllPgm", &KvCcp::SetKeyDllPgm, &KvCcp::GetKeyDllPgm,
     "Pr\xfc"
     "fPgm.dll"},
};
// The space in the name must come back as part of the value.
const std::vector<Text<KvCcpChecksum>> checksumTexts = {
    {"checksumDll", &KvCcpChecksum::SetChecksumDll, &KvCcpChecksum::GetChecksumDll, "Sum 16.dll"},
};

// The row type selects the overload, so tests call Fill alike for the three kinds of setting. The
// parentheses around entity.*row.set are needed because a call binds tighter than the .* operator.
template <class K> void Fill(K& entity, const std::vector<Integer<K>>& rows) {
    for (const auto& row : rows)
        (entity.*row.set)(row.value);
}
template <class K> void Fill(K& entity, const std::vector<Boolean<K>>& rows) {
    for (const auto& row : rows)
        (entity.*row.set)(row.value);
}
template <class K> void Fill(K& entity, const std::vector<Text<K>>& rows) {
    for (const auto& row : rows)
        (entity.*row.set)(row.value);
}

// The getter gives the value, and the value sits in the attribute of the row's word.
template <class K> void ExpectFilled(const K& entity, const std::vector<Integer<K>>& rows) {
    for (const auto& row : rows) {
        // No row has this value, so a getter that answers true without writing fails the
        // comparison.
        std::int32_t out = 12345;
        EXPECT_TRUE((entity.*row.get)(out)) << row.word;
        EXPECT_EQ(out, row.value) << row.word;
        // Reads the attribute by its word, past the accessors. A setter and a getter that agree on
        // a wrong word would pass the two checks above but fail here.
        EXPECT_EQ(entity.GetInteger(S(row.word)), row.value) << row.word;
    }
}
template <class K> void ExpectFilled(const K& entity, const std::vector<Boolean<K>>& rows) {
    for (const auto& row : rows) {
        // Starts as the opposite of the expected value; a fixed start would match some rows and
        // hide a getter that writes nothing.
        bool out = !row.value;
        EXPECT_TRUE((entity.*row.get)(out)) << row.word;
        EXPECT_EQ(out, row.value) << row.word;
        EXPECT_EQ(entity.GetBoolean(S(row.word)), row.value) << row.word;
    }
}
template <class K> void ExpectFilled(const K& entity, const std::vector<Text<K>>& rows) {
    for (const auto& row : rows) {
        // No row holds this text, so it cannot be mistaken for a value that was read.
        std::string out = "untouched";
        EXPECT_TRUE((entity.*row.get)(out)) << row.word;
        EXPECT_EQ(out, row.value) << row.word;
        EXPECT_EQ(entity.GetString(S(row.word)), row.value) << row.word;
    }
}

// A getter without a value answers false and leaves its output as it was.
template <class K> void ExpectEmpty(const K& entity, const std::vector<Integer<K>>& rows) {
    for (const auto& row : rows) {
        std::int32_t out = 12345;
        EXPECT_FALSE((entity.*row.get)(out)) << row.word;
        EXPECT_EQ(out, 12345) << row.word;
    }
}
template <class K> void ExpectEmpty(const K& entity, const std::vector<Boolean<K>>& rows) {
    for (const auto& row : rows) {
        // Starts as true, so that a getter which resets its output to false before finding no
        // value is noticed.
        bool out = true;
        EXPECT_FALSE((entity.*row.get)(out)) << row.word;
        EXPECT_TRUE(out) << row.word;
    }
}
template <class K> void ExpectEmpty(const K& entity, const std::vector<Text<K>>& rows) {
    for (const auto& row : rows) {
        std::string out = "untouched";
        EXPECT_FALSE((entity.*row.get)(out)) << row.word;
        EXPECT_EQ(out, "untouched") << row.word;
    }
}

// Fixture with one description, its CAN parameters, checksum and event group, and the rasters and
// memory regions that lists can refer to. SetUp creates them without linking them, so a test
// starts with empty lists and references and connects what it needs. SaveAndReopen adds a second
// manager on the same path, with a recorder of its own, so messages from the two projects stay
// apart.
class Ccp : public ProjectTest {
public:
    KvCcp ccp;
    KvCcpCanParam can;
    KvCcpChecksum checksum;
    KvCcpEventGroup group;
    KvRaster fast, slow, sync;
    KvMemRegion ram, flash;

    // Declared before the manager that holds a pointer to it. Members are destroyed in reverse
    // order, so the recorder outlives the manager.
    Recorder other;
    // Null until SaveAndReopen has run; Reopened dereferences it and must not be called earlier.
    std::unique_ptr<KvManager> reopened;

    void SetUp() override {
        ProjectTest::SetUp();
        ccp = Make<KvCcp>(KvVorl::ccp, "Ccp");
        can = Make<KvCcpCanParam>(KvVorl::ccpCanParam, "Can500k");
        checksum = Make<KvCcpChecksum>(KvVorl::ccpChecksum, "Sum");
        group = Make<KvCcpEventGroup>(KvVorl::ccpEventGroup, "Engine");
        fast = Make<KvRaster>(KvVorl::raster, "fast");
        slow = Make<KvRaster>(KvVorl::raster, "slow");
        sync = Make<KvRaster>(KvVorl::raster, "sync");
        ram = Make<KvMemRegion>(KvVorl::memRegion, "ram");
        flash = Make<KvMemRegion>(KvVorl::memRegion, "flash");
    }

    /// The whole database as its text, for comparing before and after.
    std::string DatabaseText(KvManager& which) {
        std::string text;
        which.GetJbManager().Write2TOFA(text);
        return text;
    }

    /// Saves the project and opens it again in a second manager.
    void SaveAndReopen() {
        // The first manager stays open after the save, and the fixture's handles go on referring
        // to its entities, not to those of the second manager.
        ASSERT_TRUE(manager.Save()) << recorder.All();
        reopened = std::make_unique<KvManager>(&other);
        ASSERT_TRUE(reopened->Open(path, false, false, true)) << other.All();
    }
    // Finds an entity of the second manager by kind and name and wraps it as T. The kind must fit
    // T, as the caller states both separately.
    template <class T> T Reopened(JbSymbol kind, const char* name) {
        return T(reopened->GetJbManager().Entity({kind, S(name)}));
    }
};

/// The names of the entities that a list refers to, in order.
template <class Owner, class Element>
std::vector<std::string> Names(const Owner& owner, std::uint32_t (Owner::*size)() const,
                               Element (Owner::*get)(std::uint32_t) const) {
    // Visits the positions below the size through the two accessors under test, so a wrong count
    // or a wrong order shows in the resulting names.
    std::vector<std::string> names;
    for (std::uint32_t i = 0; i < (owner.*size)(); ++i)
        names.push_back((owner.*get)(i).InstanceName().Str());
    return names;
}
using Strings = std::vector<std::string>;

// Fills the description and its parts, saves, and then reads from the second manager, so that the
// values have to come from the files and not from memory.
TEST_F(Ccp, EverySettingReadsBackAfterSaving) {
    Fill(ccp, ccpIntegers);
    Fill(ccp, ccpBooleans);
    Fill(ccp, ccpTexts);
    Fill(can, canIntegers);
    Fill(checksum, checksumIntegers);
    Fill(checksum, checksumTexts);
    ccp.SetByteOrder(KvVorl::motorola);
    ccp.SetCanParam(can);
    ccp.SetChecksum(checksum);
    for (std::int32_t command : {0x0C, 0x0D, 0x18})
        ccp.AddOptionalCommand(command);
    // Without a position the adders append, so the order of these calls is the order expected
    // after the reopen.
    ccp.AddDaqList(fast);
    ccp.AddDaqList(slow);
    ccp.AddEventGroup(group);
    ccp.AddDefinedPages(ram);
    ccp.AddDefinedPages(flash);
    // The raster slow is also in the description's own list: one entity may be referred to from
    // several lists.
    group.AddRaster(slow);
    group.AddRaster(sync);
    const std::string before = DatabaseText(manager);

    SaveAndReopen();
    // Equal texts show that nothing was lost in the file, but not that it was stored under the
    // right words. The accessors and generic reads below cover that.
    EXPECT_EQ(DatabaseText(*reopened), before);
    // The fixture makes a single description, so the first one that the iterator gives must be it.
    auto it = reopened->CcpBegin();
    ASSERT_TRUE(it != reopened->CcpEnd());
    const KvCcp back = it.Get();
    EXPECT_EQ(back.InstanceName().Str(), "Ccp");
    const auto backCan = Reopened<KvCcpCanParam>(KvVorl::ccpCanParam, "Can500k");
    const auto backChecksum = Reopened<KvCcpChecksum>(KvVorl::ccpChecksum, "Sum");
    const auto backGroup = Reopened<KvCcpEventGroup>(KvVorl::ccpEventGroup, "Engine");
    ExpectFilled(back, ccpIntegers);
    ExpectFilled(back, ccpBooleans);
    ExpectFilled(back, ccpTexts);
    ExpectFilled(backCan, canIntegers);
    ExpectFilled(backChecksum, checksumIntegers);
    ExpectFilled(backChecksum, checksumTexts);

    JbSymbol order;
    ASSERT_TRUE(back.GetByteOrder(order));
    EXPECT_EQ(order, KvVorl::motorola);
    // SetByteOrder keeps its value under the word dataFormat; the generic read pins that down.
    EXPECT_EQ(back.GetEnum(KvVorl::dataFormat), KvVorl::motorola);
    KvCcpCanParam canRead;
    ASSERT_TRUE(back.GetCanParam(canRead));
    // Compared with the entity looked up by name in the same manager, which shows that the
    // reference was resolved within the reopened project.
    EXPECT_EQ(canRead, backCan);
    KvCcpChecksum checksumRead;
    ASSERT_TRUE(back.GetChecksum(checksumRead));
    EXPECT_EQ(checksumRead, backChecksum);

    ASSERT_EQ(back.GetOptionalCommandsSize(), 3u);
    EXPECT_EQ(back.GetOptionalCommand(0), 0x0C);
    // Position 2 is the last of the three commands, so the first and the last are both shown to be
    // in place.
    EXPECT_EQ(back.GetOptionalCommand(2), 0x18);
    EXPECT_EQ(Names(back, &KvCcp::GetDaqListsSize, &KvCcp::GetDaqList), (Strings{"fast", "slow"}));
    EXPECT_EQ(Names(back, &KvCcp::GetEventGroupSize, &KvCcp::GetEventGroup), (Strings{"Engine"}));
    EXPECT_EQ(Names(back, &KvCcp::GetDefinedPagesSize, &KvCcp::GetDefinedPages), (Strings{"ram", "flash"}));
    EXPECT_EQ(Names(backGroup, &KvCcpEventGroup::GetRasterSize, &KvCcpEventGroup::GetRaster),
              (Strings{"slow", "sync"}));

    // Filled as it is, every part of the description passes the whole check's dispatch.
    KvINames names;
    const KvICheckOptions options;
    // Wrapping the parts as KvEntity drops their static type, so CheckVirtual has to find the
    // class's check from the entity itself.
    for (KvEntity entity : {KvEntity(back), KvEntity(backCan), KvEntity(backChecksum), KvEntity(backGroup)})
        EXPECT_TRUE(entity.CheckVirtual(kvCheckBasic | kvCheckLimits, names, options, ""))
            << entity.InstanceName().Str();
    // This recorder is not cleared after the reopen, so the line also demands that opening the
    // project raised no message.
    EXPECT_EQ(other.Ids(), std::vector<std::uint32_t>{}) << other.All();
}

// The texts before and after must match, because a getter that created an attribute while looking
// for it would change what is saved and hide a template's value.
TEST_F(Ccp, ReadingAnEmptyDescriptionChangesNothing) {
    const std::string before = DatabaseText(manager);
    ExpectEmpty(ccp, ccpIntegers);
    ExpectEmpty(ccp, ccpBooleans);
    ExpectEmpty(ccp, ccpTexts);
    ExpectEmpty(can, canIntegers);
    ExpectEmpty(checksum, checksumIntegers);
    ExpectEmpty(checksum, checksumTexts);
    // The output starts as a real enumerator, and the handles below start as real entities, so a
    // getter that clears its output when it finds nothing would be noticed.
    JbSymbol order = KvVorl::intel;
    EXPECT_FALSE(ccp.GetByteOrder(order));
    EXPECT_EQ(order, KvVorl::intel);
    KvCcpCanParam canRead = can;
    EXPECT_FALSE(ccp.GetCanParam(canRead));
    EXPECT_EQ(canRead, can);
    KvCcpChecksum checksumRead = checksum;
    EXPECT_FALSE(ccp.GetChecksum(checksumRead));
    EXPECT_EQ(checksumRead, checksum);
    EXPECT_EQ(ccp.GetOptionalCommandsSize(), 0u);
    // This getter returns the number itself and has no way to answer false. Beyond the end it
    // gives 0, which a stored 0 would give too, so callers must go by the size.
    EXPECT_EQ(ccp.GetOptionalCommand(0), 0);
    EXPECT_EQ(ccp.GetDaqListsSize(), 0u);
    // Beyond the end a reference list gives a handle without an entity; it does not throw.
    EXPECT_FALSE(ccp.GetDaqList(0).GetEntityPtr());
    EXPECT_EQ(ccp.GetEventGroupSize(), 0u);
    EXPECT_FALSE(ccp.GetEventGroup(0).GetEntityPtr());
    EXPECT_EQ(ccp.GetDefinedPagesSize(), 0u);
    EXPECT_FALSE(ccp.GetDefinedPages(0).GetEntityPtr());
    EXPECT_EQ(group.GetRasterSize(), 0u);
    EXPECT_FALSE(group.GetRaster(0).GetEntityPtr());
    EXPECT_EQ(DatabaseText(manager), before);
}

// One reference list, edited through its accessors: the setter replaces below the end and appends beyond it,
// an empty handle removes, the adder inserts before a position and appends beyond the end.
template <class Owner, class Element> struct ReferenceList {
    // The list's attribute word, used to count its values without the accessors and to name the
    // list in failures.
    const char* word;
    std::uint32_t (Owner::*size)() const;
    Element (Owner::*get)(std::uint32_t) const;
    void (Owner::*set)(const Element&, std::uint32_t);
    void (Owner::*add)(const Element&, std::uint32_t);
};

// Runs one sequence of edits on a list that must start empty. The elements must be named a, b and
// c, since the expected names are written out. The owner is passed by value, but a copied handle
// leads to the same entity, so the edits reach the caller's object.
template <class Owner, class Element>
void ExpectListEdits(Owner owner, const ReferenceList<Owner, Element>& list, const Element& a, const Element& b,
                     const Element& c) {
    const auto names = [&] { return Names(owner, list.size, list.get); };
    (owner.*list.add)(a, kvAppend);
    (owner.*list.add)(b, 0);
    // Appending a gives [a]; adding b at 0 puts it before a.
    EXPECT_EQ(names(), (Strings{"b", "a"})) << list.word;
    (owner.*list.set)(c, 1);
    // Position 1 is below the end of two, so c takes the place of a and the length stays the same.
    EXPECT_EQ(names(), (Strings{"b", "c"})) << list.word;
    (owner.*list.set)(a, 7);
    // Position 7 is beyond the end, so a is appended at position 2 and no gap is left.
    EXPECT_EQ(names(), (Strings{"b", "c", "a"})) << list.word;
    (owner.*list.add)(b, 9);
    // Here b comes in a second time: the list keeps duplicates.
    EXPECT_EQ(names(), (Strings{"b", "c", "a", "b"})) << list.word;
    (owner.*list.set)(Element(), 0);
    // The empty handle removes position 0 and the rest move down by one. The other b stays, since
    // removal goes by position and not by entity.
    EXPECT_EQ(names(), (Strings{"c", "a", "b"})) << list.word;
    (owner.*list.set)(Element(), 5);
    EXPECT_EQ(names(), (Strings{"c", "a", "b"})) << "an empty handle beyond the end changes nothing";
    // Counted by word, which shows that the accessors have been editing this attribute.
    EXPECT_EQ(owner.GetSize(S(list.word)), 3u) << list.word;
    // With three elements, 3 is the first position beyond the end.
    EXPECT_FALSE((owner.*list.get)(3).GetEntityPtr()) << list.word;
}

TEST_F(Ccp, ListsAreEditedByPosition) {
    // The lambda is called on the spot, so the three rasters are made once and then shared by both
    // raster lists.
    const auto rasters = [&] {
        return std::vector<KvRaster>{Make<KvRaster>(KvVorl::raster, "a"), Make<KvRaster>(KvVorl::raster, "b"),
                                     Make<KvRaster>(KvVorl::raster, "c")};
    }();
    const ReferenceList<KvCcp, KvRaster> daqLists{"daqLists", &KvCcp::GetDaqListsSize, &KvCcp::GetDaqList,
                                                  &KvCcp::SetDaqList, &KvCcp::AddDaqList};
    ExpectListEdits(ccp, daqLists, rasters[0], rasters[1], rasters[2]);
    const ReferenceList<KvCcpEventGroup, KvRaster> raster{"raster", &KvCcpEventGroup::GetRasterSize,
                                                          &KvCcpEventGroup::GetRaster, &KvCcpEventGroup::SetRaster,
                                                          &KvCcpEventGroup::AddRaster};
    ExpectListEdits(group, raster, rasters[0], rasters[1], rasters[2]);

    // Groups named a, b and c can stand beside rasters of the same names, because an entity is
    // found by its kind together with its name.
    const ReferenceList<KvCcp, KvCcpEventGroup> eventGroup{
        "eventGroup", &KvCcp::GetEventGroupSize, &KvCcp::GetEventGroup, &KvCcp::SetEventGroup, &KvCcp::AddEventGroup};
    ExpectListEdits(ccp, eventGroup, Make<KvCcpEventGroup>(KvVorl::ccpEventGroup, "a"),
                    Make<KvCcpEventGroup>(KvVorl::ccpEventGroup, "b"),
                    Make<KvCcpEventGroup>(KvVorl::ccpEventGroup, "c"));

    const ReferenceList<KvCcp, KvMemRegion> definedPages{"definedPages", &KvCcp::GetDefinedPagesSize,
                                                         &KvCcp::GetDefinedPages, &KvCcp::SetDefinedPages,
                                                         &KvCcp::AddDefinedPages};
    ExpectListEdits(ccp, definedPages, Make<KvMemRegion>(KvVorl::memRegion, "a"),
                    Make<KvMemRegion>(KvVorl::memRegion, "b"), Make<KvMemRegion>(KvVorl::memRegion, "c"));
}

// The same edits on plain integers, which have no empty handle to remove with. Step by step: [3];
// 2 inserted at 0 gives [2, 3]; 4 set at 1 gives [2, 4]; 5 set at 9 is appended, giving [2, 4, 5];
// 1 added at 9 is appended, giving [2, 4, 5, 1].
TEST_F(Ccp, OptionalCommandsAreEditedByPosition) {
    ccp.AddOptionalCommand(3);
    ccp.AddOptionalCommand(2, 0);
    ccp.SetOptionalCommand(4, 1);
    ccp.SetOptionalCommand(5, 9);
    ccp.AddOptionalCommand(1, 9);
    ASSERT_EQ(ccp.GetOptionalCommandsSize(), 4u);
    std::vector<std::int32_t> commands;
    for (std::uint32_t i = 0; i < ccp.GetOptionalCommandsSize(); ++i)
        commands.push_back(ccp.GetOptionalCommand(i));
    EXPECT_EQ(commands, (std::vector<std::int32_t>{2, 4, 5, 1}));
    EXPECT_EQ(ccp.GetSize(KvVorl::optionalCommands), 4u);
    EXPECT_EQ(ccp.GetOptionalCommand(4), 0) << "beyond the end";
    // Used for reading, kvAppend is just another position beyond the end.
    EXPECT_EQ(ccp.GetOptionalCommand(kvAppend), 0);
}

TEST_F(Ccp, AListPositionHoldingAnotherKindIsRefused) {
    // The handle's class says raster while its entity is a memRegion. The adders accept such
    // handles as they are; the kind is compared when the position is read.
    ccp.AddDaqList(KvRaster(ram.GetEntityPtr(), true));
    ccp.AddEventGroup(KvCcpEventGroup(fast.GetEntityPtr(), true));
    ccp.AddDefinedPages(KvMemRegion(group.GetEntityPtr(), true));
    group.AddRaster(KvRaster(flash.GetEntityPtr(), true));
    // Performs one read and returns the text of the schema exception it raises, so that the cases
    // below fit on a line each.
    const auto cast = [](auto read) {
        try {
            read();
        } catch (JbSchemaException* e) {
            // Copied out before Delete, after which the exception must not be touched.
            const std::string text = e->Text();
            e->Delete();
            return text;
        }
        // Matches none of the expected texts, so a read that raises nothing fails its comparison.
        return std::string("nothing raised");
    };
    // The message names the kind that is stored first and the kind that was asked for second.
    EXPECT_EQ(cast([&] { ccp.GetDaqList(0); }), "Bad cast from memRegion to raster");
    EXPECT_EQ(cast([&] { ccp.GetEventGroup(0); }), "Bad cast from raster to ccpEventGroup");
    EXPECT_EQ(cast([&] { ccp.GetDefinedPages(0); }), "Bad cast from ccpEventGroup to memRegion");
    EXPECT_EQ(cast([&] { group.GetRaster(0); }), "Bad cast from memRegion to raster");
}

TEST_F(Ccp, ARemovedEntityInAListGivesAHandleThatIsNotValid) {
    ccp.AddDaqList(fast);
    ccp.AddDaqList(slow);
    group.AddRaster(slow);
    // Removes the entity while two lists still refer to it; neither list is edited.
    ASSERT_TRUE(manager.GetJbManager().RemoveEntity({KvVorl::raster, S("slow")}));
    EXPECT_EQ(ccp.GetDaqListsSize(), 2u) << "the reference stays";
    const KvRaster removed = ccp.GetDaqList(1);
    // The handle still leads to the same object, so a test of the pointer for null does not reveal
    // the removal. Callers have to ask IsValid.
    EXPECT_EQ(removed.GetEntityPtr(), slow.GetEntityPtr());
    EXPECT_FALSE(removed.IsValid());
    EXPECT_FALSE(group.GetRaster(0).IsValid());
    // The neighbouring position is not affected by the removal.
    EXPECT_TRUE(ccp.GetDaqList(0).IsValid());
}

TEST_F(Ccp, TheSingleReferencesTakeAnyKindAndAnEmptyHandleRemovesThem) {
    // Unlike the lists, a single reference gives back an entity of another kind without a cast
    // exception: the raster fast comes out in a KvCcpCanParam. Callers cannot rely on the handle's
    // class for the kind.
    ccp.SetCanParam(KvCcpCanParam(fast.GetEntityPtr(), true));
    ccp.SetChecksum(KvCcpChecksum(ram.GetEntityPtr(), true));
    KvCcpCanParam canRead;
    ASSERT_TRUE(ccp.GetCanParam(canRead));
    EXPECT_EQ(canRead.GetEntityPtr(), fast.GetEntityPtr());
    KvCcpChecksum checksumRead;
    ASSERT_TRUE(ccp.GetChecksum(checksumRead));
    EXPECT_EQ(checksumRead.GetEntityPtr(), ram.GetEntityPtr());

    ccp.SetCanParam(can);
    ccp.SetCanParam(can);
    // The reference has been set three times by now, first to fast and then twice to can, and
    // still holds one value.
    EXPECT_EQ(ccp.GetSize(KvVorl::canParam), 1u) << "a single value is replaced, never added";
    // An empty handle clears the reference, so both the getter's answer and the size go back to
    // none.
    ccp.SetCanParam(KvCcpCanParam());
    ccp.SetChecksum(KvCcpChecksum());
    EXPECT_FALSE(ccp.GetCanParam(canRead));
    EXPECT_FALSE(ccp.GetChecksum(checksumRead));
    EXPECT_EQ(ccp.GetSize(KvVorl::canParam), 0u);
    EXPECT_EQ(ccp.GetSize(KvVorl::checksum), 0u);

    // A removed target reads as none.
    ccp.SetCanParam(can);
    ASSERT_TRUE(manager.GetJbManager().RemoveEntity({KvVorl::ccpCanParam, S("Can500k")}));
    // The handle still holds fast from the first read, so it is emptied to let the last line show
    // that the failed getter wrote nothing.
    canRead = KvCcpCanParam();
    EXPECT_FALSE(ccp.GetCanParam(canRead));
    EXPECT_FALSE(canRead.GetEntityPtr());
}

TEST_F(Ccp, TheByteOrderIsAnEnumeratorOfTheDataFormats) {
    // The second round overwrites intel with motorola, and the size of 1 shows that the old
    // enumerator is gone.
    for (JbSymbol order : {KvVorl::intel, KvVorl::motorola}) {
        ccp.SetByteOrder(order);
        JbSymbol read;
        ASSERT_TRUE(ccp.GetByteOrder(read));
        EXPECT_EQ(read, order);
        EXPECT_EQ(ccp.GetSize(KvVorl::dataFormat), 1u);
    }
    // A fresh description is needed: ccp already has the attribute, which would hide one created
    // by a refused value.
    KvCcp bare = Make<KvCcp>(KvVorl::ccp, "Bare");
    EXPECT_THROW_PTR(bare.SetByteOrder(S("middleEndian")), JbTofaException);
    // A word that the schema does have, but not among the data formats, is refused just like an
    // unfamiliar one.
    EXPECT_THROW_PTR(bare.SetByteOrder(KvVorl::ccp), JbTofaException);
    EXPECT_FALSE(bare.GetEntityPtr()->ConstOwnAttribute(KvVorl::dataFormat)) << "a refused value creates nothing";
}

TEST_F(Ccp, ADescriptionSeesItsTemplateAndAChangeAtOnePositionKeepsTheOthers) {
    KvCcp base = Make<KvCcp>(KvVorl::ccp, "Base");
    base.SetMajorCCPVersion(2);
    base.SetByteOrder(KvVorl::intel);
    base.SetKeyDllCal("Cal.dll");
    base.AddDaqList(fast);
    base.AddDaqList(slow);
    base.AddOptionalCommand(0x0C);
    base.AddOptionalCommand(0x0D);
    // At this point ccp has no values of its own, so the reads that follow are answered from base.
    ccp.SetTemplate(base);

    std::int32_t version = 0;
    ASSERT_TRUE(ccp.GetMajorCCPVersion(version));
    EXPECT_EQ(version, 2);
    JbSymbol order;
    ASSERT_TRUE(ccp.GetByteOrder(order));
    EXPECT_EQ(order, KvVorl::intel);
    std::string file;
    ASSERT_TRUE(ccp.GetKeyDllCal(file));
    EXPECT_EQ(file, "Cal.dll");
    EXPECT_EQ(Names(ccp, &KvCcp::GetDaqListsSize, &KvCcp::GetDaqList), (Strings{"fast", "slow"}));
    EXPECT_FALSE(ccp.GetEntityPtr()->ConstOwnAttribute(KvVorl::daqLists)) << "reading created the list";

    // A refused addition leaves the template's list showing.
    EXPECT_THROW_PTR(ccp.AddDaqList(KvRaster()), JbNullPointerException);
    // A raster that is made and then removed gives a handle that is not null but whose entity is
    // deleted. That raises a different exception from the empty handle above.
    KvRaster gone = Make<KvRaster>(KvVorl::raster, "gone");
    ASSERT_TRUE(manager.GetJbManager().RemoveEntity({KvVorl::raster, S("gone")}));
    EXPECT_THROW_PTR(ccp.AddDaqList(gone), JbDeletedObjectException);
    EXPECT_THROW_PTR(ccp.SetDaqList(gone, 0), JbDeletedObjectException);
    EXPECT_FALSE(ccp.GetEntityPtr()->ConstOwnAttribute(KvVorl::daqLists)) << "a refused change created the list";

    // A change at one position gives ccp a full list of its own, starting from the template's:
    // [fast, slow] becomes [fast, sync]. Storing just the changed element would have lost fast,
    // and writing through would have altered base.
    ccp.SetDaqList(sync, 1);
    EXPECT_EQ(Names(ccp, &KvCcp::GetDaqListsSize, &KvCcp::GetDaqList), (Strings{"fast", "sync"}));
    EXPECT_EQ(Names(base, &KvCcp::GetDaqListsSize, &KvCcp::GetDaqList), (Strings{"fast", "slow"}));
    // The same holds for an insertion: the inherited [0x0C, 0x0D] becomes [0x0C, 0x18, 0x0D] in
    // ccp, while base keeps its two commands.
    ccp.AddOptionalCommand(0x18, 1);
    ASSERT_EQ(ccp.GetOptionalCommandsSize(), 3u);
    EXPECT_EQ(ccp.GetOptionalCommand(0), 0x0C);
    EXPECT_EQ(ccp.GetOptionalCommand(1), 0x18);
    EXPECT_EQ(ccp.GetOptionalCommand(2), 0x0D);
    EXPECT_EQ(base.GetOptionalCommandsSize(), 2u);

    // A single value of its own hides the template's.
    ccp.SetMajorCCPVersion(3);
    ASSERT_TRUE(ccp.GetMajorCCPVersion(version));
    EXPECT_EQ(version, 3);
    // Read from base into the same variable, which held 3, to show that the template was not
    // written to.
    ASSERT_TRUE(base.GetMajorCCPVersion(version));
    EXPECT_EQ(version, 2);
}

TEST_F(Ccp, EachPartOfADescriptionHasTheGenericCheck) {
    // With this answer a reported message makes the check fail, so the results below can be tested
    // along with the ids.
    recorder.answer = jbError;
    using OwnCheck = std::function<bool(std::int32_t, KvINames&, const KvICheckOptions&, const std::string&)>;
    // Pairs each entity with a direct call of its class's check. The first is tried through
    // dispatch; the lambdas go through the fixture's typed handles, since a KvEntity does not lead
    // to that ImplCheck by static type.
    const std::vector<std::pair<KvEntity, OwnCheck>> parts = {
        {ccp, [this](auto... a) { return ccp.ImplCheck(a...); }},
        {can, [this](auto... a) { return can.ImplCheck(a...); }},
        {checksum, [this](auto... a) { return checksum.ImplCheck(a...); }},
        {group, [this](auto... a) { return group.ImplCheck(a...); }},
    };
    // The entity is a copied handle, but it shares its object with the fixture's one, so comments
    // added through it are also seen by ownCheck.
    for (auto [entity, ownCheck] : parts) {
        KvINames names;
        const KvICheckOptions options;
        recorder.Clear();
        EXPECT_TRUE(entity.CheckVirtual(kvCheckBasic | kvCheckLimits, names, options, "")) << recorder.All();
        EXPECT_TRUE(ownCheck(kvCheckBasic | kvCheckLimits, names, options, "")) << recorder.All();
        // The part passes both checks before this loop; two comments of the kind internal on one
        // entity are what makes it fail.
        for (const char* text : {"one", "two"}) {
            KvCommentVal comment = KvVorl::GetComments(entity).Add();
            comment.SetKind(KvVorl::internal);
            comment.SetValue(text);
        }
        EXPECT_FALSE(entity.CheckVirtual(kvCheckBasic, names, options, "")) << entity.TypeName().Str();
        // The pair of comments draws one message, not one for each comment.
        EXPECT_EQ(recorder.Ids(), std::vector<std::uint32_t>{1012}) << recorder.All();
        recorder.Clear();
        EXPECT_FALSE(ownCheck(kvCheckBasic, names, options, "own")) << entity.TypeName().Str();
        // Fatal, unlike the lines around it, because the next line reads the first message and
        // there has to be one.
        ASSERT_EQ(recorder.Ids(), std::vector<std::uint32_t>{1012}) << recorder.All();
        EXPECT_NE(recorder.messages[0].text.find(": own has"), std::string::npos)
            << "under the name given: " << recorder.All();
    }
}

} // namespace
} // namespace vorltest
