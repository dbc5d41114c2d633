// The checks of types, files, defines and conversions on one sound project, as the project's files see them: each
// row breaks one thing. A check without repair leaves every saved file as it was, apart from the order of a
// list; a repair mends what it reports, and a second repair finds nothing left to change.

#include "kvbase/fixture.h"
#include "support/files.h"
#include "vorl/check.h"
#include "vorl/conv.h"
#include "vorl/instr.h"
#include "vorl/layout.h"
#include "vorl/messages.h"

#include <algorithm>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace vorltest {
namespace {

using Ids = std::vector<std::uint32_t>;
using Names = std::vector<std::string>;

// The saved files with the lines of each sorted, so that a list in another order compares equal.
std::map<std::string, std::vector<std::string>> LinesAnyOrder(const std::map<std::string, std::string>& files) {
    std::map<std::string, std::vector<std::string>> out;
    for (const auto& [name, text] : files) {
        // Indexing creates the entry even when the text is empty, so an empty file still differs
        // from an absent one.
        std::vector<std::string>& lines = out[name];
        // Splitting with getline drops the line ends, so a last line with or without its newline
        // compares equal.
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        // Sorting keeps duplicates: "b, a" and "a, b" become equal, while a line that was lost or
        // doubled still shows as a difference.
        std::sort(lines.begin(), lines.end());
    }
    return out;
}

// The files that differ between two snapshots, both texts of each, for the report of a failed comparison.
std::string Differing(const std::map<std::string, std::string>& a, const std::map<std::string, std::string>& b) {
    // Two passes are needed: the first finds files of a that changed or are gone from b, the
    // second finds files that only b has. Texts are compared exactly, so a file whose lines merely
    // changed places is listed too, although LinesAnyOrder takes it as equal.
    std::string out;
    for (const auto& [name, text] : a) {
        auto other = b.find(name);
        if (other == b.end() || other->second != text)
            out += name + ":\n" + text + "\n-- became --\n" + (other == b.end() ? "" : other->second) + "\n";
    }
    for (const auto& [name, text] : b)
        if (!a.count(name))
            out += name + " is new:\n" + text + "\n";
    return out;
}

// One case of the table. The ids and names are what a check without repair must report; empty ids
// mark a sound entity and select the stricter file comparison after the repair. The rows are
// filled by position, so the order of the fields matters, and a row may leave out the last one.
struct Row {
    const char* what;
    // Breaks one thing of the sound project, with names of its own, and answers the entity to check.
    std::function<KvEntity(const std::string& n)> breakIt;
    // Handed unchanged to CheckVirtual in all four runs of the row, so the findings before and
    // after a repair come from the same set of checks.
    std::int32_t level;
    // Compared as a whole list, so an extra finding fails the row just as a missing one does.
    Ids ids;
    Names names;
    bool repaired;     // whether a repair mends the finding
    bool fails = true; // whether a refused finding fails the check; those of a file's list do not
};

// Adds to the base fixture the makers that the rows build on, and the two steps the test repeats:
// Run for a check or repair, Saved for a look at the files. The answer in the recorder is shared
// by all runs, so whoever calls Run sets it beforehand.
class SavedProject : public TypesTest {
protected:
    KvBase integer;

    void SetUp() override {
        // The override replaces the base version, so it has to be called explicitly, and before
        // Builtin is asked for a type.
        TypesTest::SetUp();
        integer = Builtin("int");
        recorder.answer = jbError;
    }

    using Outcome = CheckOutcome;
    // Check and repair take the same path and differ only in the option built from repair. The
    // outcome carries the ids, the blamed names and whether the check passed.
    Outcome Run(KvEntity entity, std::int32_t level, bool repair) {
        return Checked(recorder, [&](KvINames& blamed) {
            return entity.CheckVirtual(level, blamed, KvICheckOptions(repair), "");
        });
    }
    // Saving comes before the snapshot, so a change that so far exists only in memory shows up in
    // the compared texts.
    std::map<std::string, std::string> Saved() {
        EXPECT_TRUE(manager.Save()) << recorder.All();
        return Snapshot(path);
    }

    /// A file that keeps its list in order, and two instances that name it as their defining file without
    /// going through the list.
    KvCFile FileOfTwo(const std::string& n) {
        // The suffix keeps the names apart between rows: "16" gives f16.c with the instances a16
        // and b16.
        KvCFile file = Make<KvCFile>(KvVorl::cFile, "f" + n + ".c");
        file.SetKeepOrderInDatabase(true);
        for (const char* name : {"a", "b"}) {
            KvBase instance = CBase(name + n);
            instance.SetType(integer);
            // The reference is set directly on the instance, which leaves the file without a
            // member list; that is the state the row expecting MemberListMissing relies on.
            instance.SetEntity(KvVorl::defFile, file.GetEntityPtr(), 0);
        }
        return file;
    }
    /// An entity of element type unsigned char in a RAM region, with the standard scheme of its kind and a
    /// table conversion of its own.
    template <class T> T Instr(JbSymbol kind, const std::string& name, JbSymbol schemeKind) {
        // The names of the helpers derive from the entity's own: P7 gets the region RAMP7 and the
        // conversion CVP7. That lets the map row call this twice, for A8 and M8, without a clash.
        T entity = Make<T>(kind, name);
        entity.SetElemType(Builtin("unsigned char"));
        KvMemRegion ram = Make<KvMemRegion>(KvVorl::memRegion, "RAM" + name);
        ram.SetRegionType(KvVorl::ramData);
        entity.SetMemoryRegion(ram);
        // The scheme is looked up by its key, the kind and "1", whereas the region and the
        // conversion are made anew for each entity.
        entity.SetMappingScheme(KvMappingScheme(manager.GetJbManager().Entity({schemeKind, S("1")}), true));
        entity.SetConversion(Table("CV" + name));
        return entity;
    }
    // Two rows, 0 to 0 and 255 to 25.5, span the values of an unsigned char at 0.1 per step. One
    // row would not do: the last case of the table shows that it is reported.
    KvConversion Table(const std::string& name) {
        KvConversion table = Make<KvConversion>(KvVorl::conversion, name);
        table.SetKind(KvVorl::interpolationTable);
        KvIntRealTable rows = table.GetIntRealTable();
        rows.Add(0, 0);
        rows.Add(255, 25.5);
        return table;
    }
    // The member is called "m" in every struct made here; the row with a foreign member looks it
    // up by that name.
    KvCTag StructTag(const std::string& name) { return KvCTag(Struct(name, "m", integer).GetEntityPtr()); }
    KvCDefine Define(const std::string& name) {
        KvCDefine define = Make<KvCDefine>(KvVorl::cDefine, name);
        define.SetIntValue(3);
        return define;
    }
};

TEST_F(SavedProject, ACheckKeepsTheFilesAndARepairMendsOnce) {
    // The lambdas only run in the loop below, one row at a time, so an entity does not exist until
    // its row's turn. They capture by reference and use the fixture's members and makers.
    const std::vector<Row> rows = {
        {"a sound struct", [&](const std::string& n) { return KvEntity(StructTag("S" + n)); }, 3, {}, {}, true},
        {"a sound define", [&](const std::string& n) { return KvEntity(Define("D" + n)); }, 3, {}, {}, true},
        {"a sound enum",
         [&](const std::string& n) {
             KvCTag tag = Make<KvCTag>(KvVorl::cTag, "En" + n);
             tag.SetKind(KvVorl::kv_enum);
             tag.GetMembers().AddBase(Make<KvCEnumerator>(KvVorl::cEnumerator, "red" + n));
             return KvEntity(tag);
         },
         3,
         {},
         {},
         true},
        {"a sound enumerator",
         [&](const std::string& n) {
             KvCTag tag = Make<KvCTag>(KvVorl::cTag, "En" + n);
             tag.SetKind(KvVorl::kv_enum);
             KvCEnumerator red = Make<KvCEnumerator>(KvVorl::cEnumerator, "red" + n);
             tag.GetMembers().AddBase(red);
             // The enumerator is what gets checked, not its tag. Being listed by an enum is what
             // sets it apart from the later row with an enumerator of no enum.
             return KvEntity(red);
         },
         15,
         {},
         {},
         true},
        {"a sound pointer",
         [&](const std::string& n) {
             KvCPointer pointer = Make<KvCPointer>(KvVorl::cPointer, "p" + n);
             pointer.SetType(integer);
             KvMemRegion ram = Make<KvMemRegion>(KvVorl::memRegion, "RAMp" + n);
             ram.SetRegionType(KvVorl::ramData);
             pointer.SetMemoryRegion(ram);
             return KvEntity(pointer);
         },
         3,
         {},
         {},
         true},
        {"a sound number type",
         [&](const std::string& n) {
             KvNumberType type = Make<KvNumberType>(KvVorl::numberType, "N" + n);
             type.SetType(integer);
             return KvEntity(type);
         },
         3,
         {},
         {},
         true},
        {"a sound conversion", [&](const std::string& n) { return KvEntity(Table("T" + n)); }, 5, {}, {}, true},
        {"a sound parameter",
         [&](const std::string& n) {
             return KvEntity(Instr<KvParameter>(KvVorl::parameter, "P" + n, KvVorl::mappingSchemeParameter));
         },
         3,
         {},
         {},
         true},
        {"a sound map and its axis",
         [&](const std::string& n) {
             KvAxis axis = Instr<KvAxis>(KvVorl::axis, "A" + n, KvVorl::mappingSchemeAxis);
             axis.SetAxisSize(4);
             KvMap map = Instr<KvMap>(KvVorl::kv_map, "M" + n, KvVorl::mappingSchemeMap);
             map.SetXAxis(axis);
             return KvEntity(map);
         },
         11,
         {},
         {},
         true},
        {"a measurement that repeats the conversion of its type",
         [&](const std::string& n) {
             KvOnline online = Instr<KvOnline>(KvVorl::online, "O" + n, KvVorl::mappingSchemeOnline);
             KvNumberType type = Make<KvNumberType>(KvVorl::numberType, "U" + n);
             // The same base type that Instr gave the measurement, so the switch to the number
             // type below changes nothing but where the conversion can come from.
             type.SetType(Builtin("unsigned char"));
             KvConversion conversion;
             // Fetches the conversion that Instr attached, to give the very same one to the type.
             // Measurement and type then both name it, which makes the measurement's own reference
             // redundant.
             online.GetConversion(conversion);
             type.SetConversion(conversion);
             online.SetElemType(type);
             return KvEntity(online);
         },
         3,
         {Msg::RedundantReference},
         {},
         true,
         false},
        {"a struct without member list",
         [&](const std::string& n) {
             KvCTag tag = Make<KvCTag>(KvVorl::cTag, "E" + n);
             tag.SetKind(KvVorl::kv_struct);
             return KvEntity(tag);
         },
         3,
         {},
         {},
         true},
        {"a struct listing a member of another struct",
         [&](const std::string& n) {
             KvCTag tag = StructTag("S" + n);
             KvCTag other = StructTag("O" + n);
             KvBase foreign;
             // Takes the "m" that belongs to the other struct, so the list of the checked one ends
             // up with its own "m" and a foreign one.
             other.GetDefinition(foreign, KvVorl::cBase, S("m"));
             tag.GetMembers().AddBase(foreign);
             return KvEntity(tag);
         },
         3,
         {Msg::MemberNotLocal},
         {},
         true},
        {"a struct with a local member it does not list",
         [&](const std::string& n) {
             KvCTag tag = StructTag("S" + n);
             // Nested places the member inside the tag, and no AddBase follows, so it is local but
             // absent from the list.
             Nested(tag, KvVorl::cBase, "u").SetType(integer);
             return KvEntity(tag);
         },
         3,
         {Msg::MemberNotListed},
         {},
         true},
        {"a struct listing a removed member",
         [&](const std::string& n) {
             KvCTag tag = StructTag("S" + n);
             KvBase gone = Nested(tag, KvVorl::cBase, "gone");
             tag.GetMembers().AddBase(gone);
             // The removal must come after the listing: the list then keeps an entry whose member
             // no longer exists.
             tag.GetEntityPtr()->RemoveEntity(gone.GetEntityPtr()->Key());
             return KvEntity(tag);
         },
         3,
         {Msg::MemberNotValid},
         {},
         true},
        {"an integer define shown as a character",
         [&](const std::string& n) {
             KvCDefine define = Define("D" + n);
             // The define holds the integer 3, so a flag about showing a string value as a
             // character has nothing to act on and is reported as superfluous.
             define.SetDisplayStringValueAsChar(true);
             return KvEntity(define);
         },
         1,
         {Msg::SuperfluousFlags},
         {"value"},
         true},
        {"a character define of two characters",
         [&](const std::string& n) {
             KvCDefine define = Make<KvCDefine>(KvVorl::cDefine, "C" + n);
             define.SetStringValue("AB");
             define.SetDisplayStringValueAsChar(true);
             return KvEntity(define);
         },
         1,
         {Msg::WrongValueCount},
         {"value"},
         true},
        {"a file without its member list",
         [&](const std::string& n) { return KvEntity(FileOfTwo(n)); },
         3,
         {Msg::MemberListMissing},
         {},
         true,
         false},
        {"a file whose list is out of order",
         [&](const std::string& n) {
             KvCFile file = FileOfTwo(n);
             // Works on the list attribute itself and adds b before a, the reverse of the order in
             // which FileOfTwo made them. No finding is expected for this, so only the files can
             // show what a run does to the list.
             KvCFileMembers list(file.GetEntityPtr()->Attribute(KvVorl::memberList));
             for (const char* name : {"b", "a"})
                 list.AddBase(KvBase(manager.GetJbManager().Entity({KvVorl::cBase, S((name + n).c_str())})));
             return KvEntity(file);
         },
         3,
         {},
         {},
         true},
        {"a tag without kind",
         [&](const std::string& n) { return KvEntity(Make<KvCTag>(KvVorl::cTag, "K" + n)); },
         3,
         {Msg::TagWithoutKind},
         {},
         false},
        {"an enumerator of no enum",
         [&](const std::string& n) { return KvEntity(Make<KvCEnumerator>(KvVorl::cEnumerator, "e" + n)); },
         2,
         {Msg::EnumeratorWithoutEnum},
         {},
         false},
        {"a number table of one row",
         [&](const std::string& n) {
             KvConversion table = Make<KvConversion>(KvVorl::conversion, "CV" + n);
             table.SetKind(KvVorl::interpolationTable);
             table.GetIntRealTable().Add(0, 0);
             return KvEntity(table);
         },
         1,
         {Msg::ConversionSizeNotAllowed},
         {"intRealTable"},
         false},
    };
    int made = 0;
    for (const Row& row : rows) {
        // The entity is broken before the first snapshot, so the breakage is part of the baseline
        // and later differences come from the runs alone. Entities of earlier rows stay in the
        // project, hence a new number for each row.
        KvEntity entity = row.breakIt(std::to_string(made++));
        const auto before = Saved();

        // Set anew for each row, because the previous one ended with the answer for repairs.
        recorder.answer = jbError;
        const Outcome checked = Run(entity, row.level, false);
        EXPECT_EQ(checked.ids, row.ids) << row.what << "\n" << recorder.All();
        EXPECT_EQ(checked.names, row.names) << row.what;
        // A row with findings passes only where fails is false, as for the file without its member
        // list: one id is reported, yet the check succeeds.
        EXPECT_EQ(checked.passed, row.ids.empty() || !row.fails) << row.what;
        const auto checkedFiles = Saved();
        EXPECT_TRUE(LinesAnyOrder(checkedFiles) == LinesAnyOrder(before))
            << row.what << ": a check without repair wrote\n"
            << Differing(before, checkedFiles);

        // The repair runs under the milder answer and its outcome is ignored; what it achieved is
        // judged by the strict check that follows and by the files.
        recorder.answer = jbInformation;
        Run(entity, row.level, true);
        recorder.answer = jbError;
        const Outcome after = Run(entity, row.level, false);
        // Rows that no repair mends must report the same ids again, so a finding that silently
        // vanished would fail here.
        EXPECT_EQ(after.ids, row.repaired ? Ids{} : row.ids) << row.what << "\n" << recorder.All();
        EXPECT_EQ(after.passed, row.repaired || row.ids.empty() || !row.fails) << row.what;

        const auto repaired = Saved();
        // A sound entity must come through a repair unchanged except for line order, and a mended
        // one must differ in more than line order. A row with findings that are not mended is held
        // to neither.
        if (row.ids.empty()) {
            EXPECT_TRUE(LinesAnyOrder(repaired) == LinesAnyOrder(before))
                << row.what << ": a repair of a sound entity wrote\n"
                << Differing(before, repaired);
        } else if (row.repaired) {
            EXPECT_FALSE(LinesAnyOrder(repaired) == LinesAnyOrder(before)) << row.what << ": the repair was not saved";
        }
        recorder.answer = jbInformation;
        Run(entity, row.level, true);
        const auto again = Saved();
        // Compared without sorting, unlike the steps above: the first repair must also have
        // settled the order of the lists, or the second would move lines again.
        EXPECT_TRUE(again == repaired) << row.what << ": a second repair changed the files\n"
                                       << Differing(repaired, again);
    }
}

} // namespace
} // namespace vorltest
